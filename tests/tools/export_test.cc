// End-to-end tests of `vornet export`: they run the built tool and compare its
// output bytes, exit status and error lines.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "markup/xml_reader.h"
#include "vornet/recordset/sqlite_recordset.h"
#include "schema_validation.h"
#include "sqlite/sqlite_fixture.h"
#include "tools/tool_runner.h"
#include "usage.h"
#include "vornet/vornet.h"

namespace vornet {
namespace {

using testing::CreateDatabase;
using testing::ReadFile;
using testing::RunTool;
using testing::TempDir;
using testing::ToolRun;

// Binary mode keeps every CR and LF as written. A file that cannot be opened reads as "", so a
// missing output shows up as a failed comparison and not as an exception.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Row 1 mixes a letter that windows-1252 has, the euro sign, an emoji that it lacks, and
    // markup characters; its blob 01 02 is AQI= in base64. Row 2 is NULL except for id and ok, so
    // both boolean values occur.
    CreateDatabase(database_,
                   "CREATE TABLE t(id INTEGER, name TEXT, price REAL, photo BLOB, ok BOOLEAN);"
                   "INSERT INTO t VALUES(1, 'Zoë € 😀 <&>', 2.5, x'0102', 1);"
                   "INSERT INTO t VALUES(2, NULL, NULL, NULL, 0);");
  }
  // ExpectSameAsPersistXML switches the code page of the test process, and that setting outlives
  // the fixture. Putting windows-1252 back keeps one test from changing the next.
  void TearDown() override { SetAnsiCodePage(kCodePageWindows1252); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // The names in the test's folder, so that a test can see that nothing was left behind.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      names.push_back(entry.path().filename().string());
    }
    // A directory is listed in no particular order; sorting lets the result be compared with a
    // fixed list. That list has to include the database t.db itself.
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir dir_;
  // Uses dir_, so it must stay declared after it.
  std::filesystem::path database_ = dir_ / "t.db";
};

TEST_F(ExportTest, WritesTheDocumentInBothEncodings) {
  const std::string rows =
      "<Recordset>\r\n"
      "<Row>\r\n<id>1</id>\r\n<name>Zo@E @X ?? <&></name>\r\n<price>2.5</price>\r\n"
      "<photo>AQI=</photo>\r\n<ok>True</ok>\r\n</Row>\r\n"
      "<Row>\r\n<id>2</id>\r\n<name></name>\r\n<price></price>\r\n<photo></photo>\r\n"
      "<ok>False</ok>\r\n</Row>\r\n"
      "</Recordset>\r\n";
  // In windows-1252 the ë is the byte EB and the euro sign 80; the emoji has no byte there and is
  // written as a question mark.
  const struct {
    const char* encoding;
    const char* e_diaeresis;
    const char* euro;
    const char* emoji;
  } kCases[] = {{"utf-8", "\xC3\xAB", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"},
                {"windows-1252", "\xEB", "\x80", "?"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.encoding);
    std::string expected = "<?xml version=\"1.0\"?>\r\n" + rows;
    expected.replace(expected.find("@E"), 2, c.e_diaeresis);
    expected.replace(expected.find("@X"), 2, c.euro);
    expected.replace(expected.find("??"), 2, c.emoji);
    const ToolRun run = RunTool({"export", database_.string(), "SELECT * FROM t ORDER BY id",
                                 "--encoding", c.encoding, "--output", Path("out.xml"), "--raw"},
                                dir_);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadText(Path("out.xml")), expected);

    // Without --output the same bytes go to standard output.
    const ToolRun piped = RunTool({"export", database_.string(), "SELECT * FROM t ORDER BY id",
                                   "--encoding", c.encoding, "--raw"},
                                  dir_);
    EXPECT_EQ(piped.exit_code, 0);
    EXPECT_EQ(piped.out, expected);
  }
}

TEST_F(ExportTest, OptionsShapeTheDocument) {
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before the tool reads it.
  std::ofstream(Path("query.sql")) << "SELECT id, name FROM t WHERE id = 1;\n";
  // Covers the longer spellings as well: the sqlite: prefix before the path, the query from a file
  // with its closing semicolon and line break, and "-" as the output name for standard output.
  const ToolRun run =
      RunTool({"export", "sqlite:" + database_.string(), "--query-file", Path("query.sql"),
               "--start-tag", "Items", "--row-tag", "Item", "--number-rows", "--cdata",
               "--attribute", "src=shop", "--attribute", "v=2", "--quiet", "-o", "-"},
              dir_);
  EXPECT_EQ(run.exit_code, 0);
  // The number is appended to the row tag, so Item becomes Item1. Inside CDATA the <&> needs no
  // escaping, and the number is wrapped just like the text.
  EXPECT_EQ(run.out,
            "<?xml version=\"1.0\"?>\r\n<Items src='shop' v='2'>\r\n<Item1>\r\n"
            "<id><![CDATA[1]]></id>\r\n<name><![CDATA[Zo\xC3\xAB \xE2\x82\xAC "
            "\xF0\x9F\x98\x80 <&>]]></name>\r\n</Item1>\r\n</Items>\r\n");
}

