/*
 * Runs MariadbRecordset against a live MariaDB server and compares what it returns with literal
 * tables of expected text, types, value kinds and errors. Queries without parameters go through
 * OpenQuery, which returns a recordset already open on its first row; WithParameters builds one
 * with bound values that the test opens itself. Tests then read fields by index and step with
 * MoveNext, so the literals must keep the column order and row order of the server's tables. Other
 * tests cover login sources, TLS, cancelling and closing early. The last one reads the same rows
 * directly through the C client library and requires prepared statements to give equal results.
 */
#include "vornet/recordset/mariadb_recordset.h"

#include <gtest/gtest.h>
#include <mysql.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/errors.h"
#include "common/field_text.h"
#include "mariadb/mariadb_admin.h"
#include "mariadb/mariadb_fixture.h"
#include "recordset/mariadb_values.h"
#include "sqlite/sqlite_fixture.h"
#include "vornet/vornet.h"

namespace vornet {
namespace {

using testing::ErrorOf;
using testing::FieldText;
using testing::MariadbOption;
using testing::MariadbServerInfo;
using testing::RunAsRoot;
using testing::TempDir;
using testing::TestMariadbLogin;

// The text that an export writes for the field, alone: a decimal's keeps
// the server's scale, which the standard conversion of its Value does not.
std::string ExportedText(RecordsetSource& recordset, std::int32_t index) {
  TextBuffer buffer;
  recordset.AppendFieldText(index, buffer);
  return ToUtf8(buffer.view());
}

// Passes the field's own type as the type to write, so the result shows the xsd form of the column
// as it stands, with no change to another type.
std::string XsdText(RecordsetSource& recordset, std::int32_t index) {
  TextBuffer buffer;
  recordset.AppendFieldXsdText(index, recordset.FieldType(index), buffer);
  return ToUtf8(buffer.view());
}

// The caller owns the recordset. If Open throws, the unique_ptr frees it and the error reaches the
// caller, which lets ErrorOf wrap a whole OpenQuery call. The default login is built anew on each
// call, so a test may change its own copy freely.
std::unique_ptr<MariadbRecordset> OpenQuery(const std::string& sql,
                                            MariadbLogin login = TestMariadbLogin()) {
  auto recordset = std::make_unique<MariadbRecordset>(std::move(login), FromUtf8(sql));
  recordset->Open();
  return recordset;
}

// Each entry of kColumns describes one column of the table kinds, in the table's own order,
// because the query selects * and entry i is compared with field i. A column added to the table
// needs an entry at the same place here.
TEST(MariadbRecordset, TypesAndValuesOfEveryKind) {
  const struct {
    const char* name;
    std::int32_t type;
    const char* rows[3];  // the second row is NULL in every column but id
  } kColumns[] = {
      {"id", adInteger, {"1", "2", "3"}},
      {"t", adTinyInt, {"-128", "", "2"}},
      {"tu", adUnsignedTinyInt, {"255", "", "0"}},
      {"b", adBoolean, {"True", "", "False"}},
      {"s", adSmallInt, {"-32768", "", "0"}},
      {"su", adUnsignedSmallInt, {"65535", "", "0"}},
      {"m", adInteger, {"-8388608", "", "0"}},
      {"i", adInteger, {"-2147483648", "", "0"}},
      {"iu", adUnsignedInt, {"4294967295", "", "0"}},
      {"bi", adBigInt, {"-9223372036854775808", "", "9223372036854775807"}},
      {"bu", adUnsignedBigInt, {"18446744073709551615", "", "9223372036854775808"}},
      {"y", adSmallInt, {"2024", "", "1999"}},
      {"f", adSingle, {"1.5", "", "-0.25"}},
      {"d", adDouble, {"2.5E+300", "", "0.1"}},
      {"n", adNumeric, {"-1234567890.12", "", "0.00"}},
      // More digits than a Decimal holds: the server's text.
      {"wide",
       adNumeric,
       {"12.500000000000000000000000000000", "",
        "123456789012345678901234567890123.000000000000000000000000000001"}},
      {"dt", adDBDate, {"2/29/2024", "", "0000-00-00"}},
      {"ts", adDBTimeStamp, {"2/29/2024 1:45:10 PM", "", "10/14/1066 9:30:00 AM"}},
      {"tm", adDBTime, {"8:05:03 AM", "", "838:59:59"}},
      {"stamp", adDBTimeStamp, {"2/29/2024 1:45:10 PM", "", ""}},
      {"bit1", adBoolean, {"True", "", "False"}},
      {"bit12", adBigInt, {"2730", "", "0"}},
      {"c", adVarWChar, {"ab", "", ""}},
      {"v", adVarWChar, {"Åsa <b>&amp;", "", ""}},
      {"tx", adLongVarWChar, {"日本 😀", "", ""}},
      {"e", adVarWChar, {"green", "", "red"}},
      {"st", adVarWChar, {"a,c", "", ""}},
      {"j", adLongVarWChar, {"{\"k\": [1, 2]}", "", "null"}},
      {"bin", adVarBinary, {"AAEC", "", "AAAA"}},
      {"vb", adVarBinary, {"/wA=", "", ""}},
      {"bl", adLongVarBinary, {"QUJDRA==", "", ""}},
  };
  auto recordset = OpenQuery("SELECT * FROM kinds ORDER BY id");
  // Stops the test on a mismatch, since the loop below indexes kColumns by field number and would
  // run past its end if the table had more columns.
  ASSERT_EQ(recordset->FieldCount(), static_cast<std::int32_t>(std::size(kColumns)));
  for (int row = 0; row < 3; ++row) {
    ASSERT_FALSE(recordset->Eof());
    for (std::int32_t i = 0; i < recordset->FieldCount(); ++i) {
      const auto& column = kColumns[i];
      SCOPED_TRACE(std::string(column.name) + " row " + std::to_string(row + 1));
      EXPECT_EQ(ToUtf8(recordset->FieldName(i)), column.name);
      EXPECT_EQ(recordset->FieldType(i), column.type);
      // Decimals are compared as exported because the scale matters: n in the third row must read
      // 0.00, where the text of its converted Value would be plain 0.
      EXPECT_EQ(column.type == adNumeric ? ExportedText(*recordset, i) : FieldText(*recordset, i),
                column.rows[row]);
      // Text alone does not prove a NULL, so the value itself is checked too. Column 0 is left out
      // because id is 2 in this row.
      if (row == 1 && i > 0) {
        EXPECT_TRUE(recordset->FieldValue(i).IsNull());
      }
    }
    recordset->MoveNext();
  }
  EXPECT_TRUE(recordset->Eof());
}

// The xsd forms differ from the classic ones for Booleans, dates and times: the same fields read
// True and 2/29/2024 there, but true and 2024-02-29 here. Numbers and Base64 text are alike in
// both.
TEST(MariadbRecordset, XsdFormsOfEveryKind) {
  const struct {
    const char* name;
    const char* rows[2];  // the first and the third row of kinds
  } kColumns[] = {
      {"b", {"true", "false"}},
      {"bu", {"18446744073709551615", "9223372036854775808"}},
      {"f", {"1.5", "-0.25"}},
      {"d", {"2.5E+300", "0.1"}},
      {"n", {"-1234567890.12", "0.00"}},
      {"wide",
       {"12.500000000000000000000000000000",
        "123456789012345678901234567890123.000000000000000000000000000001"}},
      {"dt", {"2024-02-29", "0000-00-00"}},
      // The server's fraction to the microsecond, without trailing zeros.
      {"ts", {"2024-02-29T13:45:10.25", "1066-10-14T09:30:00"}},
      {"tm", {"08:05:03", "838:59:59"}},
      {"stamp", {"2024-02-29T13:45:10", ""}},
      {"bit1", {"true", "false"}},
      {"bit12", {"2730", "0"}},
      {"bin", {"AAEC", "AAAA"}},
  };
  // Builds the select list from kColumns, so field i is entry i whatever the table's order. Each
  // name adds a trailing comma, and the id appended last completes the list; the loop below stops
  // before that extra field. Row 2, the one of NULLs, is filtered out, which leaves rows 1 and 3
  // for the two expected texts.
  std::string sql = "SELECT ";
  for (const auto& column : kColumns) sql += std::string(column.name) + ", ";
  sql += "id FROM kinds WHERE id <> 2 ORDER BY id";
  auto recordset = OpenQuery(sql);
  for (int row = 0; row < 2; ++row) {
    ASSERT_FALSE(recordset->Eof());
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(std::size(kColumns)); ++i) {
      SCOPED_TRACE(std::string(kColumns[i].name) + " row " + std::to_string(row));
      TextBuffer buffer;
      recordset->AppendFieldXsdText(i, recordset->FieldType(i), buffer);
      EXPECT_EQ(ToUtf8(buffer.view()), kColumns[i].rows[row]);
    }
    recordset->MoveNext();
  }
}

// Integers whose text the server already writes as the builder does are
// copied, the rest read and written again: both give the same text, in the
// classic and the xsd forms, and the same kind of value. Decimals keep the
// server's digits and scale in both forms (ZEROFILL's zeros aside), while
// the standard conversion of their Value drops the trailing zeros.
TEST(MariadbRecordset, NumbersFromTheServersDigits) {
  // The first five members are the texts of the selected columns in order. The last two are what
  // the Values of zd and d convert to: 3.50 becomes 3.5 and 12.5000 becomes 12.5. The integers sit
  // on both sides of a change in digit count, such as 999999999999999999 with 18 digits and
  // 1000000000000000000 with 19, and at the ends of the signed and unsigned 64-bit ranges.
  const struct {
    const char* z;
    const char* zd;
    const char* i;
    const char* u;
    const char* d;
    const char* zd_value;
    const char* d_value;
  } kRows[] = {
      {"42", "3.50", "999999999999999999", "999999999999999999", "12.5000", "3.5", "12.5"},
      {"0", "0.00", "-999999999999999999", "1000000000000000000", "-0.5000", "0", "-0.5"},
      {"7", "120.00", "-9223372036854775808", "0", "0.0000", "120", "0"},
      {"1", "0.01", "0", "18446744073709551615", "-0.0001", "0.01", "-0.0001"},
      {"1", "1.00", "-1", "1", "123456789012345678901234.5678", "1",
       "123456789012345678901234.5678"},
      {"1", "1.00", "1000000000000000000", "1", "-1234567890123456789012345.6789", "1",
       "-1234567890123456789012345.6789"},
      {"1", "1.00", "1", "1", "10000.0000", "1", "10000"},
  };
  auto recordset = OpenQuery("SELECT z, zd, i, u, d FROM numbers ORDER BY id");
  for (const auto& row : kRows) {
    ASSERT_FALSE(recordset->Eof());
    const char* const texts[] = {row.z, row.zd, row.i, row.u, row.d};
    for (std::int32_t i = 0; i < 5; ++i) {
      SCOPED_TRACE(texts[i]);
      // Fields 1 and 4 are zd and d, the two decimal columns of the select list.
      const bool decimal_column = i == 1 || i == 4;
      EXPECT_EQ(decimal_column ? ExportedText(*recordset, i) : FieldText(*recordset, i),
                texts[i]);
      // The xsd text is held to the same literal as the classic text, since for numbers the two
      // forms must not differ.
      EXPECT_EQ(XsdText(*recordset, i), texts[i]);
      const Value value = recordset->FieldValue(i);
      if (decimal_column) {
        EXPECT_EQ(ToUtf8(ToText(value)), i == 1 ? row.zd_value : row.d_value);
      }
      // An unsigned value stays an integer while it fits a signed 64-bit one. In column u only
      // 18446744073709551615, which is 2^64 - 1, is above 9223372036854775807 and so comes back as
      // a decimal; 1000000000000000000 still fits.
      const bool is_decimal =
          decimal_column || (i == 3 && std::string(texts[i]) == "18446744073709551615");
      EXPECT_EQ(value.kind(), is_decimal ? Value::Kind::kDecimal : Value::Kind::kInteger);
    }
    recordset->MoveNext();
  }
  // Shows that the table holds no rows beyond those in kRows.
  EXPECT_TRUE(recordset->Eof());
}

// A DECIMAL(10,4) and a DECIMAL(40,5) keep every digit the server wrote, in
// both forms; the one of more digits than a Decimal holds is text.
TEST(MariadbRecordset, DecimalsKeepTheServersScale) {
  // One member for each selected column. The wide value of the first row has 35 digits before the
  // point and 5 after it, which uses all 40 digits of its type, and tiny has its single nonzero
  // digit in the 38th decimal place.
  const struct {
    const char* d;
    const char* wide;
    const char* tiny;
  } kRows[] = {
      {"14.2300", "12345678901234567890123456789012345.67800",
       "0.00000000000000000000000000000000000001"},
      {"-0.5000", "-0.00001", "0.00000000000000000000000000000000000000"},
      {"0.0000", "1.10000", ""},
  };
  auto recordset = OpenQuery("SELECT d, wide, tiny FROM decimals ORDER BY id");
  for (const auto& row : kRows) {
    ASSERT_FALSE(recordset->Eof());
    const char* const texts[] = {row.d, row.wide, row.tiny};
    for (std::int32_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(texts[i]);
      EXPECT_EQ(recordset->FieldType(i), adNumeric);
      EXPECT_EQ(ExportedText(*recordset, i), texts[i]);
      EXPECT_EQ(XsdText(*recordset, i), texts[i]);
    }
    recordset->MoveNext();
  }
  // The loop left the cursor past the last row, so it goes back to the first one. There 14.2300
  // converts to 14.23 as a Value, although its exported text kept all four decimals, and the
  // 40-digit value has the kind text.
  recordset->MoveFirst();
  EXPECT_EQ(ToUtf8(ToText(recordset->FieldValue(0))), "14.23");
  EXPECT_EQ(recordset->FieldValue(1).kind(), Value::Kind::kText);
}

TEST(MariadbRecordset, ValuesKeepTheirKind) {
  // The fields are numbered by this select list: bu 0, wide 1, dt 2, b 3, ts 4, d 5 and f 6. The
  // cursor stands on row 1 after opening.
  auto recordset = OpenQuery("SELECT bu, wide, dt, b, ts, d, f FROM kinds ORDER BY id");
  EXPECT_EQ(recordset->FieldValue(0).kind(), Value::Kind::kDecimal);  // above 2^63 - 1
  // This value is written with many decimals, but they are zeros after 12.5, so it still becomes a
  // decimal. The one in row 3 has 33 digits before the point and stays text.
  EXPECT_EQ(recordset->FieldValue(1).kind(), Value::Kind::kDecimal);
  EXPECT_EQ(recordset->FieldValue(2).kind(), Value::Kind::kDate);
  EXPECT_EQ(recordset->FieldValue(3).kind(), Value::Kind::kBoolean);
  // A timestamp and a plain date share one kind of Value; only the field type tells them apart.
  EXPECT_EQ(recordset->FieldValue(4).kind(), Value::Kind::kDate);
  EXPECT_EQ(recordset->FieldValue(5).kind(), Value::Kind::kDouble);
  EXPECT_EQ(recordset->FieldValue(6).kind(), Value::Kind::kSingle);
  // Two steps pass over row 2, which is NULL in these columns, and reach row 3.
  recordset->MoveNext();
  recordset->MoveNext();
  // Row 3 holds 9223372036854775808, exactly one more than the largest signed 64-bit integer, so
  // this is the lowest value that must become a decimal.
  EXPECT_EQ(recordset->FieldValue(0).kind(), Value::Kind::kDecimal);
  EXPECT_EQ(recordset->FieldValue(1).kind(), Value::Kind::kText);
  EXPECT_EQ(recordset->FieldValue(2).kind(), Value::Kind::kText);  // the zero date

  // A BOOLEAN column holds any TINYINT; only 0 and 1 read as Booleans.
  auto flags = OpenQuery("SELECT b FROM flags ORDER BY id");
  for (const char* text : {"False", "True", "2", "-1"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(FieldText(*flags, 0), text);
    flags->MoveNext();
  }
}

TEST(MariadbRecordset, LongValuesArriveWhole) {
  // The text is 500000 pairs of two characters. Each pair takes 3 bytes in UTF-8 but 2 UTF-16
  // units, so 1500000 bytes from the server become 1000000 units. The binary value is 300000
  // groups of four hex digits, each giving 2 bytes, or 600000 in all, half of them zero bytes.
  auto recordset =
      OpenQuery("SELECT REPEAT('é<', 500000) AS t, UNHEX(REPEAT('00FF', 300000)) AS b");
  const Value text = recordset->FieldValue(0);
  ASSERT_EQ(text.text().size(), 1000000u);
  EXPECT_EQ(text.text().substr(0, 4), u"é<é<");
  EXPECT_EQ(recordset->FieldValue(1).bytes().size(), 600000u);
}

TEST(MariadbRecordset, CursorAndLookup) {
  // Fields 1 and 2 are called Name and name, which are equal once case is ignored. This makes the
  // order of the lookup visible.
  auto recordset = OpenQuery("SELECT id, Name, other AS name FROM names ORDER BY id");
  EXPECT_FALSE(recordset->Bof());
  // The lookup ignores case and finds the first of two fields of one name.
  EXPECT_EQ(recordset->FieldIndex(u"NAME"), 1);
  EXPECT_EQ(recordset->FieldIndex(u"name"), 1);
  EXPECT_EQ(ErrorOf([&] { recordset->FieldIndex(u"nothing"); }), ItemNotFoundError());
  // The valid indexes are 0 to 2, so 3 is the first one out of range; it gives the same error as
  // an unknown name.
  EXPECT_EQ(ErrorOf([&] { recordset->FieldType(3); }), ItemNotFoundError());
  recordset->MoveNext();
  // MoveFirst in the middle runs the statement again.
  recordset->MoveFirst();
  EXPECT_EQ(FieldText(*recordset, 1), "one");
  // The table has two rows, so the second step leaves the last row and sets Eof. That step is
  // allowed; only a further one, or reading a field there, raises the error for no current record.
  recordset->MoveNext();
  recordset->MoveNext();
  EXPECT_TRUE(recordset->Eof());
  // Bof stays false at the end of a result that has rows. It is true together with Eof only when
  // the result is empty, as checked below.
  EXPECT_FALSE(recordset->Bof());
  EXPECT_EQ(ErrorOf([&] { recordset->MoveNext(); }), NoCurrentRecordError());
  EXPECT_EQ(ErrorOf([&] { recordset->FieldValue(0); }), NoCurrentRecordError());
  // Being at the end does not close the recordset, so a second Open is still refused.
  EXPECT_EQ(ErrorOf([&] { recordset->Open(); }), OperationNotAllowedError());
  // And once more from the end.
  recordset->MoveFirst();
  EXPECT_EQ(FieldText(*recordset, 2), "x");

  auto empty = OpenQuery("SELECT * FROM names WHERE id = 0");
  EXPECT_TRUE(empty->Eof());
  EXPECT_TRUE(empty->Bof());
  // The columns are known even when no row arrives, so callers can read FieldCount at Eof.
  EXPECT_EQ(empty->FieldCount(), 3);

  // Constructed but never opened: the state can be read, while asking for the cursor's position is
  // an error.
  MariadbRecordset closed(TestMariadbLogin(), u"SELECT 1");
  EXPECT_EQ(closed.State(), adStateClosed);
  EXPECT_EQ(ErrorOf([&] { closed.Eof(); }), OperationNotAllowedError());
}

TEST(MariadbRecordset, ServerErrorsCarryTheirNumberAndMessage) {
  // Each case holds a statement, the server's error number, a part of its message and the category
  // that the library must assign. Mistakes in the statement itself count as usage errors, whereas
  // a failure while producing rows counts as a source error.
  const struct {
    const char* sql;
    std::int32_t number;
    const char* message;  // a part of the description
    ErrorCategory category;
  } kCases[] = {
      {"SELECT * FROM missing", 1146, "Table 'vornet_test.missing' doesn't exist",
       ErrorCategory::kUsage},
      {"SELEC 1", 1064, "You have an error in your SQL syntax", ErrorCategory::kUsage},
      // A second statement is not run: without multi-statement support it
      // is a syntax error.
      {"SELECT 1; SELECT 2", 1064, "You have an error in your SQL syntax", ErrorCategory::kUsage},
      {"SELECT nothing FROM names", 1054, "Unknown column 'nothing'", ErrorCategory::kUsage},
      {"INSERT INTO names VALUES (3, 'x', 'y')", 1792,
       "Cannot execute statement in a READ ONLY transaction", ErrorCategory::kUsage},
      {"CREATE TABLE made (id INT)", 1792, "Cannot execute statement in a READ ONLY transaction",
       ErrorCategory::kUsage},
      // An error while the rows stream, after the first.
      {"SELECT IF(seq < 3, seq, (SELECT 1 UNION SELECT 2)) FROM seq_1_to_5", 1242,
       "Subquery returns more than 1 row", ErrorCategory::kSource},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.sql);
    MariadbRecordset recordset(TestMariadbLogin(), std::string_view(c.sql));
    // Opening alone is not enough for the last case: its rows 1 and 2 are good and the subquery
    // fails only at seq 3, so the rows must be walked until the error appears. The limit of ten
    // steps ends the loop even if no error comes.
    const XmlError error = ErrorOf([&] {
      recordset.Open();
      for (int row = 0; row < 10 && !recordset.Eof(); ++row) recordset.MoveNext();
    });
    EXPECT_EQ(error.Number(), c.number);
    EXPECT_NE(ToUtf8(error.Description()).find(c.message), std::string::npos)
        << ToUtf8(error.Description());
    EXPECT_EQ(error.Category(), c.category);
    // The native code is the same number in decimal text.
    EXPECT_EQ(error.NativeCode(), std::to_string(c.number));
  }
  // Nothing was written.
  auto count = OpenQuery(
      "SELECT (SELECT COUNT(*) FROM names), (SELECT COUNT(*) FROM information_schema.tables "
      "WHERE table_name = 'made')");
  // The table names still has its two rows, so the INSERT had no effect, and the zero below shows
  // that the table made was not created.
  EXPECT_EQ(FieldText(*count, 0), "2");
  EXPECT_EQ(FieldText(*count, 1), "0");
}

TEST(MariadbRecordset, ConnectionErrorsNeverShowThePassword) {
  MariadbLogin no_server = TestMariadbLogin();
  // No server listens at this path, so the client library itself fails with 2002 before any login
  // takes place.
  no_server.unix_socket = "/nonexistent/mysqld.sock";
  no_server.option_file.clear();
  const XmlError absent = ErrorOf([&] { OpenQuery("SELECT 1", no_server); });
  EXPECT_EQ(absent.Number(), 2002);
  EXPECT_EQ(absent.Category(), ErrorCategory::kConnection);
  EXPECT_EQ(absent.NativeCode(), "2002");

  MariadbLogin wrong = TestMariadbLogin();
  wrong.password = "Wr0ng-Secret-Pa55";
  // Here the server is reached and refuses the login with 1045. Both failures belong to the
  // connection category, but their numbers keep them apart.
  const XmlError error = ErrorOf([&] { OpenQuery("SELECT 1", wrong); });
  EXPECT_EQ(error.Number(), 1045);
  EXPECT_EQ(error.Category(), ErrorCategory::kConnection);
  EXPECT_EQ(error.NativeCode(), "1045");
  const std::string description = ToUtf8(error.Description());
  EXPECT_NE(description.find("Access denied for user 'vornet'"), std::string::npos) << description;
  // Looks for just the beginning of the password, so a description that showed it cut short would
  // fail as well.
  EXPECT_EQ(description.find("Wr0ng"), std::string::npos);
}

// The password comes from ~/.my.cnf, else from MYSQL_PWD; without either
// the login is refused.
TEST(MariadbRecordset, PasswordFromOptionFileOrEnvironment) {
  // An empty home directory keeps the real account's ~/.my.cnf out of the test, and with MYSQL_PWD
  // unset no password can come from the surroundings.
  TempDir home;
  ::setenv("HOME", home.path().c_str(), 1);
  ::unsetenv("MYSQL_PWD");
  // The password is left unset on purpose here: each login below must find it elsewhere or fail.
  MariadbLogin login;
  login.unix_socket = MariadbServerInfo()["MARIADB_SOCKET"];
  login.user = MariadbOption("user");
  login.database = MariadbOption("database");
  const std::string password = MariadbOption("password");

  EXPECT_EQ(ErrorOf([&] { OpenQuery("SELECT 1", login); }).Number(), 1045);

  {
    // The inner block ends the stream's life, which flushes and closes the file before the login
    // reads it.
    std::ofstream cnf(home / ".my.cnf");
    cnf << "[client]\npassword=" << password << "\n";
  }
  EXPECT_EQ(FieldText(*OpenQuery("SELECT 'file'", login), 0), "file");
  // The file has to go before the next step; otherwise it could supply the password and the
  // environment variable would not be tested.
  std::filesystem::remove(home / ".my.cnf");

  ::setenv("MYSQL_PWD", password.c_str(), 1);
  EXPECT_EQ(FieldText(*OpenQuery("SELECT 'environment'", login), 0), "environment");
  ::unsetenv("MYSQL_PWD");
}

// The test server offers TLS with a certificate for localhost; the client
// uses it, and checks it, as the option file says.
TEST(MariadbRecordset, TlsSettingsComeFromTheOptionFile) {
  const std::string password = MariadbOption("password");
  TempDir dir;
  // Writes an option file with the given TLS lines and returns a login that names only that file,
  // so user, password, socket and database come from it too. Each call overwrites the same file,
  // so a login must be used before the next one is made.
  const auto login_with = [&](const std::string& tls_lines) {
    const std::filesystem::path file = dir / "client.cnf";
    std::ofstream cnf(file);
    cnf << "[client]\nuser=" << MariadbOption("user") << "\npassword=" << password
        << "\nsocket=" << MariadbServerInfo()["MARIADB_SOCKET"]
        << "\ndatabase=" << MariadbOption("database") << "\n"
        << tls_lines;
    MariadbLogin login;
    login.option_file = file.string();
    return login;
  };
  // The server reports an empty Ssl_cipher for a session without TLS, so any text here proves that
  // the connection is encrypted.
  const std::string cipher_query =
      "SELECT VARIABLE_VALUE FROM information_schema.SESSION_STATUS "
      "WHERE VARIABLE_NAME = 'Ssl_cipher'";

  const std::string checked = "ssl-ca=" + MariadbServerInfo()["MARIADB_TLS_CA"] +
                              "\nssl-verify-server-cert\n";
  EXPECT_NE(FieldText(*OpenQuery(cipher_query, login_with(checked)), 0), "");

  // A server whose certificate the given authority did not sign is refused,
  // with the library's error, which holds no password.
  const std::string wrong_authority = "ssl-ca=" + MariadbServerInfo()["MARIADB_TLS_OTHER_CA"] +
                                      "\nssl-verify-server-cert\n";
  EXPECT_EQ(ErrorOf([&] { OpenQuery("SELECT 1", login_with(wrong_authority)); }),
            XmlError(2026, u"TLS/SSL error: self-signed certificate in certificate chain"));
}

TEST(MariadbRecordset, CancelStopsARunningStatement) {
  // The join pairs a million rows with a million, 10^12 products to add up, so the statement is
  // still running when the cancel arrives.
  MariadbRecordset recordset(
      TestMariadbLogin(), u"SELECT SUM(a.seq * b.seq) FROM seq_1_to_1000000 a, seq_1_to_1000000 b");
  // Open blocks until the first row is ready, so it runs on a thread of its own while this one
  // calls Cancel. The error comes back through the future.
  auto opened = std::async(std::launch::async, [&] { return ErrorOf([&] { recordset.Open(); }); });
  // Cancel until the statement stops: the first calls may come before the
  // connection exists.
  while (opened.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
    recordset.Cancel();
  }
  const XmlError error = opened.get();
  EXPECT_EQ(error.Number(), 1317);  // "Query execution was interrupted"
  EXPECT_EQ(error.Category(), ErrorCategory::kInterrupted);
  EXPECT_EQ(error.NativeCode(), "1317");
  // A cancelled Open must not leave the recordset half open.
  EXPECT_EQ(recordset.State(), adStateClosed);
}

// A recordset closed in the middle of a large result leaves nothing running
// on the server and does not read the rest.
TEST(MariadbRecordset, ClosingMidwayStopsTheStatement) {
  std::string connection_id;
  {
    // The inner block destroys the recordset after its second row, and that is what closes it. The
    // connection id is copied out first, because it is needed after the recordset is gone.
    auto recordset = OpenQuery("SELECT CONNECTION_ID(), seq FROM seq_1_to_100000000");
    connection_id = FieldText(*recordset, 0);
    recordset->MoveNext();
  }
  const std::string sql =
      "SELECT COUNT(*) FROM information_schema.processlist WHERE id = " + connection_id;
  std::string count;
  // The server may take a moment to drop a closed connection, so its process list is polled up to
  // 100 times with 100 ms between, about ten seconds. Each poll opens a recordset of its own, and
  // the count becomes 0 once the old id has left the list.
  for (int attempt = 0; attempt < 100; ++attempt) {
    count = FieldText(*OpenQuery(sql), 0);
    if (count == "0") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(count, "0");
}

TEST(MariadbRecordset, ExportsThroughTheBuilder) {
  // The builder shares ownership of its recordset, so the pointer passes from the unique_ptr to a
  // shared_ptr.
  auto recordset = std::shared_ptr<MariadbRecordset>(
      OpenQuery("SELECT id, Name FROM names ORDER BY id").release());
  clsVornet builder;
  builder.CurrentRecordset(recordset);
  builder.AddRecordset(u"Names", u"Item");
  // Exports the same recordset a second time. Both rows must appear again, so the cursor, left at
  // the end by the first export, has to return to the first row.
  builder.AddRecordset(u"Again", u"");
  EXPECT_EQ(ToUtf8(builder.XML()),
            "<?xml version=\"1.0\"?>\r\n<Names>\r\n<Item>\r\n<id>1</id>\r\n<Name>one</Name>\r\n"
            "</Item>\r\n<Item>\r\n<id>2</id>\r\n<Name>two</Name>\r\n</Item>\r\n</Names>\r\n"
            "<Again>\r\n<id>1</id>\r\n<Name>one</Name>\r\n<id>2</id>\r\n<Name>two</Name>\r\n"
            "</Again>\r\n");
}

// Returns a recordset that is not open yet, so a test can check the errors of Open. Every
// parameter is given without a name and is therefore matched by position; a value of nullopt
// stands for SQL NULL.
MariadbRecordset WithParameters(std::string_view sql,
                                std::vector<std::optional<std::string>> values) {
  SourceOptions options;
  for (auto& value : values) options.parameters.push_back({std::nullopt, std::move(value)});
  return MariadbRecordset(TestMariadbLogin(), sql, std::move(options));
}

// Values stay data: quotes, semicolons, comments and backslashes are
// neither SQL nor escapes.
TEST(MariadbRecordset, ParametersAreBoundByPosition) {
  const std::string kValues[] = {"O'Reilly", "x'); DROP TABLE victim; --", "back\\slash \\'",
                                 "\"quoted\" -- # /* */", "é 😀", ""};
  for (const std::string& value : kValues) {
    SCOPED_TRACE(value);
    // Binds the value twice: one copy comes back as it is, the other as its length in bytes. The
    // length must equal that of the UTF-8 string, for example 2 + 1 + 4 = 7 for the value with an
    // accented letter, a space and an emoji.
    MariadbRecordset recordset =
        WithParameters("SELECT ? AS v, OCTET_LENGTH(?) AS n", {value, value});
    recordset.Open();
    EXPECT_EQ(FieldText(recordset, 0), value);
    EXPECT_EQ(FieldText(recordset, 1), std::to_string(value.size()));
  }
  // The three parameters show a text cast to a number, 41 + 1 = 42, a NULL that satisfies IS NULL,
  // and a condition that stays plain text. If the last were read as SQL, it would match both rows
  // of names instead of none.
  MariadbRecordset typed =
      WithParameters("SELECT CAST(? AS SIGNED) + 1, ? IS NULL, COUNT(*) FROM names WHERE Name = ?",
                     {"41", std::nullopt, "x' OR '1'='1"});
  typed.Open();
  EXPECT_EQ(FieldText(typed, 0), "42");
  EXPECT_EQ(FieldText(typed, 1), "1");
  EXPECT_EQ(FieldText(typed, 2), "0");
  MariadbRecordset null_value = WithParameters("SELECT ?", {std::nullopt});
  null_value.Open();
  EXPECT_TRUE(null_value.FieldValue(0).IsNull());
  // Asks the server through a separate root session whether the table victim still exists with its
  // one row.
  EXPECT_EQ(RunAsRoot("SELECT COUNT(*) FROM victim"), "1");
}

TEST(MariadbRecordset, ParametersThatDoNotFitAreRefused) {
  // The count must match exactly in both directions; surplus values are not ignored.
  MariadbRecordset too_few = WithParameters("SELECT ?, ?", {"1"});
  EXPECT_EQ(ErrorOf([&] { too_few.Open(); }),
            ParameterError("the statement takes 2 parameters; 1 was given"));
  MariadbRecordset too_many = WithParameters("SELECT 1", {"1", "2"});
  EXPECT_EQ(ErrorOf([&] { too_many.Open(); }),
            ParameterError("the statement takes 0 parameters; 2 were given"));
  // A named parameter cannot be bound to a question mark. The description must quote the name, so
  // the caller can tell which parameter was refused.
  SourceOptions named;
  named.parameters.push_back({":id", "1"});
  MariadbRecordset with_name(TestMariadbLogin(), std::string_view("SELECT ?"), named);
  const XmlError error = ErrorOf([&] { with_name.Open(); });
  EXPECT_EQ(error.Number(), kParameterError);
  EXPECT_EQ(error.Category(), ErrorCategory::kUsage);
  EXPECT_NE(ToUtf8(error.Description()).find("\":id\""), std::string::npos) << error;
  EXPECT_EQ(with_name.State(), adStateClosed);
}

// A large result with a parameter streams: its first rows come at once,
// and MoveFirst runs it again with the same value.
TEST(MariadbRecordset, ParametersInALargeResult) {
  MariadbRecordset recordset =
      WithParameters("SELECT seq FROM seq_1_to_2000000 WHERE seq > ?", {"10"});
  recordset.Open();
  // The first row is seq 11, since the parameter excludes 1 to 10; a thousand steps later the
  // value is 11 + 1000 = 1011.
  for (int row = 0; row < 1000; ++row) recordset.MoveNext();
  EXPECT_EQ(FieldText(recordset, 0), "1011");
  recordset.MoveFirst();
  EXPECT_EQ(FieldText(recordset, 0), "11");
}

// The prepared statement's rows (those of a statement with parameters),
// every value converted to text by the client library, read as the text
// protocol's rows of the same query do: the same types, values, text and
// xsd text.
TEST(MariadbRecordset, PreparedRowsReadAsTextProtocolRows) {
  const MariadbLogin login = TestMariadbLogin();
  // Three queries cover the fixture tables and the fourth adds literals whose text form is easily
  // changed by conversion: exponents, negative zero, thirds, floats, negative times, fractions of
  // a second, bits, padded binary and a long string. Each query holds exactly one question mark.
  for (const char* sql :
       {"SELECT * FROM kinds WHERE id > ? ORDER BY id",
        "SELECT * FROM numbers WHERE id > ? ORDER BY id",
        "SELECT * FROM decimals WHERE id > ? ORDER BY id",
        "SELECT 0.1e0, 1e-5, 123456789012345678e0, 1e16, -0e0, 1/3e0, CAST(0.1 AS FLOAT), "
        "CAST(3.4e38 AS FLOAT), CAST(1e-7 AS FLOAT), TIME'-12:00:00.5', TIME'-838:59:59', "
        "TIMESTAMP'2020-01-01 00:00:00.123', CAST('2020-01-01' AS DATETIME(3)), "
        "CAST(5 AS DECIMAL(10,4)), b'1111', b'0', x'00ff', NULL, CAST('1' AS BINARY(4)), "
        "REPEAT('long ', 10000) FROM seq_1_to_3 WHERE seq > ?"}) {
    SCOPED_TRACE(sql);
    // The text protocol's query, its one parameter 0 in the text.
    std::string text_sql = sql;
    text_sql.replace(text_sql.find('?'), 1, "0");
    MYSQL* connection = mysql_init(nullptr);
    // User, password and socket come from the option file's client group, which is why the connect
    // call below passes null for them. The character set is utf8mb4 so that text arrives as UTF-8.
    mysql_optionsv(connection, MYSQL_READ_DEFAULT_FILE, login.option_file.c_str());
    mysql_optionsv(connection, MYSQL_READ_DEFAULT_GROUP, "client");
    mysql_optionsv(connection, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    ASSERT_NE(mysql_real_connect(connection, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0),
              nullptr);
    ASSERT_EQ(mysql_real_query(connection, text_sql.data(), text_sql.size()), 0)
        << mysql_error(connection);
    // Streams the rows instead of storing them, so this connection stays busy until the last row
    // is read. The recordset has a connection of its own, and the two results can advance side by
    // side.
    MYSQL_RES* result = mysql_use_result(connection);
    const unsigned count = mysql_num_fields(result);
    const MYSQL_FIELD* fields = mysql_fetch_fields(result);
    MariadbRecordset recordset = WithParameters(sql, {"0"});
    recordset.Open();
    ASSERT_EQ(recordset.FieldCount(), static_cast<std::int32_t>(count));
    std::vector<std::uint8_t> scratch;
    int rows = 0;
    while (MYSQL_ROW row = mysql_fetch_row(result)) {
      ASSERT_FALSE(recordset.Eof());
      // Values may contain zero bytes, so their size has to come from the library and not from a
      // terminator. The lengths belong to the row just fetched and are read before the next fetch.
      const unsigned long* lengths = mysql_fetch_lengths(result);
      for (unsigned i = 0; i < count; ++i) {
        SCOPED_TRACE(fields[i].name + std::string(" row ") + std::to_string(rows));
        const auto at = static_cast<std::int32_t>(i);
        // Derives the column type from the text result's own metadata, so the recordset's type for
        // the prepared statement is checked against an independent description.
        const MariadbColumnType column = ColumnTypeOfField(
            MariadbField{fields[i].type, fields[i].flags, fields[i].length, fields[i].charsetnr});
        EXPECT_EQ(recordset.FieldType(at), column.data_type);
        // A null pointer marks SQL NULL. There is no text to convert, so the rest of the
        // comparison is skipped.
        if (row[i] == nullptr) {
          EXPECT_TRUE(recordset.FieldValue(at).IsNull());
          continue;
        }
        const std::string_view text(row[i], lengths[i]);
        TextBuffer expected;
        // The expected texts and Value are produced from the text protocol's bytes by the
        // conversion functions themselves. The test therefore compares the two protocols with each
        // other; the literal results are checked by the tests above.
        AppendMariadbText(column, text, expected, scratch);
        EXPECT_EQ(ExportedText(recordset, at), ToUtf8(expected.view()));
        TextBuffer expected_xsd;
        AppendMariadbXsdText(column, text, column.data_type, expected_xsd, scratch);
        EXPECT_EQ(XsdText(recordset, at), ToUtf8(expected_xsd.view()));
        const Value value = ReadMariadbValue(column, text);
        EXPECT_EQ(recordset.FieldValue(at).kind(), value.kind());
        EXPECT_EQ(ToText(recordset.FieldValue(at)), ToText(value));
      }
      recordset.MoveNext();
      ++rows;
    }
    // Both results must end together, and the row count below keeps the test from passing on an
    // empty result that compared nothing.
    EXPECT_TRUE(recordset.Eof());
    EXPECT_GT(rows, 0);
    mysql_free_result(result);
    mysql_close(connection);
  }
}

}  // namespace
}  // namespace vornet
