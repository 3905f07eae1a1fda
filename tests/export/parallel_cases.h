// What an export with formatter threads is checked for over each source:
// for every option and a few shapes, --jobs 1, 2 and 8, with batches of one
// row, a few rows and the default, give the same document, schema, counts
// and replaced-character report, or the same error after the same rows.
#ifndef VORNET_TESTS_EXPORT_PARALLEL_CASES_H_
#define VORNET_TESTS_EXPORT_PARALLEL_CASES_H_

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "vornet/export/destination.h"
#include "vornet/export/export.h"
#include "export/parallel_export.h"
#include "vornet/export/session.h"

namespace vornet::testing {

// Sets the rows per batch for the life of the object.
class RowsPerBatch {
 public:
  explicit RowsPerBatch(std::size_t rows) { SetRowsPerBatch(rows); }
  ~RowsPerBatch() { SetRowsPerBatch(0); }
  RowsPerBatch(const RowsPerBatch&) = delete;
  RowsPerBatch& operator=(const RowsPerBatch&) = delete;
};

// What one export gave: its bytes as a stream destination leaves them, the
// schema, the result, or the error.
struct ExportRun {
  std::string document;
  std::string schema;
  ExportResult result;
  std::optional<XmlError> error;
};

inline ExportRun RunExport(const std::function<ExportResult(Destination&, const ExportOptions&)>& run,
                           ExportOptions options, const TempDir& dir) {
  ExportRun outcome;
  const bool schema = options.markup.well_formed && options.values == ValueForm::kXsd &&
                      !options.number_rows;
  if (schema) options.schema = (dir / "doc.xsd").string();
  std::ostringstream text;
  StreamDestination destination(text);
  try {
    outcome.result = run(destination, options);
    if (schema) outcome.schema = ReadFile(dir / "doc.xsd");
  } catch (const XmlError& error) {
    outcome.error = error;
  }
  outcome.document = text.str();
  return outcome;
}

// The serial run's outcome is the parallel one's: the same bytes, or, after
// the same error, the serial bytes a prefix of the parallel ones, which hold
// every row before the error (checked by the callers that know the rows).
inline void ExpectSameRun(const ExportRun& serial, const ExportRun& parallel) {
  ASSERT_EQ(serial.error.has_value(), parallel.error.has_value())
      << (serial.error ? serial.error->what() : parallel.error->what());
  if (serial.error.has_value()) {
    EXPECT_EQ(parallel.error->Number(), serial.error->Number());
    EXPECT_EQ(parallel.error->Description(), serial.error->Description());
    EXPECT_EQ(parallel.document.compare(0, serial.document.size(), serial.document), 0);
    return;
  }
  EXPECT_EQ(parallel.document, serial.document);
  EXPECT_EQ(parallel.schema, serial.schema);
  EXPECT_EQ(parallel.result.rows, serial.result.rows);
  EXPECT_EQ(parallel.result.bytes, serial.result.bytes);
  EXPECT_EQ(parallel.result.replaced.count, serial.result.replaced.count);
  EXPECT_EQ(parallel.result.replaced.first_character, serial.result.replaced.first_character);
  EXPECT_EQ(DescribePlace(parallel.result.replaced.first_place),
            DescribePlace(serial.result.replaced.first_place));
}

struct OptionCase {
  const char* what;
  ExportOptions options;
};

// Every option of the document, alone or with those it needs, over a result
// with the columns id, grp (runs of equal values), name, v, flag, note
// (NULLs, a character XML cannot carry, a CDATA end) and x (a fragment).
inline std::vector<OptionCase> OptionCases() {
  std::vector<OptionCase> cases;
  const auto add = [&cases](const char* what, const std::function<void(ExportOptions&)>& set) {
    ExportOptions options;
    set(options);
    cases.push_back({what, std::move(options)});
  };
  add("defaults", [](ExportOptions&) {});
  add("raw", [](ExportOptions& o) {
    o.markup.well_formed = false;
    o.values = ValueForm::kClassic;
  });
  add("raw, no start tag, numbered", [](ExportOptions& o) {
    o.markup.well_formed = false;
    o.values = ValueForm::kClassic;
    o.start_tag = "";
    o.number_rows = true;
  });
  add("classic values", [](ExportOptions& o) { o.values = ValueForm::kClassic; });
  add("numbered rows, other tags", [](ExportOptions& o) {
    o.number_rows = true;
    o.start_tag = "Doc";
    o.row_tag = "R";
  });
  add("cdata", [](ExportOptions& o) { o.cdata = true; });
  add("attributes, one replaced", [](ExportOptions& o) {
    o.attributes = {{"a", "1"}, {"b", "x\x01y"}};
  });
  add("nil", [](ExportOptions& o) { o.markup.null_markup = NullMarkup::kNil; });
  add("omit", [](ExportOptions& o) { o.markup.null_markup = NullMarkup::kOmit; });
  add("invalid characters an error",
      [](ExportOptions& o) { o.markup.invalid_characters = InvalidCharacterMarkup::kError; });
  add("windows-1252", [](ExportOptions& o) { o.code_page = 1252; });
  add("UTF-16", [](ExportOptions& o) { o.encoding = "UTF-16"; });
  add("namespaces", [](ExportOptions& o) {
    o.namespaces = {{"p", "urn:p"}, {"", "urn:d"}};
    o.prefix = "p";
    o.schema_location = "doc.xsd";
  });
  add("xml columns", [](ExportOptions& o) { o.xml_columns = {"x"}; });
  add("layout", [](ExportOptions& o) {
    o.layout.newline = Newline::kLf;
    o.layout.indent = 2;
  });
  add("gzip", [](ExportOptions& o) { o.compression = Compression::kGzip; });
  add("attribute columns", [](ExportOptions& o) { o.shape.attributes = {"id", "note"}; });
  add("groups", [](ExportOptions& o) { o.shape.groups = {{"g", {"grp"}}}; });
  add("groups, skip NULL rows, nil", [](ExportOptions& o) {
    o.shape.groups = {{"g", {"grp"}}, {"f", {"flag"}}};
    o.shape.skip_null_rows = true;
    o.markup.null_markup = NullMarkup::kNil;
  });
  add("groups, classic", [](ExportOptions& o) {
    o.shape.groups = {{"g", {"grp"}}};
    o.values = ValueForm::kClassic;
    o.layout.indent = 1;
  });
  return cases;
}

// For each case, jobs 1 against jobs 2 and 8 with batches of 1, 3 and the
// default rows.
inline void ExpectEveryJobsCountGivesTheSerialRun(
    const std::function<ExportResult(Destination&, const ExportOptions&)>& run) {
  for (const OptionCase& row : OptionCases()) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    ExportOptions options = row.options;
    options.jobs = 1;
    const ExportRun serial = RunExport(run, options, dir);
    for (const std::size_t batch : {std::size_t{1}, std::size_t{3}, std::size_t{0}}) {
      for (const unsigned jobs : {2u, 8u}) {
        SCOPED_TRACE("jobs " + std::to_string(jobs) + ", rows per batch " + std::to_string(batch));
        const RowsPerBatch rows(batch);
        options.jobs = jobs;
        ExpectSameRun(serial, RunExport(run, options, dir));
      }
    }
  }
}

}  // namespace vornet::testing

#endif  // VORNET_TESTS_EXPORT_PARALLEL_CASES_H_
