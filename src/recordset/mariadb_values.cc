/*
 * Turns a result column's description into a data type number and a reading, then turns the text
 * of its fields into one of three outputs. ColumnTypeOfField comes first, and its result is passed
 * to each later read of that column. The three readers differ only in the sink they hand to
 * DecodeMariadbValue, so a Value, its classic text and its XML Schema text follow the same
 * decoding rules. Nothing is kept between calls, and the field must not be NULL.
 */
#include "recordset/mariadb_values.h"

#include <mysql.h>

#include "recordset/value_sinks.h"

namespace vornet {
namespace {

// The character set number that marks binary strings: BLOB, BINARY,
// VARBINARY, and numbers and dates, which carry it too.
constexpr unsigned kBinaryCharset = 63;

}  // namespace

MariadbColumnType ColumnTypeOfField(const MariadbField& field) {
  const bool is_unsigned = (field.flags & UNSIGNED_FLAG) != 0;
  // Consulted only for blobs and the default case, since numbers and dates carry the binary set
  // too.
  const bool binary = field.charsetnr == kBinaryCharset;
  using Reading = MariadbReading;
  switch (field.type) {
    case MYSQL_TYPE_TINY:
      // BOOLEAN is stored as TINYINT(1).
      if (field.length == 1 && !is_unsigned) return {adBoolean, Reading::kBoolean};
      // Either sign fits the signed 64-bit read: 255 from an unsigned column is simply Integer
      // 255.
      return {is_unsigned ? adUnsignedTinyInt : adTinyInt, Reading::kInteger};
    case MYSQL_TYPE_SHORT:
      return {is_unsigned ? adUnsignedSmallInt : adSmallInt, Reading::kInteger};
    case MYSQL_TYPE_YEAR:
      return {adSmallInt, Reading::kInteger};
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONG:
      return {is_unsigned ? adUnsignedInt : adInteger, Reading::kInteger};
    case MYSQL_TYPE_LONGLONG:
      // Unsigned needs its own reading: 18446744073709551615 overflows a signed 64-bit integer and
      // becomes a Decimal.
      return is_unsigned ? MariadbColumnType{adUnsignedBigInt, Reading::kUnsigned}
                         : MariadbColumnType{adBigInt, Reading::kInteger};
    case MYSQL_TYPE_FLOAT:
      return {adSingle, Reading::kSingle};
    case MYSQL_TYPE_DOUBLE:
      return {adDouble, Reading::kDouble};
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
      return {adNumeric, Reading::kDecimal};
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
      return {adDBDate, Reading::kDate};
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_DATETIME2:
    case MYSQL_TYPE_TIMESTAMP:
    case MYSQL_TYPE_TIMESTAMP2:
      return {adDBTimeStamp, Reading::kTimestamp};
    case MYSQL_TYPE_TIME:
    case MYSQL_TYPE_TIME2:
      return {adDBTime, Reading::kTime};
    case MYSQL_TYPE_BIT:
      // The length counts bits here. The decoder tests for adBoolean to tell the two apart; in a
      // wider column, bytes 01 02 give 258.
      return {field.length == 1 ? adBoolean : adBigInt, Reading::kBit};
    case MYSQL_TYPE_NULL:
      return {adVariant, Reading::kNull};
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_GEOMETRY:
      // Geometry is bytes whatever its character set.
      return binary || field.type == MYSQL_TYPE_GEOMETRY
                 ? MariadbColumnType{adLongVarBinary, Reading::kBytes}
                 : MariadbColumnType{adLongVarWChar, Reading::kText};
    default:
      // CHAR, VARCHAR, ENUM, SET, JSON and anything newer: text, or bytes
      // in the binary character set (BINARY, VARBINARY).
      if (binary) return {adVarBinary, Reading::kBytes};
      return {adVarWChar, Reading::kText};
  }
}

Value ReadMariadbValue(MariadbColumnType column, std::string_view text) {
  ValueBuilder value;
  DecodeMariadbValue(column, text, value);
  return value.Take();
}

void AppendMariadbText(MariadbColumnType column, std::string_view text, TextBuffer& out,
                       std::vector<std::uint8_t>&) {
  ClassicTextWriter writer(out);
  DecodeMariadbValue(column, text, writer);
}

XsdContent AppendMariadbXsdText(MariadbColumnType column, std::string_view text,
                                std::int32_t field_type, TextBuffer& out,
                                std::vector<std::uint8_t>&) {
  XsdTextWriter writer(field_type, out);
  DecodeMariadbValue(column, text, writer);
  // Known only after decoding, which makes the one sink call.
  return writer.content();
}

}  // namespace vornet
