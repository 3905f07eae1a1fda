/*
 * Runs OdbcRecordset through the SQLite and MariaDB ODBC drivers and checks what it reads, how it
 * moves and how it fails. SQLite tests first fill a database in the fixture's temporary directory;
 * MariaDB tests rely on tables such as kinds and names that the server already holds. A recordset
 * that should open comes from OpenQuery unless it needs options, while one that should fail is
 * built in the test, so that the error of its Open can be caught. The connection string test uses
 * no driver at all.
 */
#include "vornet/recordset/odbc_recordset.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>
#include <future>
#include <memory>
#include <string>
#include <utility>

#include "common/errors.h"
#include "odbc/odbc_columns.h"
#include "odbc/odbc_fixture.h"
#include "recordset/odbc_connection_string.h"
#include "recordset/odbc_diagnostics.h"
#include "recordset/password_mask.h"
#include "vornet/recordset/recordset_errors.h"
#include "sqlite/sqlite_fixture.h"
#include "vornet/vornet.h"

namespace vornet {
namespace {

using testing::CreateDatabase;
using testing::ErrorOf;
using testing::ExpectColumns;
using testing::FieldText;
using testing::MariadbOdbcConnection;
using testing::MariadbOption;
using testing::TempDir;

// gtest builds the fixture anew for each test, and dir_ with it, so a test cannot count on a
// test.db made by another one.
class OdbcRecordsetTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::UseTestDrivers(); }

  // The recordset comes back open, on its first row or at its end if there is none. An error from
  // Open leaves as an exception and fails the calling test.
  std::unique_ptr<OdbcRecordset> OpenQuery(const std::string& connection, const std::string& sql) {
    auto recordset = std::make_unique<OdbcRecordset>(connection, FromUtf8(sql));
    recordset->Open();
    return recordset;
  }

  // This only names the file; CreateDatabase must have filled it before a recordset opens the
  // string.
  std::string SqliteConnection() {
    return "DRIVER={VornetSQLite};Database=" + (dir_ / "test.db").string();
  }

  TempDir dir_;
};

TEST_F(OdbcRecordsetTest, SqliteDriverTypesAndValues) {
  // SQLite has no date or boolean storage of its own: the dates are kept as text and the flag as
  // 1. The declared column types are what lets the fields come out as adDBDate, adDBTimeStamp and
  // adBoolean.
  CreateDatabase(dir_ / "test.db",
                 "CREATE TABLE item(id INTEGER, big BIGINT, price DOUBLE, amount NUMERIC(12,2),"
                 " name TEXT, made DATE, stamp TIMESTAMP, flag BOOLEAN, photo BLOB);"
                 "INSERT INTO item VALUES(1, 9007199254740993, 2.5, 12.5, 'Åsa <b> 日本 😀',"
                 " '2024-02-29', '2024-02-29 13:45:10', 1, x'000102ff');"
                 "INSERT INTO item VALUES(2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);");
  auto recordset = OpenQuery(SqliteConnection(), "SELECT * FROM item ORDER BY id");
  // The photo's four bytes 00 01 02 FF are compared as Base64. The fourth byte stands alone in its
  // group of three, which gives the padding in AAEC/w==.
  ExpectColumns(*recordset, {
                                {"id", adInteger, {"1", "2"}},
                                {"big", adBigInt, {"9007199254740993", ""}},
                                {"price", adDouble, {"2.5", ""}},
                                // The driver reports NUMERIC as a double.
                                {"amount", adDouble, {"12.5", ""}},
                                {"name", adLongVarWChar, {"Åsa <b> 日本 😀", ""}},
                                {"made", adDBDate, {"2/29/2024", ""}},
                                {"stamp", adDBTimeStamp, {"2/29/2024 1:45:10 PM", ""}},
                                {"flag", adBoolean, {"True", ""}},
                                {"photo", adVarBinary, {"AAEC/w==", ""}},
                            });
}

