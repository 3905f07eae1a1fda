// Exports with formatter threads over SQLite and in-memory recordsets: the
// serial export's bytes for every option and shape, over random tables and
// batch sizes, after a fault at any row, and a cancel with rows in flight.
#include "export/parallel_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "export/parallel_cases.h"
#include "vornet/recordset/data_type.h"
#include "vornet/recordset/fault_injecting_recordset.h"
#include "vornet/recordset/memory_recordset.h"
#include "vornet/recordset/recordset_errors.h"
#include "sqlite/sqlite_fixture.h"

namespace vornet {
namespace {

using testing::ExportRun;
using testing::RowsPerBatch;
using testing::TempDir;

// 53 rows in runs of five of grp; note NULL every fourth row, a character
// XML cannot carry in row 31 and a CDATA end in row 12.
constexpr const char* kScript =
    "CREATE TABLE t(id INTEGER, grp TEXT, name TEXT, v REAL, flag BOOLEAN, note TEXT, x TEXT);"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 53)"
    " INSERT INTO t SELECT i, 'g' || (i / 5), 'n & <' || i, i * 0.25, i % 3 = 0,"
    " CASE WHEN i % 4 = 0 THEN NULL WHEN i = 31 THEN 'bad' || char(1) WHEN i = 12 THEN 'a]]>b'"
    " ELSE 'note ' || i END, '<b>' || i || '</b>' FROM n;";

TEST(ParallelExport, EveryOptionGivesTheSerialBytesOverSqlite) {
  TempDir dir;
  const std::string database = (dir / "t.db").string();
  testing::CreateDatabase(database, kScript);
  Session session(database);
  // The second query matches no row, so an empty result goes through the same options, job counts
  // and batch sizes as the 53 rows.
  for (const char* query : {"SELECT * FROM t ORDER BY id", "SELECT * FROM t WHERE 0"}) {
    SCOPED_TRACE(query);
    testing::ExpectEveryJobsCountGivesTheSerialRun(
        [&](Destination& destination, const ExportOptions& options) {
          return session.Export(query, destination, options);
        });
  }
}

// The helper runs 20 option cases, with one serial export and six parallel ones for each (three
// batch sizes times two job counts). The table is therefore exported 140 times, which is what
// limits the size of the value here.
TEST(ParallelExport, ALongValueGivesTheSerialBytes) {
  TempDir dir;
  const std::string database = (dir / "long.db").string();
  // Long enough to go out in pieces, short enough for every case.
  testing::CreateLongValueTable(database, (5u << 20) / 4);
  Session session(database);
  testing::ExpectEveryJobsCountGivesTheSerialRun(
      [&](Destination& destination, const ExportOptions& options) {
        return session.Export("SELECT * FROM t ORDER BY id", destination, options);
      });
}

// A row whose value is longer than a batch captures is written from the
// source in its turn; in a group, where rows are captured whatever their
// size, its batch is formatted in its turn straight into the output.
TEST(ParallelExport, AVeryLongValueIsWrittenInItsTurnWithTheSerialBytes) {
  TempDir dir;
  const std::string database = (dir / "long.db").string();
  // This is 5,242,880, four times the size the test above passes, so only a handful of cases are
  // run over it.
  testing::CreateLongValueTable(database, std::size_t{5} << 20);
  Session session(database);
  const auto run = [&](Destination& destination, const ExportOptions& options) {
    return session.Export("SELECT * FROM t ORDER BY id", destination, options);
  };
  std::vector<testing::OptionCase> cases;
  for (const testing::OptionCase& row : testing::OptionCases()) {
    // Copied into a string so that == below compares the text; on the const char* itself it would
    // compare pointers.
    const std::string what = row.what;
    if (what == "defaults" || what == "cdata" || what == "raw" || what == "layout" ||
        what == "invalid characters an error") {
      cases.push_back(row);
    }
  }
  // Starts from default options and is given its group on the next line through back(), so nothing
  // may be pushed between the two.
  cases.push_back({"grouped", {}});
  cases.back().options.shape.groups = {{"g", {"id"}}};
  for (const testing::OptionCase& row : cases) {
    SCOPED_TRACE(row.what);
    ExportOptions options = row.options;
    options.jobs = 1;
    // RunExport reads the schema file back into its result before it returns, so the parallel run
    // can write the same doc.xsd in dir without disturbing what is compared.
    const ExportRun serial = testing::RunExport(run, options, dir);
    options.jobs = 3;
    testing::ExpectSameRun(serial, testing::RunExport(run, options, dir));
  }
}

// A table of random shape: integers, doubles, booleans, dates and texts
// with markup, line ends, characters XML cannot carry and lone surrogates,
// NULLs anywhere; the first column in runs, for groups.
std::shared_ptr<MemoryRecordset> RandomTable(std::mt19937& random) {
  // Gives 0 to n - 1, both included; n must be at least 1, or the distribution's range would be
  // reversed.
  const auto pick = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  // adBSTR is listed twice, so a column after the first holds text one time in three.
  static const std::int32_t kTypes[] = {adInteger, adDouble, adBoolean, adDate, adBSTR, adBSTR};
  // The draw below is pick(12), so it must change with the number of pieces here. No piece begins
  // with a low surrogate, so the \xD800 stays unpaired whatever is appended after it.
  static const std::u16string kPieces[] = {u"a", u"<", u"&", u"]]>", u"\x01", u"\r\n", u"\xD800",
                                           u"\xFFFE", u"\U0001F600", u" ", u"\x85", u"'\""};
  auto table = std::make_shared<MemoryRecordset>();
  const int fields = 1 + pick(6);
  std::vector<std::int32_t> types;
  for (int i = 0; i < fields; ++i) {
    types.push_back(i == 0 ? adInteger : kTypes[pick(6)]);
    Text name = u"f0";
    // Replaces the single digit of the name, which is enough because there are at most six fields,
    // f0 to f5.
    name[1] = static_cast<char16_t>(u'0' + i);
    table->AppendField(std::move(name), types.back());
  }
  // From 0 to 59 rows, so a table without rows can come up too.
  const int rows = pick(60);
  std::int64_t run = 0;
  for (int r = 0; r < rows; ++r) {
    // The key changes on about one row in four, and a third of those changes make it -1, which is
    // stored as NULL. The next step up from -1 is 0, so a key can return in a later, separate run:
    // 0, 0, 1, NULL, 0 is possible, and groups have to follow neighbouring rows rather than
    // distinct values.
    if (pick(4) == 0) run = pick(3) == 0 ? -1 : run + 1;
    std::vector<Value> values;
    for (int i = 0; i < fields; ++i) {
      if (i == 0) {
        values.push_back(run < 0 ? Value::Null() : Value::FromInteger(run));
        continue;
      }
      if (pick(5) == 0) {
        values.push_back(Value::Null());
        continue;
      }
      switch (types[static_cast<std::size_t>(i)]) {
        case adInteger:
          values.push_back(Value::FromInteger(pick(2000) - 1000));
          break;
        case adDouble:
          values.push_back(Value::FromDouble(pick(100000) / 7.0));
          break;
        case adBoolean:
          values.push_back(Value::FromBoolean(pick(2) == 1));
          break;
        case adDate:
          values.push_back(Value::FromDate(40000.0 + pick(1000) / 4.0));
          break;
        default: {
          Text text;
          // Joins up to five pieces; none at all gives an empty text, which is a different value
          // from the NULL pushed above.
          for (int n = pick(6); n > 0; --n) text += kPieces[pick(12)];
          values.push_back(Value::FromText(std::move(text)));
        }
      }
    }
    table->AddRow(std::move(values));
  }
  return table;
}

TEST(ParallelExport, RandomTablesAndBatchSizesGiveTheSerialBytes) {
  // The seed is fixed and one generator supplies the tables, batch sizes and job counts in turn,
  // so an added or moved draw changes all the rounds after it.
  std::mt19937 random(2027);
  std::vector<testing::OptionCase> cases = testing::OptionCases();
  for (testing::OptionCase& row : cases) {
    // The random tables' columns are f0, f1, ...
    if (!row.options.shape.groups.empty()) {
      // f0 is the one column that every random table has, and its values come in runs. The case
      // with two nested groups is reduced to one here.
      row.options.shape.groups = {{"g", {"f0"}}};
    }
    if (!row.options.shape.attributes.empty()) row.options.shape.attributes = {"f0"};
    if (!row.options.xml_columns.empty()) row.options.xml_columns.clear();
  }
  for (int round = 0; round < 120; ++round) {
    const std::shared_ptr<MemoryRecordset> table = RandomTable(random);
    // 120 rounds over 20 cases give each case six different tables.
    const testing::OptionCase& row = cases[static_cast<std::size_t>(round) % cases.size()];
    // Batches of 1 to 9 rows and, below, 2 to 8 jobs.
    const std::size_t batch = 1 + random() % 9;
    const unsigned jobs = 2 + static_cast<unsigned>(random() % 7);
    SCOPED_TRACE(std::string(row.what) + ", round " + std::to_string(round) + ", rows " +
                 std::to_string(table->RowCount()) + ", batch " + std::to_string(batch) +
                 ", jobs " + std::to_string(jobs));
    TempDir dir;
    const auto run = [&table](Destination& destination, const ExportOptions& options) {
      return Export(table, destination, options);
    };
    ExportOptions options = row.options;
    options.jobs = 1;
    const ExportRun serial = testing::RunExport(run, options, dir);
    // Has to be a named object: a temporary would put the default batch size back before the
    // parallel export starts.
    const RowsPerBatch rows(batch);
    options.jobs = jobs;
    testing::ExpectSameRun(serial, testing::RunExport(run, options, dir));
  }
}

// The flat document of the first rows of the table, without its end.
std::string FirstRows(const std::string& document, std::int64_t rows) {
  std::size_t at = document.find("<Row>");
  // 8 is the length of the searched text, six characters of end tag and two of line end, so the
  // position lands just after the row. With 0 rows it stays at the first row's start and only the
  // opening of the document is returned. The document must hold at least the rows asked for, since
  // a failed find is not checked.
  for (std::int64_t r = 0; r < rows; ++r) at = document.find("</Row>\r\n", at) + 8;
  return document.substr(0, at);
}

TEST(ParallelExport, AFaultAtAnyRowGivesTheSerialErrorAfterTheRowsBeforeIt) {
  std::mt19937 random(7);
  std::shared_ptr<MemoryRecordset> table;
  // The latest fault below comes at the 20th MoveNext, so the table needs at least 20 rows for
  // that call to be reached with 20 rows before it.
  do {
    table = RandomTable(random);
  } while (table->RowCount() < 20);
  using Operation = FaultInjectingRecordset::Operation;
  // A MoveNext that fails at call n leaves n rows finished, while a Bof that fails at call n
  // leaves n - 1: call 13 comes after 12 rows.
  const struct {
    Operation operation;
    std::int64_t call;
    std::int64_t rows_before;  // -1: the export absorbs the fault
  } kFaults[] = {
      {Operation::kMoveNext, 1, 1},  {Operation::kMoveNext, 7, 7},
      {Operation::kMoveNext, 20, 20}, {Operation::kBof, 1, 0},
      {Operation::kBof, 13, 12},     {Operation::kFieldValue, 17, -1},
      {Operation::kFieldValue, 40, -1},
  };
  // The serial export of the same table without a fault, from which the expected rows are cut.
  const auto clean = [&table] {
    std::string text;
    MemoryDestination memory(text);
    ExportOptions options;
    options.jobs = 1;
    Export(table, memory, options);
    return text;
  }();
  for (const auto& fault : kFaults) {
    for (const bool groups : {false, true}) {
      SCOPED_TRACE(std::string(FaultInjectingRecordset::NameOf(fault.operation)) + " call " +
                   std::to_string(fault.call) + (groups ? ", groups" : ""));
      TempDir dir;
      const auto run = [&](Destination& destination, const ExportOptions& options) {
        // A new wrapper for each run, so that the serial and the parallel export both meet the
        // fault at the same call instead of sharing one count.
        auto faulty = std::make_shared<FaultInjectingRecordset>(table);
        faulty->FailOn(fault.operation, fault.call, ItemNotFoundError());
        return Export(faulty, destination, options);
      };
      ExportOptions options;
      if (groups) options.shape.groups = {{"g", {"f0"}}};
      options.jobs = 1;
      const ExportRun serial = testing::RunExport(run, options, dir);
      // With three rows to a batch, a fault after 7 rows finds two full batches and a third
      // holding a single row, which must still be written before the error is reported.
      const RowsPerBatch rows(3);
      options.jobs = 4;
      const ExportRun parallel = testing::RunExport(run, options, dir);
      testing::ExpectSameRun(serial, parallel);
      // ExpectSameRun only asks that the serial bytes begin the parallel ones after an error; here
      // the document must end exactly after the last good row. Grouped documents are left out
      // because FirstRows relies on the flat layout.
      if (!groups && fault.rows_before >= 0) {
        ASSERT_TRUE(parallel.error.has_value());
        EXPECT_EQ(parallel.document, FirstRows(clean, fault.rows_before));
      }
    }
  }
}

TEST(ParallelExport, CancelWithRowsInFlightKeepsTheOldFile) {
  TempDir dir;
  const std::string database = (dir / "big.db").string();
  testing::CreateDatabase(database,
                          "CREATE TABLE t(id INTEGER, name TEXT);"
                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n"
                          " WHERE i < 200000) INSERT INTO t SELECT i, 'name ' || i FROM n;");
  const std::filesystem::path out = dir / "out" / "doc.xml";
  // A directory of its own, apart from the database, so that the count of entries at the end sees
  // only what the export leaves.
  std::filesystem::create_directory(dir / "out");
  // The temporary stream closes at the end of this statement, so the old text is on disk before
  // the export begins.
  std::ofstream(out) << "old document";
  Session session(database);
  const RowsPerBatch rows(16);
  ExportOptions options;
  options.jobs = 4;
  // Cancels once 64 rows, or four batches of 16, are written, when most of the 200,000 are still
  // to come. Later calls would cancel again.
  options.on_row = [&session](std::int64_t written) {
    if (written >= 64) session.Cancel();
  };
  FileDestination file(out.string());
  try {
    session.Export("SELECT * FROM t", file, options);
    ADD_FAILURE() << "the export returned";
  } catch (const XmlError& error) {
    EXPECT_EQ(error.Category(), ErrorCategory::kInterrupted) << error.what();
  }
  EXPECT_EQ(testing::ReadFile(out), "old document");
  // One entry means that doc.xml stands alone, with no partial output left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "out"),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(ParallelExport, JobsBeyondTheMostAreRefused) {
  ExportOptions options;
  options.jobs = 65;
  try {
    CheckExportOptions(options);
    ADD_FAILURE() << "65 jobs were taken";
  } catch (const XmlError& error) {
    EXPECT_EQ(error.Category(), ErrorCategory::kUsage);
  }
  // 64 is the largest count accepted; a refusal would throw out of the test and fail it.
  options.jobs = 64;
  CheckExportOptions(options);
}

}  // namespace
}  // namespace vornet
