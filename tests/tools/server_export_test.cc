// End-to-end tests of `vornet export` against the test MariaDB server, both
// natively (mysql://) and through its ODBC driver (odbc:): the document and
// its schema for every type, passwords, interruption.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "mariadb/mariadb_fixture.h"
#include "odbc/odbc_fixture.h"
#include "tools/freezing_proxy.h"
#include "tools/schema_export.h"
#include "tools/tool_runner.h"
#include "vornet/vornet.h"

namespace vornet {
namespace {

using testing::MariadbOdbcConnection;
using testing::MariadbOption;
using testing::MariadbServerInfo;
using testing::RunTool;
using testing::StartTool;
using testing::TempDir;
using testing::TestMariadbLogin;
using testing::ToolRun;
using testing::WaitFor;

constexpr char kLongQuery[] =
    "SELECT SUM(a.seq * b.seq) AS interrupted_by_test FROM seq_1_to_1000000 a, "
    "seq_1_to_1000000 b";

class ServerExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::UseTestDrivers();
    // The native path takes the password from the environment, as a user
    // would give it without putting it on the command line.
    ::setenv("MYSQL_PWD", MariadbOption("password").c_str(), 1);
  }

  // The test database through the socket, without a password in the URI.
  static std::string MariadbUri() {
    return "mysql://" + MariadbOption("user") + "@localhost/" + MariadbOption("database") +
           "?socket=" + MariadbServerInfo()["MARIADB_SOCKET"];
  }

  // How many of the server's statements are the test's long query; other
  // tests that run at the same time use other texts.
  static int Running() {
    MariadbRecordset list(TestMariadbLogin(),
                          u"SELECT COUNT(*) FROM information_schema.processlist WHERE "
                          u"info LIKE 'SELECT SUM(a.seq * b.seq) AS interrupted_by_test%'");
    list.Open();
    return static_cast<int>(list.FieldValue(0).integer());
  }

  TempDir dir_;
};

TEST_F(ServerExportTest, NativeAndOdbcPathsWriteTheSameDocument) {
  const std::string expected =
      "<?xml version=\"1.0\"?>\r\n<Names>\r\n<Item>\r\n<id>1</id>\r\n<Name>one</Name>\r\n"
      "</Item>\r\n<Item>\r\n<id>2</id>\r\n<Name>two</Name>\r\n</Item>\r\n</Names>\r\n";
  for (const std::string& source :
       {MariadbUri(), "mariadb" + MariadbUri().substr(5), "odbc:" + MariadbOdbcConnection()}) {
    SCOPED_TRACE(source.substr(0, 8));
    const ToolRun run = RunTool({"export", source, "SELECT id, Name FROM names ORDER BY id",
                                 "--start-tag", "Names", "--row-tag", "Item"},
                                dir_);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
  }
}

// Every column type, with values beyond what the type's form holds (a zero
// date, a time past 24 hours, a decimal wider than a Decimal, an unsigned
// integer above 2^63 - 1) and NULLs, validates against its own schema.
TEST_F(ServerExportTest, EveryTypeValidatesAgainstItsOwnSchema) {
  for (const std::string& source : {MariadbUri(), "odbc:" + MariadbOdbcConnection()}) {
    SCOPED_TRACE(source.substr(0, 8));
    const std::string document = testing::ExpectEachModeValidates(
        {"export", source, "SELECT * FROM kinds ORDER BY id"}, dir_);
    EXPECT_NE(document.find("<bu>18446744073709551615</bu>"), std::string::npos) << document;
    EXPECT_NE(document.find("<tm>838:59:59</tm>"), std::string::npos) << document;
  }
}

TEST_F(ServerExportTest, PasswordsNeverAppearInOutput) {
  const std::string socket = MariadbServerInfo()["MARIADB_SOCKET"];
  // A short wrong password is not searched for in messages, so they stay
  // whole: no "***" in the middle of a word.
  for (const std::string wrong : {"Wr0ng-Pa55-word", "x"}) {
    const struct {
      std::string source;
      const char* error;
    } kCases[] = {
        {"mysql://vornet:" + wrong + "@localhost/vornet_test?socket=" + socket,
         "vornet: error 1045: Access denied for user 'vornet'@'localhost' (using password: "
         "YES)\n"},
        {"odbc:DRIVER={VornetMariaDB};SOCKET=" + socket + ";UID=vornet;PWD=" + wrong,
         "vornet: error 28000/1045: "},
        {"odbc:DRIVER={VornetMariaDB};SOCKET=" + socket + ";UID=vornet;PWD={" + wrong + "}",
         "vornet: error 28000/1045: "},
    };
    for (const auto& c : kCases) {
      SCOPED_TRACE(c.source);
      const ToolRun run = RunTool({"export", c.source, "SELECT 1"}, dir_);
      EXPECT_EQ(run.exit_code, 1);
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err.rfind(c.error, 0), 0u) << run.err;
      EXPECT_EQ(run.err.find("***"), std::string::npos) << run.err;
      if (wrong.size() > 1) {
        EXPECT_EQ(run.err.find(wrong), std::string::npos) << run.err;
      }
    }
  }
  // The right password in the URI works, and is not echoed either.
  const std::string password = MariadbOption("password");
  const ToolRun run = RunTool(
      {"export", "mysql://vornet:" + password + "@/vornet_test?socket=" + socket, "SELECT 1 AS x"},
      dir_);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "");
}

