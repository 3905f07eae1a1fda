#include "vornet/runtime/conversion.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "runtime/number_writing.h"
#include "vornet/runtime/runtime_errors.h"
#include "vornet/runtime/text_buffer.h"

// The text forms, US English (locale 0x0409), all in this file:
//
// Integer   plain decimal, "-" in front of a negative number.
// Double    rounded to 15 significant digits, Single to 7, a value exactly
//           halfway away from zero; trailing zeros dropped. Fixed
//           notation when the decimal exponent of the rounded value is at
//           least -4 and below the digit count ("0.0001", "999999999999999"),
//           else "d.dddE+XX" with at least two exponent digits ("1E-05",
//           "1E+15", "1.79769313486232E+308"). Zero of either sign is "0";
//           infinities "INF" and "-INF"; NaN "NAN".
// Currency  ten-thousandths shown as a decimal with up to 4 decimals, trailing
//           zeros and a bare point dropped.
// Decimal   the mantissa with the point placed by the scale, trailing zeros
//           and a bare point dropped; "0" for zero whatever its sign.
// Date      "M/D/YYYY h:mm:ss AM" (no leading zeros on month, day, year and
//           hour). The whole days (truncated toward zero) pick the calendar
//           day, proleptic Gregorian; the absolute value of the fraction is
//           the time of day, so -1.5 is 12/29/1899 12:00:00 PM. The time is
//           rounded to the nearest second (halves up), and a time that rounds
//           up to 24:00 moves to midnight of the next calendar day. Day 0
//           (12/30/1899) shows only the time, "12:00:00 AM" at midnight; any
//           other day at midnight shows only the date.
//           A value outside (-657435, 2958466) days, NaN or infinite, or one
//           that rounds past 12/31/9999 23:59:59, has no calendar day between
//           1/1/100 and 12/31/9999 and raises 13 "Type mismatch", the error
//           that every failed conversion to text gives here. (The platform's
//           own conversion refuses such a date with an invalid-argument
//           status.) Whether a part is shown is decided after the rounding,
//           so a time within half a second of midnight shows no time part.
// Boolean   "True" and "False", the alphabetic form.
// Bytes     base64 (RFC 4648 alphabet, "=" padding, no line breaks).
//
// Integers, amounts and dates are written as UTF-16 straight into out; the
// other forms are shaped as ASCII on the stack and widened into out. The only
// allocation is out's own growth, and nothing depends on the C locale. Each
// form is written once, as a template over the sink (Text for callers, the
// export's TextBuffer for the hot path).

