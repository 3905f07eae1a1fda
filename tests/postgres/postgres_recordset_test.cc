// PostgresRecordset against the test server: the type mapping, the cursor,
// errors, a connection that the caller passes, the builder bound to it, and
// cancellation.
#include "vornet/recordset/postgres_recordset.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/errors.h"
#include "postgres/postgres_server.h"
#include "runtime/number_text.h"
#include "vornet/vornet.h"

namespace vornet {
namespace {

using testing::ErrorOf;
using testing::PostgresServer;

class PostgresRecordsetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, so no test builds a URI from the empty
    // strings that Value returns when the server state is missing.
    ASSERT_TRUE(PostgresServer::Get().ok()) << PostgresServer::Get().problem();
  }

  static std::unique_ptr<PostgresRecordset> Open(const std::string& sql) {
    auto recordset = std::make_unique<PostgresRecordset>(
        FromUtf8(PostgresServer::Get().SocketUri()), FromUtf8(sql));
    recordset->Open();
    return recordset;
  }

  // The text that the export's own paths append for the field, checked
  // against the standard conversion of its value, in both forms. The xsd
  // text is the value's unless the server's text held more than an OLE date
  // (microseconds, a zone): then it is xsd. A numeric's texts are the
  // server's, in both forms.
  static std::string TextOf(PostgresRecordset& recordset, std::int32_t index,
                            const char* xsd_text = nullptr) {
    const Value value = recordset.FieldValue(index);
    Text text;
    if (!value.IsNull()) AppendText(value, text);
    TextBuffer buffer;
    recordset.AppendFieldText(index, buffer);
    if (recordset.FieldType(index) == adNumeric) {
      TextBuffer xsd_buffer;
      const XsdContent read = recordset.AppendFieldXsdText(index, adNumeric, xsd_buffer);
      EXPECT_EQ(Text(xsd_buffer.view()), Text(buffer.view()));
      // A decimal of any length is one to the schema; NaN and the
      // infinities are text.
      if (read.kind != XsdContent::Kind::kNull) {
        EXPECT_EQ(read.type, value.kind() == Value::Kind::kText && !IsPlainDecimal(ToUtf8(text))
                                 ? XsdType::kString
                                 : XsdType::kDecimal);
      }
      return ToUtf8(buffer.view());
    }
    EXPECT_EQ(Text(buffer.view()), text);

    Text xsd;
    const XsdContent content = AppendXsdText(value, recordset.FieldType(index), xsd);
    TextBuffer xsd_buffer;
    const XsdContent read =
        recordset.AppendFieldXsdText(index, recordset.FieldType(index), xsd_buffer);
    EXPECT_EQ(read.kind, content.kind);
    if (xsd_text != nullptr) {
      EXPECT_EQ(ToUtf8(xsd_buffer.view()), xsd_text);
    } else {
      EXPECT_EQ(Text(xsd_buffer.view()), xsd);
      EXPECT_EQ(read.type, content.type);
      EXPECT_EQ(read.integer, content.integer);
    }
    return ToUtf8(buffer.view());
  }

  // Expects the server error of that SQLSTATE, whose message starts so, as
  // its native code too.
  static void ExpectServerError(const XmlError& error, const char* sqlstate,
                                const std::string& message) {
    EXPECT_EQ(error.Number(), PostgresErrorNumber(sqlstate));
    EXPECT_EQ(error.NativeCode(), sqlstate);
    EXPECT_EQ(ToUtf8(error.Description()).substr(0, 7 + message.size()),
              std::string(sqlstate) + ": " + message)
        << ToUtf8(error.Description());
  }
};