// The shape of one export, given both as the tool's options and as the
// builder's calls.
struct Shape {
  const char* label;
  std::string query;
  // The same tags as the tool writes when it is given none, as the first test shows.
  std::string start_tag = "Recordset";
  std::string row_tag = "Row";
  bool number_rows = false;
  bool cdata = false;
  // A vector of pairs and not a map, because the order of the attributes is visible in the
  // document.
  std::vector<std::pair<std::string, std::string>> attributes;
};

// The file that AddRecordset followed by PersistXML writes.
std::string PersistedDocument(const std::filesystem::path& database, const Shape& shape,
                              const MarkupSettings& markup, const std::string& path) {
  // Runs in the test process, unlike the tool. The encoding is not passed in: the caller sets the
  // code page beforehand and picks it to match the tool's --encoding.
  clsVornet builder;
  builder.Markup(markup);
  // The tool's default writes the xsd forms; --raw the library's own.
  builder.SetValueForm(markup.well_formed ? ValueForm::kXsd : ValueForm::kClassic);
  builder.CData(shape.cdata ? True : False);
  for (const auto& [name, value] : shape.attributes) {
    builder.AddAttribute(FromUtf8(name), FromUtf8(value));
  }
  // AddRecordset receives nothing but tags, so the recordset has to be set first. In the same way
  // the output file must be named before PersistXML writes it.
  builder.CurrentRecordset(
      std::make_shared<SqliteRecordset>(FromUtf8(database.string()), FromUtf8(shape.query)));
  builder.AddRecordset(FromUtf8(shape.start_tag), FromUtf8(shape.row_tag),
                       shape.number_rows ? True : False);
  builder.OutputFile(FromUtf8(path));
  builder.PersistXML();
  return ReadText(path);
}

// The tool's default output against the builder's markup mode, and --raw
// against the builder as it always was. Where a schema can describe the
// document, the default output validates against its own --schema, with
// every form of Null.
void ExpectSameAsPersistXML(const std::filesystem::path& database, const std::vector<Shape>& shapes,
                            const TempDir& dir) {
  // Four passes over the shapes: raw and default, each in both encodings.
  for (const bool raw : {true, false})
    for (const char* encoding : {"utf-8", "windows-1252"}) {
      // The builder side takes its encoding from this setting, the tool from --encoding below; the
      // two must agree or the byte comparison fails. The first letter is enough to tell the two
      // names apart.
      SetAnsiCodePage(encoding[0] == 'u' ? kCodePageUtf8 : kCodePageWindows1252);
      for (const Shape& shape : shapes) {
        // Rows without a root are refused outside --raw.
        if (!raw && shape.start_tag.empty()) continue;
        SCOPED_TRACE(std::string(shape.label) + " " + encoding + (raw ? " --raw" : ""));
        // Kept as a vector because the schema runs below start from a copy of the same command.
        std::vector<std::string> arguments = {"export",
                                              database.string(),
                                              shape.query,
                                              "--start-tag",
                                              shape.start_tag,
                                              "--row-tag",
                                              shape.row_tag,
                                              "--encoding",
                                              encoding,
                                              "--output",
                                              (dir / "tool.xml").string()};
        if (shape.number_rows) arguments.push_back("--number-rows");
        if (shape.cdata) arguments.push_back("--cdata");
        if (raw) arguments.push_back("--raw");
        for (const auto& [name, value] : shape.attributes) {
          arguments.push_back("--attribute");
          arguments.push_back(name + "=" + value);
        }
        // A fatal failure in this helper returns from the helper alone; the test that called it
        // goes on.
        const ToolRun run = RunTool(arguments, dir);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const std::string persisted = PersistedDocument(
            database, shape, MarkupSettings{.well_formed = !raw}, (dir / "persisted.xml").string());
        const std::string streamed = ReadText((dir / "tool.xml").string());
        // EXPECT_TRUE on the comparison keeps a mismatch from printing both documents, which hold
        // 20,000 rows in the largest case. The two sizes still give a first hint of what differs.
        EXPECT_EQ(streamed.size(), persisted.size());
        EXPECT_TRUE(streamed == persisted);
        // Numbered rows have a different element name each, such as Product1 and Product2, so the
        // validation below is limited to shapes whose rows share one name.
        if (raw || shape.number_rows) continue;
        for (const char* nulls : {"empty", "nil", "omit"}) {
          SCOPED_TRACE(nulls);
          // A fresh copy for each round, so that --null is given once per command and not piled
          // up. The run overwrites tool.xml, which was read into streamed before this loop.
          std::vector<std::string> with_schema = arguments;
          with_schema.insert(with_schema.end(),
                             {"--null", nulls, "--schema", (dir / "tool.xsd").string()});
          const ToolRun schema_run = RunTool(with_schema, dir);
          ASSERT_EQ(schema_run.exit_code, 0) << schema_run.err;
          const std::string schema = ReadText((dir / "tool.xsd").string());
          const auto result =
              testing::ValidateAgainstSchema(schema, ReadText((dir / "tool.xml").string()));
          // The schema is part of the failure message because the next round overwrites its file.
          EXPECT_TRUE(result.schema_ok && result.valid) << result.messages << schema;
        }
      }
    }
}