// Through ODBC a statement that would write ends the export with one line
// and exit status 1, and leaves the data as it was.
TEST_F(ServerExportTest, OdbcWritesExitWithOneLine) {
  const std::string source = "odbc:" + MariadbOdbcConnection();
  const struct {
    const char* query;
    const char* error;  // the line's start
  } kCases[] = {
      {"CREATE TABLE odbc_tool_new(a INT)", "vornet: error 3251: The statement returns no result"},
      {"DROP TABLE names", "vornet: error 3251: "},
      {"SELECT 1 AS x; DROP TABLE names", "vornet: error 42000/1064: "},
      {"SELECT * FROM names FOR UPDATE", "vornet: error 25006/1792: "},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.query);
    const ToolRun run = RunTool({"export", source, c.query}, dir_);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind(c.error, 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
  const ToolRun count = RunTool({"export", source, "SELECT COUNT(*) AS n FROM names", "--raw"}, dir_);
  EXPECT_NE(count.out.find("<n>2</n>"), std::string::npos) << count.out << count.err;
}

// An interrupted export stops its query on the server and leaves no file.
TEST_F(ServerExportTest, InterruptionCancelsTheQuery) {
  for (const std::string& source : {MariadbUri(), "odbc:" + MariadbOdbcConnection()}) {
    SCOPED_TRACE(source.substr(0, 5));
    ASSERT_EQ(Running(), 0);
    const std::string output = (dir_ / "out.xml").string();
    const pid_t pid = StartTool({"export", source, kLongQuery, "-o", output});
    ASSERT_GT(pid, 0);
    for (int i = 0; i < 100 && Running() == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(Running(), 1);
    ::kill(pid, SIGINT);
    const int status = WaitFor(pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    int running = 1;
    for (int i = 0; i < 50 && (running = Running()) != 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(running, 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
  }
}

// A statement that writes, through the way around the read-only session
// that once let it run, is refused before it runs, and the table stays.
TEST_F(ServerExportTest, NativeExportRefusesStatementsThatWrite) {
  const std::string uri = "mysql://" + MariadbOption("user") + "@127.0.0.1:" +
                          MariadbServerInfo()["MARIADB_PORT"] + "/" + MariadbOption("database");
  for (const char* sql : {"SET STATEMENT tx_read_only=0 FOR DROP TABLE victim", "CALL prw()",
                          "DROP TABLE victim"}) {
    SCOPED_TRACE(sql);
    const ToolRun run = RunTool({"export", uri, sql}, dir_);
    EXPECT_EQ(run.exit_code, 1) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("error "), std::string::npos) << run.err;
  }
  MariadbRecordset victim(TestMariadbLogin(), std::string_view("SELECT COUNT(*) FROM victim"));
  victim.Open();
  EXPECT_EQ(victim.FieldValue(0).integer(), 1);
}

// The socket of a local server comes from MYSQL_UNIX_PORT when the URI
// names none.
TEST_F(ServerExportTest, NativeExportTakesTheSocketFromTheEnvironment) {
  ::setenv("MYSQL_UNIX_PORT", MariadbServerInfo()["MARIADB_SOCKET"].c_str(), 1);
  const ToolRun run = RunTool({"export",
                               "mysql://" + MariadbOption("user") + "@localhost/" +
                                   MariadbOption("database"),
                               "SELECT 'through the socket' AS x"},
                              dir_);
  ::unsetenv("MYSQL_UNIX_PORT");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("<x>through the socket</x>"), std::string::npos) << run.out;
}

// A server that stops answering while rows stream: the cancel's second
// connection cannot get through either, yet SIGTERM still ends the tool with
// its own status in a few seconds, and leaves no file.
// (The ODBC driver reads the whole result before it hands over a row, so
// only the native path streams.)
TEST_F(ServerExportTest, SigtermEndsTheToolWhenTheServerStopsAnswering) {
  testing::FreezingProxy proxy(MariadbServerInfo()["MARIADB_SOCKET"]);
  ASSERT_NE(proxy.port(), 0);
  const std::string source = "mysql://" + MariadbOption("user") + "@127.0.0.1:" +
                             std::to_string(proxy.port()) + "/" + MariadbOption("database");
  const std::string output = (dir_ / "out.xml").string();
  { std::ofstream(output) << "old"; }
  const pid_t pid = StartTool(
      {"export", source, "SELECT seq, REPEAT('x', 100) AS text FROM seq_1_to_100000000", "-o",
       output});
  ASSERT_GT(pid, 0);
  if (testing::AwaitTemporaryFile(dir_.path(), 1u << 20) <= 1u << 20) {
    ::kill(pid, SIGKILL);
    WaitFor(pid);
    FAIL() << "no rows streamed";
  }
  proxy.Freeze();
  // Long enough for the tool to read what was on its way and wait.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto signalled = std::chrono::steady_clock::now();
  ::kill(pid, SIGTERM);
  const int status = testing::WaitAtMost(pid, std::chrono::seconds(20));
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(10));
  EXPECT_EQ(testing::ReadFile(output), "old");
  std::filesystem::remove(output);
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

}  // namespace
}  // namespace vornet
