// OdbcRecordset through the PostgreSQL driver against the test PostgreSQL
// server: a binary of its own, since a discovered test takes one fixture.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <string_view>

#include "common/errors.h"
#include "common/source_sweep.h"
#include "odbc/odbc_columns.h"
#include "odbc/odbc_fixture.h"
#include "postgres/postgres_server.h"
#include "vornet/recordset/odbc_recordset.h"
#include "vornet/recordset/recordset_errors.h"

namespace vornet {
namespace {

using testing::ErrorOf;
using testing::ExpectColumns;
using testing::FieldText;
using testing::PostgresServer;

// Prepares the driver manager and the server before each test. A fatal failure in SetUp makes
// gtest skip the test body, so a missing server is reported with its own problem text and not as a
// failed query.
class OdbcPostgresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::UseTestDrivers();
    ASSERT_TRUE(PostgresServer::Get().ok()) << PostgresServer::Get().problem();
  }

  // The test database through the socket, the rows streamed through a
  // cursor, here two at a time; bool as the driver gives it by default.
  static std::string Connection() {
    const PostgresServer& server = PostgresServer::Get();
    // libpq takes a host that begins with a slash as a socket directory, so PGHOST can stand in
    // Servername as it is.
    return "DRIVER={VornetPostgreSQL};Servername=" + server.Value("PGHOST") +
           ";Port=" + server.Value("PGPORT") + ";Database=" + server.Value("PGDATABASE") +
           ";Username=" + server.Value("PGUSER") + ";UseDeclareFetch=1;Fetch=2";
  }
};

TEST_F(OdbcPostgresTest, CursorRulesAndFaultSweep) {
  // The checks are SweepSource's own; the lambda only hands it an unopened recordset for whichever
  // statement it asks for.
  testing::SweepSource([](const std::string& sql) {
    return std::make_shared<OdbcRecordset>(Connection(), std::string_view(sql));
  });
}

// With Fetch=2 the three rows take two blocks, rows 1 and 2 and then row 3. Row 2 is NULL in every
// column but id, so a length or NULL mark left over from it would show in row 3.
TEST_F(OdbcPostgresTest, TypesAndValuesAcrossFetchBlocks) {
  // Several values sit at an edge: 32767 and -32768 bound int2, and 9007199254740993 is 2^53 + 1,
  // which a double cannot hold, so a detour through one would change its last digit.
  OdbcRecordset recordset(Connection(),
                          u"SELECT * FROM (VALUES "
                          u"(1, 32767::int2, 9007199254740993::int8, 1.5::float4, 0.1::float8,"
                          u" 12.34::numeric(12,2), 'Zoë <b>&amp; 😀'::text, 'x'::varchar(4),"
                          u" DATE '2024-02-29', TIMESTAMP '2024-02-29 13:45:10', TIME '08:05:03',"
                          u" true, decode('00ff10', 'hex')),"
                          u"(2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,"
                          u" NULL),"
                          u"(3, (-32768)::int2, 0, -2.5, 2.5e300, -0.5, '', '', DATE '1999-12-31',"
                          u" TIMESTAMP '1066-10-14 09:30:00', TIME '23:59:59', false, ''::bytea))"
                          u" AS v(id, s, b, r, d, n, t, v, dt, ts, tm, f, by) ORDER BY id");
  recordset.Open();
  // Binary is compared as Base64: the bytes 00 FF 10 give AP8Q, without padding because three
  // bytes fill four characters. NULL and an empty value both read as "", so rows 2 and 3 look
  // alike for t, v and by.
  ExpectColumns(recordset,
                {
                    {"id", adInteger, {"1", "2", "3"}},
                    {"s", adSmallInt, {"32767", "", "-32768"}},
                    {"b", adBigInt, {"9007199254740993", "", "0"}},
                    {"r", adSingle, {"1.5", "", "-2.5"}},
                    {"d", adDouble, {"0.1", "", "2.5E+300"}},
                    {"n", adNumeric, {"12.34", "", "-0.5"}},
                    {"t", adLongVarWChar, {"Zoë <b>&amp; 😀", "", ""}},
                    {"v", adVarWChar, {"x", "", ""}},
                    {"dt", adDBDate, {"2/29/2024", "", "12/31/1999"}},
                    {"ts", adDBTimeStamp, {"2/29/2024 1:45:10 PM", "", "10/14/1066 9:30:00 AM"}},
                    {"tm", adDBTime, {"8:05:03 AM", "", "11:59:59 PM"}},
                    {"f", adBoolean, {"True", "", "False"}},
                    {"by", adLongVarBinary, {"AP8Q", "", ""}},
                });
  // MoveFirst runs the statement again, through a new cursor.
  recordset.MoveFirst();
  // ExpectColumns left the recordset at its end, so this value can only come from row 1 being read
  // anew; field 6 is t.
  EXPECT_EQ(FieldText(recordset, 6), "Zoë <b>&amp; 😀");
}