TEST_F(ExportTest, SampleDatabaseMatchesPersistXML) {
  // VORNET_SAMPLE_SQL is the path of the script, so ReadText supplies the SQL to run.
  CreateDatabase(dir_ / "sample.db", ReadText(VORNET_SAMPLE_SQL));
  // The orders shape has an empty start tag and therefore takes part in the raw passes only. Its
  // query also gives two columns whose names differ just in case, name and NAME. The last shape
  // checks that a result without rows is treated alike on both sides.
  ExpectSameAsPersistXML(
      dir_ / "sample.db",
      {
          {"customers", "SELECT * FROM customer", "Recordset", "Row", false, false, {}},
          {"products",
           "SELECT * FROM product",
           "Products",
           "Product",
           true,
           true,
           {{"source", "shop"}, {"lang", "en"}}},
          {"orders, no elements around rows",
           "SELECT o.*, c.name, c.name AS NAME FROM orders AS o JOIN customer AS c "
           "ON c.id = o.customer_id ORDER BY o.id",
           "",
           "",
           false,
           false,
           {}},
          {"lines, blank-edged row tag",
           "SELECT * FROM order_line",
           "Lines",
           " Line ",
           true,
           false,
           {}},
          {"numbers only",
           "SELECT id, status FROM orders WHERE id < 50",
           "Orders",
           "",
           true,
           false,
           {}},
          {"empty result",
           "SELECT * FROM customer WHERE id < 0",
           "Customers",
           "Customer",
           false,
           false,
           {{"source", "shop"}}},
      },
      dir_);
}

// The export that scripts/quickstart runs and the README shows: its file is
// a document a parser reads back, markup and non-ASCII values intact.
TEST_F(ExportTest, QuickStartDocumentReadsBack) {
  CreateDatabase(dir_ / "sample.db", ReadText(VORNET_SAMPLE_SQL));
  // No --encoding is given, so the names outside ASCII pass through the tool's default.
  const ToolRun run =
      RunTool({"export", (dir_ / "sample.db").string(),
               "SELECT id, name, city, joined, vip, note FROM customer ORDER BY id", "--start-tag",
               "Customers", "--row-tag", "Customer", "--attribute", "source=sample", "--output",
               Path("customers.xml")},
              dir_);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const testing::ParsedDocument parsed = testing::ParseXml(ReadText(Path("customers.xml")));
  ASSERT_TRUE(parsed.root.has_value()) << parsed.errors;
  const testing::Element& root = *parsed.root;
  EXPECT_EQ(root.name, u"Customers");
  EXPECT_EQ(root.attributes, (std::vector<std::pair<Text, Text>>{{u"source", u"sample"}}));
  // Fatal, since the lambda below indexes the rows without a check of its own.
  ASSERT_EQ(root.children.size(), 24u);
  // Row and column count from 0, and the columns follow the SELECT list: 1 is the name and 5 the
  // note, so field(9, 5) is the tenth customer's note.
  const auto field = [&](std::size_t row, std::size_t column) {
    return root.children[row].children.at(column).text;
  };
  // These rows hold what a text value can break a document with: an ampersand and angle brackets,
  // whole tags, characters outside ASCII and the sequence ]]>.
  EXPECT_EQ(field(1, 1), u"Smith & Sons <Ltd>");
  EXPECT_EQ(field(1, 5), u"Invoices to the <b>head office</b> only");
  EXPECT_EQ(field(6, 1), u"山田 太郎");
  EXPECT_EQ(field(9, 5), u"Section ends ]]> here");
}

TEST_F(ExportTest, GeneratedTableMatchesPersistXMLAcrossManyDrains) {
  // Rows of varying width, so that the body is handed on at many points.
  CreateDatabase(dir_ / "big.db",
                 "CREATE TABLE big(id INTEGER, label TEXT, amount REAL, flag BOOLEAN,"
                 " day DATE, data BLOB, n NUMERIC, misc);"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)"
                 "INSERT INTO big SELECT i, 'label ' || i || substr('äöü€😀xyz', 1, i % 9),"
                 " i * 0.25, i % 3, date('2020-01-01', '+' || (i % 1000) || ' days'),"
                 " CASE WHEN i % 5 = 0 THEN NULL ELSE zeroblob(i % 300) END,"
                 " i % 7 - 3, CASE i % 4 WHEN 0 THEN NULL WHEN 1 THEN i WHEN 2 THEN 'x' || i"
                 " ELSE 1.5 END FROM n;");
  // Row 10, for example, is 10, 'label 10ä', 2.5, 1, 2020-01-11, NULL, 0 and 'x10'. The last
  // column has no declared type and moves between NULL, integer, text and real from row to row, so
  // a value's form cannot be taken from its column alone.
  ExpectSameAsPersistXML(
      dir_ / "big.db",
      {{"defaults", "SELECT * FROM big", "Recordset", "Row", false, false, {}},
       {"numbered cdata", "SELECT * FROM big", "Big", "R", true, true, {{"rows", "20000"}}}},
      dir_);
}

