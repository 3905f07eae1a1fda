#include "vornet/runtime/xsd_conversion.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "runtime/number_writing.h"
#include "runtime/ole_date.h"

// The XML Schema forms:
//
// Double    std::to_chars' shortest digits that read back as the value, in the
//           classic notation (fixed when the exponent is -4 to 14, else
//           "d.dddE+XX"), which is a valid xs:double lexical form. Zero keeps
//           its sign ("0", "-0"); "INF", "-INF", "NaN".
// Single    the same with float's shortest digits, fixed up to exponent 6.
// Boolean   "true", "false".
// Date      the classic decoding of the OLE date (truncated whole days, the
//           absolute fraction as the time of day), to the millisecond;
//           "YYYY-MM-DD", "hh:mm:ss[.f]" or both joined by "T", where the
//           fraction of a second has one to three digits without trailing
//           zeros and is left out when it is zero.

namespace vornet {
namespace {

using number_writing::AppendBounded;
using number_writing::AppendLiteral;
using number_writing::AppendShaped;
using number_writing::CalendarDay;
using number_writing::CalendarDayOf;
using number_writing::ReadScientific;
using number_writing::SignificantDigits;
using number_writing::SplitOleDate;
using number_writing::WriteDigitsOfWidth;
using number_writing::WritePair;

constexpr int kMillisecondsPerDay = 86400 * 1000;

// The forms that are not numbers, and zero of either sign; false for any
// other value.
template <typename Float, typename Out>
bool AppendXsdSpecial(Float value, Out& out) {
  if (std::isnan(value)) {
    AppendLiteral("NaN", out);
  } else if (std::isinf(value)) {
    value < 0 ? AppendLiteral("-INF", out) : AppendLiteral("INF", out);
  } else if (value == 0) {
    std::signbit(value) ? AppendLiteral("-0", out) : AppendLiteral("0", out);
  } else {
    return false;
  }
  return true;
}

// Appends a double that some decimal of at most 6 places reads back as, with
// 1E-04 <= |value| < 1E+15 (amounts, prices, whole numbers), in the fewest
// places; false for any other. If w / 10^k reads back as the value, the
// computed value * 10^k lies within a few units of its last place of w, so
// the loop skips a place count only where no such w exists, and the one
// division proves the candidate: IEEE division of the exact w by the exact
// 10^k rounds as a reader of the text does. In this range no two k-place
// decimals read back as one double, so the digits are to_chars' shortest.
template <typename Out>
bool AppendShortDecimal(double value, Out& out) {
  return number_writing::AppendFewPlaces(
      value,
      [](double magnitude, double scaled, double power, std::uint64_t& whole) {
        whole = static_cast<std::uint64_t>(scaled + 0.5);
        const double gap = scaled - static_cast<double>(whole);
        const double tolerance = scaled * 0x1p-50;
        if (gap > tolerance || -gap > tolerance) return false;
        return static_cast<double>(whole) / power == magnitude;
      },
      out);
}

template <typename Float, typename Out>
void AppendShortest(Float value, int fixed_digits, Out& out) {
  if (AppendXsdSpecial(value, out)) return;
  if constexpr (std::is_same_v<Float, double>) {
    if (AppendShortDecimal(value, out)) return;
  }
  char text[40];
  const Float magnitude = value < 0 ? -value : value;
  const char* end =
      std::to_chars(text, text + sizeof(text), magnitude, std::chars_format::scientific).ptr;
  SignificantDigits digits;
  ReadScientific(text, end, digits);
  AppendShaped(value < 0, digits, fixed_digits, out);
}

// Writes the calendar day as "YYYY-MM-DD" at p.
char16_t* WriteCalendarDay(int day, char16_t* p) {
  const CalendarDay calendar = CalendarDayOf(day);
  const auto year = static_cast<unsigned>(calendar.year);
  p = WritePair(year % 100, WritePair(year / 100, p));
  *p++ = u'-';
  p = WritePair(static_cast<unsigned>(calendar.month), p);
  *p++ = u'-';
  return WritePair(static_cast<unsigned>(calendar.day), p);
}

// Writes a time of day in milliseconds as "hh:mm:ss[.f]" at p.
char16_t* WriteTimeOfDay(int milliseconds, char16_t* p) {
  const auto seconds = static_cast<unsigned>(milliseconds) / 1000;
  const unsigned minutes = seconds / 60;
  p = WritePair(minutes / 60, p);
  *p++ = u':';
  p = WritePair(minutes % 60, p);
  *p++ = u':';
  p = WritePair(seconds % 60, p);
  unsigned fraction = static_cast<unsigned>(milliseconds) % 1000;
  if (fraction == 0) return p;
  int width = 3;
  for (; fraction % 10 == 0; fraction /= 10) --width;
  *p++ = u'.';
  return WriteDigitsOfWidth(fraction, width, p);
}

template <typename Out>
XsdType AppendXsdDateTo(double ole_date, DateForm form, Out& out) {
  const number_writing::DayAndTime split = SplitOleDate(ole_date, kMillisecondsPerDay);
  const int day = split.day;
  const int milliseconds = split.time;
  XsdType type = XsdType::kDateTime;
  if (form == DateForm::kDate && milliseconds == 0) type = XsdType::kDate;
  if (form == DateForm::kTime && day == 0) type = XsdType::kTime;
  // At most "9999-12-31T23:59:59.999".
  AppendBounded<23>(out, [day, milliseconds, type](char16_t* p) {
    if (type != XsdType::kTime) p = WriteCalendarDay(day, p);
    if (type == XsdType::kDate) return p;
    if (type == XsdType::kDateTime) *p++ = u'T';
    return WriteTimeOfDay(milliseconds, p);
  });
  return type;
}

// A reader of SQLite's date and time text, one field at a time.
class DateTextReader {
 public:
  explicit DateTextReader(std::string_view text) : text_(text) {}

