// The pieces that the text forms of conversion.cc and xsd_conversion.cc
// share: widening ASCII into either sink, digits two at a time, bounded
// appends, the significant digits of a floating number and their shaping,
// and the calendar day of an OLE day number. Internal to the runtime.
#ifndef VORNET_RUNTIME_NUMBER_WRITING_H_
#define VORNET_RUNTIME_NUMBER_WRITING_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "vornet/runtime/runtime_errors.h"
#include "vornet/runtime/text.h"
#include "vornet/runtime/text_buffer.h"

namespace vornet::number_writing {

// Widens the ASCII bytes [first, last) onto the end of out.
template <typename Out>
void AppendAscii(const char* first, const char* last, Out& out) {
  char16_t* to = ExtendText(out, static_cast<std::size_t>(last - first));
  while (first != last) *to++ = static_cast<char16_t>(static_cast<unsigned char>(*first++));
}

template <std::size_t N, typename Out>
void AppendLiteral(const char (&literal)[N], Out& out) {
  AppendAscii(literal, literal + N - 1, out);
}

// "00" to "99", two units each: numbers are written two digits per division.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline constexpr std::uint64_t kPowersOfTen[] = {1,      10,      100,      1000,      10000,
                                                 100000, 1000000, 10000000, 100000000, 1000000000};

// The number of decimal digits of value.
inline int DigitCount(std::uint64_t value) {
  int count = 1;
  for (; value >= 10000; value /= 10000) count += 4;
  if (value >= 1000) return count + 3;
  if (value >= 100) return count + 2;
  if (value >= 10) return count + 1;
  return count;
}

// Writes value (0 to 99) as two digits ("07") at p.
template <typename Char>
Char* WritePair(unsigned value, Char* p) {
  p[0] = static_cast<Char>(kDigitPairs[value * 2]);
  p[1] = static_cast<Char>(kDigitPairs[value * 2 + 1]);
  return p + 2;
}

// Writes value as exactly `width` digits, leading zeros included, at p;
// returns the end. value must have no more than `width` digits. UInt is
// 32 bits wide where the value allows, which makes the divisions cheaper.
template <typename UInt, typename Char>
Char* WriteDigitsOfWidth(UInt value, int width, Char* p) {
  Char* const end = p + width;
  Char* at = end;
  for (; width >= 2; width -= 2) {
    at -= 2;
    WritePair(static_cast<unsigned>(value % 100), at);
    value /= 100;
  }
  if (width == 1) *--at = static_cast<Char>('0' + value);
  return end;
}

// Writes the decimal digits of value at p, which has room for 20; returns
// the end.
template <typename Char>
Char* WriteDigits(std::uint64_t value, Char* p) {
  const int count = DigitCount(value);
  if (value <= 0xFFFFFFFFu) return WriteDigitsOfWidth(static_cast<std::uint32_t>(value), count, p);
  return WriteDigitsOfWidth(value, count, p);
}

// Writes a calendar or clock number (0 to 9999) without leading zeros,
// unrolled: a date writes four of them.
inline char16_t* WriteSmall(int number, char16_t* p) {
  const auto value = static_cast<unsigned>(number);
  if (value < 10) {
    *p = static_cast<char16_t>(u'0' + value);
    return p + 1;
  }
  if (value < 100) return WritePair(value, p);
  if (value < 1000) {
    *p = static_cast<char16_t>(u'0' + value / 100);
    return WritePair(value % 100, p + 1);
  }
  return WritePair(value % 100, WritePair(value / 100, p));
}

// Appends a form of at most kLongest units that write(at) puts at `at`,
// returning its end. A buffer takes the room once and cuts it back to what
// was written; a Text gets the form from the stack in one append, since its
// growth would fill the room first.
template <std::size_t kLongest, typename Write>
void AppendBounded(TextBuffer& out, Write write) {
  const std::size_t start = out.size();
  char16_t* const first = out.Extend(kLongest);
  const char16_t* const last = write(first);
  out.Truncate(start + static_cast<std::size_t>(last - first));
}
template <std::size_t kLongest, typename Write>
void AppendBounded(Text& out, Write write) {
  char16_t form[kLongest];
  out.append(form, static_cast<std::size_t>(write(form) - form));
}

