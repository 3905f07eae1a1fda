// Partitioned exports over SQLite: the single export's bytes from ranges
// read at once, the ranges' SQL, and the refusals and failures.
#include "export/partition.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "export/partition_cases.h"
#include "export/partition_key.h"
#include "export/partition_query.h"
#include "sqlite/sqlite_fixture.h"

namespace vornet {
namespace {

using testing::PartitionCase;
using testing::ReadFile;
using testing::TempDir;

// id 1..100 with every seventh NULL, a text with markup and a value XML
// cannot carry in row 60, a real; and keys far apart.
constexpr const char* kScript =
    "CREATE TABLE t(id INTEGER, name TEXT, v REAL);"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100)"
    " INSERT INTO t SELECT CASE WHEN i % 7 = 0 THEN NULL ELSE i END,"
    " CASE WHEN i = 60 THEN 'bad' || char(1) ELSE 'n & ' || i END, i * 0.5 FROM n;"
    "CREATE TABLE skew(id INTEGER, name TEXT);"
    "INSERT INTO skew VALUES (1, 'a'), (2, 'b'), (3, 'c'), (1000000000000, 'far'),"
    " (-5, 'below');"
    // Numbers with fractions, and dates as SQLite keeps them: ISO text,
    // some with a time of day, some NULL.
    "CREATE TABLE num(id NUMERIC, name TEXT);"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)"
    " INSERT INTO num SELECT CASE WHEN i % 9 = 0 THEN NULL ELSE i * 0.75 - 3 END, 'n' || i FROM n;"
    "INSERT INTO num VALUES (1e6, 'far');"
    "CREATE TABLE day(id DATE, name TEXT);"
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 80)"
    " INSERT INTO day SELECT CASE WHEN i % 11 = 0 THEN NULL"
    " WHEN i % 4 = 0 THEN date('2024-01-01', '+' || i || ' days') || ' 12:30:00'"
    " ELSE date('2024-01-01', '+' || i || ' days') END, 'd' || i FROM n;";

// Each test gets its own database built from kScript, since the fixture object and its temporary
// directory are made anew for every TEST_F.
class PartitionedSqlite : public ::testing::Test {
 protected:
  void SetUp() override { testing::CreateDatabase(database(), kScript); }
  // The database lies in the same directory that the tests may write output to, so a test that
  // counts the directory's files must count this one as well.
  std::string database() const { return (dir_ / "data.db").string(); }

  TempDir dir_;
};

// A row that names no column is split by id. Empty bounds mean that the export reads them itself.
// The bounds 20 to 40 in 3 ranges put the boundaries at 27 and 34, and the outer ranges stay open,
// so ids below 20 and above 40 still come out. The skew table spans -5 to 1000000000000, so its
// first boundary lies near 250 billion: the first range holds four rows, the middle two none and
// the last one row.
const PartitionCase kCases[] = {
    {"bounds read", "SELECT * FROM t ORDER BY id", 4, 4, {}, {}},
    {"one range", "SELECT * FROM t ORDER BY id", 1, 1, {}, {}},
    {"more ranges than jobs", "SELECT * FROM t ORDER BY id", 7, 3, {}, {}},
    {"bounds inside the keys", "SELECT * FROM t ORDER BY id;", 3, 2, "20", "40"},
    {"more ranges than keys", "SELECT * FROM t WHERE id < 4 ORDER BY id", 9, 4, {}, {}},
    {"skewed keys", "SELECT * FROM skew ORDER BY id", 4, 4, {}, {}},
    {"no rows", "SELECT * FROM t WHERE 0 ORDER BY id", 3, 3, {}, {}},
    {"only NULL keys", "SELECT * FROM t WHERE id IS NULL", 3, 2, {}, {}},
    {"numbers, bounds read", "SELECT * FROM num ORDER BY id", 4, 4, {}, {}},
    {"numbers, bounds given", "SELECT * FROM num ORDER BY id", 3, 2, "10.25", "30.5"},
    {"numbers, more ranges than keys", "SELECT * FROM num WHERE id < -1 ORDER BY id", 6, 3, {}, {}},
    {"a real expression as key", "SELECT v AS id, name FROM t ORDER BY 1", 4, 2, {}, {}},
    {"dates, bounds read", "SELECT * FROM day ORDER BY id", 5, 3, {}, {}},
    {"dates, bounds given", "SELECT * FROM day ORDER BY id", 4, 4, "2024-02-01", "2024-02-10"},
    {"timestamps, bounds given", "SELECT * FROM day ORDER BY id", 3, 3, "2024-01-10 12:00:00",
     "2024-03-01 00:00:00"},
    {"an expression as key and a comment",
     "SELECT id * 2 AS id, name FROM t ORDER BY 1 -- end",
     5,
     5,
     {},
     {}},
};