TEST_F(ExportTest, ErrorsAreOneLineThatNamesTheFile) {
  // Each of these is an entry that exists but is not what the command needs, so the errors below
  // must tell them apart from a name that is missing.
  std::filesystem::create_directory(dir_ / "folder");
  // Fatal, because without the FIFO its case would only report a missing file.
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
  std::ofstream(Path("notes.txt")) << "these are not the pages of a database, but plain text\n";
  // The length is given because the literal holds a NUL: 9 characters of "SELECT 1;", the NUL
  // itself and 14 more make 24. The NUL therefore sits at offset 9, as the expected error says.
  std::ofstream(Path("nul.sql")) << std::string("SELECT 1;\0 DELETE FROM t", 24);
  const std::string db = database_.string();
  // /dev/full opens normally and fails on writing with "No space left on device", and /dev/zero
  // never ends, so the size limit alone stops the reading. The query without an end finishes only
  // because the failed write is noticed while rows are still being produced.
  const struct {
    const char* label;
    std::vector<std::string> arguments;
    std::string error;
  } kCases[] = {
      {"bad sql", {"export", db, "SELEC 1"}, "vornet: error SQLITE_ERROR: near \"SELEC\": syntax error\n"},
      {"missing table",
       {"export", db, "SELECT * FROM nowhere"},
       "vornet: error SQLITE_ERROR: no such table: nowhere\n"},
      {"a statement that writes",
       {"export", db, "VACUUM INTO '" + Path("copy.db") + "'"},
       "vornet: error SQLITE_READONLY: The query would write; only statements that read are run\n"},
      {"missing database",
       {"export", Path("missing.db"), "SELECT 1"},
       "vornet: error 14: cannot open database '" + Path("missing.db") +
           "': No such file or directory\n"},
      // Opening a FIFO would wait for a writer for ever.
      {"database is a FIFO",
       {"export", Path("fifo"), "SELECT 1"},
       "vornet: error 14: cannot open database '" + Path("fifo") +
           "': it is a FIFO, not a database file\n"},
      {"database is a folder",
       {"export", Path("folder"), "SELECT 1"},
       "vornet: error 14: cannot open database '" + Path("folder") +
           "': it is a folder, not a database file\n"},
      {"not a database",
       {"export", Path("notes.txt"), "SELECT 1 FROM sqlite_master"},
       "vornet: error 26: cannot open database '" + Path("notes.txt") +
           "': file is not a database\n"},
      {"missing folder",
       {"export", db, "SELECT 1", "-o", Path("no/such/out.xml")},
       "vornet: error 30040: cannot write '" + Path("no/such/out.xml") + "': folder '" +
           Path("no/such") + "' does not exist\n"},
      {"output is a folder",
       {"export", db, "SELECT 1", "-o", Path("folder")},
       "vornet: error 30040: cannot write '" + Path("folder") +
           "': it is a folder; give the name of a file inside it\n"},
      {"full device",
       {"export", db, "SELECT 1", "-o", "/dev/full"},
       "vornet: error 61: cannot write '/dev/full': Disk full (No space left on device)\n"},
      // Met while the rows are still coming: the export stops there.
      {"full device, rows without end",
       {"export", db,
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i FROM n", "-o",
        "/dev/full"},
       "vornet: error 61: cannot write '/dev/full': Disk full (No space left on device)\n"},
      {"missing query file",
       {"export", db, "--query-file", Path("none.sql")},
       "vornet: error 30040: cannot read query file '" + Path("none.sql") +
           "': No such file or directory\n"},
      {"endless query file",
       {"export", db, "--query-file", "/dev/zero"},
       "vornet: error 30040: cannot read query file '/dev/zero': it is larger than 64 MiB\n"},
      // The NUL would end the query and hide the statement after it.
      {"NUL in the query file",
       {"export", db, "--query-file", Path("nul.sql")},
       "vornet: error 30040: cannot read query file '" + Path("nul.sql") +
           "': it holds a NUL byte at offset 9; a query is text\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    // All of these are failures of the work itself and exit with 1; a wrong command line exits
    // with 2. Standard output stays empty, even in the cases that would write the document there.
    const ToolRun run = RunTool(c.arguments, dir_);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.error);
  }
  // The same entries as before the runs. A copy.db would mean that the VACUUM ran, a missing.db
  // that opening the database created it, as SQLite does by default, and an extra name that a
  // temporary file stayed behind.
  EXPECT_EQ(Listing(),
            (std::vector<std::string>{"fifo", "folder", "notes.txt", "nul.sql", "t.db"}));
}

TEST_F(ExportTest, LockedDatabaseIsWaitedForUpToTheBusyTimeout) {
  // A second connection, held by the test process, plays the other writer.
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(database_.c_str(), &writer), SQLITE_OK);
  // With SQLite's default rollback journal an exclusive transaction keeps other connections from
  // reading too, so even a plain SELECT is blocked.
  ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  // A timeout of 0 makes the tool give up at once, and the message reports that figure.
  const ToolRun locked =
      RunTool({"export", database_.string(), "SELECT id FROM t", "--busy-timeout", "0"}, dir_);
  EXPECT_EQ(locked.exit_code, 1);
  EXPECT_EQ(locked.err, "vornet: error 5: database '" + database_.string() +
                            "' is locked by another connection; waited 0 ms (--busy-timeout MS "
                            "waits longer)\n");
  // By default the tool waits a few seconds, long enough for a writer to finish.
  std::thread releaser([writer] {
    // Long enough for the tool to start and meet the lock, and well below its default wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The main thread leaves the connection alone until join returns, so the two threads never use
    // it at the same time.
    sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
  });
  // No fatal check may stand between creating the thread and joining it: an early return would
  // destroy a joinable std::thread, which ends the whole test program.
  const ToolRun waited = RunTool({"export", database_.string(), "SELECT id FROM t"}, dir_);
  releaser.join();
  // The connection is closed after the join, since the thread still commits on it.
  sqlite3_close(writer);
  EXPECT_EQ(waited.exit_code, 0) << waited.err;
  EXPECT_EQ(waited.out,
            "<?xml version=\"1.0\"?>\r\n<Recordset>\r\n<Row>\r\n<id>1</id>\r\n</Row>\r\n"
            "<Row>\r\n<id>2</id>\r\n</Row>\r\n</Recordset>\r\n");
}

