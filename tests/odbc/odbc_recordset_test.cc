#include "recordset/odbc_recordset.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <utility>

#include "common/errors.h"
#include "odbc/odbc_columns.h"
#include "odbc/odbc_fixture.h"
#include "recordset/password_mask.h"
#include "sqlite/sqlite_fixture.h"
#include "vornet.h"

namespace vornet {
namespace {

using testing::CreateDatabase;
using testing::ErrorOf;
using testing::ExpectColumns;
using testing::FieldText;
using testing::MariadbOdbcConnection;
using testing::MariadbOption;
using testing::TempDir;

class OdbcRecordsetTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::UseTestDrivers(); }

  std::unique_ptr<OdbcRecordset> OpenQuery(const std::string& connection, const std::string& sql) {
    auto recordset = std::make_unique<OdbcRecordset>(connection, FromUtf8(sql));
    recordset->Open();
    return recordset;
  }

  std::string SqliteConnection() {
    return "DRIVER={VornetSQLite};Database=" + (dir_ / "test.db").string();
  }

  TempDir dir_;
};

TEST_F(OdbcRecordsetTest, SqliteDriverTypesAndValues) {
  CreateDatabase(dir_ / "test.db",
                 "CREATE TABLE item(id INTEGER, big BIGINT, price DOUBLE, amount NUMERIC(12,2),"
                 " name TEXT, made DATE, stamp TIMESTAMP, flag BOOLEAN, photo BLOB);"
                 "INSERT INTO item VALUES(1, 9007199254740993, 2.5, 12.5, 'Åsa <b> 日本 😀',"
                 " '2024-02-29', '2024-02-29 13:45:10', 1, x'000102ff');"
                 "INSERT INTO item VALUES(2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);");
  auto recordset = OpenQuery(SqliteConnection(), "SELECT * FROM item ORDER BY id");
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
  ExpectColumns(*recordset,
                {
                    {"id", adInteger, {"1", "2", "3"}},
                    {"bi", adBigInt, {"-9223372036854775808", "", "9223372036854775807"}},
                    {"bu", adUnsignedBigInt, {"18446744073709551615", "", "9223372036854775808"}},
                    {"d", adDouble, {"2.5E+300", "", "0.1"}},
                    {"n", adNumeric, {"-1234567890.12", "", "0"}},
                    {"v", adVarWChar, {"Åsa <b>&amp;", "", ""}},
                    // The driver reads the zero date as NULL.
                    {"dt", adDBDate, {"2/29/2024", "", ""}},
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
  for (const auto& [index, xsd] :
       {std::pair{0, "2024-02-29T13:45:10.123456"}, std::pair{1, "2024-02-29T13:45:10.5"},
        std::pair{2, "2024-02-29T13:45:10.25"}}) {
    SCOPED_TRACE(xsd);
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
  ASSERT_EQ(value.text().size(), 200000u);
  EXPECT_EQ(value.text().substr(199996), u"é<é<");
}

TEST_F(OdbcRecordsetTest, CursorAndLookup) {
  CreateDatabase(dir_ / "test.db",
                 "CREATE TABLE t(id INTEGER, Name TEXT); INSERT INTO t VALUES(1, 'a'), (2, 'b');");
  auto recordset = OpenQuery(SqliteConnection(), "SELECT id, Name, id AS name FROM t ORDER BY id");
  EXPECT_EQ(recordset->FieldIndex(u"NAME"), 1);
  EXPECT_EQ(ErrorOf([&] { recordset->FieldIndex(u"none"); }), ItemNotFoundError());
  recordset->MoveNext();
  recordset->MoveFirst();
  EXPECT_EQ(FieldText(*recordset, 1), "a");
  recordset->MoveNext();
  recordset->MoveNext();
  EXPECT_TRUE(recordset->Eof());
  EXPECT_EQ(ErrorOf([&] { recordset->MoveNext(); }), NoCurrentRecordError());
  EXPECT_EQ(ErrorOf([&] { recordset->FieldValue(0); }), NoCurrentRecordError());
  EXPECT_EQ(ErrorOf([&] { recordset->Open(); }), OperationNotAllowedError());

  auto empty = OpenQuery(SqliteConnection(), "SELECT * FROM t WHERE id = 0");
  EXPECT_TRUE(empty->Eof());
  EXPECT_TRUE(empty->Bof());
}

TEST_F(OdbcRecordsetTest, ErrorsCarrySqlstateAndNativeNumber) {
  CreateDatabase(dir_ / "test.db", "CREATE TABLE t(id INTEGER);");
  const std::string password = MariadbOption("password");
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

// Whether or not a driver honours read-only access, nothing that the
// statement writes stays.
TEST_F(OdbcRecordsetTest, WritesNeverStay) {
  CreateDatabase(dir_ / "test.db", "CREATE TABLE t(id INTEGER);");
  for (const std::string& connection : {SqliteConnection(), MariadbOdbcConnection()}) {
    SCOPED_TRACE(MaskPasswords(connection, ConnectionSyntax::kOdbc));
    const std::string table = connection == SqliteConnection() ? "t" : "names";
    try {
      auto recordset = OpenQuery(connection, "DELETE FROM " + table);
    } catch (const XmlError&) {
      // Refused: as good as rolled back.
    }
    auto count = OpenQuery(connection, "SELECT COUNT(*) FROM " + table);
    EXPECT_EQ(FieldText(*count, 0), table == "t" ? "0" : "2");
  }
}

TEST_F(OdbcRecordsetTest, CancelStopsARunningStatement) {
  OdbcRecordset recordset(MariadbOdbcConnection(),
                          u"SELECT SUM(a.seq * b.seq) FROM seq_1_to_1000000 a, seq_1_to_1000000 b");
  auto opened =
      std::async(std::launch::async, [&] { return ErrorOf([&] { recordset.Open(); }).Number(); });
  while (opened.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
    recordset.Cancel();
  }
  const std::int32_t number = opened.get();
  EXPECT_TRUE(number == 1317 || number == 0) << number;
  EXPECT_EQ(recordset.State(), adStateClosed);
}

}  // namespace
}  // namespace vornet