// One database serves all the cases, as the exports only read it; the helper traces the name of
// the case that fails.
TEST_F(PartitionedSqlite, DocumentIsTheSingleExportsForEveryCase) {
  for (const PartitionCase& row : kCases) {
    testing::ExpectTheSingleExportsBytes(database(), row);
  }
}

// The split stays the same while the output options change, so a difference here comes from how
// the ranges' pieces are written and joined.
TEST_F(PartitionedSqlite, DocumentIsTheSingleExportsInEveryForm) {
  const PartitionCase row{"forms", "SELECT * FROM t ORDER BY id", 4, 3, {}, {}};
  ExportOptions attributes;
  // The value is split after \x01 because b is a hexadecimal digit: in one literal the escape
  // would read on and give the single character 0x1b. The control character cannot stand in XML,
  // so the counts and the first place of replaced characters are compared with one in an attribute
  // as well as the one in row 60.
  attributes.attributes = {{"source",
                            "a\x01"
                            "b"},
                           {"n", "2"}};
  ExportOptions raw;
  // Without well-formed markup the helper asks for no schema, so this form compares the documents
  // and the counts only.
  raw.markup.well_formed = false;
  raw.values = ValueForm::kClassic;
  // Numbered rows are refused for a split export, so numbering must be off here.
  raw.number_rows = false;
  ExportOptions latin;
  latin.code_page = 1252;
  latin.cdata = true;
  // Every seventh id is NULL, so the chosen NULL markup does appear in the rows, and first of all
  // in the range that takes the NULL keys.
  latin.markup.null_markup = NullMarkup::kNil;
  // The helper takes the options by value, so the schema path and the progress callback it sets do
  // not carry over to the next form.
  for (const ExportOptions& options : {attributes, raw, latin}) {
    testing::ExpectTheSingleExportsBytes(database(), row, options);
  }
  // With no rows there are no bounds to read and every range is empty, yet the raw document must
  // still equal the single export's.
  testing::ExpectTheSingleExportsBytes(
      database(), {"raw, no rows", "SELECT * FROM t WHERE 0", 3, 3, {}, {}}, raw);
}

