// A fault sweep over an export: for every recordset operation and every k up
// to the number of times the export calls it, the export runs again on a
// fresh recordset whose k-th call of that operation fails, and the outcome
// is checked against the clean run:
// - a failure the builder absorbs (MoveFirst; any read of one field after
//   its RecordsetReady) leaves no error, and the body is the clean body, less
//   the one field line that could not be written;
// - any other failure reaches the caller as the very error the recordset
//   raised, and the body is a prefix of the clean body;
// - either way the client's pending attributes are pending again.
#ifndef VORNET_TESTS_COMMON_FAULT_SWEEP_H_
#define VORNET_TESTS_COMMON_FAULT_SWEEP_H_

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/recording_recordset.h"
#include "vornet/vornet.h"

namespace vornet::testing {

struct SweptExport {
  const char* label;
  std::function<void(clsVornet&)> run;
};

namespace sweep_internal {

using Op = FaultInjectingRecordset::Operation;

inline Text BodyOf(const clsVornet& builder) {
  return builder.XML().substr(clsVornet::DeclarationLine().size());
}

inline std::vector<Text> Lines(const Text& body) {
  std::vector<Text> lines;
  for (std::size_t start = 0; start < body.size();) {
    std::size_t end = body.find(u"\r\n", start);
    end = end == Text::npos ? body.size() : end + 2;
    lines.push_back(body.substr(start, end - start));
    start = end;
  }
  return lines;
}

// Whether a log entry records a call of the operation.
inline bool IsCallOf(const std::string& entry, Op operation) {
  const std::string_view name = FaultInjectingRecordset::NameOf(operation);
  return entry.compare(0, name.size(), name) == 0 &&
         (entry.size() == name.size() || entry[name.size()] == ' ' || entry[name.size()] == '(');
}

// Whether the builder absorbs a failure of the call at this position of the
// clean run's log: MoveFirst, or a read of a field between its lookup by name
// ("Item(...)") and the read of its name that completes the element. The
// swept recordsets hold only writable fields, so every lookup ends so.
inline bool IsAbsorbed(const CallLog& log, std::size_t position, Op operation) {
  if (operation == Op::kMoveFirst) return true;
  for (std::size_t i = position + 1; i-- > 0;) {
    if (log[i].rfind("Item(", 0) == 0) return true;
    if (i != position && (IsCallOf(log[i], Op::kFieldName) || log[i] == "State")) return false;
  }
  return false;
}

// Where the k-th call (from 1) of the operation stands in the log.
inline std::size_t PositionOfCall(const CallLog& log, Op operation, std::int64_t k) {
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (IsCallOf(log[i], operation) && --k == 0) return i;
  }
  ADD_FAILURE() << "call not in the log";
  return 0;
}

struct Run {
  std::shared_ptr<FaultInjectingRecordset> faults;
  std::shared_ptr<RecordingRecordset> calls;
  clsVornet builder;
  std::array<std::int64_t, FaultInjectingRecordset::kOperationCount> before{};
};

// Binds a fresh recordset and sets attributes pending; calls made while
// binding are not part of the export.
inline void Prepare(Run& run, const std::shared_ptr<RecordsetSource>& recordset) {
  run.faults = std::make_shared<FaultInjectingRecordset>(recordset);
  run.calls = std::make_shared<RecordingRecordset>(run.faults);
  run.builder.CurrentRecordset(run.calls);
  run.builder.AddAttribute(u"a", u"1");
  run.builder.AddAttribute(u"b", u"2");
  run.calls->ClearLog();
  for (Op operation : FaultInjectingRecordset::kOperations) {
    run.before[static_cast<std::size_t>(operation)] = run.faults->Calls(operation);
  }
}

// The next start tag carries the pending attributes.
inline void ExpectAttributesPending(clsVornet& builder) {
  const Text before = BodyOf(builder);
  builder.TagStart(u"probe");
  EXPECT_EQ(BodyOf(builder).substr(before.size()), u"<probe a='1' b='2'>\r\n");
}

}  // namespace sweep_internal

// make gives a fresh recordset, open or closed, for every run.
inline void SweepFaults(const std::function<std::shared_ptr<RecordsetSource>()>& make,
                        const SweptExport& swept) {
  using namespace sweep_internal;
  SCOPED_TRACE(swept.label);
  const XmlError injected(-2147217887, u"Injected failure");

  Run clean;
  Prepare(clean, make());
  swept.run(clean.builder);
  const Text clean_body = BodyOf(clean.builder);
  const CallLog clean_log = clean.calls->log();
  ASSERT_FALSE(clean_body.empty());

  for (Op operation : FaultInjectingRecordset::kOperations) {
    const std::size_t slot = static_cast<std::size_t>(operation);
    const std::int64_t count = clean.faults->Calls(operation) - clean.before[slot];
    for (std::int64_t k = 1; k <= count; ++k) {
      SCOPED_TRACE(std::string(FaultInjectingRecordset::NameOf(operation)) + " call " +
                   std::to_string(k));
      Run run;
      Prepare(run, make());
      run.faults->FailOn(operation, run.before[slot] + k, injected);
      std::optional<XmlError> raised;
      try {
        swept.run(run.builder);
      } catch (const XmlError& error) {
        raised = error;
      }
      const Text body = BodyOf(run.builder);
      if (IsAbsorbed(clean_log, PositionOfCall(clean_log, operation, k), operation)) {
        EXPECT_EQ(raised, std::nullopt);
        if (operation == Op::kMoveFirst) {
          EXPECT_EQ(body, clean_body);
        } else {
          // The clean body less one field line.
          const std::vector<Text> expected = Lines(clean_body), got = Lines(body);
          ASSERT_EQ(got.size() + 1, expected.size()) << ToUtf8(body);
          std::size_t i = 0;
          while (i < got.size() && got[i] == expected[i]) ++i;
          EXPECT_TRUE(std::equal(got.begin() + static_cast<std::ptrdiff_t>(i), got.end(),
                                 expected.begin() + static_cast<std::ptrdiff_t>(i) + 1));
          EXPECT_NE(expected[i].find(u"</"), 0u) << "a field line, not an end tag";
        }
      } else {
        EXPECT_EQ(raised, std::optional<XmlError>(injected));
        EXPECT_EQ(clean_body.compare(0, body.size(), body), 0)
            << "not a prefix of the clean body: " << ToUtf8(body);
      }
      ExpectAttributesPending(run.builder);
    }
  }
}

}  // namespace vornet::testing

#endif  // VORNET_TESTS_COMMON_FAULT_SWEEP_H_
