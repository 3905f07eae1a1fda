// `vornet export` against the test PostgreSQL server: the document, and its
// schema for every type; what libpq takes from its environment, password file
// and service file, TLS, the errors of a connection that fails, passwords kept
// out of the output and the process list, and an interrupted export that
// cancels its query on the server.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "postgres/postgres_server.h"
#include "sqlite/sqlite_fixture.h"
#include "tools/freezing_proxy.h"
#include "tools/schema_export.h"
#include "tools/tool_runner.h"

// Runs the export tool as a child process against the test server and judges it from outside: by
// exit code or wait status, its two output streams, the files left in the folder, its command line
// in /proc and the server's own list of sessions. Tests that need a finished run go through
// RunTool. The two that act on a running export start a ToolProcess, wait with
// AwaitRunningStatements until the server reports the statement as active, then signal the tool
// and reap it. Connection settings reach the tool through its URI or through variables set in the
// test process, which the child inherits and which are unset after the run.
extern char** environ;

namespace vornet {
namespace {

using testing::PostgresServer;
using testing::ReadFile;
using testing::RunTool;
using testing::TempDir;
using testing::ToolRun;

// The tool started with the arguments, standard input empty and its other
// output in files of the folder.
class ToolProcess {
 public:
  // Returns as soon as the child is started, not when it ends; Wait is what reaps it. Output goes
  // to files rather than pipes, so the child cannot block on a full pipe while the test is busy
  // elsewhere.
  ToolProcess(const std::vector<std::string>& arguments, const TempDir& dir)
      : out_(dir / "stdout"), err_(dir / "stderr") {
    std::vector<std::string> argv_strings = {VORNET_TOOL_PATH};
    argv_strings.insert(argv_strings.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of argv_strings, so that vector must stay unchanged and
    // alive until posix_spawn returns. The null pointer pushed next marks the end of the list.
    for (std::string& argument : argv_strings) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // O_TRUNC matters when one folder serves several runs, as in the interrupt test: the files
    // then hold the latest run only.
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // posix_spawn returns an error number instead of setting errno, so 0 means that the child was
    // started.
    EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
  }

  void Signal(int signal_number) const { ::kill(pid_, signal_number); }
  pid_t pid() const { return pid_; }

  // The wait status once the tool has ended.
  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // This is the raw status, not an exit code; callers take it apart with WIFSIGNALED and
    // WTERMSIG.
    return status;
  }

  std::string out() const { return ReadFile(out_); }
  std::string err() const { return ReadFile(err_); }

 private:
  // The file names "stdout" and "stderr" also stand in the folder listing that the interrupt test
  // expects.
  std::filesystem::path out_, err_;
  pid_t pid_ = -1;
};

class PostgresExportTest : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test runs with settings from a
  // server that did not start.
  void SetUp() override { ASSERT_TRUE(server_.ok()) << server_.problem(); }