TEST_F(PostgresRecordsetTest, MapsEveryTypeToItsDataTypeAndText) {
  const struct {
    const char* expression;
    std::int32_t type;
    Value::Kind kind;
    const char* text;
    const char* xsd = nullptr;  // where it holds more than the value
  } kCases[] = {
      {"(-32768)::int2", adSmallInt, Value::Kind::kInteger, "-32768"},
      {"2147483647::int4", adInteger, Value::Kind::kInteger, "2147483647"},
      {"(-9223372036854775808)::int8", adBigInt, Value::Kind::kInteger, "-9223372036854775808"},
      // 18 digits and fewer are copied from the server's text, longer ones read.
      {"999999999999999999::int8", adBigInt, Value::Kind::kInteger, "999999999999999999"},
      {"(-1000000000000000000)::int8", adBigInt, Value::Kind::kInteger, "-1000000000000000000"},
      {"0::int2", adSmallInt, Value::Kind::kInteger, "0"},
      {"(-7)::int4", adInteger, Value::Kind::kInteger, "-7"},
      {"1.5::float4", adSingle, Value::Kind::kSingle, "1.5"},
      {"'3.4028235e38'::float4", adSingle, Value::Kind::kSingle, "3.402823E+38"},
      {"0.1::float8", adDouble, Value::Kind::kDouble, "0.1"},
      {"1e300::float8", adDouble, Value::Kind::kDouble, "1E+300"},
      {"'5e-324'::float8", adDouble, Value::Kind::kDouble, "4.94065645841247E-324"},
      {"'-Infinity'::float8", adDouble, Value::Kind::kDouble, "-INF"},
      {"'Infinity'::float8", adDouble, Value::Kind::kDouble, "INF"},
      {"'-0'::float8", adDouble, Value::Kind::kDouble, "0", "-0"},
      {"1.5e-7::float8", adDouble, Value::Kind::kDouble, "1.5E-07"},
      {"123456789012345678::float8", adDouble, Value::Kind::kDouble, "1.23456789012346E+17"},
      {"'NaN'::float4", adSingle, Value::Kind::kSingle, "NAN"},
      // The server's digits and scale.
      {"12.50::numeric(12,2)", adNumeric, Value::Kind::kDecimal, "12.50"},
      {"(-0.000)::numeric", adNumeric, Value::Kind::kDecimal, "0.000"},
      {"(-12.340)::numeric", adNumeric, Value::Kind::kDecimal, "-12.340"},
      {"(-0.050)::numeric", adNumeric, Value::Kind::kDecimal, "-0.050"},
      {"100.00::numeric(12,2)", adNumeric, Value::Kind::kDecimal, "100.00"},
      {"0.00::numeric(12,2)", adNumeric, Value::Kind::kDecimal, "0.00"},
      {"1e20::numeric", adNumeric, Value::Kind::kDecimal, "100000000000000000000"},
      {"1234567890123456789012345678.0::numeric", adNumeric, Value::Kind::kDecimal,
       "1234567890123456789012345678.0"},
      {"(-123456789012345678901234567.89)::numeric", adNumeric, Value::Kind::kDecimal,
       "-123456789012345678901234567.89"},
      {"79228162514264337593543950335::numeric", adNumeric, Value::Kind::kDecimal,
       "79228162514264337593543950335"},
      {"0.0000000000000000000000000001::numeric", adNumeric, Value::Kind::kDecimal,
       "0.0000000000000000000000000001"},
      // Beyond a Decimal: the server's text.
      {"79228162514264337593543950336::numeric", adNumeric, Value::Kind::kText,
       "79228162514264337593543950336"},
      {"0.00000000000000000000000000001::numeric", adNumeric, Value::Kind::kText,
       "0.00000000000000000000000000001"},
      {"123456789012345678901234567890.12345::numeric(40,10)", adNumeric, Value::Kind::kText,
       "123456789012345678901234567890.1234500000"},
      {"'NaN'::numeric", adNumeric, Value::Kind::kText, "NaN"},
      {"'-Infinity'::numeric", adNumeric, Value::Kind::kText, "-Infinity"},
      {"'1234.56'::money", adCurrency, Value::Kind::kCurrency, "1234.56"},
      {"(-0.5)::money", adCurrency, Value::Kind::kCurrency, "-0.5"},
      {"'-92233720368547758.08'::money", adCurrency, Value::Kind::kText,
       "-$92,233,720,368,547,758.08"},
      {"true", adBoolean, Value::Kind::kBoolean, "True"},
      {"false", adBoolean, Value::Kind::kBoolean, "False"},
      {"'Zoë € 😀 <&>'::text", adVarWChar, Value::Kind::kText, "Zoë € 😀 <&>"},
      {"'abc'::varchar(5)", adVarWChar, Value::Kind::kText, "abc"},
      {"'ab'::char(4)", adVarWChar, Value::Kind::kText, "ab  "},
      {"'pg_class'::name", adVarWChar, Value::Kind::kText, "pg_class"},
      {"'Zoë'::citext", adVarWChar, Value::Kind::kText, "Zoë"},
      // A domain's column reports its base type.
      {"7::positive", adInteger, Value::Kind::kInteger, "7"},
      {"'\\x00ff10'::bytea", adLongVarBinary, Value::Kind::kBytes, "AP8Q"},
      {"''::bytea", adLongVarBinary, Value::Kind::kBytes, ""},
      {"'2024-02-29'::date", adDBDate, Value::Kind::kDate, "2/29/2024"},
      {"'0100-01-01'::date", adDBDate, Value::Kind::kDate, "1/1/100"},
      {"'9999-12-31 23:59:59'::timestamp", adDBTimeStamp, Value::Kind::kDate,
       "12/31/9999 11:59:59 PM"},
      {"'1899-12-29 18:00'::timestamp", adDBTimeStamp, Value::Kind::kDate, "12/29/1899 6:00:00 PM"},
      {"'2024-02-29 13:45:01+05'::timestamptz", adDBTimeStamp, Value::Kind::kDate,
       "2/29/2024 8:45:01 AM", "2024-02-29T08:45:01+00:00"},
      {"'2024-02-29 13:45:01.123456'::timestamp", adDBTimeStamp, Value::Kind::kDate,
       "2/29/2024 1:45:01 PM", "2024-02-29T13:45:01.123456"},
      {"'23:59:59.25'::time", adDBTime, Value::Kind::kDate, "11:59:59 PM"},
      // The OLE time rounds up to the next day; the server's text does not.
      {"'23:59:59.999999'::time", adDBTime, Value::Kind::kDate, "12/31/1899", "23:59:59.999999"},
      {"'00:00'::time", adDBTime, Value::Kind::kDate, "12:00:00 AM"},
      // Outside the dates the conversion takes: the server's text.
      {"'0099-12-31'::date", adDBDate, Value::Kind::kText, "0099-12-31"},
      {"'10000-01-01'::date", adDBDate, Value::Kind::kText, "10000-01-01"},
      {"'0044-03-15 BC'::date", adDBDate, Value::Kind::kText, "0044-03-15 BC"},
      {"'infinity'::date", adDBDate, Value::Kind::kText, "infinity"},
      {"'-infinity'::timestamptz", adDBTimeStamp, Value::Kind::kText, "-infinity"},
      {"'24:00'::time", adDBTime, Value::Kind::kText, "24:00:00"},
      // Everything else: the server's text.
      {"'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'::uuid", adVarWChar, Value::Kind::kText,
       "a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11"},
      {"'{\"a\": [1, 2]}'::json", adVarWChar, Value::Kind::kText, "{\"a\": [1, 2]}"},
      {"'{\"a\": [1, 2]}'::jsonb", adVarWChar, Value::Kind::kText, "{\"a\": [1, 2]}"},
      {"'<a>é</a>'::xml", adVarWChar, Value::Kind::kText, "<a>é</a>"},
      {"interval '1 day 02:03:04'", adVarWChar, Value::Kind::kText, "1 day 02:03:04"},
      {"ARRAY[1, NULL, 3]", adVarWChar, Value::Kind::kText, "{1,NULL,3}"},
      {"int4range(1, 5)", adVarWChar, Value::Kind::kText, "[1,5)"},
      {"'happy'::mood", adVarWChar, Value::Kind::kText, "happy"},
      {"'12:00+02'::timetz", adVarWChar, Value::Kind::kText, "12:00:00+02"},
      {"'192.168.0.1/24'::inet", adVarWChar, Value::Kind::kText, "192.168.0.1/24"},
  };
  std::string sql = "SELECT ";
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    if (i > 0) sql += ", ";
    sql += kCases[i].expression;
  }
  const auto recordset = Open(sql);
  ASSERT_FALSE(recordset->Eof());
  ASSERT_EQ(recordset->FieldCount(), static_cast<std::int32_t>(std::size(kCases)));
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    const auto& c = kCases[i];
    SCOPED_TRACE(c.expression);
    const auto index = static_cast<std::int32_t>(i);
    EXPECT_EQ(recordset->FieldType(index), c.type);
    EXPECT_EQ(recordset->FieldValue(index).kind(), c.kind);
    EXPECT_EQ(TextOf(*recordset, index, c.xsd), c.text);
  }
  // NULL of every one of these types is Null, under the same data type.
  std::string nulls = "SELECT ";
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    if (i > 0) nulls += ", ";
    nulls += std::string("CASE WHEN false THEN ") + kCases[i].expression + " END";
  }
  const auto null_row = Open(nulls);
  ASSERT_FALSE(null_row->Eof());
  for (std::size_t i = 0; i < std::size(kCases); ++i) {
    SCOPED_TRACE(kCases[i].expression);
    const auto index = static_cast<std::int32_t>(i);
    EXPECT_EQ(null_row->FieldType(index), kCases[i].type);
    EXPECT_TRUE(null_row->FieldValue(index).IsNull());
    EXPECT_EQ(TextOf(*null_row, index), "");
  }
}

