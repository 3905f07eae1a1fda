// MariadbRecordset's value reads, from a field's description and the
// server's text form, without a server. Two kinds of case are decoded from
// the input:
// - a field of any type, flags, width and character set holding any text:
//   the value read is the value of that text parsed on its own (integers and
//   floating point numbers by std::from_chars, decimals by ParseDecimal, BIT
//   as big-endian bytes, binary strings as their bytes), or else exactly the
//   server's text as FromUtf8MarkingFaults decodes it; and the classic and xsd forms
//   written straight from the server's text equal the standard conversions
//   of the value read (a date's xsd form, which holds more, as its text
//   gives it);
// - a value made first and written as the server writes it (integers of
//   each width, ZEROFILL's padding, BIGINT UNSIGNED, BOOLEAN, doubles and
//   floats in their shortest digits, DECIMAL(M,D), BIT(n), dates, datetimes
//   with a fraction, times, zero dates and times past a day, binary and
//   text strings), which must read back as exactly that value, and a date
//   in exactly its xsd form.
#include <mysql.h>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "vornet/recordset/data_type.h"
#include "recordset/mariadb_values.h"
#include "vornet/recordset/value.h"
#include "vornet/runtime/decimal.h"
#include "runtime/number_text.h"
#include "runtime/ole_date.h"
#include "vornet/runtime/text.h"
#include "vornet/runtime/text_buffer.h"
#include "vornet/runtime/xsd_conversion.h"
#include "server_text.h"