TEST_F(OdbcPostgresTest, ErrorsCarryTheSqlstateAndNoPassword) {
  const PostgresServer& server = PostgresServer::Get();
  // Built from the real password so that it cannot happen to equal it. This is the one that goes
  // into the connection string, so it is the one the descriptions are searched for.
  const std::string wrong = server.Value("VORNET_PG_PASSWORD") + "-wrong";
  // The driver's messages come in several lines; a description is one.
  testing::ExpectOpenErrors(
      {
          {Connection(), "SELECT * FROM missing", 1,
           "42P01: ERROR: relation \"missing\" does not exist"},
          {Connection(), "SELECT 1/0", 1, "22012: ERROR: division by zero"},
          {"DRIVER={VornetPostgreSQL};Servername=" + server.Value("VORNET_PG_TCP_HOST") +
               ";Port=" + server.Value("PGPORT") + ";Database=" + server.Value("PGDATABASE") +
               ";Username=" + server.Value("VORNET_PG_PASSWORD_USER") + ";Password=" + wrong,
           "SELECT 1", 101,
           "08001: connection to server at \"" + server.Value("VORNET_PG_TCP_HOST")},
      },
      wrong);
}

// The driver runs every statement of a text, so the session's read-only
// setting and the refusal of a ';' before more text keep everything as it
// was: rows, tables and sequences.
TEST_F(OdbcPostgresTest, WritesNeverStay) {
  const testing::Connection admin = testing::ConnectToTestServer();
  ASSERT_NE(admin, nullptr);
  // The sequence has to be made through the admin connection, because the recordset's session
  // refuses writes. It is not dropped afterwards, hence IF NOT EXISTS for the next run.
  testing::Execute(admin.get(), "CREATE SEQUENCE IF NOT EXISTS odbc_sequence");
  // Text after a ';' is refused whether an earlier ';' stands in plain quotes, in $$ quotes or in
  // E'\', where it depends on the backslash if the literal has ended. Single statements get
  // further: 25006 is PostgreSQL's state for a write in a read-only transaction, and 0A000 its
  // answer to a cursor over a WITH that changes data.
  const struct {
    const char* sql;
    const char* description;  // the start of the error's
  } cases[] = {
      {"INSERT INTO customer VALUES (99, 'x'); COMMIT", "Through the PostgreSQL ODBC driver"},
      {"SELECT 1 AS x; INSERT INTO customer VALUES (99, 'x'); COMMIT",
       "Through the PostgreSQL ODBC driver"},
      {"SELECT 1 AS x; SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE; COMMIT;"
       " DROP TABLE customer; COMMIT",
       "Through the PostgreSQL ODBC driver"},
      {"SELECT ';' AS x; SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE; COMMIT;"
       " DROP TABLE customer; COMMIT",
       "Through the PostgreSQL ODBC driver"},
      {"SELECT E'\\'; SET SESSION CHARACTERISTICS AS TRANSACTION READ WRITE; COMMIT;"
       " DROP TABLE customer; SELECT '' AS x",
       "Through the PostgreSQL ODBC driver"},
      {"SELECT $$;$$ AS x; COMMIT; DROP TABLE customer", "Through the PostgreSQL ODBC driver"},
      {"DELETE FROM customer", "The statement returns no result columns"},
      {"DELETE FROM customer RETURNING id", "25006: "},
      {"SELECT nextval('odbc_sequence')", "25006: "},
      {"WITH gone AS (DELETE FROM customer RETURNING id) SELECT * FROM gone", "0A000: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    OdbcRecordset recordset(Connection(), std::string_view(c.sql));
    const XmlError error = ErrorOf([&] { recordset.Open(); });
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(ToUtf8(error.Description()).rfind(c.description, 0), 0u) << error;
  }
  // Several refused texts carry their own COMMIT, so a write that had run would show here: a
  // fourth row, fewer rows, or no table to count.
  OdbcRecordset count(Connection(), u"SELECT COUNT(*) FROM customer");
  count.Open();
  EXPECT_EQ(FieldText(count, 0), "3");
  OdbcRecordset sequence(Connection(), u"SELECT last_value, is_called FROM odbc_sequence");
  sequence.Open();
  EXPECT_EQ(FieldText(sequence, 0), "1");
  // This is the telling field. The first nextval returns 1 and leaves last_value at 1, but sets
  // is_called, and a rollback does not undo that.
  EXPECT_EQ(FieldText(sequence, 1), "False");
}

TEST_F(OdbcPostgresTest, ParametersAndDriverValues) {
  SourceOptions options;
  // Each pair is a name and a value: without a name the parameter is positional, without a value
  // it is NULL. The first value holds a quote, a comment mark and a ';', none of which may count
  // as part of the statement.
  options.parameters = {{std::nullopt, "it's -- ; \"x\""}, {std::nullopt, std::nullopt},
                        {std::nullopt, "41"}};
  OdbcRecordset recordset(Connection(),
                          "SELECT ? AS a, ?::text AS b, CAST(? AS integer) + 1 AS c, true AS flag,"
                          " B'10101'::bit(5) AS bits, 14.2300::numeric AS n,"
                          " (repeat('9', 400) || '.5')::numeric AS long_n",
                          options);
  recordset.Open();
  EXPECT_EQ(FieldText(recordset, 0), "it's -- ; \"x\"");
  EXPECT_TRUE(recordset.FieldValue(1).IsNull());
  // The server has to take the text "41" as an integer for the sum to be 42.
  EXPECT_EQ(FieldText(recordset, 2), "42");
  // bool without BoolsAsChar=0 as a Boolean, a bit string as its text.
  EXPECT_EQ(recordset.FieldType(3), adBoolean);
  EXPECT_EQ(FieldText(recordset, 3), "True");
  EXPECT_EQ(FieldText(recordset, 4), "10101");
  TextBuffer buffer;
  // The zeros of 14.2300 belong to the numeric's scale of four, and the xsd form must keep them.
  recordset.AppendFieldXsdText(5, adNumeric, buffer);
  EXPECT_EQ(ToUtf8(buffer.view()), "14.2300");
  // Longer than a piece the driver hands over, longer than a Decimal.
  buffer.clear();
  const XsdContent content = recordset.AppendFieldXsdText(6, adNumeric, buffer);
  EXPECT_EQ(ToUtf8(buffer.view()), std::string(400, '9') + ".5");
  EXPECT_EQ(content.type, XsdType::kDecimal);
  // The text has 402 characters but 401 digits, 400 nines and the 5 after the point.
  EXPECT_EQ(content.integer, 401);
  EXPECT_EQ(FieldText(recordset, 6), std::string(400, '9') + ".5");

  // One value for two markers is refused with both counts named, as a parameter error and not as
  // one with a SQLSTATE.
  OdbcRecordset too_few(Connection(), "SELECT ? AS a, ? AS b", SourceOptions{{{std::nullopt, "1"}}});
  EXPECT_EQ(ErrorOf([&] { too_few.Open(); }),
            ParameterError("the statement takes 2 parameters; 1 was given"));
}

// The read timeout reaches the PostgreSQL driver as the query's timeout.
TEST_F(OdbcPostgresTest, ReadTimeoutStopsASlowQuery) {
  SourceOptions options;
  options.read_timeout_seconds = 1;
  OdbcRecordset recordset(Connection(), "SELECT pg_sleep(20) AS s", options);
  const auto start = std::chrono::steady_clock::now();
  const XmlError error = ErrorOf([&] { recordset.Open(); });
  // Ten seconds leave room for connecting and still tell a timeout after one second from a query
  // that slept its full twenty.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  // The server reports it as a cancel, yet nobody cancelled: a timeout.
  EXPECT_EQ(error.NativeCode(), "57014/1") << error;
  // The next test gets the same 57014 after a Cancel and expects kInterrupted, so the category
  // cannot be drawn from the SQLSTATE alone.
  EXPECT_EQ(error.Category(), ErrorCategory::kConnection) << error;
}

TEST_F(OdbcPostgresTest, CancelStopsARunningStatement) {
  OdbcRecordset recordset(Connection(), u"SELECT pg_sleep(60) AS interrupted_by_test");
  // Open blocks until the statement ends, so it runs on a thread of its own while this one
  // cancels; the future brings its error back.
  auto opened =
      std::async(std::launch::async, [&] { return ErrorOf([&] { recordset.Open(); }); });
  const auto start = std::chrono::steady_clock::now();
  // A Cancel that comes before the statement has started may find nothing to stop, so it is
  // repeated every 100 ms until Open returns.
  while (opened.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
    recordset.Cancel();
  }
  // Half the length of the sleep, so a statement that simply ran to its end would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  const XmlError error = opened.get();
  const std::string description = ToUtf8(error.Description());
  EXPECT_EQ(description.rfind("57014: ", 0), 0u) << description;
  EXPECT_EQ(error.Category(), ErrorCategory::kInterrupted);
  EXPECT_EQ(error.NativeCode(), "57014/1");
  EXPECT_EQ(recordset.State(), adStateClosed);
}

}  // namespace
}  // namespace vornet