// Appends n / 10^places, and when the rest is not zero a point and the rest
// in `places` digits without its trailing zeros; "-" in front when negative.
// places is at most 9.
template <typename Out>
void AppendFixedPoint(bool negative, std::uint64_t n, int places, Out& out) {
  const std::uint64_t unit = kPowersOfTen[places];
  const std::uint64_t whole = n / unit;
  auto fraction = static_cast<std::uint32_t>(n % unit);
  int fraction_digits = places;
  while (fraction != 0 && fraction % 10 == 0) {
    fraction /= 10;
    --fraction_digits;
  }
  // Sign, 20 digits, the point and 9 places.
  AppendBounded<31>(out, [=](char16_t* p) {
    if (negative) *p++ = u'-';
    p = WriteDigits(whole, p);
    if (fraction == 0) return p;
    *p++ = u'.';
    return WriteDigitsOfWidth(fraction, fraction_digits, p);
  });
}

// Appends a double with 1E-04 <= |value| < 1E+15 as whole / 10^places, "-"
// in front when negative, for the fewest places from 0 to 6 at which
// take(magnitude, scaled, power, whole) accepts, where scaled is the computed
// magnitude * power and power is 10^places; take sets whole. False, appending
// nothing, when none does or the value is out of that range.
template <typename Take, typename Out>
bool AppendFewPlaces(double value, Take take, Out& out) {
  const double magnitude = value < 0 ? -value : value;
  if (!(magnitude >= 1e-4 && magnitude < 1e15)) return false;
  double power = 1;  // 10^places, exact
  for (int places = 0; places <= 6; ++places, power *= 10) {
    const double scaled = magnitude * power;
    if (scaled >= 1e15) return false;
    std::uint64_t whole;
    if (!take(magnitude, scaled, power, whole)) continue;
    AppendFixedPoint(value < 0, whole, places, out);
    return true;
  }
  return false;
}

// The significant digits of a finite, non-zero magnitude: the value is
// d1.d2d3... * 10^exponent.
struct SignificantDigits {
  char digits[24];
  int count = 0;  // no trailing zeros
  int exponent = 0;
};

// Reads to_chars' scientific form of a magnitude, text[0, end): "d.ddde+XX"
// or "de-XXX". The exponent has two or three digits, so it is found from the
// end, and the digits move in one copy.
inline void ReadScientific(const char* text, const char* end, SignificantDigits& out) {
  const char* e = end[-4] == 'e' ? end - 4 : end - 5;
  int exponent = (e[2] - '0') * 10 + (e[3] - '0');
  if (e + 5 == end) exponent = exponent * 10 + (e[4] - '0');
  out.exponent = e[1] == '-' ? -exponent : exponent;
  out.digits[0] = text[0];
  out.count = 1;
  if (e - text > 1) {  // "d.ddd"
    const int rest = static_cast<int>(e - text - 2);
    std::memcpy(out.digits + 1, text + 2, static_cast<std::size_t>(rest));
    out.count += rest;
  }
  while (out.count > 1 && out.digits[out.count - 1] == '0') --out.count;
}