namespace {

using vornet::MariadbColumnType;
using vornet::MariadbField;
using vornet::MariadbReading;
using vornet::Value;
using vornet::fuzz::DaysIn;
using vornet::fuzz::DecimalText;
using vornet::fuzz::FormsAgree;
using vornet::fuzz::FuzzInput;
using vornet::fuzz::MadeDecimal;
using vornet::fuzz::Printed;
using vornet::fuzz::ReadsAs;
using vornet::fuzz::XsdOf;

constexpr unsigned kTypes[] = {
    MYSQL_TYPE_TINY,       MYSQL_TYPE_SHORT,      MYSQL_TYPE_INT24, MYSQL_TYPE_LONG,
    MYSQL_TYPE_LONGLONG,   MYSQL_TYPE_YEAR,       MYSQL_TYPE_FLOAT, MYSQL_TYPE_DOUBLE,
    MYSQL_TYPE_DECIMAL,    MYSQL_TYPE_NEWDECIMAL, MYSQL_TYPE_DATE,  MYSQL_TYPE_NEWDATE,
    MYSQL_TYPE_DATETIME,   MYSQL_TYPE_TIMESTAMP,  MYSQL_TYPE_TIME,  MYSQL_TYPE_BIT,
    MYSQL_TYPE_NULL,       MYSQL_TYPE_TINY_BLOB,  MYSQL_TYPE_BLOB,  MYSQL_TYPE_GEOMETRY,
    MYSQL_TYPE_VAR_STRING, MYSQL_TYPE_STRING,     MYSQL_TYPE_ENUM,  MYSQL_TYPE_JSON};
constexpr unsigned kBinaryCharset = 63;
constexpr unsigned kUtf8mb4Charset = 45;

// Names the check that failed, for the artifact's reader.
[[noreturn]] void Fail(int line = __builtin_LINE()) {
  std::fprintf(stderr, "mariadb_values_fuzz.cc:%d: check failed\n", line);
  std::abort();
}

template <typename Number>
bool Parsed(const std::string& text, Number& value) {
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && at == end;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool IsWhole(const Value& value, std::uint64_t expected) {
  if (expected <= static_cast<std::uint64_t>(INT64_MAX)) {
    return value.kind() == Value::Kind::kInteger &&
           value.integer() == static_cast<std::int64_t>(expected);
  }
  return value.kind() == Value::Kind::kDecimal &&
         value.decimal() == vornet::Decimal{0, expected, 0, false};
}

// A DECIMAL's text in plain notation without the leading zeros of ZEROFILL,
// which only an unsigned column has; the last digit before the point stays.
std::string DecimalDigits(const std::string& text) {
  std::size_t first = 0;
  while (text[first] == '0' && first + 1 < text.size() && text[first + 1] != '.') ++first;
  return text.substr(first);
}

// The value that the text of a field of the column must read as, parsed
// here on its own; Empty where the server's text is kept.
Value Expected(MariadbColumnType column, const std::string& text) {
  switch (column.reading) {
    case MariadbReading::kBoolean:
    case MariadbReading::kInteger:
    case MariadbReading::kUnsigned: {
      std::int64_t value = 0;
      if (Parsed(text, value)) {
        if (column.reading == MariadbReading::kBoolean && (value == 0 || value == 1)) {
          return Value::FromBoolean(value == 1);
        }
        return Value::FromInteger(value);
      }
      std::uint64_t whole = 0;
      if (column.reading == MariadbReading::kUnsigned && Parsed(text, whole)) {
        return Value::FromDecimal(vornet::Decimal{0, whole, 0, false});
      }
      return Value();
    }
    case MariadbReading::kSingle: {
      float value = 0;
      return Parsed(text, value) ? Value::FromSingle(value) : Value();
    }
    case MariadbReading::kDouble: {
      double value = 0;
      return Parsed(text, value) ? Value::FromDouble(value) : Value();
    }
    case MariadbReading::kDecimal: {
      // Only text in plain notation is a decimal; of more digits than a
      // Decimal holds, it is its digits.
      if (!vornet::IsPlainDecimal(text)) return Value();
      const std::string digits = DecimalDigits(text);
      vornet::Decimal value;
      if (vornet::ParseDecimal(digits, value)) return Value::FromDecimal(value);
      return Value::FromText(vornet::FromUtf8(digits));
    }
    case MariadbReading::kBit: {
      std::uint64_t bits = 0;
      for (unsigned char byte : text) bits = (bits << 8) | byte;
      if (column.data_type == vornet::adBoolean) return Value::FromBoolean(bits != 0);
      if (bits <= static_cast<std::uint64_t>(INT64_MAX)) {
        return Value::FromInteger(static_cast<std::int64_t>(bits));
      }
      return Value::FromDecimal(vornet::Decimal{0, bits, 0, false});
    }
    case MariadbReading::kBytes:
      return Value::FromBytes(std::vector<std::uint8_t>(text.begin(), text.end()));
    case MariadbReading::kDate:
    case MariadbReading::kTimestamp:
    case MariadbReading::kTime: {
      double value = 0;
      const bool parsed =
          column.reading == MariadbReading::kDate        ? vornet::ParseSqlDate(text, value)
          : column.reading == MariadbReading::kTimestamp ? vornet::ParseSqlTimestamp(text, value)
                                                         : vornet::ParseSqlTime(text, value);
      return parsed ? Value::FromDate(value) : Value();
    }
    case MariadbReading::kNull:
    case MariadbReading::kText:
      break;
  }
  return Value();
}

bool Equal(const Value& a, const Value& b) {
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Value::Kind::kInteger:
      return a.integer() == b.integer();
    case Value::Kind::kBoolean:
      return a.boolean() == b.boolean();
    case Value::Kind::kSingle:
      return SameBits(a.single(), b.single()) || (std::isnan(a.single()) && std::isnan(b.single()));
    case Value::Kind::kDouble:
      return SameBits(a.floating(), b.floating()) ||
             (std::isnan(a.floating()) && std::isnan(b.floating()));
    case Value::Kind::kDecimal:
      return a.decimal() == b.decimal();
    case Value::Kind::kDate:
      return SameBits(a.date(), b.date());
    case Value::Kind::kBytes:
      return a.bytes() == b.bytes();
    case Value::Kind::kText:
      return a.text() == b.text();
    default:
      return false;
  }
}

// Reads text in a field of the column, checks what every read of a value
// must hold, and returns the value.
Value ReadChecked(MariadbColumnType column, const std::string& text) {
  const Value value = vornet::ReadMariadbValue(column, text);
  Value expected = Expected(column, text);
  if (expected.IsEmpty()) expected = Value::FromText(vornet::FromUtf8MarkingFaults(text));
  // Negative digits, which the server never writes for an unsigned
  // column, may read as either.
  const bool either = column.reading == MariadbReading::kUnsigned && !text.empty() &&
                      text[0] == '-' && value.kind() == Value::Kind::kText;
  if (!Equal(value, expected) && !(either && value.text() == vornet::FromUtf8MarkingFaults(text))) Fail();

  std::vector<std::uint8_t> scratch;
  vornet::TextBuffer appended;
  vornet::AppendMariadbText(column, text, appended, scratch);
  vornet::TextBuffer appended_xsd;
  const vornet::XsdContent direct =
      vornet::AppendMariadbXsdText(column, text, column.data_type, appended_xsd, scratch);
  // A decimal is written as its digits stand, scale included, in both forms,
  // and as a decimal of those digits in the xsd form, whatever its length.
  if (column.reading == MariadbReading::kDecimal && vornet::IsPlainDecimal(text)) {
    const vornet::Text digits = vornet::FromUtf8(DecimalDigits(text));
    if (appended.view() != std::u16string_view(digits) ||
        appended_xsd.view() != std::u16string_view(digits) ||
        direct.type != vornet::XsdType::kDecimal ||
        direct.integer != vornet::XsdContent::Decimal(digits).integer) {
      Fail();
    }
    return value;
  }
  if (!FormsAgree(value, text, column.data_type, appended.view(), appended_xsd.view(), direct)) {
    Fail();
  }
  return value;
}

MariadbColumnType Column(unsigned type, unsigned flags = 0, unsigned long length = 11,
                         unsigned charset = kBinaryCharset) {
  return vornet::ColumnTypeOfField(MariadbField{type, flags, length, charset});
}

template <typename Number>
std::string Shortest(Number value) {
  char text[64];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end);
}