TEST_F(OdbcRecordsetTest, MariadbDriverTypesAndValues) {
  auto recordset = OpenQuery(MariadbOdbcConnection(),
                             "SELECT id, bi, bu, d, n, v, dt, ts, tm, bl FROM kinds ORDER BY id");
  // The big integers are the bounds of their types: bi runs from the lowest to the highest signed
  // 64-bit value, and bu holds the highest unsigned one and 9223372036854775808, one more than a
  // signed type can take. 838:59:59 is the top of MariaDB's TIME; being longer than a day it has
  // no clock form like 8:05:03 AM and stays as the server writes it.
  ExpectColumns(*recordset,
                {
                    {"id", adInteger, {"1", "2", "3"}},
                    {"bi", adBigInt, {"-9223372036854775808", "", "9223372036854775807"}},
                    {"bu", adUnsignedBigInt, {"18446744073709551615", "", "9223372036854775808"}},
                    {"d", adDouble, {"2.5E+300", "", "0.1"}},
                    {"n", adNumeric, {"-1234567890.12", "", "0"}},
                    {"v", adVarWChar, {"Åsa <b>&amp;", "", ""}},
                    // The server's text for the zero date, which the driver's
                    // structures would give as NULL.
                    {"dt", adDBDate, {"2/29/2024", "", "0000-00-00"}},
                    {"ts", adDBTimeStamp, {"2/29/2024 1:45:10 PM", "", "10/14/1066 9:30:00 AM"}},
                    {"tm", adDBTime, {"8:05:03 AM", "", "838:59:59"}},
                    {"bl", adLongVarBinary, {"QUJDRA==", "", ""}},
                });
}

TEST_F(OdbcRecordsetTest, XsdFormOfATimestampKeepsItsFraction) {
  auto recordset = OpenQuery(MariadbOdbcConnection(),
                             "SELECT CAST('2024-02-29 13:45:10.123456' AS DATETIME(6)) AS a,"
                             " CAST('2024-02-29 13:45:10.5' AS DATETIME(6)) AS b, ts FROM kinds"
                             " WHERE id = 1");
  // Field 1 is a DATETIME(6), so its fraction is .500000 and the trailing zeros must go. Field 2
  // is the stored ts of row 1, whose .25 does not appear in the classic form.
  for (const auto& [index, xsd] :
       {std::pair{0, "2024-02-29T13:45:10.123456"}, std::pair{1, "2024-02-29T13:45:10.5"},
        std::pair{2, "2024-02-29T13:45:10.25"}}) {
    SCOPED_TRACE(xsd);
    // AppendFieldXsdText adds to what the buffer holds, so each turn starts with an empty one.
    TextBuffer buffer;
    recordset->AppendFieldXsdText(index, recordset->FieldType(index), buffer);
    EXPECT_EQ(ToUtf8(buffer.view()), xsd);
  }
  // The value itself is the nearest OLE date, as the classic form shows it.
  EXPECT_EQ(ToUtf8(ToText(recordset->FieldValue(0))), "2/29/2024 1:45:10 PM");
}

TEST_F(OdbcRecordsetTest, LongTextArrivesWhole) {
  auto recordset = OpenQuery(MariadbOdbcConnection(), "SELECT REPEAT('é<', 100000) AS t");
  const Value value = recordset->FieldValue(0);
  // 100,000 repeats of two characters are 200,000 UTF-16 units but 300,000 bytes of UTF-8, since
  // "é" takes two. A length counted in the wrong unit would show here.
  ASSERT_EQ(value.text().size(), 200000u);
  // Offset 199996 leaves the last four units, so text that was cut or shifted by one while being
  // put together from pieces would not match.
  EXPECT_EQ(value.text().substr(199996), u"é<é<");
}