  const PostgresServer& server_ = PostgresServer::Get();
  // GoogleTest builds a new fixture for each test, so files of one test are not seen by the next.
  TempDir dir_;
};

// The test server's own login is a superuser, which the tool says once on
// standard error; the rest of what it writes there is the test's concern.
std::string WithoutSuperuserWarning(std::string err) {
  const std::string warning =
      "vornet: warning: connected as a superuser; the read-only guards do not stop every side "
      "effect (see the tool guide on read-only roles)\n";
  if (err.starts_with(warning)) err.erase(0, warning.size());
  return err;
}

TEST_F(PostgresExportTest, WritesTheDocumentFromEveryUriForm) {
  const std::string expected =
      "<?xml version=\"1.0\"?>\r\n<Customers>\r\n"
      "<Customer>\r\n<id>1</id>\r\n<name>Ann Baker</name>\r\n<joined>2021-03-14</joined>\r\n"
      "<vip>true</vip>\r\n</Customer>\r\n"
      "<Customer>\r\n<id>2</id>\r\n<name>Zoë Ødegård</name>\r\n<joined>2022-11-02</joined>\r\n"
      "<vip>false</vip>\r\n</Customer>\r\n"
      "<Customer>\r\n<id>3</id>\r\n<name>Bob &lt;&amp; Co&gt;</name>\r\n<joined></joined>\r\n"
      "<vip></vip>\r\n</Customer>\r\n"
      "</Customers>\r\n";
  const std::string socket = "?host=" + server_.Value("PGHOST") +
                             "&port=" + server_.Value("PGPORT") +
                             "&user=" + server_.Value("PGUSER");
  const std::string sources[] = {
      server_.SocketUri(),
      "postgres:///" + server_.Value("PGDATABASE") + socket,
      "PostgreSQL:///" + server_.Value("PGDATABASE") + socket,
      server_.PasswordUri(server_.Value("VORNET_PG_PASSWORD")),
  };
  for (const std::string& source : sources) {
    SCOPED_TRACE(source);
    const ToolRun run =
        RunTool({"export", source, "SELECT id, name, joined, vip FROM customer ORDER BY id",
                 "--start-tag", "Customers", "--row-tag", "Customer"},
                dir_);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(WithoutSuperuserWarning(run.err), "");
  }
}

TEST_F(PostgresExportTest, LibpqFillsInWhatTheUriLeavesOut) {
  const std::string password = server_.Value("VORNET_PG_PASSWORD");
  const std::string host = server_.Value("VORNET_PG_TCP_HOST");
  const std::string port = server_.Value("PGPORT");
  const std::string user = server_.Value("VORNET_PG_PASSWORD_USER");
  const std::string database = server_.Value("PGDATABASE");
  const std::filesystem::path pass_file = dir_ / "pgpass";
  {
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before the tool reads it. The order of the fields is the one libpq expects: host, port,
    // database, user, password.
    std::ofstream(pass_file) << host << ':' << port << ':' << database << ':' << user << ':'
                             << password << '\n';
  }
  // libpq ignores a password file that group or others can read and warns about it, which would
  // fail both the login and the check for empty standard error.
  std::filesystem::permissions(
      pass_file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const std::filesystem::path service_file = dir_ / "services";
  {
    std::ofstream(service_file) << "[shop]\nhost=" << host << "\nport=" << port << "\nuser=" << user
                                << "\ndbname=" << database << "\npassword=" << password << '\n';
  }
  // Holds no password, so the password file case can log in only with what libpq finds in the
  // file.
  const std::string login = user + "@" + host + ":" + port + "/" + database;
  const struct {
    const char* name;
    std::string source;
    std::vector<std::pair<const char*, std::string>> environment;
  } kCases[] = {
      {"environment",
       "postgresql://",
       {{"PGHOST", host},
        {"PGPORT", port},
        {"PGUSER", user},
        {"PGDATABASE", database},
        {"PGPASSWORD", password}}},
      {"password file", "postgresql://" + login, {{"PGPASSFILE", pass_file.string()}}},
      {"service file", "postgres://?service=shop", {{"PGSERVICEFILE", service_file.string()}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The child inherits these. They are unset right after the run, so that a later case cannot
    // succeed on settings left by an earlier one.
    for (const auto& [name, value] : c.environment) ::setenv(name, value.c_str(), 1);
    // current_user shows which login the server accepted, so the settings are proved to be used
    // and not merely read.
    const ToolRun run = RunTool({"export", c.source, "SELECT current_user AS who", "--raw"}, dir_);
    for (const auto& [name, value] : c.environment) ::unsetenv(name);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "<?xml version=\"1.0\"?>\r\n<Recordset>\r\n<Row>\r\n<who>" + user +
                           "</who>\r\n</Row>\r\n</Recordset>\r\n");
    EXPECT_EQ(run.err, "");
  }
}

TEST_F(PostgresExportTest, TlsSettingsInTheUriAreLibpqs) {
  const std::string root = server_.Value("VORNET_PG_TLS_ROOT");
  const TempDir other;
  const std::filesystem::path other_root = other / "other.crt";
  ASSERT_EQ(std::system(("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 "
                         "-nodes -days 1 -subj /CN=localhost -keyout " +
                         testing::ShellQuote((other / "other.key").string()) + " -out " +
                         testing::ShellQuote(other_root.string()) + " >/dev/null 2>&1")
                            .c_str()),
            0);
  const std::string login = "postgresql://" + server_.Value("VORNET_PG_PASSWORD_USER") +
                            "@localhost:" + server_.Value("PGPORT") + "/" +
                            server_.Value("PGDATABASE") + "?sslmode=verify-full&sslrootcert=";
  ::setenv("PGPASSWORD", server_.Value("VORNET_PG_PASSWORD").c_str(), 1);
  const ToolRun verified =
      RunTool({"export", login + root,
               "SELECT ssl, version FROM pg_stat_ssl WHERE pid = pg_backend_pid()", "--raw"},
              dir_);
  const ToolRun refused = RunTool({"export", login + other_root.string(), "SELECT 1"}, dir_);
  ::unsetenv("PGPASSWORD");
  EXPECT_EQ(verified.exit_code, 0) << verified.err;
  EXPECT_NE(verified.out.find("<ssl>True</ssl>"), std::string::npos) << verified.out;
  // A server whose certificate the given root did not sign is refused.
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find("vornet: error 08001: "), std::string::npos) << refused.err;
  EXPECT_NE(refused.err.find("certificate verify failed"), std::string::npos) << refused.err;
}

// A column of every type the source reads, with values that its type holds,
// values that the server writes as text (out of range, NaN, infinity), and
// NULLs: each export validates against its own schema, in every mode that a
// schema describes.
TEST_F(PostgresExportTest, EveryTypeValidatesAgainstItsOwnSchema) {
  // Quoted literals in the second row have no type of their own and take the one cast above them:
  // 'NaN' under f4 becomes a float4, '-0' under f8 a negative zero.
  const std::string query =
      "SELECT * FROM (VALUES"
      " (1::int2, 2147483647::int4, (-9223372036854775808)::int8, 1.5::float4, 0.1::float8 + 0.2,"
      "  12.50::numeric, '1234.56'::money, true, '\\x00ff10'::bytea, '2024-02-29'::date,"
      "  '2024-02-29 13:45:01.123456'::timestamp, '2024-02-29 13:45:01+05'::timestamptz,"
      "  '23:59:59.999999'::time, '12:00+02'::timetz, 'Zoë <&> ]]>'::text,"
      "  'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'::uuid, '{\"a\": 1}'::jsonb,"
      "  interval '1 day', ARRAY[1, NULL], 79228162514264337593543950335::numeric),"
      " (-32768, 0, 0, 'NaN', '-0', 'NaN', '-92233720368547758.08', false, '', 'infinity',"
      "  '0044-03-15 BC', '-infinity', '24:00', '00:00-14', '', NULL, 'null', NULL, NULL, -0.5),"
      " (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,"
      "  NULL, NULL, NULL, NULL, NULL, NULL))"
      " AS t(i2, i4, i8, f4, f8, num, cash, flag, bytes, day, stamp, stampz, clock, clockz,"
      "  label, id, doc, span, list, wide)";
  // Only the default mode's document comes back; the other modes are checked inside the call. If
  // the default export fails the string is empty, and each search below fails too.
  const std::string document =
      testing::ExpectEachModeValidates({"export", server_.SocketUri(), query}, dir_);
  // Some values change on the way: the bytes 00 ff 10 become AP8Q in base64, 13:45:01+05 becomes
  // 08:45:01+00:00, and 0.1 + 0.2 keeps all the digits of its double.
  for (const char* element :
       {"<f8>0.30000000000000004</f8>", "<f8>-0</f8>", "<f4>NaN</f4>",
        "<stamp>2024-02-29T13:45:01.123456</stamp>", "<stampz>2024-02-29T08:45:01+00:00</stampz>",
        "<clock>23:59:59.999999</clock>", "<bytes>AP8Q</bytes>", "<day>infinity</day>",
        "<flag>true</flag>", "<wide>79228162514264337593543950335</wide>"}) {
    EXPECT_NE(document.find(element), std::string::npos) << element << "\n" << document;
  }
}

// The server's xml type is embedded as markup without being asked for, in
// every mode a schema describes (its element typed xs:anyType); a value
// that is a document with a DOCTYPE is no fragment and stops the export.
TEST_F(PostgresExportTest, XmlColumnsAreEmbeddedAsMarkup) {
  const std::string query =
      "SELECT * FROM (VALUES (1, '<a x=\"1\">t</a><!--c-->'::xml, '<b/>'::text),"
      " (2, 'text &amp; more'::xml, NULL), (3, NULL::xml, NULL)) AS t(id, doc, plain)";
  const std::string document =
      testing::ExpectEachModeValidates({"export", server_.SocketUri(), query}, dir_);
  for (const char* element : {"<doc><a x=\"1\">t</a><!--c--></doc>", "<doc>text &amp; more</doc>",
                              "<plain>&lt;b/&gt;</plain>", "<doc></doc>"}) {
    EXPECT_NE(document.find(element), std::string::npos) << element << "\n" << document;
  }
  EXPECT_NE(ReadFile(dir_ / "out.xsd").find("<xs:element name=\"doc\" type=\"xs:anyType\""),
            std::string::npos);

  const std::string doctype = "SELECT '<!DOCTYPE a><a/>'::xml AS doc";
  const ToolRun refused = RunTool({"export", server_.SocketUri(), doctype, "-q"}, dir_);
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(WithoutSuperuserWarning(refused.err),
            "vornet: error 30080: The XML of row 1, column \"doc\" is not well-formed: a "
            "declaration (DOCTYPE, ENTITY), at character 1\n");
  const ToolRun escaped =
      RunTool({"export", server_.SocketUri(), doctype, "--invalid-xml", "escape", "-q"}, dir_);
  EXPECT_EQ(escaped.exit_code, 0) << escaped.err;
  EXPECT_NE(escaped.out.find("<doc>&lt;!DOCTYPE a&gt;&lt;a/&gt;</doc>"), std::string::npos)
      << escaped.out;
}

// The server's xml type in a shape: markup in a group's key and in a path
// element, nothing for NULL, xs:anyType in every mode; a DOCTYPE stops the
// export naming the column as the result has it.
TEST_F(PostgresExportTest, XmlColumnsAreEmbeddedInAShape) {
  const std::string query =
      "SELECT * FROM (VALUES (1, '<vip/>'::xml, 10, '<p>a</p>'::xml), (1, '<vip/>'::xml, 11, "
      "NULL), (2, NULL::xml, 12, 'x &amp; y'::xml)) AS t(cid, card, oid, \"note/doc\")";
  const std::string document =
      testing::ExpectEachModeValidates({"export", server_.SocketUri(), query, "--paths",
                                        "--attributes", "cid,oid", "--group", "C:cid,card"},
                                       dir_);
  EXPECT_NE(document.find("<C cid='1'>\r\n<card><vip/></card>\r\n<Row oid='10'>\r\n<note>\r\n"
                          "<doc><p>a</p></doc>\r\n</note>\r\n</Row>\r\n<Row oid='11'>\r\n"
                          "<note>\r\n<doc></doc>\r\n</note>\r\n</Row>\r\n</C>\r\n<C cid='2'>\r\n"
                          "<card></card>\r\n<Row oid='12'>\r\n<note>\r\n<doc>x &amp; y</doc>"),
            std::string::npos)
      << document;
  const std::string schema = ReadFile(dir_ / "out.xsd");
  for (const char* declaration : {"<xs:element name=\"card\" type=\"xs:anyType\"/>",
                                  "<xs:element name=\"doc\" type=\"xs:anyType\"/>"}) {
    EXPECT_NE(schema.find(declaration), std::string::npos) << declaration << "\n" << schema;
  }

  const ToolRun refused =
      RunTool({"export", server_.SocketUri(), "SELECT 1 AS k, '<!DOCTYPE a><a/>'::xml AS \"x/doc\"",
               "--paths", "-q"},
              dir_);
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(WithoutSuperuserWarning(refused.err),
            "vornet: error 30080: The XML of row 1, column \"x/doc\" is not well-formed: a "
            "declaration (DOCTYPE, ENTITY), at character 1\n");
}

TEST_F(PostgresExportTest, AStatementThatGivesNoRowsIsRefusedBeforeItRuns) {
  // The server runs as a user of its own, which could write here.
  std::filesystem::permissions(dir_.path(), std::filesystem::perms::all);
  const std::filesystem::path pwned = dir_ / "pwned";
  const ToolRun run = RunTool({"export", server_.SocketUri(),
                               "COPY (SELECT 1) TO PROGRAM 'touch " + pwned.string() + "'", "-o",
                               (dir_ / "out.xml").string()},
                              dir_);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("error 3251: The statement returns no result columns"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(std::filesystem::exists(pwned));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.xml"));
}

TEST_F(PostgresExportTest, DecimalsKeepTheServersDigitsAndScale) {
  // Beyond 28 digits too: the schema then admits the long form beside
  // xs:decimal, which validators need not read that far.
  const std::string document = testing::ExpectEachModeValidates(
      {"export", server_.SocketUri(),
       "SELECT v FROM (VALUES (1::numeric), (123456789012345678901234567890), (-0.50)) t(v)"},
      dir_);
  for (const char* element :
       {"<v>1</v>", "<v>123456789012345678901234567890</v>", "<v>-0.50</v>"}) {
    EXPECT_NE(document.find(element), std::string::npos) << element << "\n" << document;
  }
  EXPECT_NE(ReadFile(dir_ / "out.xsd").find("memberTypes=\"xs:decimal longDecimal\""),
            std::string::npos)
      << ReadFile(dir_ / "out.xsd");
  // The scale of the column, in every value form.
  for (const std::vector<std::string>& mode :
       {std::vector<std::string>{}, {"--values", "classic"}, {"--raw"}}) {
    std::vector<std::string> arguments = {
        "export", server_.SocketUri(),
        "SELECT v::numeric(10,4) FROM (VALUES (14.23), (65827), (-0.5)) t(v)"};
    arguments.insert(arguments.end(), mode.begin(), mode.end());
    const ToolRun run = RunTool(arguments, dir_);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    for (const char* element : {"<v>14.2300</v>", "<v>65827.0000</v>", "<v>-0.5000</v>"}) {
      EXPECT_NE(run.out.find(element), std::string::npos) << element << "\n" << run.out;
    }
  }
}

TEST_F(PostgresExportTest, FailuresToConnectAreClearAndShowNoPassword) {
  const std::string password = server_.Value("VORNET_PG_PASSWORD");
  const std::string port = server_.Value("PGPORT");
  const struct {
    std::string name;
    std::string source;
    std::string error;
  } kCases[] = {
      {"wrong password", server_.PasswordUri(password + "x"),
       "vornet: error 28P01: connection to server at \"127.0.0.1\", port " + port +
           " failed: FATAL:  password authentication failed for user \"vornet_login\"\n"},
      {"no server there", "postgresql://app:" + password + "@127.0.0.1:1/vornet",
       "vornet: error 08001: connection to server at \"127.0.0.1\", port 1 failed: "
       "Connection refused Is the server running on that host and accepting TCP/IP "
       "connections?\n"},
      {"a password that libpq cannot read", "postgresql://app:" + password + "%zz@127.0.0.1/vornet",
       "vornet: error 08001: invalid percent-encoded token: \"***\"\n"},
      // A short password is in no message to be found: the message stays whole.
      {"a short wrong password", server_.PasswordUri("x"),
       "vornet: error 28P01: connection to server at \"127.0.0.1\", port " + port +
           " failed: FATAL:  password authentication failed for user \"vornet_login\"\n"},
      {"a short wrong password under a percent-encoded key",
       "postgresql://vornet_login@127.0.0.1:" + port + "/vornet?pass%77ord=x",
       "vornet: error 28P01: connection to server at \"127.0.0.1\", port " + port +
           " failed: FATAL:  password authentication failed for user \"vornet_login\"\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const ToolRun run =
        RunTool({"export", c.source, "SELECT 1", "--output", (dir_ / "out.xml").string()}, dir_);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, c.error);
    EXPECT_EQ(run.err.find(password), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out.xml"));
  }
  // With an unencoded '@', libpq would try the password's tail as the host
  // and name it: the URI is refused before anything connects.
  const ToolRun at = RunTool(
      {"export", "postgresql://vornet_login:Wrong@s3cr3t@127.0.0.1:" + port + "/vornet", "SELECT 1"},
      dir_);
  EXPECT_EQ(at.exit_code, 2);
  EXPECT_EQ(at.err.rfind("vornet: SOURCE: the connection URI has more than one '@' before its "
                         "host; write each '@' of the user name or password as %40\n",
                         0),
            0u)
      << at.err;
  EXPECT_EQ(at.err.find("Wrong"), std::string::npos);
  EXPECT_EQ(at.err.find("s3cr3t"), std::string::npos);
}

TEST_F(PostgresExportTest, APasswordInTheUriAppearsNowhereInTheOutput) {
  const std::string password = server_.Value("VORNET_PG_PASSWORD");
  const std::string source = server_.PasswordUri(password);
  const std::vector<std::vector<std::string>> kRuns = {
      {"export", source, "SELECT current_user, 'x' AS y"},
      {"export", source, "SELECT * FROM missing_table"},
      {"export", source, "SELECT 1", "--bogus"},
      {"export", "pgsql" + source.substr(source.find(':')), "SELECT 1"},
  };
  for (const auto& arguments : kRuns) {
    // Element 2 is the query; element 1 would put the password into the trace.
    SCOPED_TRACE(arguments[2]);
    const ToolRun run = RunTool(arguments, dir_);
    // Without this, a run that printed nothing would pass the search for the password.
    EXPECT_NE(run.out + run.err, "");
    EXPECT_EQ((run.out + run.err).find(password), std::string::npos) << run.out << run.err;
  }
}

// The number of statements of the test's own application still running.
int RunningStatements(PGconn* admin, const std::string& application) {
  // The name is put into the SQL as it is, so it must hold no quote; the callers build it from
  // fixed text and numbers.
  const std::string sql =
      "SELECT count(*) FROM pg_stat_activity WHERE state = 'active' AND application_name = '" +
      application + "'";
  PGresult* result = PQexec(admin, sql.c_str());
  // A failed query gives -1, which matches no count that is waited for, so the wait goes on to its
  // limit and the caller's check fails.
  const int count =
      PQresultStatus(result) == PGRES_TUPLES_OK ? std::stoi(PQgetvalue(result, 0, 0)) : -1;
  PQclear(result);
  return count;
}

// Waits, for the time given at most, until that many statements of the
// application run; returns how many run then.
int AwaitRunningStatements(PGconn* admin, const std::string& application, int count,
                           std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int running = RunningStatements(admin, application);
  // The count is taken once before the loop, so a state already reached returns without sleeping.
  while (running != count && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    running = RunningStatements(admin, application);
  }
  return running;
}

TEST_F(PostgresExportTest, AnInterruptCancelsTheQueryAndRemovesTheTemporaryFile) {
  const testing::Connection admin = testing::ConnectToTestServer();
  ASSERT_NE(admin, nullptr);
  for (const int signal_number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal_number);
    // The process id and signal number keep parallel runs and the other round of this loop out of
    // the count.
    const std::string application =
        "vornet-cancel-" + std::to_string(::getpid()) + "-" + std::to_string(signal_number);
    const std::filesystem::path output = dir_ / "out.xml";
    testing::CreateDatabase(dir_ / "unused.db", "");  // the folder holds more than the output
    { std::ofstream(output) << "old"; }
    // The socket URI already has a query part, so the setting is added with "&"; the password URI
    // in the last test takes "?". pg_sleep keeps the statement active long enough to be
    // interrupted.
    ToolProcess tool({"export", server_.SocketUri() + "&application_name=" + application,
                      "SELECT 1 UNION ALL SELECT 2 FROM pg_sleep(60)", "-o", output.string()},
                     dir_);
    // The signal must not be sent before the statement runs, or there would be no query to cancel.
    ASSERT_EQ(AwaitRunningStatements(admin.get(), application, 1, std::chrono::seconds(20)), 1);
    tool.Signal(signal_number);
    const int status = tool.Wait();
    // The tool must die of the signal itself; an ordinary exit, even with an error code, does not
    // pass.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
    // The statement is cancelled, not left to sleep out its minute.
    EXPECT_EQ(AwaitRunningStatements(admin.get(), application, 0, std::chrono::seconds(10)), 0);
    EXPECT_EQ(ReadFile(output), "old");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives entries in no particular order. The exact list then exposes a
    // temporary file left behind under any name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"out.xml", "stderr", "stdout", "unused.db"}));
  }
}

// The names in the folder, sorted.
std::vector<std::string> NamesIn(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A server that stops answering, while the tool connects or while rows
// stream: the cancel cannot get through either, yet SIGINT and SIGTERM still
// end the tool with their own status, in a few seconds, and leave no file.
TEST_F(PostgresExportTest, ASignalEndsTheToolByItselfWhenTheServerStopsAnswering) {
  // A second signal while the first waits for its cancel (0: none) ends
  // the tool at once, still by the first.
  // The time limit holds even when the tool started with SIGALRM ignored.
  const struct {
    bool connected;
    int signal_number;
    int then;
    bool alarm_ignored = false;
  } kCases[] = {{false, SIGINT, 0},
                {false, SIGTERM, 0},
                {true, SIGINT, 0},
                {true, SIGTERM, 0},
                {true, SIGTERM, 0, true},
                {true, SIGTERM, SIGINT},
                {true, SIGINT, SIGINT}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.connected ? "streaming, " : "connecting, ") +
                 strsignal(c.signal_number) + (c.then != 0 ? " twice" : "") +
                 (c.alarm_ignored ? ", SIGALRM ignored" : ""));
    testing::FreezingProxy proxy(static_cast<std::uint16_t>(std::stoi(server_.Value("PGPORT"))));
    ASSERT_NE(proxy.port(), 0);
    if (!c.connected) proxy.Freeze();
    const std::filesystem::path output = dir_ / "out.xml";
    { std::ofstream(output) << "old"; }
    const std::string source = "postgresql://" + server_.Value("VORNET_PG_PASSWORD_USER") + ":" +
                               server_.Value("VORNET_PG_PASSWORD") + "@127.0.0.1:" +
                               std::to_string(proxy.port()) + "/" + server_.Value("PGDATABASE");
    // An ignored signal is inherited; the test's own handling comes back.
    const sighandler_t alarm_before = ::signal(SIGALRM, c.alarm_ignored ? SIG_IGN : SIG_DFL);
    // A set-returning function in the select list streams; in FROM, the
    // server would make every row before sending one.
    ToolProcess tool({"export", source,
                      "SELECT generate_series(1, 100000000) AS i, repeat('x', 100) AS text", "-o",
                      output.string()},
                     dir_);
    ::signal(SIGALRM, alarm_before);
    // The temporary file is made before the source opens; once it holds
    // rows, they stream.
    const std::uintmax_t enough = c.connected ? 1u << 20 : 0u;
    if (testing::AwaitTemporaryFile(dir_.path(), enough) <= enough) {
      tool.Signal(SIGKILL);
      tool.Wait();
      FAIL() << tool.err();
    }
    if (c.connected) proxy.Freeze();
    // Long enough for the tool to read what was on its way and wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto signalled = std::chrono::steady_clock::now();
    tool.Signal(c.signal_number);
    if (c.then != 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      tool.Signal(c.then);
    }
    // Bounded: a tool that hangs is killed, and the case fails.
    const int status = testing::WaitAtMost(tool.pid(), std::chrono::seconds(20));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal_number) << status;
    EXPECT_LT(std::chrono::steady_clock::now() - signalled,
              std::chrono::seconds(c.then != 0 ? 2 : 10));
    EXPECT_EQ(ReadFile(output), "old");
    EXPECT_EQ(NamesIn(dir_), (std::vector<std::string>{"out.xml", "stderr", "stdout"}));
  }
}

TEST_F(PostgresExportTest, APasswordInTheUriIsHiddenFromTheProcessList) {
  const testing::Connection admin = testing::ConnectToTestServer();
  ASSERT_NE(admin, nullptr);
  const std::string password = server_.Value("VORNET_PG_PASSWORD");
  const std::string application = "vornet-argv-" + std::to_string(::getpid());
  ToolProcess tool({"export", server_.PasswordUri(password) + "?application_name=" + application,
                    "SELECT 1 UNION ALL SELECT 2 FROM pg_sleep(60)"},
                   dir_);
  // Not fatal, so that the tool is still signalled and reaped below if the statement never shows
  // up.
  EXPECT_EQ(AwaitRunningStatements(admin.get(), application, 1, std::chrono::seconds(20)), 1);
  // What ps shows: the arguments, each ended by a NUL.
  const std::string command_line = ReadFile("/proc/" + std::to_string(tool.pid()) + "/cmdline");
  tool.Signal(SIGTERM);
  tool.Wait();
  // Proves that the command line was really read; an empty string would pass the next check.
  EXPECT_NE(command_line.find("SELECT 1 UNION ALL"), std::string::npos) << command_line;
  EXPECT_EQ(command_line.find(password), std::string::npos) << command_line;
  // One asterisk stands for each character, so a password of eight must read ":********@".
  EXPECT_NE(command_line.find(":" + std::string(password.size(), '*') + "@"), std::string::npos)
      << command_line;
}

}  // namespace
}  // namespace vornet