// The key runs from 0 to 10, and a range boundary compares key values, so all rows of one key fall
// into one range and a group by id is not cut. Sorting by v within a key fixes the order of equal
// keys, without which the bytes could differ between the two exports.
TEST_F(PartitionedSqlite, DocumentIsTheSingleExportsInEveryShapeAndLayout) {
  // Keys that repeat (id / 10), so that groups hold several rows; a column
  // of embedded XML; a row whose other columns are all NULL.
  const PartitionCase row{"shapes",
                          "SELECT id / 10 AS id, CASE WHEN id = 42 THEN NULL ELSE name END AS name,"
                          " CASE WHEN id = 42 THEN NULL ELSE '<b>' || id || '</b>' END AS doc,"
                          " CASE WHEN id = 42 THEN NULL ELSE v END AS v FROM t ORDER BY 1, v",
                          4,
                          3,
                          {},
                          {}};
  ExportOptions attributes;
  attributes.shape.attributes = {"id", "v"};
  attributes.attributes = {{"n", "2"}};
  ExportOptions grouped;
  // The outermost group begins with id, the partition column; any other first key is refused, as
  // the next test shows.
  grouped.shape.groups = {{"Key", {"id"}}, {"Name", {"name"}}};
  grouped.shape.skip_null_rows = true;
  ExportOptions paths;
  paths.shape.paths = true;
  paths.shape.attributes = {"v"};
  ExportOptions forms;
  forms.namespaces = {{"p", "urn:rows"}, {"", "urn:default"}};
  forms.prefix = "p";
  forms.schema_location = "rows.xsd";
  // The doc column holds text such as <b>8</b>, which goes out as embedded markup and not as
  // escaped text.
  forms.xml_columns = {"doc"};
  forms.layout = {Newline::kLf, 2};
  forms.markup.null_markup = NullMarkup::kNil;
  // Starts as a copy of grouped, so it must follow the lines that fill grouped. A byte order mark
  // or an indent repeated at the start of a range would show up in the comparison.
  ExportOptions utf16 = grouped;
  utf16.encoding = "UTF-16";
  utf16.layout.indent = 1;
  // Copies the finished forms, with its namespaces, prefix and embedded column, and adds a group
  // and a one-byte encoding to them.
  ExportOptions latin = forms;
  latin.encoding = "ISO-8859-1";
  latin.shape.groups = {{"Key", {"id"}}};
  for (const ExportOptions& options : {attributes, grouped, paths, forms, utf16, latin}) {
    testing::ExpectTheSingleExportsBytes(database(), row, options);
  }
}

// Rows of one name may have ids in different ranges. With boundaries at 34 and 67, the ids 10 and
// 90 of one name would open the same group twice, where the single export could open it once.
TEST_F(PartitionedSqlite, GroupThatARangeBoundaryWouldCutIsRefused) {
  Session session(database());
  ExportOptions options;
  // The id is a key of this group too, but only the second one, which is not enough: the first key
  // decides where a group begins.
  options.shape.groups = {{"Name", {"name", "id"}}};
  std::string text = "old";
  MemoryDestination memory(text);
  try {
    ExportPartitioned(session, "SELECT * FROM t ORDER BY name", memory, options,
                      testing::Split("id", 3, 3));
    ADD_FAILURE() << "the export ran";
  } catch (const XmlError& error) {
    EXPECT_EQ(error.Category(), ErrorCategory::kUsage);
    EXPECT_NE(std::string(error.what())
                  .find("the first key of the outermost group (--group) must be the partition "
                        "column 'id'"),
              std::string::npos)
        << error.what();
  }
  // The refusal must leave the destination's earlier text as it was.
  EXPECT_EQ(text, "old");
}

// Ranges are half open, from included and to excluded, and the outer ends are unbounded so that
// keys outside the bounds are kept. The flag marks the range that also takes the NULL keys, which
// is the first one. For 0 to 99 in 4 ranges, 100 keys give steps of 25.
TEST(PartitionQuery, RangesCoverEveryKeyOnce) {
  EXPECT_EQ(
      SplitKeyRange(0, 99, 4),
      (std::vector<KeyRange>{{{}, 25, true}, {25, 50, false}, {50, 75, false}, {75, {}, false}}));
  // Fewer keys than ranges: some are empty.
  EXPECT_EQ(SplitKeyRange(1, 2, 3),
            (std::vector<KeyRange>{{{}, 1, true}, {1, 2, false}, {2, {}, false}}));
  // The whole 64-bit span does not overflow.
  const auto whole = SplitKeyRange(INT64_MIN, INT64_MAX, 2);
  // The span holds 2^64 keys, a count that fits no 64-bit integer; half of it above INT64_MIN is
  // 0.
  EXPECT_EQ(whole[0].to, 0);
  // A single range has no boundary at all, so it takes every key and the NULLs.
  EXPECT_EQ(SplitKeyRange(5, 5, 1), (std::vector<KeyRange>{{{}, {}, true}}));
}