TEST_F(OdbcRecordsetTest, CursorAndLookup) {
  CreateDatabase(dir_ / "test.db",
                 "CREATE TABLE t(id INTEGER, Name TEXT); INSERT INTO t VALUES(1, 'a'), (2, 'b');");
  auto recordset = OpenQuery(SqliteConnection(), "SELECT id, Name, id AS name FROM t ORDER BY id");
  // Fields 1 and 2 are called Name and name. The lookup ignores case and takes the first match,
  // hence 1 and not 2.
  EXPECT_EQ(recordset->FieldIndex(u"NAME"), 1);
  EXPECT_EQ(ErrorOf([&] { recordset->FieldIndex(u"none"); }), ItemNotFoundError());
  recordset->MoveNext();
  recordset->MoveFirst();
  EXPECT_EQ(FieldText(*recordset, 1), "a");
  // From row 1 of 2, the first move reaches row 2 and the second goes past it.
  recordset->MoveNext();
  recordset->MoveNext();
  EXPECT_TRUE(recordset->Eof());
  // Stepping past the last row once is allowed and sets Eof; a further step is an error, and so is
  // reading a field there.
  EXPECT_EQ(ErrorOf([&] { recordset->MoveNext(); }), NoCurrentRecordError());
  EXPECT_EQ(ErrorOf([&] { recordset->FieldValue(0); }), NoCurrentRecordError());
  // Being at the end does not close the recordset, so a second Open is still refused.
  EXPECT_EQ(ErrorOf([&] { recordset->Open(); }), OperationNotAllowedError());

  auto empty = OpenQuery(SqliteConnection(), "SELECT * FROM t WHERE id = 0");
  // As in ADO, a recordset without rows is before its first and after its last row at the same
  // time.
  EXPECT_TRUE(empty->Eof());
  EXPECT_TRUE(empty->Bof());
}

