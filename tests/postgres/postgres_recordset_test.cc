// PostgresRecordset against the test server: the type mapping, the cursor,
// errors, a connection that the caller passes, and cancellation.
#include "recordset/postgres_recordset.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "postgres/postgres_server.h"
#include "vornet.h"

namespace vornet {
namespace {

using testing::PostgresServer;

class PostgresRecordsetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PostgresServer::Get().ok()) << PostgresServer::Get().problem();
  }

  static std::unique_ptr<PostgresRecordset> Open(const std::string& sql) {
    auto recordset = std::make_unique<PostgresRecordset>(
        FromUtf8(PostgresServer::Get().SocketUri()), FromUtf8(sql));
    recordset->Open();
    return recordset;
  }

  // The field's text through the standard conversion of its value, checked
  // against the text the export's own path appends.
  static std::string TextOf(PostgresRecordset& recordset, std::int32_t index) {
    const Value value = recordset.FieldValue(index);
    Text text;
    if (!value.IsNull()) AppendText(value, text);
    TextBuffer buffer;
    recordset.AppendFieldText(index, buffer);
    EXPECT_EQ(Text(buffer.view()), text);
    return ToUtf8(text);
  }
};

TEST_F(PostgresRecordsetTest, MapsEveryTypeToItsDataTypeAndText) {
  const struct {
    const char* expression;
    std::int32_t type;
    Value::Kind kind;
    const char* text;
  } kCases[] = {
      {"(-32768)::int2", adSmallInt, Value::Kind::kInteger, "-32768"},
      {"2147483647::int4", adInteger, Value::Kind::kInteger, "2147483647"},
      {"(-9223372036854775808)::int8", adBigInt, Value::Kind::kInteger, "-9223372036854775808"},
      {"1.5::float4", adSingle, Value::Kind::kSingle, "1.5"},
      {"'3.4028235e38'::float4", adSingle, Value::Kind::kSingle, "3.402823E+38"},
      {"0.1::float8", adDouble, Value::Kind::kDouble, "0.1"},
      {"1e300::float8", adDouble, Value::Kind::kDouble, "1E+300"},
      {"'5e-324'::float8", adDouble, Value::Kind::kDouble, "4.94065645841247E-324"},
      {"'-Infinity'::float8", adDouble, Value::Kind::kDouble, "-INF"},
      {"'NaN'::float4", adSingle, Value::Kind::kSingle, "NAN"},
      {"12.50::numeric(12,2)", adNumeric, Value::Kind::kDecimal, "12.5"},
      {"(-0.000)::numeric", adNumeric, Value::Kind::kDecimal, "0"},
      {"79228162514264337593543950335::numeric", adNumeric, Value::Kind::kDecimal,
       "79228162514264337593543950335"},
      {"0.0000000000000000000000000001::numeric", adNumeric, Value::Kind::kDecimal,
       "0.0000000000000000000000000001"},
      // Beyond a Decimal: the server's text.
      {"79228162514264337593543950336::numeric", adNumeric, Value::Kind::kText,
       "79228162514264337593543950336"},
      {"0.00000000000000000000000000001::numeric", adNumeric, Value::Kind::kText,
       "0.00000000000000000000000000001"},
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
      {"'\\x00ff10'::bytea", adLongVarBinary, Value::Kind::kBytes, "AP8Q"},
      {"''::bytea", adLongVarBinary, Value::Kind::kBytes, ""},
      {"'2024-02-29'::date", adDBDate, Value::Kind::kDate, "2/29/2024"},
      {"'0100-01-01'::date", adDBDate, Value::Kind::kDate, "1/1/100"},
      {"'9999-12-31 23:59:59'::timestamp", adDBTimeStamp, Value::Kind::kDate,
       "12/31/9999 11:59:59 PM"},
      {"'1899-12-29 18:00'::timestamp", adDBTimeStamp, Value::Kind::kDate, "12/29/1899 6:00:00 PM"},
      {"'2024-02-29 13:45:01+05'::timestamptz", adDBTimeStamp, Value::Kind::kDate,
       "2/29/2024 8:45:01 AM"},
      {"'23:59:59.25'::time", adDBTime, Value::Kind::kDate, "11:59:59 PM"},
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
    EXPECT_EQ(TextOf(*recordset, index), c.text);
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

}  // namespace
}  // namespace vornet