TEST(PartitionQuery, ColumnIsQuotedAndBoundsAreLiteralsInTheKeysType) {
  using Kind = SourceLocation::Kind;
  // A scale is the number of decimals in a key's integer steps: at scale 2, -1250 is written as
  // -12.50 and 5 as 0.05.
  const KeyScale integer{KeyKind::kInteger, 0};
  const KeyScale number{KeyKind::kNumber, 2};
  const KeyScale date{KeyKind::kDate, 0};
  const KeyScale timestamp{KeyKind::kTimestamp, 0};
  // 2024-01-01 is day 19723; 10:30:00.25 after it in microseconds.
  const std::int64_t kDay = 19723;
  // Timestamps count in microseconds, 86400000000 to a day; 10:30:00.25 is 37800.25 seconds, hence
  // 37800250000.
  const std::int64_t kMoment = kDay * 86400000000 + 37800250000;
  const struct {
    Kind kind;
    KeyScale key;
    KeyRange range;
    // The text starts at the quoted column because the comparison below supplies the alias before
    // it. SQLite compares its dates as plain text, while the other engines get a typed literal or
    // an ODBC escape.
    const char* condition;
  } kEngines[] = {
      {Kind::kSqlite, integer, {-3, 7, false}, "\"a\"\"b\" >= -3 AND vornet_part.\"a\"\"b\" < 7"},
      {Kind::kPostgres,
       number,
       {-1250, 5, false},
       "\"a\"\"b\" >= -12.50 AND vornet_part.\"a\"\"b\" < 0.05"},
      {Kind::kMariadb,
       date,
       {kDay, kDay + 31, false},
       "`a\"b` >= DATE '2024-01-01' AND vornet_part.`a\"b` < DATE '2024-02-01'"},
      {Kind::kPostgres,
       timestamp,
       {kMoment, {}, false},
       "\"a\"\"b\" >= TIMESTAMP '2024-01-01 10:30:00.25'"},
      {Kind::kSqlite,
       date,
       {{}, kDay, true},
       "\"a\"\"b\" IS NULL OR vornet_part.\"a\"\"b\" < '2024-01-01'"},
      {Kind::kSqlite, timestamp, {kMoment, {}, false}, "\"a\"\"b\" >= '2024-01-01 10:30:00.25'"},
      {Kind::kOdbc, date, {kDay, {}, false}, "\"a\"\"b\" >= {d '2024-01-01'}"},
      {Kind::kOdbc,
       timestamp,
       {{}, kDay * 86400000000, false},
       "\"a\"\"b\" < {ts '2024-01-01 00:00:00'}"},
  };
  const std::vector<QueryParameter> given = {{std::nullopt, "x"}};
  for (const auto& engine : kEngines) {
    SCOPED_TRACE(engine.condition);
    // The trailing semicolon and blanks must go before the query can become a subquery, and the
    // quote inside the column's name must be doubled.
    const PartitionStatement statement =
        RangeStatement({engine.kind, engine.kind == Kind::kMariadb ? '`' : '"'},
                       "SELECT ? AS \"a\"\"b\";  ", "a\"b", engine.key, engine.range, given);
    // The closing parenthesis stands on a line of its own, so a query that ends in a -- comment
    // cannot swallow it.
    EXPECT_EQ(statement.sql,
              std::string(
                  "SELECT * FROM (\nSELECT ? AS \"a\"\"b\"\n) AS vornet_part WHERE vornet_part.") +
                  engine.condition);
    // The query's own parameters, and no more: a range runs as the query does.
    EXPECT_EQ(statement.parameters, given);
  }
  EXPECT_EQ(QuotedIdentifier('`', "a`b"), "`a``b`");
}

