// The cursor's misuse rules, checked on any source: each misuse raises the
// very error of recordset_errors.h that every source raises for it. make
// gives a fresh, closed recordset of a query of two rows (with_rows) or of
// none, each of at least one field.
#ifndef VORNET_TESTS_COMMON_CURSOR_RULES_H_
#define VORNET_TESTS_COMMON_CURSOR_RULES_H_

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/errors.h"
#include "vornet/vornet.h"

namespace vornet::testing {

using MakeCursor = std::function<std::shared_ptr<RecordsetSource>(bool with_rows)>;

namespace cursor_rules_internal {

// One call to try on a recordset, taking the recordset as its argument so that a list can be built
// before it is known which cursor state it will meet. The label names the failing call in the test
// output.
struct Misuse {
  const char* label;
  std::function<void(RecordsetSource&)> call;
};

// The reads of the current row's value at a position.
inline std::vector<Misuse> ValueReads(std::int32_t index) {
  // Each lambda copies index, because the returned list outlives this function's parameter.
  return {
      {"FieldValue", [index](RecordsetSource& r) { r.FieldValue(index); }},
      {"FieldHoldsObject", [index](RecordsetSource& r) { r.FieldHoldsObject(index); }},
      {"AppendFieldText",
       [index](RecordsetSource& r) {
         TextBuffer out;
         r.AppendFieldText(index, out);
       }},
      {"AppendFieldXsdText",
       [index](RecordsetSource& r) {
         TextBuffer out;
         r.AppendFieldXsdText(index, adVarWChar, out);
       }},
  };
}

// Every read of a field at a position: its value, name and types.
inline std::vector<Misuse> FieldReads(std::int32_t index) {
  std::vector<Misuse> reads = ValueReads(index);
  reads.push_back({"FieldName", [index](RecordsetSource& r) { r.FieldName(index); }});
  reads.push_back({"FieldType", [index](RecordsetSource& r) { r.FieldType(index); }});
  reads.push_back({"FieldHoldsXml", [index](RecordsetSource& r) { r.FieldHoldsXml(index); }});
  reads.push_back({"AppendFieldName", [index](RecordsetSource& r) {
                     TextBuffer out;
                     r.AppendFieldName(index, out);
                   }});
  return reads;
}

// Runs the whole list even after a mismatch, since EXPECT_EQ does not stop the test. A call that
// raises nothing fails too, through ErrorOf.
inline void ExpectEach(RecordsetSource& recordset, const std::vector<Misuse>& misuses,
                       const XmlError& expected) {
  for (const Misuse& misuse : misuses) {
    SCOPED_TRACE(misuse.label);
    EXPECT_EQ(ErrorOf([&] { misuse.call(recordset); }), expected);
  }
}

}  // namespace cursor_rules_internal

// Checks three states, each on its own recordset from make: never opened, two rows, and no rows.
// An ASSERT that fails returns from the whole function, so the blocks after it are skipped as
// well.
inline void ExpectCursorRules(const MakeCursor& make) {
  using namespace cursor_rules_internal;
  {
    SCOPED_TRACE("closed");
    const auto closed = make(true);
    EXPECT_EQ(closed->State(), adStateClosed);
    // Position 0 exists once the recordset is open, so being closed is the only reason for these
    // calls to fail.
    std::vector<Misuse> all = FieldReads(0);
    all.push_back({"EOF", [](RecordsetSource& r) { r.Eof(); }});
    all.push_back({"BOF", [](RecordsetSource& r) { r.Bof(); }});
    all.push_back({"MoveFirst", [](RecordsetSource& r) { r.MoveFirst(); }});
    all.push_back({"MoveNext", [](RecordsetSource& r) { r.MoveNext(); }});
    all.push_back({"Count", [](RecordsetSource& r) { r.FieldCount(); }});
    all.push_back({"Item", [](RecordsetSource& r) { r.FieldIndex(u"a"); }});
    ExpectEach(*closed, all, OperationNotAllowedError());
  }
  {
    SCOPED_TRACE("two rows");
    const auto recordset = make(true);
    recordset->Open();
    ASSERT_EQ(recordset->State(), adStateOpen);
    const std::int32_t count = recordset->FieldCount();
    // The reads of position 0 below need at least one field.
    ASSERT_GE(count, 1);
    EXPECT_FALSE(recordset->Eof());
    EXPECT_FALSE(recordset->Bof());
    // The cursor stands on the first row, so only the position is wrong. With one field the
    // positions tried are -1, 1 and INT32_MIN: just before, just past, and the extreme.
    for (const std::int32_t outside : {-1, count, INT32_MIN}) {
      SCOPED_TRACE("position " + std::to_string(outside));
      ExpectEach(*recordset, FieldReads(outside), ItemNotFoundError());
    }
    EXPECT_EQ(ErrorOf([&] { recordset->FieldIndex(u"no such field"); }), ItemNotFoundError());
    // The lookup ignores ASCII case.
    Text upper = recordset->FieldName(0);
    // Lower-case ASCII letters lie 32 above their capitals: 'a' is 97 and becomes 65, 'A'. Other
    // characters stay as they are.
    for (char16_t& c : upper) c = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
    EXPECT_EQ(recordset->FieldIndex(upper), 0);

    // The first move reaches row two, the second passes it. That second move must succeed; only a
    // further one raises.
    recordset->MoveNext();
    recordset->MoveNext();
    EXPECT_TRUE(recordset->Eof());
    EXPECT_FALSE(recordset->Bof());
    // Only value reads belong here, as they alone need a current row.
    ExpectEach(*recordset, ValueReads(0), NoCurrentRecordError());
    EXPECT_EQ(ErrorOf([&] { recordset->MoveNext(); }), NoCurrentRecordError());
    // Names and types need no row.
    recordset->FieldName(0);
    recordset->FieldType(0);
    // Going back from the end must make a row current again, so the read below has to succeed; an
    // error it raised would escape and fail the test.
    recordset->MoveFirst();
    EXPECT_FALSE(recordset->Eof());
    recordset->FieldValue(0);
  }
  {
    SCOPED_TRACE("no rows");
    const auto recordset = make(false);
    recordset->Open();
    // With no rows both ends are true at once, unlike the position past the last of two rows,
    // where Bof is false.
    EXPECT_TRUE(recordset->Eof());
    EXPECT_TRUE(recordset->Bof());
    ExpectEach(*recordset, ValueReads(0), NoCurrentRecordError());
    EXPECT_EQ(ErrorOf([&] { recordset->MoveNext(); }), NoCurrentRecordError());
  }
}

}  // namespace vornet::testing

#endif  // VORNET_TESTS_COMMON_CURSOR_RULES_H_
