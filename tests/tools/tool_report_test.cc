// The tool's lines beside the document: an error with the engine's code and
// without the code repeated, the hints where the fix is known, and the
// warnings about a superuser login and about names that --raw cannot tell
// apart.
#include "tool_report.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vornet/export/export_error.h"
#include "sqlite/sqlite_fixture.h"
#include "tools/tool_runner.h"
#include "vornet/vornet.h"

namespace vornet::tool {
namespace {

TEST(ToolReport, ErrorLineShowsTheNativeCodeOnce) {
  const std::string pg_hint = "vornet: hint: the server wants a password; put it in ~/.pgpass";
  const std::string my_hint = "vornet: hint: give the password in ~/.my.cnf";
  const struct {
    XmlError error;
    std::string line;
    std::string hint;  // the start of the second line, or ""
  } kCases[] = {
      {XmlError(1, u"no such table: custmer"), "vornet: error 1: no such table: custmer\n", ""},
      {XmlError(16908420, u"42P01: relation \"custmer\" does not exist", ErrorCategory::kUsage,
                "42P01"),
       "vornet: error 42P01: relation \"custmer\" does not exist\n", ""},
      {XmlError(5, u"database is locked", ErrorCategory::kSource, "SQLITE_BUSY"),
       "vornet: error SQLITE_BUSY: database is locked\n", ""},
      // ODBC's code is SQLSTATE/native, and its description starts with the SQLSTATE.
      {XmlError(1045, u"28000: [ma-3.1.20]Access denied for user 'app'@'localhost'",
                ErrorCategory::kConnection, "28000/1045"),
       "vornet: error 28000/1045: [ma-3.1.20]Access denied for user 'app'@'localhost'\n", my_hint},
      {XmlError(1045, u"Access denied for user 'app'@'localhost' (using password: NO)",
                ErrorCategory::kConnection, "1045"),
       "vornet: error 1045: Access denied for user 'app'@'localhost' (using password: NO)\n",
       my_hint},
      {XmlError(1045, u"Access denied for user 'app'@'localhost' (using password: NO)"),
       "vornet: error 1045: Access denied for user 'app'@'localhost' (using password: NO)\n",
       my_hint},
      {XmlError(16777216, u"08001: connection to server failed: fe_sendauth: no password supplied",
                ErrorCategory::kConnection, "08001"),
       "vornet: error 08001: connection to server failed: fe_sendauth: no password supplied\n",
       pg_hint},
      // A description that only starts like the code keeps its text.
      {XmlError(7, u"42P01x: odd", ErrorCategory::kSource, "42P01"),
       "vornet: error 42P01: 42P01x: odd\n", ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    const std::string report = ErrorReport(c.error);
    EXPECT_EQ(report.substr(0, c.line.size()), c.line);
    const std::string rest = report.substr(std::min(report.size(), c.line.size()));
    if (c.hint.empty()) {
      EXPECT_EQ(rest, "");
    } else {
      EXPECT_EQ(rest.rfind(c.hint, 0), 0u) << rest;
      EXPECT_EQ(rest.back(), '\n');
    }
  }
}

// The export's own errors carry file names as the bytes given, which need
// not be UTF-8.
TEST(ToolReport, ExportErrorsKeepTheirBytes) {
  const ExportError error(30040, "cannot write 'caf\xe9.xml': it is a folder", ErrorCategory::kIo);
  EXPECT_EQ(ErrorReport(error),
            "vornet: error 30040: cannot write 'caf\xe9.xml': it is a folder\n");
}

// A login whose rights the wrapped source reports as a superuser's.
class SuperuserRecordset final : public RecordsetWrapper {
 public:
  using RecordsetWrapper::RecordsetWrapper;
  bool ConnectedAsSuperuser() override { return true; }
};

TEST(ToolReport, WarningsAboutTheSource) {
  auto recordset = std::make_shared<MemoryRecordset>();
  for (const char16_t* name : {u"id", u"Name", u"NAME", u"x", u"name", u"Näme"}) {
    recordset->AppendField(name, adVarWChar);
  }
  EXPECT_EQ(DuplicateNameWarning(*recordset),
            "vornet: warning: column 3 ('NAME') has the name of column 2 ('Name'); with --raw it "
            "is written with that column's value\n"
            "vornet: warning: column 5 ('name') has the name of column 2 ('Name'); with --raw it "
            "is written with that column's value\n");
  EXPECT_EQ(SuperuserWarning(*recordset), "");
  SuperuserRecordset superuser(recordset);
  EXPECT_EQ(SuperuserWarning(superuser),
            "vornet: warning: connected as a superuser; the read-only guards do not stop every "
            "side effect (see the tool guide on read-only roles)\n");
}

TEST(ToolReport, RawExportWarnsOfNamesItCannotTellApart) {
  testing::TempDir dir;
  testing::CreateDatabase(dir / "t.db", "CREATE TABLE t(a INTEGER, b INTEGER);");
  const std::string query = "SELECT 1 AS a, 2 AS A, 3 AS b";
  const testing::ToolRun raw =
      testing::RunTool({"export", (dir / "t.db").string(), query, "--raw", "-q"}, dir);
  EXPECT_EQ(raw.exit_code, 0);
  EXPECT_EQ(raw.err,
            "vornet: warning: column 2 ('A') has the name of column 1 ('a'); with --raw it is "
            "written with that column's value\n");
  // Both columns hold the first one's value.
  EXPECT_NE(raw.out.find(">1<"), raw.out.rfind(">1<")) << raw.out;
  EXPECT_EQ(raw.out.find(">2<"), std::string::npos) << raw.out;
  const testing::ToolRun markup = testing::RunTool({"export", (dir / "t.db").string(), query}, dir);
  EXPECT_EQ(markup.exit_code, 0);
  EXPECT_EQ(markup.err, "");
}

}  // namespace
}  // namespace vornet::tool