TEST_F(PostgresRecordsetTest, NumericsWriteTheServersScaleAndStayDecimalValues) {
  const auto recordset =
      Open("SELECT v::numeric(10,4) FROM (VALUES (14.23), (65827), (-0.5), (0)) AS t(v)");
  const struct {
    const char* written;
    const char* value_text;  // the classic conversion of the Decimal Value
  } kRows[] = {{"14.2300", "14.23"}, {"65827.0000", "65827"}, {"-0.5000", "-0.5"}, {"0.0000", "0"}};
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.written);
    ASSERT_FALSE(recordset->Eof());
    EXPECT_EQ(TextOf(*recordset, 0), row.written);
    const Value value = recordset->FieldValue(0);
    ASSERT_EQ(value.kind(), Value::Kind::kDecimal);
    Text text;
    AppendText(value, text);
    EXPECT_EQ(ToUtf8(text), row.value_text);
    recordset->MoveNext();
  }
  EXPECT_TRUE(recordset->Eof());
}

// Connection texts whose password an error could give away: the message
// shows none of it, and a short password leaves the message whole.
TEST_F(PostgresRecordsetTest, ConnectionErrorsShowNoPieceOfThePassword) {
  const PostgresServer& server = PostgresServer::Get();
  const std::string login = "host=127.0.0.1 port=" + server.Value("PGPORT") +
                            " user=vornet_login dbname=" + server.Value("PGDATABASE");
  const struct {
    std::string connection;
    std::string description;
  } kCases[] = {
      {login + " password = x",
       "08001: connection to server at \"127.0.0.1\", port " + server.Value("PGPORT") +
           " failed: FATAL:  password authentication failed for user \"vornet_login\""},
      // libpq ends the value at the second quote and quotes the rest.
      {login + " password='it''s'", "08001: missing \"=\" after \"***\" in connection info string"},
      {"postgresql://vornet_login:Wrong@s3cr3t@127.0.0.1:" + server.Value("PGPORT") + "/vornet",
       "08001: the connection URI has more than one '@' before its host; write each '@' of the "
       "user name or password as %40"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.connection);
    PostgresRecordset recordset(FromUtf8(c.connection), u"SELECT 1");
    const XmlError error = ErrorOf([&] { recordset.Open(); });
    EXPECT_EQ(ToUtf8(error.Description()), c.description);
  }
}