namespace vornet {
namespace {

using number_writing::AppendAscii;
using number_writing::AppendBounded;
using number_writing::AppendFixedPoint;
using number_writing::AppendLiteral;
using number_writing::AppendShaped;
using number_writing::CalendarDay;
using number_writing::CalendarDayOf;
using number_writing::kPowersOfTen;
using number_writing::kSecondsPerDay;
using number_writing::ReadScientific;
using number_writing::SignificantDigits;
using number_writing::SplitOleDate;
using number_writing::WriteDigits;
using number_writing::WriteDigitsOfWidth;
using number_writing::WritePair;
using number_writing::WriteSmall;

// The digits of magnitude rounded to `digits` significant digits: to_chars
// rounds the binary value correctly, so this is exact except that a value
// exactly halfway goes to the even digit; callers deal with those first.
template <typename Float>
void ToCharsDigits(Float magnitude, int digits, SignificantDigits& out) {
  char text[40];
  const char* end =
      std::to_chars(text, text + sizeof(text), magnitude, std::chars_format::scientific, digits - 1)
          .ptr;
  ReadScientific(text, end, out);
}

// Whether magnitude, a positive normal double, is exactly the decimal
// d.digits * 10^(d.exponent - d.count + 1). Both sides are brought to an odd
// integer times a power of two, which compares them without rounding.
bool IsExactly(double magnitude, const SignificantDigits& d) {
  std::uint64_t bits;
  std::memcpy(&bits, &magnitude, sizeof(bits));
  std::uint64_t binary = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  int binary_power = static_cast<int>(bits >> 52) - 1075;
  const int binary_zeros = std::countr_zero(binary);
  binary >>= binary_zeros;
  binary_power += binary_zeros;

  std::uint64_t decimal = 0;  // at most 17 digits
  for (int i = 0; i < d.count; ++i)
    decimal = decimal * 10 + static_cast<unsigned>(d.digits[i] - '0');
  const int power_of_ten = d.exponent - d.count + 1;
  const int decimal_zeros = std::countr_zero(decimal);
  decimal >>= decimal_zeros;
  // decimal * 10^p = (decimal * 5^p) * 2^p; a negative p needs 5^-p to divide.
  for (int i = 0; i < power_of_ten; ++i) {
    if (decimal > binary / 5) return false;
    decimal *= 5;
  }
  for (int i = 0; i > power_of_ten; --i) {
    if (decimal % 5 != 0) return false;
    decimal /= 5;
  }
  return decimal == binary && decimal_zeros + power_of_ten == binary_power;
}

// Keeps the first `keep` of d's digits (d.count > keep), one unit more in
// the last kept place when up, and drops the trailing zeros.
void Shorten(SignificantDigits& d, int keep, bool up) {
  d.count = keep;
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') --i;
    if (i < 0) {  // 999...9 became 1000...0
      d.digits[0] = '1';
      d.count = 1;
      ++d.exponent;
      return;
    }
    ++d.digits[i];
    d.count = i + 1;
  }
  while (d.digits[d.count - 1] == '0') --d.count;
}

// Rounds d, the digits of magnitude correctly rounded to more than `keep`
// digits, to `keep` digits, halves away from zero. Only a digit `keep` + 1
// that is a final 5 leaves the direction open: the value was exactly halfway
// (up), or it was not and the correct rounding to `keep` digits decides.
template <typename Float>
void RoundTo(Float magnitude, int keep, SignificantDigits& d) {
  if (d.count <= keep) return;
  if (d.count == keep + 1 && d.digits[keep] == '5' &&
      !IsExactly(static_cast<double>(magnitude), d)) {
    return ToCharsDigits(magnitude, keep, d);
  }
  Shorten(d, keep, d.digits[keep] >= '5');
}

// A double to 15 digits. Normal doubles start from the shortest digits that
// read back as magnitude (S): the gap between 15-digit numbers exceeds four
// units in a double's last place, so a midpoint can lie between S and the
// exact value only when S is that midpoint, and rounding S agrees with
// rounding the exact value. A subnormal double is never exactly halfway
// (its exact decimal has hundreds of digits), so to_chars decides alone.
void RoundedDigits15(double magnitude, SignificantDigits& out) {
  constexpr int kDigits = 15;
  if (magnitude < std::numeric_limits<double>::min()) {
    return ToCharsDigits(magnitude, kDigits, out);
  }
  char text[40];
  const char* end =
      std::to_chars(text, text + sizeof(text), magnitude, std::chars_format::scientific).ptr;
  ReadScientific(text, end, out);
  RoundTo(magnitude, kDigits, out);
}

// A float to 7 digits, from its correct rounding to 8. Seven digits can be
// finer than a float's last place, so the shortest digits would not do.
void RoundedDigits7(float magnitude, SignificantDigits& out) {
  ToCharsDigits(magnitude, 8, out);
  RoundTo(magnitude, 7, out);
}

// The forms that are not numbers, and zero of either sign; false for any
// other value.
template <typename Float, typename Out>
bool AppendSpecial(Float value, Out& out) {
  if (std::isnan(value)) {
    AppendLiteral("NAN", out);
  } else if (std::isinf(value)) {
    value < 0 ? AppendLiteral("-INF", out) : AppendLiteral("INF", out);
  } else if (value == 0) {
    AppendLiteral("0", out);
  } else {
    return false;
  }
  return true;
}

// Appends a non-zero number given as digits[0, count) without leading zeros,
// of which the last `places` (0 to 255) stand after the point; the fraction's
// trailing zeros are dropped, and with them a bare point.
template <typename Out>
void AppendScaled(bool negative, const char* digits, int count, int places, Out& out) {
  while (places > 0 && digits[count - 1] == '0') --count, --places;
  const int whole = count - places;  // below zero: that many zeros after the point
  const int zeros = whole < 0 ? -whole : 0;
  const int first = whole > 0 ? whole : 0;  // the first digit after the point
  const int length =
      (negative ? 1 : 0) + (whole > 0 ? whole : 1) + (places > 0 ? 1 + zeros + count - first : 0);
  char16_t* q = ExtendText(out, static_cast<std::size_t>(length));
  if (negative) *q++ = u'-';
  if (whole > 0) {
    for (int i = 0; i < whole; ++i) *q++ = static_cast<char16_t>(digits[i]);
  } else {
    *q++ = u'0';
  }
  if (places > 0) {
    *q++ = u'.';
    for (int i = 0; i < zeros; ++i) *q++ = u'0';
    for (int i = first; i < count; ++i) *q++ = static_cast<char16_t>(digits[i]);
  }
}

// Appends a double that is, to within its rounding, a decimal of at most 15
// significant digits and 6 places, with 1E-04 <= |value| < 1E+15 (amounts,
// prices, whole numbers); false for any other. For the smallest k where
// N = value * 10^k, rounded once, is whole, N's error of half a unit in its
// last place stays below a fifth of half a unit in the 15th digit, so
// N / 10^k is value rounded to 15 digits.
template <typename Out>
bool AppendShortDecimal(double value, Out& out) {
  return number_writing::AppendFewPlaces(
      value,
      [](double, double scaled, double, std::uint64_t& whole) {
        whole = static_cast<std::uint64_t>(scaled);
        return static_cast<double>(whole) == scaled;
      },
      out);
}

constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

template <typename Out>
void AppendIntegerTo(std::int64_t value, Out& out) {
  // The magnitude in unsigned arithmetic, so that the minimum negates safely.
  const std::uint64_t magnitude =
      value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  AppendBounded<21>(out, [value, magnitude](char16_t* at) {
    if (value < 0) *at++ = u'-';
    return WriteDigits(magnitude, at);
  });
}

template <typename Out>
void AppendDoubleTo(double value, Out& out) {
  if (AppendSpecial(value, out) || AppendShortDecimal(value, out)) return;
  SignificantDigits digits;
  RoundedDigits15(std::fabs(value), digits);
  AppendShaped(value < 0, digits, 15, out);
}

template <typename Out>
void AppendSingleTo(float value, Out& out) {
  if (AppendSpecial(value, out)) return;
  SignificantDigits digits;
  RoundedDigits7(std::fabs(value), digits);
  AppendShaped(value < 0, digits, 7, out);
}

template <typename Out>
void AppendCurrencyTo(std::int64_t ten_thousandths, Out& out) {
  // The magnitude in unsigned arithmetic, so that the minimum negates safely.
  const std::uint64_t magnitude = ten_thousandths < 0
                                      ? 0 - static_cast<std::uint64_t>(ten_thousandths)
                                      : static_cast<std::uint64_t>(ten_thousandths);
  if (magnitude == 0) return AppendLiteral("0", out);
  AppendFixedPoint(ten_thousandths < 0, magnitude, 4, out);
}

template <typename Out>
void AppendDecimalTo(const Decimal& value, Out& out) {
  // The 96-bit mantissa as three 32-bit words, most significant first,
  // divided by 10^9 until nothing is left; each remainder is nine digits.
  std::uint32_t words[3] = {value.high, static_cast<std::uint32_t>(value.low >> 32),
                            static_cast<std::uint32_t>(value.low)};
  char reversed[36];  // 2^96 has 29 digits; whole groups of nine give 36
  int count = 0;
  while (words[0] != 0 || words[1] != 0 || words[2] != 0) {
    std::uint64_t remainder = 0;
    for (std::uint32_t& word : words) {
      const std::uint64_t current = (remainder << 32) | word;
      word = static_cast<std::uint32_t>(current / 1000000000u);
      remainder = current % 1000000000u;
    }
    for (int i = 0; i < 9; ++i) {
      reversed[count++] = static_cast<char>('0' + remainder % 10);
      remainder /= 10;
    }
  }
  while (count > 0 && reversed[count - 1] == '0') --count;
  if (count == 0) return AppendLiteral("0", out);
  char digits[36];
  for (int i = 0; i < count; ++i) digits[i] = reversed[count - 1 - i];
  AppendScaled(value.negative, digits, count, value.scale, out);
}

template <typename Out>
void AppendDateTo(double ole_date, Out& out) {
  const number_writing::DayAndTime split = SplitOleDate(ole_date, kSecondsPerDay);
  const int day = split.day;
  const int seconds = split.time;

  // At most "12/31/9999 11:59:59 PM".
  AppendBounded<22>(out, [day, seconds](char16_t* p) {
    if (day != 0) {
      const CalendarDay calendar = CalendarDayOf(day);
      p = WriteSmall(calendar.month, p);
      *p++ = u'/';
      p = WriteSmall(calendar.day, p);
      *p++ = u'/';
      p = WriteSmall(calendar.year, p);
      if (seconds == 0) return p;
      *p++ = u' ';
    }
    const int hour = seconds / 3600;
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    p = WriteSmall(hour12, p);
    *p++ = u':';
    p = WritePair(static_cast<unsigned>(seconds / 60 % 60), p);
    *p++ = u':';
    p = WritePair(static_cast<unsigned>(seconds % 60), p);
    *p++ = u' ';
    *p++ = hour < 12 ? u'A' : u'P';
    *p++ = u'M';
    return p;
  });
}

template <typename Out>
void AppendBooleanTo(bool value, Out& out) {
  return value ? AppendLiteral("True", out) : AppendLiteral("False", out);
}

template <typename Out>
void AppendBase64To(const std::uint8_t* bytes, std::size_t length, Out& out) {
  char16_t* to = ExtendText(out, (length + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= length; i += 3) {
    const std::uint32_t group = (std::uint32_t{bytes[i]} << 16) |
                                (std::uint32_t{bytes[i + 1]} << 8) | std::uint32_t{bytes[i + 2]};
    *to++ = static_cast<char16_t>(kBase64Alphabet[group >> 18]);
    *to++ = static_cast<char16_t>(kBase64Alphabet[(group >> 12) & 0x3F]);
    *to++ = static_cast<char16_t>(kBase64Alphabet[(group >> 6) & 0x3F]);
    *to++ = static_cast<char16_t>(kBase64Alphabet[group & 0x3F]);
  }
  if (i < length) {
    const bool two = i + 1 < length;
    const std::uint32_t group =
        (std::uint32_t{bytes[i]} << 16) | (two ? std::uint32_t{bytes[i + 1]} << 8 : 0);
    *to++ = static_cast<char16_t>(kBase64Alphabet[group >> 18]);
    *to++ = static_cast<char16_t>(kBase64Alphabet[(group >> 12) & 0x3F]);
    *to++ = two ? static_cast<char16_t>(kBase64Alphabet[(group >> 6) & 0x3F]) : u'=';
    *to++ = u'=';
  }
}

}  // namespace

void AppendInteger(std::int64_t value, Text& out) { AppendIntegerTo(value, out); }
void AppendInteger(std::int64_t value, TextBuffer& out) { AppendIntegerTo(value, out); }
void AppendDouble(double value, Text& out) { AppendDoubleTo(value, out); }
void AppendDouble(double value, TextBuffer& out) { AppendDoubleTo(value, out); }
void AppendSingle(float value, Text& out) { AppendSingleTo(value, out); }
void AppendSingle(float value, TextBuffer& out) { AppendSingleTo(value, out); }
void AppendCurrency(std::int64_t ten_thousandths, Text& out) {
  AppendCurrencyTo(ten_thousandths, out);
}
void AppendCurrency(std::int64_t ten_thousandths, TextBuffer& out) {
  AppendCurrencyTo(ten_thousandths, out);
}
void AppendDecimal(const Decimal& value, Text& out) { AppendDecimalTo(value, out); }
void AppendDecimal(const Decimal& value, TextBuffer& out) { AppendDecimalTo(value, out); }
void AppendDate(double ole_date, Text& out) { AppendDateTo(ole_date, out); }
void AppendDate(double ole_date, TextBuffer& out) { AppendDateTo(ole_date, out); }
void AppendBoolean(bool value, Text& out) { AppendBooleanTo(value, out); }
void AppendBoolean(bool value, TextBuffer& out) { AppendBooleanTo(value, out); }
void AppendBase64(const std::uint8_t* bytes, std::size_t length, Text& out) {
  AppendBase64To(bytes, length, out);
}
void AppendBase64(const std::uint8_t* bytes, std::size_t length, TextBuffer& out) {
  // Pieces of whole groups of three bytes write what one call writes.
  constexpr std::size_t kPieceBytes = TextBuffer::kPieceUnits / 4 * 3;
  if (out.Spills()) {
    while (length > kPieceBytes) {
      AppendBase64To(bytes, kPieceBytes, out);
      bytes += kPieceBytes;
      length -= kPieceBytes;
      out.OfferToSpill();
    }
  }
  AppendBase64To(bytes, length, out);
  out.OfferToSpill();
}

}  // namespace vornet
