#include "runtime/conversion.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "runtime/runtime_errors.h"

// The text forms, US English (locale 0x0409), all in this file:
//
// Integer   plain decimal, "-" in front of a negative number.
// Double    rounded to 15 significant digits, Single to 7; trailing zeros
//           dropped. Fixed notation when the decimal exponent of the rounded
//           value is at least -4 and below the digit count ("0.0001",
//           "999999999999999"), else "d.dddE+XX" with at least two exponent
//           digits ("1E-05", "1E+15", "1.79769313486232E+308"). Zero of
//           either sign is "0"; infinities "INF" and "-INF"; NaN "NAN".
// Currency  ten-thousandths shown as a decimal with up to 4 decimals, trailing
//           zeros and a bare point dropped.
// Decimal   the mantissa with the point placed by the scale, trailing zeros
//           and a bare point dropped; "0" for zero whatever its sign.
// Date      "M/D/YYYY h:mm:ss AM" (no leading zeros on month, day, year and
//           hour). The whole days (truncated toward zero) pick the calendar
//           day, proleptic Gregorian; the absolute value of the fraction is
//           the time of day, so -1.5 is 12/29/1899 12:00:00 PM. The time is
//           rounded to the nearest second (halves up), and a time that rounds up to 24:00
//           moves to midnight of the next calendar day. Day 0 (12/30/1899)
//           shows only the time, "12:00:00 AM" at midnight; any other day at
//           midnight shows only the date.
//           A value outside (-657435, 2958466) days, NaN or infinite, or one
//           that rounds past 12/31/9999 23:59:59, has no calendar day between
//           1/1/100 and 12/31/9999 and raises 13 "Type mismatch", the error a
//           client gets when the runtime cannot convert a value.
// Boolean   "True" and "False", the alphabetic form.
// Bytes     base64 (RFC 4648 alphabet, "=" padding, no line breaks).
//
// The forms are shaped as ASCII on the stack and widened into out, so the only
// allocation is out's own growth, and nothing depends on the C locale.

namespace vornet {
namespace {

// Widens the ASCII bytes [first, last) onto the end of out.
void AppendAscii(const char* first, const char* last, Text& out) {
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(last - first));
  char16_t* to = out.data() + at;
  while (first != last) *to++ = static_cast<char16_t>(static_cast<unsigned char>(*first++));
}

template <std::size_t N>
void AppendLiteral(const char (&literal)[N], Text& out) {
  AppendAscii(literal, literal + N - 1, out);
}

// Writes the digits of a calendar or clock number (0 to 9999) at p.
char* WriteSmall(int value, char* p) {
  char reversed[4];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 && count < 4);
  while (count > 0) *p++ = reversed[--count];
  return p;
}

// Writes value as at least two digits ("07"), as the time of day needs.
char* WriteTwoDigits(int value, char* p) {
  *p++ = static_cast<char>('0' + value / 10);
  *p++ = static_cast<char>('0' + value % 10);
  return p;
}

// Shapes a finite, non-zero number rounded to `digits` significant digits
// into the runtime's notation (see the rules above).
template <typename Float>
void AppendFloating(Float value, int digits, Text& out) {
  if (std::isnan(value)) return AppendLiteral("NAN", out);
  if (std::isinf(value)) return value < 0 ? AppendLiteral("-INF", out) : AppendLiteral("INF", out);
  if (value == 0) return AppendLiteral("0", out);

  // to_chars rounds correctly: "-d.ddddde-XXX" at most.
  char sci[32];
  const char* const sci_end =
      std::to_chars(sci, sci + sizeof(sci), value, std::chars_format::scientific, digits - 1).ptr;
  const char* p = sci;
  const bool negative = *p == '-';
  if (negative) ++p;

  char mantissa[24];  // the significant digits without the point
  int count = 0;
  for (; *p != 'e'; ++p) {
    if (*p != '.') mantissa[count++] = *p;
  }
  while (count > 1 && mantissa[count - 1] == '0') --count;
  const char* const exponent_text = p + 1;  // sign and at least two digits
  int exponent = 0;
  std::from_chars(exponent_text + (exponent_text[0] == '+' ? 1 : 0), sci_end, exponent);

  char text[48];
  char* q = text;
  if (negative) *q++ = '-';
  if (exponent < -4 || exponent >= digits) {
    *q++ = mantissa[0];
    if (count > 1) {
      *q++ = '.';
      for (int i = 1; i < count; ++i) *q++ = mantissa[i];
    }
    *q++ = 'E';
    for (const char* e = exponent_text; e != sci_end; ++e) *q++ = *e;
  } else if (exponent >= 0) {
    for (int i = 0; i <= exponent; ++i) *q++ = i < count ? mantissa[i] : '0';
    if (count > exponent + 1) {
      *q++ = '.';
      for (int i = exponent + 1; i < count; ++i) *q++ = mantissa[i];
    }
  } else {
    *q++ = '0';
    *q++ = '.';
    for (int i = exponent + 1; i < 0; ++i) *q++ = '0';
    for (int i = 0; i < count; ++i) *q++ = mantissa[i];
  }
  AppendAscii(text, q, out);
}

