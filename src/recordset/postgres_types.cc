#include "recordset/postgres_types.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "vornet/recordset/data_type.h"
#include "recordset/value_sinks.h"
#include "vornet/runtime/conversion.h"
#include "runtime/hex_digit.h"
#include "runtime/number_text.h"
#include "runtime/ole_date.h"
#include "vornet/runtime/xsd_conversion.h"

namespace vornet {
namespace {

// Type OIDs of the server's built-in types (pg_type.dat); they are fixed.
enum : unsigned {
  kBoolOid = 16,
  kByteaOid = 17,
  kNameOid = 19,
  kInt8Oid = 20,
  kInt2Oid = 21,
  kInt4Oid = 23,
  kTextOid = 25,
  kJsonOid = 114,
  kBpcharOid = 1042,
  kVarcharOid = 1043,
  kXmlOid = 142,
  kFloat4Oid = 700,
  kFloat8Oid = 701,
  kMoneyOid = 790,
  kDateOid = 1082,
  kTimeOid = 1083,
  kTimestampOid = 1114,
  kTimestampTzOid = 1184,
  kNumericOid = 1700,
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A timestamptz in ISO output ends with the zone's offset ("+05",
// "-03:30", "+05:30:15") after the time, which is already in the session's
// zone: the OLE date goes without it (the xsd form keeps it, from the text).
std::string_view WithoutZoneOffset(std::string_view text) {
  constexpr std::size_t kTimeEnd = 19;  // "YYYY-MM-DD HH:MM:SS"
  const std::size_t zone = text.find_first_of("+-", kTimeEnd);
  if (zone == std::string_view::npos) return text;
  for (std::size_t i = zone + 1; i < text.size(); ++i) {
    if (!IsDigit(text[i]) && text[i] != ':') return text;
  }
  return text.substr(0, zone);
}

std::optional<double> ReadDate(std::string_view text, PostgresReading reading) {
  double date;
  bool read;
  switch (reading) {
    case PostgresReading::kDate:
      read = ParseSqlDate(text, date);
      break;
    case PostgresReading::kTimestamp:
      read = ParseSqlTimestamp(WithoutZoneOffset(text), date);
      break;
    default:  // kTime; 24:00:00, which the type allows, has no OLE time.
      read = ParseSqlTime(text, date);
      break;
  }
  if (!read) return std::nullopt;
  return date;
}

// Money in the C monetary locale reads "$1,234.56" or "-$1,234.56"; other
// locales put the sign and symbol elsewhere, so everything but the digits,
// the point and a sign ('-' or parentheses) is passed over.
std::optional<std::int64_t> ReadMoney(std::string_view text) {
  bool negative = false;
  bool after_point = false;
  int decimals = 0;
  bool any_digit = false;
  std::int64_t ten_thousandths = 0;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max() / 10;
  for (char c : text) {
    if (IsDigit(c)) {
      if (after_point && ++decimals > 4) return std::nullopt;
      const int digit = c - '0';
      if (ten_thousandths > (std::numeric_limits<std::int64_t>::max() - digit) / 10) {
        return std::nullopt;
      }
      ten_thousandths = ten_thousandths * 10 + digit;
      any_digit = true;
    } else if (c == '.') {
      if (after_point) return std::nullopt;
      after_point = true;
    } else if (c == '-' || c == '(') {
      negative = true;
    }
  }
  if (!any_digit) return std::nullopt;
  for (; decimals < 4; ++decimals) {
    if (ten_thousandths > kMax) return std::nullopt;
    ten_thousandths *= 10;
  }
  return negative ? -ten_thousandths : ten_thousandths;
}

template <typename Float>
std::optional<Float> ReadFloat(std::string_view text) {
  if (text == "NaN") return std::numeric_limits<Float>::quiet_NaN();
  if (text == "Infinity") return std::numeric_limits<Float>::infinity();
  if (text == "-Infinity") return -std::numeric_limits<Float>::infinity();
  Float value;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Hex output of bytea: "\x" and two digits per byte.
bool ReadHexBytes(std::string_view text, std::vector<std::uint8_t>& bytes) {
  if (text.size() < 2 || text[0] != '\\' || text[1] != 'x' || text.size() % 2 != 0) return false;
  const std::size_t count = (text.size() - 2) / 2;
  bytes.resize(count);
  // Through locals: a store of a byte may alias the vector's own fields.
  std::uint8_t* const to = bytes.data();
  const char* const from = text.data() + 2;
  for (std::size_t i = 0; i < count; ++i) {
    const int high = HexDigitValue(from[2 * i]);
    const int low = HexDigitValue(from[2 * i + 1]);
    if ((high | low) < 0) return false;
    to[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return true;
}

}  // namespace

void DecodePostgresValue(PostgresReading reading, std::string_view text,
                         std::vector<std::uint8_t>& scratch, ValueVisitor& sink) {
  switch (reading) {
    case PostgresReading::kInteger: {
      std::int64_t value;
      if (ReadPlainInteger(text, value)) return sink.Integer(value, text);
      const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (error == std::errc() && end == text.data() + text.size()) return sink.Integer(value);
      break;
    }
    case PostgresReading::kSingle:
      if (const auto value = ReadFloat<float>(text)) return sink.Single(*value);
      break;
    case PostgresReading::kDouble:
      // Most amounts and prices the server writes as both forms write them.
      if (IsWrittenDoubleText(text)) return sink.Double(text);
      if (const auto value = ReadFloat<double>(text)) return sink.Double(*value);
      break;
    case PostgresReading::kNumeric:
      // The server writes every finite numeric in plain notation with the
      // column's scale, which the text forms keep; NaN and the infinities
      // are text.
      if (IsPlainDecimal(text)) return sink.ExactDecimal(text);
      break;
    case PostgresReading::kMoney:
      if (const auto value = ReadMoney(text)) return sink.Currency(*value);
      break;
    case PostgresReading::kBoolean:
      if (text == "t" || text == "f") return sink.Boolean(text == "t");
      break;
    case PostgresReading::kBytes:
      if (ReadHexBytes(text, scratch)) return sink.Bytes(scratch.data(), scratch.size());
      break;
    case PostgresReading::kDate:
    case PostgresReading::kTimestamp:
    case PostgresReading::kTime:
      if (const auto value = ReadDate(text, reading)) return sink.Date(*value, text);
      break;
    case PostgresReading::kText:
      break;
  }
  return sink.Utf8(text);
}

PostgresColumnType ColumnTypeOfOid(unsigned oid) {
  switch (oid) {
    case kInt2Oid:
      return {adSmallInt, PostgresReading::kInteger, false, true};
    case kInt4Oid:
      return {adInteger, PostgresReading::kInteger, false, true};
    case kInt8Oid:
      return {adBigInt, PostgresReading::kInteger, false, true};
    case kFloat4Oid:
      return {adSingle, PostgresReading::kSingle};
    case kFloat8Oid:
      return {adDouble, PostgresReading::kDouble};
    case kNumericOid:
      return {adNumeric, PostgresReading::kNumeric};
    case kMoneyOid:
      return {adCurrency, PostgresReading::kMoney};
    case kBoolOid:
      return {adBoolean, PostgresReading::kBoolean, false, true};
    case kByteaOid:
      return {adLongVarBinary, PostgresReading::kBytes, false, true};
    case kDateOid:
      return {adDBDate, PostgresReading::kDate};
    case kTimestampOid:
    case kTimestampTzOid:
      return {adDBTimeStamp, PostgresReading::kTimestamp};
    case kTimeOid:
      return {adDBTime, PostgresReading::kTime};
    case kXmlOid:
      return {adVarWChar, PostgresReading::kText, true};
    case kTextOid:
    case kVarcharOid:
    case kBpcharOid:
    case kNameOid:
    case kJsonOid:
      // Their binary form is their text in the client's encoding.
      return {adVarWChar, PostgresReading::kText, false, true};
    default:
      // text, varchar, bpchar, name, citext, uuid, json, arrays, ...
      return {adVarWChar, PostgresReading::kText};
  }
}

void DecodeBinaryPostgresValue(PostgresReading reading, std::string_view bytes,
                               ValueVisitor& visitor) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  switch (reading) {
    case PostgresReading::kInteger: {
      // Network byte order, two, four or eight bytes, two's complement.
      if (bytes.empty() || bytes.size() > 8) break;
      std::uint64_t raw = 0;
      for (std::size_t i = 0; i < bytes.size(); ++i) raw = (raw << 8) | data[i];
      const unsigned unused = 64 - 8 * static_cast<unsigned>(bytes.size());
      const auto value = static_cast<std::int64_t>(raw << unused) >> unused;
      return visitor.Integer(value);
    }
    case PostgresReading::kBoolean:
      return visitor.Boolean(!bytes.empty() && data[0] != 0);
    case PostgresReading::kBytes:
      return visitor.Bytes(data, bytes.size());
    default:
      break;
  }
  visitor.Utf8(bytes);
}

Value ReadPostgresValue(PostgresReading reading, const char* text, std::size_t length) {
  std::vector<std::uint8_t> scratch;
  ValueBuilder value;
  DecodePostgresValue(reading, std::string_view(text, length), scratch, value);
  return value.Take();
}

void AppendPostgresText(PostgresReading reading, const char* text, std::size_t length,
                        TextBuffer& out, std::vector<std::uint8_t>& scratch) {
  ClassicTextWriter writer(out);
  DecodePostgresValue(reading, std::string_view(text, length), scratch, writer);
}

XsdContent AppendPostgresXsdText(PostgresReading reading, const char* text, std::size_t length,
                                 std::int32_t field_type, TextBuffer& out,
                                 std::vector<std::uint8_t>& scratch) {
  XsdTextWriter writer(field_type, out);
  DecodePostgresValue(reading, std::string_view(text, length), scratch, writer);
  return writer.content();
}

}  // namespace vornet