TEST_F(PostgresRecordsetTest, WalksTheRowsAndRunsAgainOnMoveFirst) {
  const auto recordset = Open("SELECT id, name FROM customer ORDER BY id");
  EXPECT_EQ(recordset->State(), adStateOpen);
  // The second pass starts from Eof, where the first left the cursor, so MoveFirst has to bring
  // back rows already read to the end. On the first pass it follows Open directly and must lose no
  // row.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    recordset->MoveFirst();
    EXPECT_FALSE(recordset->Bof());
    std::vector<std::string> names;
    for (; !recordset->Eof(); recordset->MoveNext()) names.push_back(TextOf(*recordset, 1));
    EXPECT_EQ(names, (std::vector<std::string>{"Ann Baker", "Zoë Ødegård", "Bob <& Co>"}));
  }
  EXPECT_EQ(ErrorOf([&] { recordset->MoveNext(); }), NoCurrentRecordError());
  EXPECT_EQ(ErrorOf([&] { recordset->FieldValue(0); }), NoCurrentRecordError());
  // MoveFirst half way through drops the rest and starts again.
  recordset->MoveFirst();
  recordset->MoveNext();
  recordset->MoveFirst();
  EXPECT_EQ(TextOf(*recordset, 0), "1");
  EXPECT_EQ(ErrorOf([&] { recordset->Open(); }), OperationNotAllowedError());
}

TEST_F(PostgresRecordsetTest, ExportsThroughTheBuilderTwice) {
  // Bound closed: the builder opens it; the second export runs the query again.
  auto recordset = std::make_shared<PostgresRecordset>(
      FromUtf8(PostgresServer::Get().SocketUri()),
      u"SELECT id, name, vip FROM customer WHERE id < 3 ORDER BY id");
  clsVornet builder;
  builder.CurrentRecordset(recordset);
  EXPECT_EQ(recordset->State(), adStateOpen);
  EXPECT_EQ(builder.AddRecordset(u"Customers", u"Customer"), True);
  EXPECT_EQ(builder.AddRecordset(u"Customers", u"Customer"), True);
  const std::string once =
      "<Customers>\r\n<Customer>\r\n<id>1</id>\r\n<name>Ann Baker</name>\r\n<vip>True</vip>\r\n"
      "</Customer>\r\n<Customer>\r\n<id>2</id>\r\n<name>Zoë Ødegård</name>\r\n"
      "<vip>False</vip>\r\n</Customer>\r\n</Customers>\r\n";
  // The declaration is written once and the two exports follow it as siblings. The first export
  // leaves the recordset at Eof, so the second could not repeat its rows without going back to the
  // start.
  EXPECT_EQ(ToUtf8(builder.XML()), "<?xml version=\"1.0\"?>\r\n" + once + once);
  EXPECT_TRUE(recordset->Eof());
}