// Appends a non-zero number given as digits[0, count) without leading zeros,
// of which the last `places` stand after the point; the fraction's trailing
// zeros are dropped, and with them a bare point.
void AppendScaled(bool negative, const char* digits, int count, int places, Text& out) {
  while (places > 0 && digits[count - 1] == '0') --count, --places;
  const int whole = count - places;  // below zero: that many zeros after the point
  if (negative) AppendLiteral("-", out);
  if (whole > 0) {
    AppendAscii(digits, digits + whole, out);
  } else {
    AppendLiteral("0", out);
  }
  if (places == 0) return;
  AppendLiteral(".", out);
  if (whole < 0) out.append(static_cast<std::size_t>(-whole), u'0');
  AppendAscii(digits + (whole > 0 ? whole : 0), digits + count, out);
}

// Days since 1/1/1970 to year, month and day in the proleptic Gregorian
// calendar (H. Hinnant's civil_from_days: eras of 400 years, years that start
// on March 1 so that the leap day comes last).
void CivilFromDays(std::int64_t days, std::int64_t& year, int& month, int& day) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t day_of_era = days - era * 146097;
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t mp = (5 * day_of_year + 2) / 153;
  day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
}

constexpr std::int64_t kFirstDay = -657434;         // 1/1/100
constexpr std::int64_t kLastDay = 2958465;          // 12/31/9999
constexpr std::int64_t kOleEpochFromUnix = -25569;  // 12/30/1899 - 1/1/1970
constexpr int kSecondsPerDay = 86400;

constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

void AppendInteger(std::int64_t value, Text& out) {
  char text[24];
  AppendAscii(text, std::to_chars(text, text + sizeof(text), value).ptr, out);
}

void AppendDouble(double value, Text& out) { AppendFloating(value, 15, out); }

void AppendSingle(float value, Text& out) { AppendFloating(value, 7, out); }

void AppendCurrency(std::int64_t ten_thousandths, Text& out) {
  // The magnitude in unsigned arithmetic, so that the minimum negates safely.
  const std::uint64_t magnitude = ten_thousandths < 0
                                      ? 0 - static_cast<std::uint64_t>(ten_thousandths)
                                      : static_cast<std::uint64_t>(ten_thousandths);
  if (magnitude == 0) return AppendLiteral("0", out);
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof(digits), magnitude).ptr;
  AppendScaled(ten_thousandths < 0, digits, static_cast<int>(end - digits), 4, out);
}

void AppendDecimal(const Decimal& value, Text& out) {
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

void AppendDate(double ole_date, Text& out) {
  // The negated test also catches NaN.
  if (!(ole_date > static_cast<double>(kFirstDay - 1) &&
        ole_date < static_cast<double>(kLastDay + 1))) {
    throw RuntimeError(kTypeMismatch);
  }
  const double whole = std::trunc(ole_date);
  std::int64_t day = static_cast<std::int64_t>(whole);
  // The subtraction is exact, so the rounding below sees the stored fraction.
  int seconds = static_cast<int>(std::floor(std::fabs(ole_date - whole) * kSecondsPerDay + 0.5));
  if (seconds == kSecondsPerDay) {
    seconds = 0;
    ++day;
    if (day > kLastDay) throw RuntimeError(kTypeMismatch);
  }

  char text[24];  // "12/31/9999 11:59:59 PM"
  char* p = text;
  if (day != 0) {
    std::int64_t year = 0;
    int month = 0, month_day = 0;
    CivilFromDays(day + kOleEpochFromUnix, year, month, month_day);
    p = WriteSmall(month, p);
    *p++ = '/';
    p = WriteSmall(month_day, p);
    *p++ = '/';
    p = WriteSmall(static_cast<int>(year), p);
    if (seconds == 0) return AppendAscii(text, p, out);
    *p++ = ' ';
  }
  const int hour = seconds / 3600;
  const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
  p = WriteSmall(hour12, p);
  *p++ = ':';
  p = WriteTwoDigits(seconds / 60 % 60, p);
  *p++ = ':';
  p = WriteTwoDigits(seconds % 60, p);
  *p++ = ' ';
  *p++ = hour < 12 ? 'A' : 'P';
  *p++ = 'M';
  AppendAscii(text, p, out);
}

void AppendBoolean(bool value, Text& out) {
  return value ? AppendLiteral("True", out) : AppendLiteral("False", out);
}

void AppendBase64(const std::uint8_t* bytes, std::size_t length, Text& out) {
  const std::size_t at = out.size();
  out.resize(at + (length + 2) / 3 * 4);
  char16_t* to = out.data() + at;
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

}  // namespace vornet