  bool AtEnd() const { return at_ == text_.size(); }
  bool Peek(char c) const { return at_ < text_.size() && text_[at_] == c; }
  bool Take(char c) {
    if (!Peek(c)) return false;
    ++at_;
    return true;
  }
  // Exactly `width` digits, no more than `max`.
  bool Number(int width, int max, int& value) {
    if (text_.size() - at_ < static_cast<std::size_t>(width)) return false;
    value = 0;
    for (int i = 0; i < width; ++i) {
      const char c = text_[at_ + static_cast<std::size_t>(i)];
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
    }
    at_ += static_cast<std::size_t>(width);
    return value <= max;
  }
  bool Digit() const { return at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9'; }
  void Skip(std::size_t count = 1) { at_ += count; }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// "HH:MM[:SS[.S...]]"; seconds tells whether ":SS" was there.
bool ReadTime(DateTextReader& in, bool& seconds) {
  int value;
  if (!(in.Number(2, 23, value) && in.Take(':') && in.Number(2, 59, value))) return false;
  seconds = in.Take(':');
  if (!seconds) return true;
  if (!in.Number(2, 59, value)) return false;
  if (!in.Take('.')) return true;
  if (!in.Digit()) return false;
  while (in.Digit()) in.Skip();
  return true;
}

// An optional "Z" or "+HH:MM" / "-HH:MM" of at most 14 hours.
bool ReadZone(DateTextReader& in) {
  if (in.Take('Z') || in.AtEnd()) return true;
  if (!in.Take('+') && !in.Take('-')) return false;
  int hours, minutes;
  return in.Number(2, 14, hours) && in.Take(':') && in.Number(2, 59, minutes) &&
         (hours < 14 || minutes == 0);
}

// The value of the two ASCII digits at p, or a value above 99 when either
// is not a digit.
inline unsigned TwoDigits(const char* p) {
  const unsigned tens = static_cast<unsigned char>(p[0]) - unsigned{'0'};
  const unsigned ones = static_cast<unsigned char>(p[1]) - unsigned{'0'};
  return tens > 9 || ones > 9 ? 100 : tens * 10 + ones;
}

// Whether the ten units at the start of text, with a '-' at 4, are a
// "YYYY-MM-DD" with a day that its month has and a year from 0001. Read
// without the reader below, as every field of a date column pays for it.
bool IsDayText(std::string_view text) {
  const char* p = text.data();
  if (p[7] != '-') return false;
  const unsigned century = TwoDigits(p);
  const unsigned year_of_century = TwoDigits(p + 2);
  const unsigned month = TwoDigits(p + 5);
  const unsigned day = TwoDigits(p + 8);
  if (century > 99 || year_of_century > 99 || month - 1 > 11 || day - 1 > 30) return false;
  const int year = static_cast<int>(century * 100 + year_of_century);
  return year >= 1 &&
         (day <= 28 || static_cast<int>(day) <= DaysInMonth(year, static_cast<int>(month)));
}

template <typename Out>
XsdType AppendXsdDateFromTextTo(std::string_view utf8, Out& out) {
  DateTextReader in(utf8);
  bool has_date = false;
  bool has_time = false;
  bool seconds = false;
  std::size_t time_at = 0;
  if (utf8.size() >= 10 && utf8[4] == '-') {
    if (!IsDayText(utf8)) return XsdType::kString;
    if (utf8.size() == 10) {  // the commonest: a day alone
      char16_t* to = ExtendText(out, 10);
      for (std::size_t i = 0; i < 10; ++i) to[i] = static_cast<char16_t>(utf8[i]);
      return XsdType::kDate;
    }
    in.Skip(10);
    has_date = true;
    if (in.Take('T') || in.Take(' ')) {
      if (!ReadTime(in, seconds)) return XsdType::kString;
      has_time = true;
      time_at = 11;
    }
  } else {
    if (!ReadTime(in, seconds)) return XsdType::kString;
    has_time = true;
  }
  // "HH:MM" stands at the start of the time; what follows it is copied after
  // the ":00" that a time without seconds gets.
  const std::size_t minutes_end = time_at + 5;
  if (has_time && !ReadZone(in)) return XsdType::kString;
  if (!in.AtEnd()) return XsdType::kString;

  // The text is ASCII: every unit copies as it is, with "T" for the space,
  // and ":00" after the minutes of a time without seconds.
  const bool add_seconds = has_time && !seconds;
  char16_t* to = ExtendText(out, utf8.size() + (add_seconds ? 3 : 0));
  const std::size_t head = add_seconds ? minutes_end : utf8.size();
  for (std::size_t i = 0; i < head; ++i) to[i] = static_cast<char16_t>(utf8[i]);
  if (has_date && has_time) to[10] = u'T';
  if (add_seconds) {
    to += head;
    *to++ = u':';
    *to++ = u'0';
    *to++ = u'0';
    for (std::size_t i = head; i < utf8.size(); ++i) *to++ = static_cast<char16_t>(utf8[i]);
  }
  if (has_date && has_time) return XsdType::kDateTime;
  return has_date ? XsdType::kDate : XsdType::kTime;
}

// The server's text in the form AppendXsdDateFromTextTo reads: the fraction
// of a second without its trailing zeros, a zone of hours alone with ":00".
// False for text too long to be a date, or a zone with seconds.
bool NormalizeServerDateText(std::string_view text, char (&to)[40], std::size_t& size) {
  if (text.size() > 32) return false;
  // A zone's sign stands after the date's own hyphens.
  const bool has_date = text.size() >= 10 && text[4] == '-';
  // Searched by hand: the library's find_first_of looks each unit up in the
  // set with a call of its own, and every timestamp pays for it.
  std::size_t zone = has_date ? 10 : 0;
  while (zone < text.size() && text[zone] != '+' && text[zone] != '-' && text[zone] != 'Z') ++zone;
  std::string_view body = text.substr(0, zone);
  std::string_view offset = text.substr(zone);
  if (const std::size_t point = body.find('.'); point != std::string_view::npos) {
    std::size_t end = body.size();
    while (end > point + 1 && body[end - 1] == '0') --end;
    body = body.substr(0, end == point + 1 ? point : end);
  }
  std::size_t at = body.copy(to, body.size());
  if (offset.size() == 3 || offset.size() == 6) {  // "+HH", "+HH:MM"
    at += offset.copy(to + at, offset.size());
    if (offset.size() == 3) at += std::string_view(":00").copy(to + at, 3);
  } else if (offset.size() == 9) {  // "+HH:MM:SS"
    if (offset.substr(6) != ":00") return false;
    at += offset.copy(to + at, 6);
  } else {
    at += offset.copy(to + at, offset.size());  // "Z", or what the reader refuses
  }
  size = at;
  return true;
}

template <typename Out>
XsdType AppendXsdDateFromServerTextTo(std::string_view utf8, Out& out) {
  char normalized[40];
  std::size_t size = 0;
  if (!NormalizeServerDateText(utf8, normalized, size)) return XsdType::kString;
  return AppendXsdDateFromTextTo(std::string_view(normalized, size), out);
}

}  // namespace

bool IsWrittenDoubleText(std::string_view text) {
  std::size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
  const std::size_t whole_at = at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  const std::size_t whole_digits = at - whole_at;
  if (whole_digits == 0 || whole_digits > 15) return false;
  const bool zero_whole = text[whole_at] == '0';
  if (zero_whole && whole_digits != 1) return false;
  std::size_t significant = zero_whole ? 0 : whole_digits;
  if (at < text.size()) {
    if (text[at] != '.') return false;
    const std::size_t fraction_at = ++at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    if (at != text.size() || at == fraction_at || text[at - 1] == '0') return false;
    std::size_t first = fraction_at;
    if (zero_whole) {
      while (text[first] == '0') ++first;  // stops at the last digit, not a zero
      if (first - fraction_at > 3) return false;  // below 1E-04
    }
    significant += at - first;
  }
  // Zero, of either sign, has no significant digit.
  return significant != 0 && significant <= 15;
}

void AppendXsdDouble(double value, Text& out) { AppendShortest(value, 15, out); }
void AppendXsdDouble(double value, TextBuffer& out) { AppendShortest(value, 15, out); }
void AppendXsdSingle(float value, Text& out) { AppendShortest(value, 7, out); }
void AppendXsdSingle(float value, TextBuffer& out) { AppendShortest(value, 7, out); }
XsdType AppendXsdDate(double ole_date, DateForm form, Text& out) {
  return AppendXsdDateTo(ole_date, form, out);
}
XsdType AppendXsdDate(double ole_date, DateForm form, TextBuffer& out) {
  return AppendXsdDateTo(ole_date, form, out);
}
XsdType AppendXsdDateFromText(std::string_view utf8, Text& out) {
  return AppendXsdDateFromTextTo(utf8, out);
}
XsdType AppendXsdDateFromText(std::string_view utf8, TextBuffer& out) {
  return AppendXsdDateFromTextTo(utf8, out);
}

XsdType AppendXsdDateFromServerText(std::string_view utf8, Text& out) {
  return AppendXsdDateFromServerTextTo(utf8, out);
}
XsdType AppendXsdDateFromServerText(std::string_view utf8, TextBuffer& out) {
  return AppendXsdDateFromServerTextTo(utf8, out);
}

}  // namespace vornet