TEST_F(PostgresRecordsetTest, EmptyResultHasFieldsAndNoRows) {
  const auto recordset = Open("SELECT id, name FROM customer WHERE false");
  EXPECT_TRUE(recordset->Eof());
  EXPECT_TRUE(recordset->Bof());
  EXPECT_EQ(recordset->FieldCount(), 2);
  EXPECT_EQ(recordset->FieldType(0), adInteger);
  recordset->MoveFirst();
  EXPECT_TRUE(recordset->Eof());
}

// The semicolon and the line comment matter if a statement is placed inside another: a semicolon
// would end the outer one early, and text added on the same line after "--" would be swallowed.
// COSTS OFF keeps the plan line down to "Result", without estimates that could vary.
TEST_F(PostgresRecordsetTest, StatementsOfEveryKindGiveTheirRows) {
  const struct {
    const char* sql;
    std::vector<std::string> first_column;
  } kCases[] = {
      // Statements that COPY does not take run as themselves.
      {"SHOW DateStyle", {"ISO, MDY"}},
      {"EXPLAIN (COSTS OFF) SELECT 1", {"Result"}},
      // A closing semicolon and a comment on the last line.
      {"VALUES (1), (2); \n", {"1", "2"}},
      {"SELECT id FROM customer ORDER BY id -- the first three", {"1", "2", "3"}},
      {"TABLE customer ORDER BY id LIMIT 1", {"1"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.sql);
    const auto recordset = Open(c.sql);
    std::vector<std::string> values;
    for (; !recordset->Eof(); recordset->MoveNext()) values.push_back(TextOf(*recordset, 0));
    EXPECT_EQ(values, c.first_column);
  }
}

// The expected byte total can be worked out. 7919 and 3000 share no factor, so 3000 consecutive
// rows take every length from 0 to 2999 once, 4498500 characters together. Six such rounds make
// 26991000, and the last 2000 rows bring the total to 29991000. The product reaches 158380000 at i
// = 20000, which fits the server's int4.
TEST_F(PostgresRecordsetTest, ReadsAheadAcrossBatchesAndStopsHalfWay) {
  // Rows of every size, more of them than the read-ahead holds at once.
  const std::string sql =
      "SELECT i, repeat('x', (i * 7919) % 3000) FROM generate_series(1, 20000) AS i";
  {
    const auto recordset = Open(sql);
    std::int64_t rows = 0;
    std::size_t bytes = 0;
    for (; !recordset->Eof(); recordset->MoveNext()) {
      ++rows;
      // Comparing with the running count catches a row that is lost, repeated or out of order.
      // ASSERT stops at the first mismatch, since the rows after it would probably be off too.
      ASSERT_EQ(recordset->FieldValue(0), Value::FromInteger(rows));
      bytes += recordset->FieldValue(1).text().size();
    }
    EXPECT_EQ(rows, 20000);
    EXPECT_EQ(bytes, 29991000u);
  }
  // Closed, or run again, half way through a long statement, the recordset
  // is done at once; the caller's connection is idle again after.
  const auto start = std::chrono::steady_clock::now();
  {
    // At a millisecond or more a row this statement would take at least 1000 seconds, so finishing
    // within 20 shows that it was stopped and not read out. The block ends before the clock is
    // read, so the time the destructor takes is counted.
    const auto recordset = Open("SELECT i, pg_sleep(0.001) FROM generate_series(1, 1000000) AS i");
    recordset->MoveNext();
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  const testing::Connection connection = testing::ConnectToTestServer();
  ASSERT_NE(connection, nullptr);
  {
    PostgresRecordset recordset(connection.get(), FromUtf8(sql));
    recordset.Open();
    // This leaves the cursor on row 3001 of 20000, with most of the result unread when MoveFirst
    // starts over.
    for (int i = 0; i < 3000; ++i) recordset.MoveNext();
    recordset.MoveFirst();
    EXPECT_EQ(recordset.FieldValue(0), Value::FromInteger(1));
    // Row 2 is current when the block ends, so the destructor too has to deal with an unfinished
    // result. PQTRANS_IDLE below means that no command is active and no transaction is open.
    recordset.MoveNext();
  }
  EXPECT_EQ(PQtransactionStatus(connection.get()), PQTRANS_IDLE);
}

TEST_F(PostgresRecordsetTest, AConnectionEndedHalfWayIsAnError) {
  const auto recordset = Open("SELECT pg_backend_pid(), i FROM generate_series(1, 10000000) AS i");
  const std::string pid = TextOf(*recordset, 0);
  const testing::Connection other = testing::ConnectToTestServer();
  ASSERT_NE(other, nullptr);
  testing::Execute(other.get(), "SELECT pg_terminate_backend(" + pid + ")");
  const XmlError error = ErrorOf([&] {
    while (true) recordset->MoveNext();
  });
  // The server says why before it goes, unless the rows it had sent last.
  EXPECT_TRUE(error.Number() == PostgresErrorNumber("57P01") ||
              error.Number() == PostgresErrorNumber("08006"))
      << ToUtf8(error.Description());
  EXPECT_EQ(error.Category(), ErrorCategory::kConnection);
  EXPECT_TRUE(recordset->Eof());
}

TEST_F(PostgresRecordsetTest, TextKeepsEveryCharacterTheRowFormatEscapes) {
  // C++ halves the backslashes, then the server decodes the E'' literal: \013 is the vertical tab,
  // and \\N a backslash and an N. The second column is a plain literal, where the backslash has no
  // special meaning. Its two characters are what COPY's text format writes for null, so this
  // checks that real text is not taken for a null.
  const auto recordset = Open(
      "SELECT E'a\\tb\\nc\\\\d\\re\\bf\\fg\\013h\\\\N', '\\N', '', NULL::text, "
      "'\\x5c41'::bytea, E'tab\\t'");
  EXPECT_EQ(TextOf(*recordset, 0), "a\tb\nc\\d\re\bf\fg\vh\\N");
  EXPECT_EQ(TextOf(*recordset, 1), "\\N");
  // TextOf returns "" for null too, so the kind is what shows that the empty string stayed text.
  EXPECT_EQ(recordset->FieldValue(2).kind(), Value::Kind::kText);
  EXPECT_EQ(TextOf(*recordset, 2), "");
  EXPECT_TRUE(recordset->FieldValue(3).IsNull());
  // A backslash among the bytes.
  const Value bytes = recordset->FieldValue(4);
  ASSERT_EQ(bytes.kind(), Value::Kind::kBytes);
  // 0x5c is the backslash, which the row format itself uses for escapes, and 0x41 is A; both bytes
  // must come back unchanged.
  EXPECT_EQ(bytes.bytes(), (std::vector<std::uint8_t>{'\\', 'A'}));
  EXPECT_EQ(TextOf(*recordset, 5), "tab\t");
}

TEST_F(PostgresRecordsetTest, NamesAsTheServerReportsThemFoundWithoutRegardToCase) {
  const auto recordset = Open(
      "SELECT id, name AS \"Customer Name\", id, city AS \"Straße\", 1 AS \"ID\" "
      "FROM customer ORDER BY id");
  const std::vector<std::string> expected = {"id", "Customer Name", "id", "Straße", "ID"};
  ASSERT_EQ(recordset->FieldCount(), 5);
  for (std::int32_t i = 0; i < 5; ++i) EXPECT_EQ(ToUtf8(recordset->FieldName(i)), expected[i]);
  EXPECT_EQ(recordset->FieldIndex(u"customer name"), 1);
  // Every field called id, in any case, finds the first of them.
  EXPECT_EQ(recordset->FieldIndex(u"ID"), 0);
  EXPECT_EQ(recordset->FieldIndex(u"Straße"), 3);
  // Matching ignores case but does not expand ß to SS, so these names stay different.
  EXPECT_EQ(ErrorOf([&] { recordset->FieldIndex(u"STRASSE"); }), ItemNotFoundError());
}

TEST_F(PostgresRecordsetTest, VeryLongTextAndBytes) {
  const auto recordset =
      Open("SELECT repeat('é😀', 500000), decode(repeat('00ff7f', 400000), 'hex')");
  const Value text = recordset->FieldValue(0);
  ASSERT_EQ(text.kind(), Value::Kind::kText);
  // The size counts UTF-16 units: é takes one and the emoji, a surrogate pair, takes two, so
  // 500000 repeats make 1500000.
  EXPECT_EQ(text.text().size(), 1500000u);
  EXPECT_EQ(text.text().substr(0, 3), u"é😀");
  const Value bytes = recordset->FieldValue(1);
  ASSERT_EQ(bytes.kind(), Value::Kind::kBytes);
  ASSERT_EQ(bytes.bytes().size(), 1200000u);
  EXPECT_EQ(bytes.bytes()[1199999], 0x7f);
  TextBuffer base64;
  recordset->AppendFieldText(1, base64);
  // Base64 turns three bytes into four characters: 1200000 / 3 * 4 = 1600000, which leaves no room
  // for padding or line breaks.
  EXPECT_EQ(base64.size(), 1600000u);
}

TEST(PostgresErrorCategory, FollowsTheSqlstatesClass) {
  const struct {
    const char* sqlstate;
    ErrorCategory category;
  } kCases[] = {
      {"08006", ErrorCategory::kConnection},  {"28P01", ErrorCategory::kConnection},
      {"57P01", ErrorCategory::kConnection},  {"57P03", ErrorCategory::kConnection},
      {"57014", ErrorCategory::kInterrupted}, {"42P01", ErrorCategory::kUsage},
      {"42501", ErrorCategory::kUsage},       {"22012", ErrorCategory::kUsage},
      {"25006", ErrorCategory::kUsage},       {"0A000", ErrorCategory::kUsage},
      {"40P01", ErrorCategory::kSource},      {"55P03", ErrorCategory::kSource},
      {"53100", ErrorCategory::kSource},      {"XX000", ErrorCategory::kSource},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.sqlstate);
    EXPECT_EQ(PostgresErrorCategory(c.sqlstate), c.category);
  }
}

TEST_F(PostgresRecordsetTest, ServerErrorsCarryTheSqlstate) {
  EXPECT_EQ(PostgresErrorNumber("42P01"), 16908420);
  const struct {
    const char* sql;
    const char* sqlstate;
    const char* message;
    ErrorCategory category;
  } kCases[] = {
      {"SELEKT 1", "42601", "syntax error at or near \"SELEKT\"", ErrorCategory::kUsage},
      {"SELECT * FROM custmer", "42P01", "relation \"custmer\" does not exist",
       ErrorCategory::kUsage},
      // A statement that gives rows runs, and the transaction refuses its write.
      {"WITH gone AS (DELETE FROM customer RETURNING id) SELECT * FROM gone", "25006",
       "cannot execute SELECT in a read-only transaction", ErrorCategory::kUsage},
      // One statement only: a second cannot leave the read-only transaction.
      {"COMMIT; DELETE FROM customer", "42601",
       "cannot insert multiple commands into a prepared statement", ErrorCategory::kUsage},
      {"SELECT 1 / 0", "22012", "division by zero", ErrorCategory::kUsage},
      {"EXPLAIN ANALYZE DELETE FROM customer", "25006",
       "cannot execute DELETE in a read-only transaction", ErrorCategory::kUsage},
      {"SELECT * FROM customer FOR UPDATE", "25006",
       "cannot execute SELECT FOR UPDATE in a read-only transaction", ErrorCategory::kUsage},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.sql);
    const XmlError error = ErrorOf([&] { Open(c.sql); });
    ExpectServerError(error, c.sqlstate, c.message);
    EXPECT_EQ(error.Category(), c.category);
  }
  // The customers are all still there.
  const auto count = Open("SELECT count(*) FROM customer");
  EXPECT_EQ(TextOf(*count, 0), "3");
}

