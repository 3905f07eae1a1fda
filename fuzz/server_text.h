// What the fuzz targets of the server sources share: values written as a
// server writes them, and the check that the text and xsd forms a source
// writes straight from the server's text equal the standard conversions of
// the value it reads.
#ifndef VORNET_FUZZ_SERVER_TEXT_H_
#define VORNET_FUZZ_SERVER_TEXT_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "vornet/recordset/value.h"
#include "vornet/runtime/decimal.h"
#include "vornet/runtime/text.h"
#include "vornet/runtime/xsd_conversion.h"

namespace vornet::fuzz {

inline std::string Printed(const char* format, auto... values) {
  char text[128];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

inline int DaysIn(int year, int month) {
  constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

inline std::string XsdOf(const Value& value, std::int32_t field_type) {
  Text text;
  AppendXsdText(value, field_type, text);
  return ToUtf8(text);
}

// A decimal of up to 96 bits and 28 places: its digits with all its
// places and no sign, and the Decimal it reads as (which drops the trailing
// zeros of the fraction).
struct DecimalText {
  std::string digits;
  Decimal value;
  bool zero;
};

inline DecimalText MadeDecimal(FuzzInput& input) {
  const auto low = input.Raw<std::uint64_t>();
  const auto high = input.Raw<std::uint32_t>();
  const int places = static_cast<int>(input.Below(29));
  const bool negative = (input.Byte() & 1) != 0;
  unsigned __int128 mantissa = (static_cast<unsigned __int128>(high) << 64) | low;
  std::string digits;
  for (unsigned __int128 rest = mantissa; digits.empty() || rest != 0; rest /= 10) {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(rest % 10)));
  }
  if (static_cast<int>(digits.size()) <= places) {
    digits.insert(0, static_cast<std::size_t>(places + 1) - digits.size(), '0');
  }
  if (places > 0) digits.insert(digits.size() - static_cast<std::size_t>(places), ".");
  int scale = places;
  while (scale > 0 && mantissa % 10 == 0) {
    mantissa /= 10;
    --scale;
  }
  Decimal value;
  value.low = static_cast<std::uint64_t>(mantissa);
  value.high = static_cast<std::uint32_t>(mantissa >> 64);
  value.scale = static_cast<std::uint8_t>(scale);
  value.negative = negative;
  return {digits, value, mantissa == 0};
}

// Whether a read's value matches what was made: zero has no sign to keep.
inline bool ReadsAs(const Value& read, const DecimalText& made) {
  if (read.kind() != Value::Kind::kDecimal) return false;
  return made.zero ? read.decimal().low == 0 && read.decimal().high == 0
                   : read.decimal() == made.value;
}

// Whether text and xsd, written straight from the server's text, are the
// standard conversions of the value read from it; but for a date whose
// text has an xsd form of its own, which holds more (a fraction, a zone):
// that form.
inline bool FormsAgree(const Value& value, std::string_view server_text, std::int32_t field_type,
                       std::u16string_view text, std::u16string_view xsd, XsdContent direct) {
  Text converted;
  AppendText(value, converted);
  if (text != std::u16string_view(converted)) return false;
  Text converted_xsd;
  XsdContent standard = AppendXsdText(value, field_type, converted_xsd);
  if (value.kind() == Value::Kind::kDate) {
    Text server_xsd;
    const XsdType type = AppendXsdDateFromServerText(server_text, server_xsd);
    if (type != XsdType::kString) {
      converted_xsd = server_xsd;
      standard = XsdContent::Of(type);
    }
  }
  return xsd == std::u16string_view(converted_xsd) && direct.kind == standard.kind &&
         direct.type == standard.type && direct.integer == standard.integer;
}

}  // namespace vornet::fuzz

#endif  // VORNET_FUZZ_SERVER_TEXT_H_