// Writes d in the runtime's notation for a number of up to `digits`
// significant digits: fixed when the exponent is at least -4 and below
// `digits` ("0.0001", "123.45"), else "d.dddE+XX" with at least two exponent
// digits ("1E-05", "1.5E+300").
template <typename Out>
void AppendShaped(bool negative, const SignificantDigits& d, int digits, Out& out) {
  char text[48];
  char* q = text;
  if (negative) *q++ = '-';
  const auto copy = [&q, &d](int from, int to) {
    std::memcpy(q, d.digits + from, static_cast<std::size_t>(to - from));
    q += to - from;
  };
  if (d.exponent < -4 || d.exponent >= digits) {
    *q++ = d.digits[0];
    if (d.count > 1) {
      *q++ = '.';
      copy(1, d.count);
    }
    *q++ = 'E';
    *q++ = d.exponent < 0 ? '-' : '+';
    const int exponent = d.exponent < 0 ? -d.exponent : d.exponent;
    if (exponent >= 100) *q++ = static_cast<char>('0' + exponent / 100);
    q = WritePair(static_cast<unsigned>(exponent % 100), q);
  } else if (d.exponent >= 0) {
    const int whole = d.exponent + 1;  // digits before the point
    if (d.count <= whole) {
      copy(0, d.count);
      std::memset(q, '0', static_cast<std::size_t>(whole - d.count));
      q += whole - d.count;
    } else {
      copy(0, whole);
      *q++ = '.';
      copy(whole, d.count);
    }
  } else {
    const int zeros = -d.exponent;  // "0." and the zeros before the first digit
    std::memcpy(q, "0.0000", static_cast<std::size_t>(zeros + 1));
    q += zeros + 1;
    copy(0, d.count);
  }
  AppendAscii(text, q, out);
}

struct CalendarDay {
  int year;
  int month;
  int day;
};

// The calendar day of an OLE day number from 1/1/100 to 12/31/9999 in the
// proleptic Gregorian calendar: H. Hinnant's civil_from_days, counted from
// 3/1/0000 so that every day in range is positive and a leap day comes last.
inline CalendarDay CalendarDayOf(int ole_day) {
  const unsigned z = static_cast<unsigned>(ole_day + 693899);  // 12/30/1899 is day 693899
  const unsigned era = z / 146097;                             // 400-year cycles
  const unsigned day_of_era = z - era * 146097;
  const unsigned year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const unsigned day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const unsigned month_from_march = (5 * day_of_year + 2) / 153;
  const unsigned month = month_from_march < 10 ? month_from_march + 3 : month_from_march - 9;
  return {static_cast<int>(year_of_era + era * 400 + (month <= 2 ? 1 : 0)), static_cast<int>(month),
          static_cast<int>(day_of_year - (153 * month_from_march + 2) / 5 + 1)};
}

inline constexpr int kFirstDay = -657434;  // 1/1/100
inline constexpr int kLastDay = 2958465;   // 12/31/9999
inline constexpr int kSecondsPerDay = 86400;

// An OLE date split into its calendar day number and its time of day in
// 1/units_per_day steps, rounded to the nearest step (halves up). The whole
// days, truncated toward zero, pick the day; the absolute value of the
// fraction is the time, so -1.5 is 12/29/1899 at noon. A time that rounds up
// to a whole day moves to midnight of the next calendar day. A value with no
// calendar day from 1/1/100 to 12/31/9999 (NaN and infinities included, or
// one that rounds past the last day) raises 13 "Type mismatch".
struct DayAndTime {
  int day;
  int time;
};
inline DayAndTime SplitOleDate(double ole_date, int units_per_day) {
  // The negated test also catches NaN.
  if (!(ole_date > static_cast<double>(kFirstDay - 1) &&
        ole_date < static_cast<double>(kLastDay + 1))) {
    throw RuntimeError(kTypeMismatch);
  }
  int day = static_cast<int>(ole_date);  // truncated toward zero
  // The subtraction is exact, so the rounding below sees the stored fraction;
  // the product is not negative, so the conversion to int rounds it down.
  const double fraction = ole_date - day;
  int time = static_cast<int>((fraction < 0 ? -fraction : fraction) * units_per_day + 0.5);
  if (time == units_per_day) {
    time = 0;
    ++day;
    if (day > kLastDay) throw RuntimeError(kTypeMismatch);
  }
  return {day, time};
}

}  // namespace vornet::number_writing

#endif  // VORNET_RUNTIME_NUMBER_WRITING_H_