TEST_F(OdbcRecordsetTest, ErrorsCarryCategoryAndNativeCode) {
  CreateDatabase(dir_ / "test.db", "CREATE TABLE t(id INTEGER);");
  const std::string socket = testing::MariadbServerInfo()["MARIADB_SOCKET"];
  const struct {
    std::string connection;
    const char* sql;
    ErrorCategory category;
    // The SQLSTATE, then a slash and the driver's own number, as in 42S02/1146. IM002, the driver
    // manager's state for an unknown data source, stands without a number.
    const char* native_code;
  } cases[] = {
      {MariadbOdbcConnection(), "SELECT * FROM missing", ErrorCategory::kUsage, "42S02/1146"},
      {"DRIVER={VornetMariaDB};SOCKET=" + socket + ";UID=vornet;PWD=wrong", "SELECT 1",
       ErrorCategory::kConnection, "28000/1045"},
      {"DSN=nosuch", "SELECT 1", ErrorCategory::kSource, "IM002"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    OdbcRecordset recordset(c.connection, c.sql);
    const XmlError error = ErrorOf([&] { recordset.Open(); });
    EXPECT_EQ(error.Category(), c.category) << error;
    EXPECT_EQ(error.NativeCode(), c.native_code) << error;
  }
  // The mapping by itself, without a driver: HY008 is a cancelled operation, HYT00 a timeout,
  // 22012 a division by zero and HY000 the general error.
  EXPECT_EQ(CategoryOfSqlstate("HY008"), ErrorCategory::kInterrupted);
  EXPECT_EQ(CategoryOfSqlstate("HYT00"), ErrorCategory::kConnection);
  EXPECT_EQ(CategoryOfSqlstate("22012"), ErrorCategory::kUsage);
  EXPECT_EQ(CategoryOfSqlstate("HY000"), ErrorCategory::kSource);
}

// A server that accepts the connection and never answers is given up on
// after the connect timeout.
TEST_F(OdbcRecordsetTest, LoginTimeoutAgainstASilentListener) {
  // The kernel completes the TCP handshake for a listening socket by itself. Clients therefore
  // connect although accept is never called, and then wait for an answer that does not come.
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  // The zeroed address has port 0, which lets bind pick a free port; getsockname below tells which
  // one it was.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listener, 8), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string port = std::to_string(ntohs(address.sin_port));
  SourceOptions options;
  options.connect_timeout_seconds = 1;
  for (const std::string& connection :
       {"DRIVER={VornetMariaDB};SERVER=127.0.0.1;PORT=" + port + ";UID=u;PWD=secret-pw",
        "DRIVER={VornetPostgreSQL};Servername=127.0.0.1;Port=" + port +
            ";Database=d;Username=u;Password=secret-pw"}) {
    // The trace is printed with a failure, so the password in the connection string is masked
    // first.
    SCOPED_TRACE(MaskPasswords(connection, ConnectionSyntax::kOdbc));
    OdbcRecordset recordset(connection, "SELECT 1", options);
    const auto start = std::chrono::steady_clock::now();
    const XmlError error = ErrorOf([&] { recordset.Open(); });
    // The timeout is one second; ten allow for a slow machine and still fail if the driver goes on
    // waiting.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(error.Category(), ErrorCategory::kConnection) << error;
    EXPECT_EQ(ToUtf8(error.Description()).find("secret-pw"), std::string::npos) << error;
  }
  ::close(listener);
}

// The read timeout reaches the MariaDB driver as its socket's READ_TIMEOUT.
TEST_F(OdbcRecordsetTest, ReadTimeoutStopsASlowQuery) {
  SourceOptions options;
  options.read_timeout_seconds = 1;
  OdbcRecordset recordset(MariadbOdbcConnection(), "SELECT SLEEP(20) AS s", options);
  const auto start = std::chrono::steady_clock::now();
  const XmlError error = ErrorOf([&] { recordset.Open(); });
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(error.Category(), ErrorCategory::kConnection) << error;
  // 2013 is the client library's number for a connection lost during a query. The timeout thus
  // shows as a broken link, 08S01, and not as an interrupted statement.
  EXPECT_EQ(error.NativeCode(), "08S01/2013") << error;
}

TEST_F(OdbcRecordsetTest, ErrorsCarrySqlstateAndNativeNumber) {
  CreateDatabase(dir_ / "test.db", "CREATE TABLE t(id INTEGER);");
  const std::string password = MariadbOption("password");
  // The number is the server's own where it sends one, 1146 or 1045, and 1 for the IM002 and HY000
  // cases. The wrong password begins with the real one, so searching for the real one finds
  // either.
  testing::ExpectOpenErrors(
      {
          {"DSN=nosuch", "SELECT 1", 1, "IM002: "},
          {SqliteConnection(), "SELECT * FROM missing", 1, "HY000: "},
          {MariadbOdbcConnection(), "SELECT * FROM missing", 1146, "42S02: [ma-"},
          {"DRIVER={VornetMariaDB};SOCKET=" + testing::MariadbServerInfo()["MARIADB_SOCKET"] +
               ";UID=vornet;PWD=" + password + "-wrong",
           "SELECT 1", 1045, "28000: "},
      },
      password);
}

// Every statement that would write fails, by whichever guard stops it first
// (no result columns, one statement only, the engine's read-only session, the
// SQLite driver's authorizer), and afterwards the data and the files are as
// before.
TEST_F(OdbcRecordsetTest, WritesNeverStay) {
  CreateDatabase(dir_ / "test.db", "CREATE TABLE log(v TEXT);");
  const std::string attached = (dir_ / "new.db").string();
  const std::string option_file = testing::MariadbServerInfo()["MARIADB_OPTION_FILE"];
  // MyISAM has no transactions: a row written to such a table stays even after a rollback. Its
  // count at the end therefore shows whether the INSERT was stopped before it ran and not merely
  // undone.
  const std::string create = "mysql --defaults-file=" + option_file +
                             " -e 'CREATE TABLE IF NOT EXISTS odbc_myisam(a INT) ENGINE=MyISAM' " +
                             MariadbOption("database");
  ASSERT_EQ(std::system(create.c_str()), 0);
  struct Case {
    std::string connection;
    std::string sql;
    std::string description;  // the start of the error's
  };
  const std::string sqlite = SqliteConnection();
  const std::string mariadb = MariadbOdbcConnection();
  // How far a text gets depends on its first statement. COMMIT, ATTACH, INSERT, CREATE and DROP
  // give no result columns, whatever follows them; after a leading SELECT the driver or server has
  // to object. MariaDB then answers a second statement with 42000, its syntax error, and FOR
  // UPDATE with 25006, the state of a read-only transaction.
  const std::vector<Case> cases = {
      {sqlite, "INSERT INTO log VALUES ('l1')", "The statement returns no result columns"},
      {sqlite, "COMMIT; INSERT INTO log VALUES ('l4'); COMMIT; SELECT 1",
       "The statement returns no result columns"},
      {sqlite, "ATTACH '" + attached + "' AS n", "The statement returns no result columns"},
      {sqlite, "SELECT 1; ATTACH '" + attached + "' AS n", "HY000: "},
      {sqlite, "SELECT load_extension('" + (dir_ / "ext.so").string() + "')",
       "HY000: [SQLite]not authorized"},
      {sqlite, "PRAGMA query_only=0", "HY000: [SQLite]not authorized"},
      {sqlite, "SELECT * FROM pragma_query_only, (SELECT 1) WHERE 0; PRAGMA query_only=0",
       "HY000: "},
      {mariadb, "CREATE TABLE odbc_new(a INT)", "The statement returns no result columns"},
      {mariadb, "DROP TABLE names", "The statement returns no result columns"},
      {mariadb, "SELECT 1 AS x; INSERT INTO odbc_myisam VALUES (1)", "42000: "},
      {mariadb, "SELECT 1 AS x; SET SESSION TRANSACTION READ WRITE; COMMIT; DROP TABLE names",
       "42000: "},
      {mariadb, "SELECT * FROM names FOR UPDATE", "25006: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    OdbcRecordset recordset(c.connection, c.sql);
    // Each case names a description, so an Open that succeeds fails the test at the next check,
    // with "ran" in its message.
    try {
      recordset.Open();
      EXPECT_EQ(c.description, "") << "ran";
    } catch (const XmlError& error) {
      EXPECT_EQ(ToUtf8(error.Description()).rfind(c.description, 0), 0u) << error;
      EXPECT_NE(c.description, "") << error;
    }
  }
  EXPECT_EQ(FieldText(*OpenQuery(sqlite, "SELECT COUNT(*) FROM log"), 0), "0");
  EXPECT_FALSE(std::filesystem::exists(attached));
  // Two texts try to drop names, one of them after switching the session back to read-write, so
  // the table must still be there with both rows.
  EXPECT_EQ(FieldText(*OpenQuery(mariadb, "SELECT COUNT(*) FROM names"), 0), "2");
  EXPECT_EQ(FieldText(*OpenQuery(mariadb, "SELECT COUNT(*) FROM odbc_myisam"), 0), "0");
  // The catalogue is asked because a SELECT from odbc_new itself would fail when the table is
  // rightly absent.
  EXPECT_EQ(FieldText(*OpenQuery(mariadb, "SELECT COUNT(*) FROM information_schema.tables"
                                          " WHERE table_name = 'odbc_new'"),
                      0),
            "0");
}

TEST(OdbcConnectionString, AttributesAreFoundAndDefaultsAdded) {
  // The key counts only as a whole word outside braces, in any case and with spaces around it: "
  // conn_timeout = 9" sets it, while CONN_TIMEOUTS and the text inside PWD={...} do not. When the
  // default is added, a ';' already at the end is not doubled, and an empty string gets none in
  // front.
  const struct {
    const char* connection;
    bool sets;
    const char* with_default;
  } cases[] = {
      {"DSN=sales", false, "DSN=sales;CONN_TIMEOUT=5"},
      {"DSN=sales;", false, "DSN=sales;CONN_TIMEOUT=5"},
      {"DSN=sales; conn_timeout = 9", true, "DSN=sales; conn_timeout = 9"},
      {"DSN=sales;PWD={a;CONN_TIMEOUT=1}", false, "DSN=sales;PWD={a;CONN_TIMEOUT=1};CONN_TIMEOUT=5"},
      {"CONN_TIMEOUTS=1", false, "CONN_TIMEOUTS=1;CONN_TIMEOUT=5"},
      {"", false, "CONN_TIMEOUT=5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.connection);
    EXPECT_EQ(SetsOdbcAttribute(c.connection, "CONN_TIMEOUT"), c.sets);
    // A value the caller has set wins: the string with 9 must come back unchanged, not with 5
    // appended.
    EXPECT_EQ(WithOdbcDefault(c.connection, "CONN_TIMEOUT", "5"), c.with_default);
  }
}

// Parameters are data, whatever they hold, and their count must fit.
TEST_F(OdbcRecordsetTest, ParametersAreBoundNeverSpliced) {
  CreateDatabase(dir_ / "test.db", "CREATE TABLE t(id INTEGER); INSERT INTO t VALUES (7);");
  // Put into the statement's text, this would end a literal and go on with a DROP TABLE. It has to
  // come back character for character as a value.
  const std::string hostile = "x'); DROP TABLE t; -- \"q\" ;";
  for (const std::string& connection : {SqliteConnection(), MariadbOdbcConnection()}) {
    SCOPED_TRACE(MaskPasswords(connection, ConnectionSyntax::kOdbc));
    SourceOptions options;
    options.parameters = {{std::nullopt, hostile}, {std::nullopt, std::nullopt},
                          {std::nullopt, "41"}, {std::nullopt, ""}};
    OdbcRecordset recordset(connection, "SELECT ? AS a, ? AS b, CAST(? AS INTEGER) + 1 AS c, ? AS d",
                            options);
    recordset.Open();
    EXPECT_EQ(FieldText(recordset, 0), hostile);
    // FieldText gives "" for NULL as well, so only IsNull tells this parameter from the fourth,
    // which is an empty string.
    EXPECT_TRUE(recordset.FieldValue(1).IsNull());
    EXPECT_EQ(FieldText(recordset, 2), "42");
    EXPECT_EQ(FieldText(recordset, 3), "");
  }
  // The first three cases have the wrong count, with the verb agreeing: "0 were", "1 was". The
  // last has the right count of 2 and is refused for the name alone.
  const struct {
    std::vector<QueryParameter> parameters;
    const char* description;
  } refused[] = {
      {{}, "the statement takes 2 parameters; 0 were given"},
      {{{std::nullopt, "1"}}, "the statement takes 2 parameters; 1 was given"},
      {{{std::nullopt, "1"}, {std::nullopt, "2"}, {std::nullopt, "3"}},
       "the statement takes 2 parameters; 3 were given"},
      {{{std::nullopt, "1"}, {std::string(":id"), "2"}},
       "ODBC statements take positional parameters (?) only; the parameter \":id\" has a name"},
  };
  for (const std::string& connection : {SqliteConnection(), MariadbOdbcConnection()}) {
    for (const auto& c : refused) {
      SCOPED_TRACE(c.description);
      OdbcRecordset recordset(connection, "SELECT ? AS a, ? AS b", SourceOptions{c.parameters});
      const XmlError error = ErrorOf([&] { recordset.Open(); });
      // Both drivers must give exactly this text, so nothing in it may come from a driver.
      EXPECT_EQ(error, ParameterError(c.description));
      EXPECT_EQ(error.Category(), ErrorCategory::kUsage);
    }
  }
  // The table must still exist and hold its one row after everything above.
  EXPECT_EQ(FieldText(*OpenQuery(SqliteConnection(), "SELECT COUNT(*) FROM t"), 0), "1");
}

// The SQLite driver has no wide functions: the query and the names travel
// as SQLite's UTF-8, not through the driver manager's narrowing.
TEST_F(OdbcRecordsetTest, SqliteDriverKeepsNonAsciiQueriesAndNames) {
  CreateDatabase(dir_ / "test.db", "CREATE TABLE t(\"Ω\" INTEGER); INSERT INTO t VALUES (1);");
  SourceOptions options;
  options.parameters = {{std::nullopt, "Zoë 日本"}};
  // A column name, two aliases, a literal and a parameter each carry non-ASCII text, and the emoji
  // needs a surrogate pair in UTF-16, so a loss on one of these ways shows in its own column.
  OdbcRecordset recordset(SqliteConnection(),
                          "SELECT \"Ω\", \"Ω\" AS \"日本\", 'Åsa 😀' AS \"é\", ? AS p FROM t", options);
  recordset.Open();
  // Text from an expression or a parameter has no declared column type and comes as adVarWChar,
  // where the TEXT column of the first test gives adLongVarWChar.
  ExpectColumns(recordset, {
                               {"Ω", adInteger, {"1"}},
                               {"日本", adInteger, {"1"}},
                               {"é", adVarWChar, {"Åsa 😀"}},
                               {"p", adVarWChar, {"Zoë 日本"}},
                           });
}

// The xsd form keeps the driver's digits and scale; the value is the
// Decimal where it fits, the text where it does not.
TEST_F(OdbcRecordsetTest, DecimalsKeepTheDriversDigits) {
  // Field a has a scale of 4, so the server sends 14.2300. Field b has 36 digits, 34 of them
  // before the point, and is the one too long for a Decimal.
  auto recordset =
      OpenQuery(MariadbOdbcConnection(),
                "SELECT CAST(14.23 AS DECIMAL(10,4)) AS a,"
                " CAST('-1234567890123456789012345678901234.56' AS DECIMAL(38,2)) AS b");
  const auto xsd = [&](std::int32_t index) {
    TextBuffer buffer;
    const XsdContent content = recordset->AppendFieldXsdText(index, adNumeric, buffer);
    EXPECT_EQ(content.type, XsdType::kDecimal);
    return ToUtf8(buffer.view());
  };
  EXPECT_EQ(xsd(0), "14.2300");
  // The classic text is made from the Decimal and drops the zeros that the xsd form of the same
  // field keeps.
  EXPECT_EQ(FieldText(*recordset, 0), "14.23");
  EXPECT_EQ(recordset->FieldValue(0).kind(), Value::Kind::kDecimal);
  EXPECT_EQ(xsd(1), "-1234567890123456789012345678901234.56");
  EXPECT_EQ(FieldText(*recordset, 1), "-1234567890123456789012345678901234.56");
}

TEST_F(OdbcRecordsetTest, CancelStopsARunningStatement) {
  // The seq_ tables are MariaDB's generated sequences. Joining a million rows with a million gives
  // 10^12 products, far more than the server gets through before the first Cancel.
  OdbcRecordset recordset(MariadbOdbcConnection(),
                          u"SELECT SUM(a.seq * b.seq) FROM seq_1_to_1000000 a, seq_1_to_1000000 b");
  auto opened =
      std::async(std::launch::async, [&] { return ErrorOf([&] { recordset.Open(); }); });
  // Open runs on the other thread, and Cancel is sent again after each 100 ms wait, since the
  // first one may arrive before the statement is running.
  while (opened.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
    recordset.Cancel();
  }
  const XmlError error = opened.get();
  // Two outcomes count: 1317, the server's number for an interrupted query, or an error with
  // number 0, whose category is left open. The recordset must be closed after either.
  EXPECT_TRUE(error.Number() == 1317 || error.Number() == 0) << error;
  if (error.Number() == 1317) {
    EXPECT_EQ(error.Category(), ErrorCategory::kInterrupted) << error;
  }
  EXPECT_EQ(recordset.State(), adStateClosed);
}

}  // namespace
}  // namespace vornet