TEST_F(ExportTest, DatabaseNameIsTakenAsBytes) {
  // Not UTF-8: the name must reach the file system as it is, not through U+FFFD.
  const std::string name = Path("caf\xE9.db");
  // In UTF-8 the byte E9 would open a three-byte sequence, and the dot after it cannot continue
  // one, so the name is invalid. The tool must open the very file created here under those bytes.
  CreateDatabase(name, "CREATE TABLE t(id INTEGER); INSERT INTO t VALUES(7);");
  const ToolRun run = RunTool({"export", name, "SELECT id FROM t"}, dir_);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("<id>7</id>"), std::string::npos) << run.out;
}

TEST_F(ExportTest, QueryFromStandardInputAndQueriesThatStartWithAComment) {
  // No semicolon and no final line break here, unlike the query file of OptionsShapeTheDocument.
  std::ofstream(Path("query.sql")) << "-- one row\nSELECT id FROM t WHERE id = 2";
  const std::string expected =
      "<?xml version=\"1.0\"?>\r\n<Recordset>\r\n<Row>\r\n<id>2</id>\r\n</Row>\r\n"
      "</Recordset>\r\n";
  // The file becomes the tool's standard input, and "--query-file -" tells the tool to read the
  // query from there.
  testing::RunSettings from_file;
  from_file.input = Path("query.sql");
  const ToolRun piped =
      RunTool({"export", database_.string(), "--query-file", "-"}, dir_, from_file);
  EXPECT_EQ(piped.exit_code, 0) << piped.err;
  EXPECT_EQ(piped.out, expected);
  // An SQL comment at the start is part of the query, not an option.
  for (const char* query :
       {"-- one row\nSELECT id FROM t WHERE id = 2", "--one row\nSELECT id FROM t WHERE id = 2",
        "/* one row */ SELECT id FROM t WHERE id = 2"}) {
    SCOPED_TRACE(query);
    // The second query is the awkward one: "--one row" has the shape of a long option, and it is
    // the fourth word of meaning only because it stands where the query belongs.
    const ToolRun run = RunTool({"export", database_.string(), query}, dir_);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, expected);
  }
}

TEST_F(ExportTest, BadUsageExitsTwoWithTheUsage) {
  // The first case has no arguments whatsoever, so not even a command is named. The others are
  // refused on their command line alone, although the database exists and could be read.
  const struct {
    std::vector<std::string> arguments;
    const char* line;
  } kCases[] = {
      {{}, "vornet: no command given\n"},
      {{"export", database_.string()}, "vornet: export needs a QUERY or --query-file FILE\n"},
      {{"export", database_.string(), "SELECT 1", "--bogus"}, "vornet: unknown option '--bogus'\n"},
      {{"export", database_.string(), "SELECT 1", "--encoding", "no-such-charset"},
       "vornet: --encoding: the C library's iconv does not know the charset "
       "'no-such-charset'\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    const ToolRun run = RunTool(c.arguments, dir_);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_EQ(run.out, "");
    // The specific complaint comes first and the short usage follows. The usage text is taken from
    // the function in usage.h, so rewording it there does not break this test.
    EXPECT_EQ(run.err, c.line + std::string(tool::ShortUsage()));
  }
}

TEST_F(ExportTest, HelpDescribesEveryOptionAndVersionPrintsIt) {
  const ToolRun help = RunTool({"export", "--help"}, dir_);
  EXPECT_EQ(help.exit_code, 0);
  // Requested help goes to standard output with exit status 0, while the usage after a mistake
  // goes to standard error with status 2.
  EXPECT_EQ(help.out, tool::ExportHelp());
  // A list kept by hand: a new option has to be added here before its help text is checked.
  for (const char* option :
       {"--query-file", "--start-tag", "--row-tag", "--number-rows", "--cdata", "--attribute",
        "--output", "--encoding", "--null", "--invalid-chars", "--values", "--schema", "--raw",
        "--compress", "--busy-timeout", "--quiet"}) {
    SCOPED_TRACE(option);
    // Each option is described, then shown in an example command.
    const std::size_t described = help.out.find(option);
    // Fatal, because the next search starts from this position.
    ASSERT_NE(described, std::string::npos);
    // Any example command after the option's first mention satisfies this; it does not have to use
    // the option itself.
    EXPECT_NE(help.out.find("vornet export", described), std::string::npos);
  }
  const ToolRun general = RunTool({"--help"}, dir_);
  EXPECT_EQ(general.exit_code, 0);
  EXPECT_EQ(general.out, tool::GeneralHelp());
  const ToolRun version = RunTool({"--version"}, dir_);
  EXPECT_EQ(version.exit_code, 0);
  // A literal, so a change of the version number must be made here as well.
  EXPECT_EQ(version.out, "vornet 1.1.0\n");
}

TEST_F(ExportTest, FailedExportLeavesTheExistingFileAsItWas) {
  const std::string out = Path("out.xml");
  std::ofstream(out) << "precious\n";
  // Row 5000 overflows, long after the first rows have been written out.
  const std::string late_failure =
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000)"
      " SELECT i, abs(i - 5000 - 9223372036854775807 - 1) FROM n";
  // At i = 5000 the sum is 0 - 9223372036854775807 - 1, the smallest 64-bit integer, and abs has
  // no positive integer to return for it. Smaller i leave the integer range during the
  // subtraction, where SQLite changes to floating point, so their abs succeeds. Larger i stay
  // within the range.
  const struct {
    const char* label;
    std::string query;
    std::string error;
  } kCases[] = {
      {"while exporting", late_failure, "vornet: error SQLITE_ERROR: integer overflow\n"},
      {"before the first row", "SELECT missing FROM t",
       "vornet: error SQLITE_ERROR: no such column: missing\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    // The output file exists already, and by row 5000 many rows have been produced, so they must
    // have gone somewhere other than this file.
    const ToolRun run = RunTool({"export", database_.string(), c.query, "-o", out}, dir_);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, c.error);
    EXPECT_EQ(ReadText(out), "precious\n");
    // The rows written before the failure must not remain under a temporary name either.
    EXPECT_EQ(Listing(), (std::vector<std::string>{"out.xml", "t.db"}));
  }
  // A good export replaces it, keeping its permissions.
  std::filesystem::permissions(out, std::filesystem::perms::owner_read |
                                        std::filesystem::perms::owner_write |
                                        std::filesystem::perms::group_read);
  // The query names its column so that the element name is predictable.
  ASSERT_EQ(RunTool({"export", database_.string(), "SELECT 1 AS one", "-o", out}, dir_).exit_code,
            0);
  EXPECT_EQ(ReadText(out),
            "<?xml version=\"1.0\"?>\r\n<Recordset>\r\n<Row>\r\n<one>1</one>\r\n"
            "</Row>\r\n</Recordset>\r\n");
  // Read and write for the owner and read for the group, as set above. A new file put in place of
  // the old one has its own mode, so the old mode has to be carried over.
  EXPECT_EQ(std::filesystem::status(out).permissions(), std::filesystem::perms::owner_read |
                                                            std::filesystem::perms::owner_write |
                                                            std::filesystem::perms::group_read);
}