// An integer column of each width: its type, the bits of its values and the
// width that ZEROFILL pads its unsigned values to.
struct IntegerType {
  unsigned type;
  int bits;
  int zerofill_width;
};
constexpr IntegerType kIntegerTypes[] = {{MYSQL_TYPE_TINY, 8, 3},
                                         {MYSQL_TYPE_SHORT, 16, 5},
                                         {MYSQL_TYPE_INT24, 24, 8},
                                         {MYSQL_TYPE_LONG, 32, 10},
                                         {MYSQL_TYPE_LONGLONG, 64, 20}};

// A value of each type written as the server writes it, read back.
void RoundTrip(FuzzInput& input) {
  switch (input.Below(10)) {
    case 0: {
      const IntegerType& integer = kIntegerTypes[input.Below(5)];
      const auto raw = input.Raw<std::uint64_t>();
      const unsigned form = input.Below(3);
      if (form == 0) {  // signed
        const std::int64_t value = integer.bits == 64
                                       ? static_cast<std::int64_t>(raw)
                                       : static_cast<std::int64_t>(raw % (1ULL << integer.bits)) -
                                             static_cast<std::int64_t>(1ULL << (integer.bits - 1));
        const Value read = ReadChecked(Column(integer.type), std::to_string(value));
        if (read.kind() != Value::Kind::kInteger || read.integer() != value) Fail();
      } else {  // unsigned, and with ZEROFILL padded with zeros
        const std::uint64_t value = integer.bits == 64 ? raw : raw % (1ULL << integer.bits);
        std::string text = std::to_string(value);
        unsigned flags = UNSIGNED_FLAG;
        if (form == 2) {
          flags |= ZEROFILL_FLAG;
          text.insert(0, static_cast<std::size_t>(integer.zerofill_width) - text.size(), '0');
        }
        if (!IsWhole(ReadChecked(Column(integer.type, flags), text), value)) Fail();
      }
      break;
    }
    case 1: {
      // BOOLEAN, which is TINYINT(1): 0 and 1 are Booleans, the rest numbers.
      const int value =
          static_cast<std::int8_t>(input.Byte() % 4 == 0 ? input.Byte() : input.Byte() & 1);
      const Value read = ReadChecked(Column(MYSQL_TYPE_TINY, 0, 1), std::to_string(value));
      if (value == 0 || value == 1) {
        if (read.kind() != Value::Kind::kBoolean || read.boolean() != (value == 1)) Fail();
      } else if (read.kind() != Value::Kind::kInteger || read.integer() != value) {
        Fail();
      }
      break;
    }
    case 2: {
      const auto value = input.Raw<double>();
      if (!std::isfinite(value)) break;
      const std::string text = input.Byte() & 1 ? Shortest(value) : Printed("%.17g", value);
      const Value read = ReadChecked(Column(MYSQL_TYPE_DOUBLE), text);
      if (read.kind() != Value::Kind::kDouble || !SameBits(read.floating(), value)) Fail();
      break;
    }
    case 3: {
      const auto value = input.Raw<float>();
      if (!std::isfinite(value)) break;
      const Value read = ReadChecked(Column(MYSQL_TYPE_FLOAT), Shortest(value));
      if (read.kind() != Value::Kind::kSingle || !SameBits(read.single(), value)) Fail();
      break;
    }
    case 4: {
      // DECIMAL(M,D), written with all D places.
      const DecimalText made = MadeDecimal(input);
      const Value read = ReadChecked(Column(MYSQL_TYPE_NEWDECIMAL),
                                     (made.value.negative && !made.zero ? "-" : "") + made.digits);
      if (!ReadsAs(read, made)) Fail();
      break;
    }
    case 5: {
      // BIT(n): the value in ceil(n / 8) big-endian bytes.
      const unsigned width = 1 + input.Below(64);
      std::uint64_t value = input.Raw<std::uint64_t>();
      if (width < 64) value &= (1ULL << width) - 1;
      std::string text;
      for (unsigned byte = (width + 7) / 8; byte-- > 0;) {
        text += static_cast<char>(value >> (8 * byte));
      }
      const Value read = ReadChecked(Column(MYSQL_TYPE_BIT, UNSIGNED_FLAG, width), text);
      if (width == 1 ? read.kind() != Value::Kind::kBoolean || read.boolean() != (value != 0)
                     : !IsWhole(read, value)) {
        Fail();
      }
      break;
    }
    case 6: {
      const std::string bytes = input.Bytes(64);
      const unsigned types[] = {MYSQL_TYPE_BLOB, MYSQL_TYPE_VAR_STRING, MYSQL_TYPE_STRING};
      const Value read = ReadChecked(Column(types[input.Below(3)], BINARY_FLAG), bytes);
      if (read.kind() != Value::Kind::kBytes ||
          read.bytes() != std::vector<std::uint8_t>(bytes.begin(), bytes.end())) {
        Fail();
      }
      break;
    }
    case 7: {
      // What the server writes that an OLE date cannot hold keeps its text.
      const std::string hours = std::to_string(24 + input.Below(200) * 4);
      const struct {
        unsigned type;
        std::string text;
      } kForms[] = {{MYSQL_TYPE_DATE, "0000-00-00"},
                    {MYSQL_TYPE_DATETIME, "0000-00-00 00:00:00"},
                    {MYSQL_TYPE_TIME, hours + ":00:00"},
                    {MYSQL_TYPE_TIME, "-" + hours + ":30:00"}};
      const auto& form = kForms[input.Below(4)];
      const Value read = ReadChecked(Column(form.type), form.text);
      if (read.kind() != Value::Kind::kText || vornet::ToUtf8(read.text()) != form.text) Fail();
      break;
    }
    default: {
      // A date of years 1000 to 9999 with a time, its fraction of a second
      // of zero to six places as DATETIME(D) writes it.
      const int year = 1000 + static_cast<int>(input.Raw<std::uint16_t>() % 9000);
      const int month = 1 + static_cast<int>(input.Below(12));
      const int day = 1 + static_cast<int>(input.Below(static_cast<unsigned>(DaysIn(year, month))));
      const int hour = static_cast<int>(input.Below(24));
      const int minute = static_cast<int>(input.Below(60));
      const int second = static_cast<int>(input.Below(60));
      const unsigned places = input.Below(7);
      std::string fraction =
          Printed("%06u", input.Raw<std::uint32_t>() % 1000000).substr(0, places);
      const std::string written_fraction = places > 0 ? "." + fraction : "";
      while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
      const std::string xsd_fraction = fraction.empty() ? "" : "." + fraction;
      const std::string date = Printed("%04d-%02d-%02d", year, month, day);
      const std::string time = Printed("%02d:%02d:%02d", hour, minute, second);
      const struct {
        unsigned type;
        std::string text;
        std::string xsd;
      } kForms[] = {
          {MYSQL_TYPE_DATE, date, date},
          {MYSQL_TYPE_DATETIME, date + " " + time + written_fraction,
           date + "T" + time + xsd_fraction},
          {MYSQL_TYPE_TIMESTAMP, date + " " + time, date + "T" + time},
          {MYSQL_TYPE_TIME, time + written_fraction, time + xsd_fraction},
      };
      for (const auto& form : kForms) {
        const MariadbColumnType column = Column(form.type);
        const Value read = ReadChecked(column, form.text);
        if (read.kind() != Value::Kind::kDate) Fail();
        vornet::TextBuffer xsd;
        std::vector<std::uint8_t> scratch;
        vornet::AppendMariadbXsdText(column, form.text, column.data_type, xsd, scratch);
        if (vornet::ToUtf8(vornet::Text(xsd.view())) != form.xsd) Fail();
        // Without the fraction the Value's own xsd form is the same.
        if (xsd_fraction.empty() && XsdOf(read, column.data_type) != form.xsd) Fail();
      }
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  while (!input.empty()) {
    if (input.Byte() & 1) {
      RoundTrip(input);
    } else {
      constexpr unsigned kFlags[] = {0, UNSIGNED_FLAG, UNSIGNED_FLAG | ZEROFILL_FLAG, BINARY_FLAG};
      const unsigned type = kTypes[input.Below(sizeof kTypes / sizeof kTypes[0])];
      const unsigned flags = kFlags[input.Below(4)];
      const unsigned long length = input.Byte() & 1 ? 1 : 11;
      const unsigned charset = input.Byte() & 1 ? kBinaryCharset : kUtf8mb4Charset;
      ReadChecked(Column(type, flags, length, charset), input.Bytes(48));
    }
  }
  return 0;
}
