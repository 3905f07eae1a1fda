// How MariadbRecordset reads a field: the column's data type number and
// reading from the field's description in a result, and a value of it from
// the server's text form, as a text-protocol row holds it (a session in
// utf8mb4). Free of the client library's row structures, so that the reads
// can be checked without a server.
//
// A value that the target form cannot hold (a zero date, a time past 24
// hours, a decimal of more digits than a Decimal) keeps the server's text,
// so an export never fails on it. A decimal's text keeps the server's digits
// and scale ("14.2300" stays so), leading zeros of ZEROFILL aside; its Value
// is the Decimal of that number.
#ifndef VORNET_RECORDSET_MARIADB_VALUES_H_
#define VORNET_RECORDSET_MARIADB_VALUES_H_

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "vornet/recordset/data_type.h"
#include "vornet/recordset/value.h"
#include "vornet/recordset/value_visitor.h"
#include "vornet/runtime/decimal.h"
#include "runtime/number_text.h"
#include "runtime/ole_date.h"
#include "vornet/runtime/text_buffer.h"
#include "vornet/runtime/xsd_conversion.h"
#include "vornet/vornet_export.h"

namespace vornet {

// How a field's text from the server becomes a value.
enum class MariadbReading : std::uint8_t {
  kNull,      // a NULL column: every value is Null
  kBoolean,   // 0 and 1 are False and True, other numbers integers
  kInteger,   // signed decimal digits
  kUnsigned,  // unsigned digits; above 2^63 - 1 a Decimal
  kSingle,
  kDouble,
  kDecimal,  // a Decimal where it fits, else text; the text the server's
  kDate,     // OLE dates where in range, else the server's text
  kTimestamp,
  kTime,
  kBit,  // big-endian bits: BIT(1) as a Boolean, wider as an integer
  kText,
  kBytes,
};

struct MariadbColumnType {
  std::int32_t data_type;  // DataTypeEnum
  MariadbReading reading;
};

// What a result's field description says of a column: the members of the
// same names in the client library's MYSQL_FIELD (type an enum_field_types).
struct MariadbField {
  unsigned type;
  unsigned flags;
  unsigned long length;  // the display width
  unsigned charsetnr;
};

// The reading of a column from its field description.
VORNET_API MariadbColumnType ColumnTypeOfField(const MariadbField& field);

namespace mariadb_values {

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && at == end;
}

inline Decimal WholeDecimal(std::uint64_t value) { return Decimal{0, value, 0, false}; }

inline std::uint64_t BitsOf(std::string_view bytes) {
  std::uint64_t bits = 0;
  for (char c : bytes) bits = (bits << 8) | static_cast<unsigned char>(c);
  return bits;
}

// A DECIMAL's text from the server without the leading zeros of ZEROFILL,
// the last digit before the point kept.
inline std::string_view WithoutZerofill(std::string_view text) {
  // ZEROFILL is for unsigned columns only, so a sign has no zeros after it.
  std::size_t at = 0;
  while (at + 1 < text.size() && text[at] == '0' && text[at + 1] >= '0' && text[at + 1] <= '9') {
    ++at;
  }
  return text.substr(at);
}

inline bool FitsInteger(std::uint64_t value) {
  return value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
}

}  // namespace mariadb_values

// Decodes a non-null field's server text as its column says, in one call of
// the visitor (a ValueVisitor, or one of its final classes, called without a
// virtual call). Inline, as it runs for every field of every row.
template <typename Visitor>
inline void DecodeMariadbValue(MariadbColumnType column, std::string_view text, Visitor& sink) {
  using namespace mariadb_values;
  switch (column.reading) {
    case MariadbReading::kNull:  // its values are all NULL, which never get here
      break;
    case MariadbReading::kBoolean: {
      std::int64_t value = 0;
      if (!ParseNumber(text, value)) break;
      if (value == 0 || value == 1) return sink.Boolean(value == 1);
      return sink.Integer(value);
    }
    case MariadbReading::kInteger: {
      std::int64_t value = 0;
      // The server's digits are mostly AppendInteger's own (not ZEROFILL's).
      if (ReadPlainInteger(text, value)) return sink.Integer(value, text);
      if (ParseNumber(text, value)) return sink.Integer(value);
      break;
    }
    case MariadbReading::kUnsigned: {
      if (std::int64_t plain = 0; ReadPlainInteger(text, plain)) return sink.Integer(plain, text);
      std::uint64_t value = 0;
      if (!ParseNumber(text, value)) break;
      if (FitsInteger(value)) return sink.Integer(static_cast<std::int64_t>(value));
      return sink.Decimal(WholeDecimal(value));
    }
    case MariadbReading::kSingle: {
      float value = 0;
      if (ParseNumber(text, value)) return sink.Single(value);
      break;
    }
    case MariadbReading::kDouble: {
      // The server's shortest digits are mostly both forms' own already.
      if (IsWrittenDoubleText(text)) return sink.Double(text);
      double value = 0;
      if (ParseNumber(text, value)) return sink.Double(value);
      break;
    }
    case MariadbReading::kDecimal: {
      // The server writes a DECIMAL in plain notation with the column's
      // scale, which the text forms keep, of any length: one too long for a
      // Decimal is still a decimal in the xsd form.
      const std::string_view digits = WithoutZerofill(text);
      if (IsPlainDecimal(digits)) return sink.ExactDecimal(digits);
      break;
    }
    case MariadbReading::kDate:
    case MariadbReading::kTimestamp:
    case MariadbReading::kTime: {
      double value = 0;
      const MariadbReading reading = column.reading;
      const bool parsed = reading == MariadbReading::kDate        ? ParseSqlDate(text, value)
                          : reading == MariadbReading::kTimestamp ? ParseSqlTimestamp(text, value)
                                                                  : ParseSqlTime(text, value);
      if (parsed) return sink.Date(value, text);
      break;
    }
    case MariadbReading::kBit: {
      const std::uint64_t bits = BitsOf(text);
      if (column.data_type == adBoolean) return sink.Boolean(bits != 0);
      if (FitsInteger(bits)) return sink.Integer(static_cast<std::int64_t>(bits));
      return sink.Decimal(WholeDecimal(bits));
    }
    case MariadbReading::kText:
      break;
    case MariadbReading::kBytes:
      return sink.Bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  }
  // Text, and what the server wrote that its type cannot hold here: the
  // server's own text.
  return sink.Utf8(text);
}

// The value of a field whose server text is text.
VORNET_API Value ReadMariadbValue(MariadbColumnType column, std::string_view text);

// The standard conversion of that value appended to out, without building
// it. scratch is room that a decode may reuse between calls; MariaDB's text
// needs none.
VORNET_API void AppendMariadbText(MariadbColumnType column, std::string_view text, TextBuffer& out,
                                  std::vector<std::uint8_t>& scratch);

// The same in the XML Schema value form (AppendXsdText of value.h) of a field
// of data type field_type; returns what was written.
VORNET_API XsdContent AppendMariadbXsdText(MariadbColumnType column, std::string_view text,
                                           std::int32_t field_type, TextBuffer& out,
                                           std::vector<std::uint8_t>& scratch);

}  // namespace vornet

#endif  // VORNET_RECORDSET_MARIADB_VALUES_H_
