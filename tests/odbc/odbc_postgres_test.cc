// OdbcRecordset through the PostgreSQL driver against the test PostgreSQL
// server: a binary of its own, since a discovered test takes one fixture.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "common/errors.h"
#include "odbc/odbc_columns.h"
#include "odbc/odbc_fixture.h"
#include "postgres/postgres_server.h"
#include "recordset/odbc_recordset.h"

namespace vornet {
namespace {

using testing::ErrorOf;
using testing::ExpectColumns;
using testing::FieldText;
using testing::PostgresServer;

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
    return "DRIVER={VornetPostgreSQL};Servername=" + server.Value("PGHOST") +
           ";Port=" + server.Value("PGPORT") + ";Database=" + server.Value("PGDATABASE") +
           ";Username=" + server.Value("PGUSER") + ";UseDeclareFetch=1;Fetch=2";
  }
};

TEST_F(OdbcPostgresTest, TypesAndValuesAcrossFetchBlocks) {
  OdbcRecordset recordset(Connection(),
                          u"SELECT * FROM (VALUES "
                          u"(1, 32767::int2, 9007199254740993::int8, 1.5::float4, 0.1::float8,"
                          u" 12.34::numeric(12,2), 'Zoë <b>&amp; 😀'::text, 'x'::varchar(4),"
                          u" DATE '2024-02-29', TIMESTAMP '2024-02-29 13:45:10', TIME '08:05:03',"
                          u" true, '\\x00ff10'::bytea),"
                          u"(2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,"
                          u" NULL),"
                          u"(3, (-32768)::int2, 0, -2.5, 2.5e300, -0.5, '', '', DATE '1999-12-31',"
                          u" TIMESTAMP '1066-10-14 09:30:00', TIME '23:59:59', false, ''::bytea))"
                          u" AS v(id, s, b, r, d, n, t, v, dt, ts, tm, f, by) ORDER BY id");
  recordset.Open();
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
  EXPECT_EQ(FieldText(recordset, 6), "Zoë <b>&amp; 😀");
}

TEST_F(OdbcPostgresTest, ErrorsCarryTheSqlstateAndNoPassword) {
  const PostgresServer& server = PostgresServer::Get();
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

// Whether or not the driver honours read-only access, what a statement
// writes is rolled back.
TEST_F(OdbcPostgresTest, WritesNeverStay) {
  try {
    OdbcRecordset recordset(Connection(), u"DELETE FROM customer RETURNING id");
    recordset.Open();
  } catch (const XmlError&) {
    // Refused: as good as rolled back.
  }
  OdbcRecordset count(Connection(), u"SELECT COUNT(*) FROM customer");
  count.Open();
  EXPECT_EQ(FieldText(count, 0), "3");
}

TEST_F(OdbcPostgresTest, CancelStopsARunningStatement) {
  OdbcRecordset recordset(Connection(), u"SELECT pg_sleep(60) AS interrupted_by_test");
  auto opened =
      std::async(std::launch::async, [&] { return ErrorOf([&] { recordset.Open(); }); });
  const auto start = std::chrono::steady_clock::now();
  while (opened.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
    recordset.Cancel();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  const std::string description = ToUtf8(opened.get().Description());
  EXPECT_EQ(description.rfind("57014: ", 0), 0u) << description;
  EXPECT_EQ(recordset.State(), adStateClosed);
}

}  // namespace
}  // namespace vornet
