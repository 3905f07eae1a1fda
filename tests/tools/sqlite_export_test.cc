// `vornet export` of a SQLite file where the SQLite source decides: text
// that is not UTF-8, which reaches the markup mode's report, and statements
// the source refuses before they run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sqlite/sqlite_fixture.h"
#include "tools/tool_runner.h"

namespace vornet {
namespace {

using testing::CreateDatabase;
using testing::RunTool;
using testing::TempDir;
using testing::ToolRun;

class SqliteExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Row 2 holds Latin-1 bytes, "café" and "Ã(" as a Latin-1 reader
    // would see them: two bad subparts.
    CreateDatabase(database_,
                   "CREATE TABLE s(id INTEGER, name TEXT);"
                   "INSERT INTO s VALUES(1, 'ok'),"
                   " (2, CAST(x'636166E9' AS TEXT) || ' ' || CAST(x'C328' AS TEXT));");
  }

  TempDir dir_;
  std::string database_ = (dir_ / "latin1.db").string();
};

TEST_F(SqliteExportTest, TextThatIsNotUtf8IsReportedLikeEveryCharacterXmlCannotCarry) {
  const std::string replaced = "caf\xEF\xBF\xBD \xEF\xBF\xBD(";
  const struct {
    const char* label;
    std::vector<std::string> options;
    int exit_code;
    std::string name;  // the second row's name as written, "" when nothing is
    std::string err;
  } kCases[] = {
      {"markup mode",
       {},
       0,
       replaced,
       "vornet: replaced 2 characters that XML cannot carry with U+FFFD; the first, U+DCE9, in "
       "row 2, column \"name\"\n"},
      {"markup mode, refusing",
       {"--invalid-chars", "error"},
       1,
       "",
       "vornet: error 30070: Character U+DCE9 cannot be written to an XML document: row 2, "
       "column \"name\"\n"},
      // The library's own output keeps its bytes: U+FFFD, or "?" where the
      // code page lacks it, one per bad subpart.
      {"raw", {"--raw"}, 0, replaced, ""},
      {"raw in windows-1252", {"--raw", "--encoding", "windows-1252"}, 0, "caf? ?(", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> arguments = {"export", database_, "SELECT * FROM s ORDER BY id"};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ToolRun run = RunTool(arguments, dir_);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(run.err, c.err);
    if (c.name.empty()) {
      EXPECT_EQ(run.out.find("<id>2</id>"), std::string::npos);
    } else {
      EXPECT_NE(run.out.find("<name>" + c.name + "</name>"), std::string::npos) << run.out;
    }
  }
}

TEST_F(SqliteExportTest, StatementsThatCannotGiveTheirRowsAreRefused) {
  const struct {
    const char* sql;
    std::string err;
  } kCases[] = {
      // A parameter left unbound once gave an empty document and exit 0.
      {"SELECT id FROM s WHERE name = ?",
       "vornet: error 3708: the statement takes 1 parameter; 0 were given\n"},
      {"SAVEPOINT x",
       "vornet: error 3251: The statement returns no result columns, so it gives no rows; only "
       "queries are run, and this one was not.\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.sql);
    const ToolRun run = RunTool({"export", database_, c.sql}, dir_);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace vornet