TEST_F(PostgresRecordsetTest, AnErrorHalfWayLeavesTheCursorAtEof) {
  // The rows are 10 / 2 = 5, 10 / 1 = 10, then 10 / 0 at i = 3. The two good rows must be
  // delivered first, and the error raised by the move that reaches the third, not by Open.
  const auto recordset = Open("SELECT 10 / (3 - i) FROM generate_series(1, 5) AS i");
  EXPECT_EQ(TextOf(*recordset, 0), "5");
  recordset->MoveNext();
  EXPECT_EQ(TextOf(*recordset, 0), "10");
  ExpectServerError(ErrorOf([&] { recordset->MoveNext(); }), "22012", "division by zero");
  EXPECT_TRUE(recordset->Eof());
  // The transaction failed; MoveFirst starts a new one.
  recordset->MoveFirst();
  EXPECT_EQ(TextOf(*recordset, 0), "5");
}

TEST_F(PostgresRecordsetTest, ARefusedLoginIsAConnectionError) {
  const PostgresServer& server = PostgresServer::Get();
  PostgresRecordset recordset(
      FromUtf8(server.PasswordUri(server.Value("VORNET_PG_PASSWORD") + "x") + "?sslmode=disable"),
      u"SELECT 1");
  const XmlError error = ErrorOf([&] { recordset.Open(); });
  EXPECT_EQ(error.Number(), PostgresErrorNumber("08001"));
  EXPECT_EQ(error.Category(), ErrorCategory::kConnection);
  EXPECT_EQ(error.NativeCode(), "28P01");
  EXPECT_NE(ToUtf8(error.Description()).find("password authentication failed"), std::string::npos)
      << ToUtf8(error.Description());
  EXPECT_EQ(recordset.State(), adStateClosed);
}