TEST_F(ExportTest, DefaultOutputReadsBackWithEveryNameAndValue) {
  // The column name has a blank, which no XML name can hold. The first note has a CR LF and an
  // emoji, the second two control characters around ]]>, which would also end a CDATA section
  // early.
  CreateDatabase(dir_ / "hostile.db",
                 "CREATE TABLE s(\"Sample Number\" TEXT, n INTEGER, note TEXT);"
                 "INSERT INTO s VALUES('Bikini & Kili', 1, 'a < b' || char(13, 10) || '中 😀');"
                 "INSERT INTO s VALUES('Côte d''Ivoire', NULL, char(1) || ']]>' || char(2));");
  for (const char* encoding : {"utf-8", "windows-1252"}) {
    // Both forms must read back alike, although in CDATA neither ]]> nor a character reference can
    // be written directly.
    for (const bool cdata : {false, true}) {
      SCOPED_TRACE(std::string(encoding) + (cdata ? " --cdata" : ""));
      // The window function has no alias, so its own text, count(*) OVER (), becomes the column
      // name with its brackets, star and blanks.
      std::vector<std::string> arguments = {"export",
                                            (dir_ / "hostile.db").string(),
                                            "SELECT *, count(*) OVER () FROM s ORDER BY rowid",
                                            "--attribute",
                                            "from=Côte d'Ivoire & co",
                                            "--encoding",
                                            encoding,
                                            "-o",
                                            Path("out.xml"),
                                            "--quiet"};
      if (cdata) arguments.push_back("--cdata");
      const ToolRun run = RunTool(arguments, dir_);
      EXPECT_EQ(run.exit_code, 0);
      // Even with --quiet: the data was changed to fit.
      EXPECT_EQ(run.err,
                "vornet: replaced 2 characters that XML cannot carry with U+FFFD; the first, "
                "U+0001, in row 2, column \"note\"\n");
      const testing::ParsedDocument parsed = testing::ParseXml(ReadText(Path("out.xml")));
      // ParseXml returns no root for a document it cannot read; the check comes before the
      // dereference below.
      ASSERT_TRUE(parsed.root.has_value()) << parsed.errors;
      const testing::Element& root = *parsed.root;
      EXPECT_EQ(root.name, u"Recordset");
      // Guards the index in the next line.
      ASSERT_EQ(root.attributes.size(), 1u);
      EXPECT_EQ(root.attributes[0].second, u"Côte d'Ivoire & co");
      ASSERT_EQ(root.children.size(), 2u);
      // The values are the table's own apart from row 2's note, where U+0001 and U+0002 have each
      // become U+FFFD. These are the 2 characters that the message counts. NULL reads back as
      // empty text.
      const std::vector<std::pair<Text, Text>> expected[] = {
          {{u"Sample Number", u"Bikini & Kili"},
           {u"n", u"1"},
           {u"note", u"a < b\r\n中 😀"},
           {u"count(*) OVER ()", u"2"}},
          {{u"Sample Number", u"Côte d'Ivoire"},
           {u"n", u""},
           {u"note", u"\uFFFD]]>\uFFFD"},
           {u"count(*) OVER ()", u"2"}},
      };
      for (std::size_t r = 0; r < 2; ++r) {
        const testing::Element& row = root.children[r];
        ASSERT_EQ(row.children.size(), expected[r].size());
        for (std::size_t f = 0; f < row.children.size(); ++f) {
          // Characters that a name cannot hold are written as escapes, the blank in "Sample
          // Number" as _x0020_, so the name is decoded before it is compared.
          EXPECT_EQ(DecodeXmlName(row.children[f].name), expected[r][f].first);
          EXPECT_EQ(row.children[f].text, expected[r][f].second);
        }
      }
    }
  }
}