TEST(PartitionKey, BoundsAreParsedInTheKeysFormAndWrittenBackFromTheirSteps) {
  const struct {
    // The family is what the column's type allows; the kind is what the two bounds make of it.
    // Both bounds share one scale, so 13 beside 12.5 is shown with ten decimals too, and under
    // kAny a plain date beside a timestamp becomes midnight of that day. The bound half a second
    // before 1970 is -500000 steps, which checks that negative steps are written back correctly.
    KeyFamily family;
    const char* lower;
    const char* upper;
    const char* shown_lower;  // KeyText of the steps
    const char* shown_upper;
    KeyKind kind;
  } kBounds[] = {
      {KeyFamily::kInteger, "-5", "12", "-5", "12", KeyKind::kInteger},
      {KeyFamily::kNumber, "12.5", "13", "12.5000000000", "13.0000000000", KeyKind::kNumber},
      {KeyFamily::kNumber, "-0.001", "1e3", "", "", KeyKind::kNumber},
      {KeyFamily::kNumber, "-1", "9999999999999999.5", "-1.0", "9999999999999999.5",
       KeyKind::kNumber},
      {KeyFamily::kNumber, "-1", "99999999999999999999", "", "", KeyKind::kNumber},
      {KeyFamily::kDate, "2024-01-01", "2024-12-31", "2024-01-01", "2024-12-31", KeyKind::kDate},
      {KeyFamily::kDateTime, "1969-12-31 23:59:59.5", "2024-02-29T08:00:00",
       "1969-12-31 23:59:59.5", "2024-02-29 08:00:00", KeyKind::kTimestamp},
      {KeyFamily::kAny, "0.25", "7", "0.250000000", "7.000000000", KeyKind::kNumber},
      {KeyFamily::kAny, "2024-01-01", "2024-03-01 12:00:00", "2024-01-01 00:00:00",
       "2024-03-01 12:00:00", KeyKind::kTimestamp},
  };
  for (const auto& row : kBounds) {
    SCOPED_TRACE(std::string(row.lower) + " to " + row.upper);
    // An empty expected text marks bounds that must be refused: 1e3 for its exponent, and
    // 99999999999999999999 because it exceeds a 64-bit step count even without decimals.
    if (*row.shown_lower == '\0') {
      EXPECT_THROW(BoundsFromText(row.family, row.lower, row.upper, "k"), XmlError);
      continue;
    }
    const KeyBounds bounds = BoundsFromText(row.family, row.lower, row.upper, "k");
    EXPECT_EQ(bounds.key.kind, row.kind);
    EXPECT_EQ(KeyText(bounds.key, bounds.lower), row.shown_lower);
    EXPECT_EQ(KeyText(bounds.key, bounds.upper), row.shown_upper);
  }
}

TEST(PartitionKey, HostileBoundsAreRefusedBeforeAnySql) {
  // Text that would change the statement were it spliced: each is refused
  // as no bound of its key's form, so no boundary is made from it.
  const char* kHostile[] = {
      "1; DROP TABLE t",
      "1 OR 1=1",
      "0) UNION SELECT 1 --",
      "1e5",
      "2024-01-01' OR '1'='1",
      "2024-01-01 00:00:00'; --",
      "12.5.1",
      "--1",
      "",
  };
  for (const KeyFamily family :
       {KeyFamily::kInteger, KeyFamily::kNumber, KeyFamily::kDateTime, KeyFamily::kAny}) {
    for (const char* bound : kHostile) {
      SCOPED_TRACE(bound);
      // The lower bound is well formed for its family, so only the upper one can cause the
      // refusal.
      const char* lower = family == KeyFamily::kDateTime ? "2024-01-01" : "1";
      try {
        BoundsFromText(family, lower, bound, "k");
        ADD_FAILURE() << "accepted";
      } catch (const XmlError& error) {
        EXPECT_EQ(error.Category(), ErrorCategory::kUsage);
        // The quote after the word bound matters: it matches the message that cites a malformed
        // bound, but not the one for a lower bound above the upper, which cites plain values.
        EXPECT_NE(std::string(error.what()).find(" bound '"), std::string::npos) << error.what();
      }
    }
  }
}