TEST_F(PostgresRecordsetTest, TakesItsTextsInUtf8) {
  const std::string uri = PostgresServer::Get().SocketUri();
  const auto recordset =
      std::make_shared<PostgresRecordset>(std::string_view(uri), "SELECT 'Zoë' AS \"Straße\"");
  recordset->Open();
  EXPECT_EQ(recordset->Sql(), u"SELECT 'Zoë' AS \"Straße\"");
  EXPECT_EQ(recordset->FieldName(0), u"Straße");
  EXPECT_EQ(TextOf(*recordset, 0), "Zoë");
  // Two literals pick the UTF-8 constructor.
  const auto literal = std::make_shared<PostgresRecordset>("postgresql:///vornet", "SELECT 1");
  EXPECT_EQ(literal->Sql(), u"SELECT 1");
  EXPECT_EQ(literal->State(), adStateClosed);
}

TEST_F(PostgresRecordsetTest, CallersConnectionIsLeftAsItWas) {
  const testing::Connection connection = testing::ConnectToTestServer();
  ASSERT_NE(connection, nullptr);
  // Both settings differ from what the results are expected to show: in this style the date would
  // read 29/02/2024. The recordset must give its usual texts all the same, and both settings must
  // be back afterwards.
  testing::Execute(connection.get(), "SET DateStyle = 'SQL, DMY'");
  testing::Execute(connection.get(), "SET client_encoding = 'LATIN1'");
  {
    PostgresRecordset recordset(connection.get(), u"SELECT date '2024-02-29', 'Zoë'");
    recordset.Open();
    EXPECT_EQ(TextOf(recordset, 0), "2/29/2024");
    EXPECT_EQ(TextOf(recordset, 1), "Zoë");
    recordset.MoveNext();
  }
  EXPECT_EQ(PQtransactionStatus(connection.get()), PQTRANS_IDLE);
  PGresult* result = PQexec(connection.get(), "SHOW DateStyle");
  EXPECT_STREQ(PQgetvalue(result, 0, 0), "SQL, DMY");
  PQclear(result);
  EXPECT_STREQ(pg_encoding_to_char(PQclientEncoding(connection.get())), "LATIN1");

  // Inside a transaction of the caller's, the recordset would not be read-only.
  testing::Execute(connection.get(), "BEGIN");
  // Takes a raw pointer, so the connection has to outlive it; declared first, the connection is
  // destroyed last.
  PostgresRecordset inside(connection.get(), u"SELECT 1");
  ExpectServerError(ErrorOf([&] { inside.Open(); }), "25001",
                    "the connection is busy or inside a transaction");
  testing::Execute(connection.get(), "ROLLBACK");
}