// The hostile names and values of the markup mode, and values that do not
// fit their columns' types, validate against the document's own schema.
TEST_F(ExportTest, HostileTableValidatesAgainstItsSchema) {
  // "2024" starts with a digit, "a:b" would read as a prefix, and "_x0020_" looks like an escape
  // already. SQLite stores a value that does not fit its column's type, so 'n/a' and 2.5 stand
  // under INTEGER, 7 under BOOLEAN and 'soon' under DATE.
  CreateDatabase(dir_ / "hostile.db",
                 "CREATE TABLE s(\"Sample Number\" TEXT, \"2024\" INTEGER, \"a:b\" REAL,"
                 " \"_x0020_\" BOOLEAN, \"when\" DATE, note TEXT, bin BLOB);"
                 "INSERT INTO s VALUES('Bikini & Kili', 1, 1e300, 1, '2024-02-29 10:11:12.345',"
                 " 'a < b' || char(13, 10) || '中 😀', x'00');"
                 "INSERT INTO s VALUES('Côte d''Ivoire', 'n/a', 'x', 7, 'soon',"
                 " char(1) || ']]>' || char(2), 'text');"
                 "INSERT INTO s VALUES(NULL, 2.5, NULL, NULL, 45000.5, NULL, NULL);");
  // Twelve combinations, each with its own document and schema, since the schema has to suit the
  // chosen form of NULL.
  for (const char* encoding : {"utf-8", "windows-1252"}) {
    for (const char* nulls : {"empty", "nil", "omit"}) {
      for (const bool cdata : {false, true}) {
        SCOPED_TRACE(std::string(encoding) + " " + nulls + (cdata ? " --cdata" : ""));
        // The query repeats the name "2024", so two elements of a row compete for it. The start
        // tag holds a blank, the row tag has blanks at both ends, and xml:lang brings a prefix
        // that is never declared in a document.
        std::vector<std::string> arguments = {
            "export",
            (dir_ / "hostile.db").string(),
            "SELECT *, s.\"2024\" AS \"2024\", count(*) OVER () FROM s ORDER BY rowid",
            "--attribute",
            "from=Côte d'Ivoire & co",
            "--attribute",
            "xml:lang=x",
            "--start-tag",
            "Sample Set",
            "--row-tag",
            " Sample ",
            "--encoding",
            encoding,
            "--null",
            nulls,
            "-o",
            Path("out.xml"),
            "--schema",
            Path("out.xsd"),
            "--quiet"};
        if (cdata) arguments.push_back("--cdata");
        const ToolRun run = RunTool(arguments, dir_);
        ASSERT_EQ(run.exit_code, 0) << run.err;
        // The schema is read once and used for the validation and for the failure message.
        const std::string schema = ReadText(Path("out.xsd"));
        const auto result = testing::ValidateAgainstSchema(schema, ReadText(Path("out.xml")));
        EXPECT_TRUE(result.schema_ok && result.document_ok && result.valid)
            << result.messages << schema;
      }
    }
  }
}

TEST_F(ExportTest, SchemaIsWrittenAtomicallyBesideTheDocument) {
  const std::string out = Path("out.xml"), xsd = Path("out.xsd");
  // Something must be there already, so that a failed run can be seen to have left it alone.
  std::ofstream(xsd) << "precious\n";
  // A failed export leaves both files as they were, and no temporary file.
  const ToolRun failed = RunTool(
      {"export", database_.string(), "SELECT missing FROM t", "-o", out, "--schema", xsd}, dir_);
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_EQ(ReadText(xsd), "precious\n");
  // No out.xml either: the failed document is not left behind under its final name.
  EXPECT_EQ(Listing(), (std::vector<std::string>{"out.xsd", "t.db"}));
  // A schema that cannot be written is refused before the query runs.
  const ToolRun refused =
      RunTool({"export", database_.string(), "SELECT 1", "--schema", dir_.path().string()}, dir_);
  // Exit status 1, as for other files that cannot be written, and not the 2 of a wrong command
  // line.
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err, "vornet: error 30040: cannot write '" + dir_.path().string() +
                             "': it is a folder; give the name of a file inside it\n");
  // A good one replaces it, with the document on standard output.
  const ToolRun good =
      RunTool({"export", database_.string(), "SELECT * FROM t ORDER BY id", "--schema", xsd}, dir_);
  ASSERT_EQ(good.exit_code, 0) << good.err;
  // The BOOLEAN column's declared type decides the schema type here.
  EXPECT_NE(ReadText(xsd).find("<xs:element name=\"ok\" type=\"xs:boolean\"/>"), std::string::npos)
      << ReadText(xsd);
  // Taken from standard output, so the document must not have the schema or any message mixed into
  // it.
  const auto result = testing::ValidateAgainstSchema(ReadText(xsd), good.out);
  EXPECT_TRUE(result.valid) << result.messages;
  EXPECT_EQ(Listing(), (std::vector<std::string>{"out.xsd", "t.db"}));
}