TEST_F(PartitionedSqlite, UsageErrorsNameTheKey) {
  // Each row breaks one rule and leaves the rest valid, so the message shows which check refused
  // it. For v and id the form asked of a bound follows the column's type: a number for the one, a
  // 64-bit integer for the other.
  const struct {
    const char* column;
    std::int32_t partitions;
    std::optional<std::string> lower;
    std::optional<std::string> upper;
    bool number_rows;
    const char* message;
  } kRefusals[] = {
      {"nope", 2, {}, {}, false, "the key column 'nope' is not a column of the query's result"},
      {"name", 2, {}, {}, false, "the key column 'name' holds text or bytes"},
      {"v", 2, "1", "2024-01-01", false, "the upper bound '2024-01-01' is no number"},
      {"id", 2, "1", {}, false, "give both bounds"},
      {"id", 2, "9", "1", false, "the lower bound 9 is above the upper bound 1"},
      {"id", 2, "1", "x", false, "the upper bound 'x' is no 64-bit integer"},
      {"id", 0, {}, {}, false, "the number of partitions is 1 or more"},
      {"id", 2, {}, {}, true, "numbered rows cannot be split"},
      {"", 2, {}, {}, false, "the partition column's name is empty"},
  };
  Session session(database());
  for (const auto& row : kRefusals) {
    SCOPED_TRACE(row.message);
    std::string text = "old";
    MemoryDestination memory(text);
    ExportOptions options;
    // Set for every row, so that only the row about numbered rows meets that refusal.
    options.number_rows = row.number_rows;
    PartitionOptions split = testing::Split(row.column, row.partitions, 1);
    split.lower_bound = row.lower;
    split.upper_bound = row.upper;
    try {
      ExportPartitioned(session, "SELECT * FROM t", memory, options, split);
      ADD_FAILURE() << "the export ran";
    } catch (const XmlError& error) {
      EXPECT_EQ(error.Category(), ErrorCategory::kUsage);
      EXPECT_NE(std::string(error.what()).find(row.message), std::string::npos) << error.what();
    }
    EXPECT_EQ(text, "old");
  }
}

TEST_F(PartitionedSqlite, RangeThatFailsIsNamedAndTheOldFileStays) {
  // The temporary stream closes at the end of this statement, so the old text is on disk before
  // the export starts.
  std::ofstream(dir_ / "out.xml") << "old document";
  Session session(database());
  FileDestination file((dir_ / "out.xml").string());
  // abs() of the least integer overflows, in the last range's rows only.
  const char* query =
      "SELECT id, CASE WHEN id > 90 THEN abs(-9223372036854775807 - 1) END AS x FROM t";
  try {
    // The bounds read are 1 and 100, so the boundaries are 26, 51 and 76, and the ids above 90
    // that overflow lie in the fourth range.
    ExportPartitioned(session, query, file, {}, testing::Split("id", 4, 4));
    ADD_FAILURE() << "the export succeeded";
  } catch (const XmlError& error) {
    EXPECT_NE(std::string(error.what()).find("range 4 of 4 (id >= 76): "), std::string::npos)
        << error.what();
    // rfind from position 0 tests for a prefix: SQLite's own error name must survive the range
    // being added to the message.
    EXPECT_EQ(error.NativeCode().rfind("SQLITE_", 0), 0u) << error.NativeCode();
  }
  EXPECT_EQ(ReadFile(dir_ / "out.xml"), "old document");
  std::size_t files = 0;
  // A temporary file left behind by the failed export would raise the count to three.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    ++files;
  }
  EXPECT_EQ(files, 2u);  // the database and the old document
}

// The parameter belongs to the session and each range's statement carries it unchanged, since the
// bounds are written into the SQL as literals and add no parameters of their own.
TEST_F(PartitionedSqlite, ParametersOfTheQueryComeBeforeTheBounds) {
  const char* query = "SELECT * FROM t WHERE name <> ? ORDER BY id";
  SourceOptions source;
  source.parameters = {{std::nullopt, "n & 5"}};
  Session session(database(), source);
  std::string single;
  std::string parts;
  MemoryDestination single_memory(single);
  MemoryDestination parts_memory(parts);
  session.Export(query, single_memory);
  ExportPartitioned(session, query, parts_memory, {}, testing::Split("id", 3, 3));
  EXPECT_EQ(parts, single);
  // Equal documents alone would not show that the parameter took effect, so the row it excludes is
  // looked for. The < after the 5 ends the value, so that names such as n & 50 do not match.
  EXPECT_EQ(single.find("n &amp; 5<"), std::string::npos);
}

}  // namespace
}  // namespace vornet