TEST_F(PostgresRecordsetTest, TimestampsWithZoneReadInTheSessionsZone) {
  // SocketUri already ends in query parameters, so & adds one more. Decoded, it is -c
  // TimeZone=Asia/Kolkata, a setting for the new session.
  PostgresRecordset recordset(
      FromUtf8(PostgresServer::Get().SocketUri() + "&options=-c%20TimeZone%3DAsia/Kolkata"),
      u"SELECT timestamptz '2024-02-29 08:45:01+00'");
  recordset.Open();
  // 08:45:01 UTC plus 5:30 is 14:15:01. The date's own text has no offset, so the xsd text is
  // where it shows.
  EXPECT_EQ(TextOf(recordset, 0, "2024-02-29T14:15:01+05:30"), "2/29/2024 2:15:01 PM");
}

TEST_F(PostgresRecordsetTest, CancelQueryStopsTheStatementOnTheServer) {
  PostgresRecordset recordset(FromUtf8(PostgresServer::Get().SocketUri()), u"SELECT pg_sleep(60)");
  std::atomic<bool> finished{false};
  std::thread canceller([&recordset, &finished] {
    // Again and again, since a cancel before the statement starts is lost.
    while (!finished.load()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      recordset.CancelQuery();
    }
  });
  const auto start = std::chrono::steady_clock::now();
  const XmlError error = ErrorOf([&] { recordset.Open(); });
  ExpectServerError(error, "57014", "canceling statement due to user request");
  EXPECT_EQ(error.Category(), ErrorCategory::kInterrupted);
  finished.store(true);
  canceller.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

}  // namespace
}  // namespace vornet