TEST_F(ExportTest, SchemaThatIsTheDocumentByAnotherNameIsRefused) {
  // The schema's rename would come second and put it where the document was.
  std::ofstream(Path("old.xml")) << "precious\n";
  // The target is relative and is resolved from the link's own folder, so it means the old.xml
  // beside it.
  std::filesystem::create_symlink("old.xml", dir_ / "link.xml");
  std::filesystem::create_hard_link(dir_ / "old.xml", dir_ / "hard.xml");
  // Each case needs a different way to see the match. Neither new.xml exists yet, so the paths
  // have to be compared once "./" is resolved; link.xml has to be followed; hard.xml shares
  // nothing with old.xml but the file itself.
  const struct {
    const char* output;
    const char* schema;
  } kCases[] = {
      {"new.xml", "./new.xml"},
      {"old.xml", "link.xml"},
      {"old.xml", "hard.xml"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.schema);
    const ToolRun run = RunTool({"export", database_.string(), "SELECT id FROM t", "-o",
                                 Path(c.output), "--schema", Path(c.schema)},
                                dir_);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "vornet: error 30040: cannot write '" + Path(c.schema) +
                           "': it is the --output file too; give --schema another name\n");
  }
  // The refusal comes before anything is written, so the document of the earlier time is intact.
  EXPECT_EQ(ReadText(Path("old.xml")), "precious\n");
  // new.xml is absent as well, so the refused runs created nothing.
  EXPECT_EQ(Listing(), (std::vector<std::string>{"hard.xml", "link.xml", "old.xml", "t.db"}));
}

TEST_F(ExportTest, InvalidCharactersAsErrorsStopWithTheRowAndColumn) {
  const std::string out = Path("out.xml");
  std::ofstream(out) << "precious\n";
  // Row 1 is fine and row 2 gets U+0001 through the CASE, so the failure comes after a row has
  // been produced. By default the same character is replaced and the export succeeds.
  const ToolRun run =
      RunTool({"export", database_.string(),
               "SELECT id, 'ok' || CASE id WHEN 2 THEN char(1) ELSE '' END AS note FROM t",
               "--invalid-chars", "error", "-o", out},
              dir_);
  EXPECT_EQ(run.exit_code, 1);
  // Rows count from 1 in the order of the result.
  EXPECT_EQ(run.err,
            "vornet: error 30070: Character U+0001 cannot be written to an XML document: row 2, "
            "column \"note\"\n");
  EXPECT_EQ(ReadText(out), "precious\n");
}

TEST_F(ExportTest, NullAndEmptyResultsInTheMarkupMode) {
  const std::string db = database_.string();
  // The declaration appears on the root only in the case that writes xsi:nil; the other documents
  // must do without it.
  const std::string xsi = " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";
  // Row 2's name is NULL, so the first three cases show its three forms. An empty result still has
  // its root element, while --raw writes the XML declaration alone. The declaration names
  // windows-1252 but leaves UTF-8, the default of XML, unsaid.
  const struct {
    const char* label;
    std::vector<std::string> arguments;
    std::string out;
  } kCases[] = {
      {"null as empty",
       {"export", db, "SELECT id, name FROM t WHERE id = 2"},
       "<?xml version=\"1.0\"?>\r\n<Recordset>\r\n<Row>\r\n<id>2</id>\r\n<name></name>\r\n"
       "</Row>\r\n</Recordset>\r\n"},
      {"null as nil",
       {"export", db, "SELECT id, name FROM t WHERE id = 2", "--null", "nil"},
       "<?xml version=\"1.0\"?>\r\n<Recordset" + xsi +
           ">\r\n<Row>\r\n<id>2</id>\r\n<name xsi:nil=\"true\"/>\r\n</Row>\r\n</Recordset>\r\n"},
      {"null left out",
       {"export", db, "SELECT id, name FROM t WHERE id = 2", "--null", "omit"},
       "<?xml version=\"1.0\"?>\r\n<Recordset>\r\n<Row>\r\n<id>2</id>\r\n</Row>\r\n"
       "</Recordset>\r\n"},
      {"empty result",
       {"export", db, "SELECT * FROM t WHERE id < 0", "--start-tag", "Customers", "--attribute",
        "source=shop", "--encoding", "windows-1252"},
       "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<Customers source='shop'>\r\n"
       "</Customers>\r\n"},
      {"empty result, raw",
       {"export", db, "SELECT * FROM t WHERE id < 0", "--raw"},
       "<?xml version=\"1.0\"?>\r\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    const ToolRun run = RunTool(c.arguments, dir_);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, c.out);
    // The raw case has no root element and so cannot parse. It is recognised by its last argument,
    // so --raw has to stay at the end of that list.
    if (c.arguments.back() != "--raw") {
      EXPECT_TRUE(testing::ParseXml(run.out).root.has_value()) << run.out;
    }
  }
}

}  // namespace
}  // namespace vornet
