/*
 * Turns calendar fields or SQL text into OLE dates, which count days from 12/30/1899 and hold the
 * time as a fraction of a day. The parsers check only layout and digits, then hand the numbers to
 * OleDateOf or OleTimeOf, which check the ranges. The result is written last, so a refused input
 * leaves out unchanged.
 */
#include "runtime/ole_date.h"

#include <cstddef>

namespace vornet {
namespace {

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

}  // namespace

// month must be 1 to 12, as it indexes the table directly; OleDateOf tests it before calling.
int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

namespace {

constexpr int kSecondsPerDay = 86400;

// Days from 12/30/1899 to a valid day: H. Hinnant's days_from_civil, counted
// from 3/1/0000 so that a leap day comes last in its year.
int OleDayOf(int year, int month, int day) {
  const int y = month <= 2 ? year - 1 : year;
  const int era = y / 400;  // y >= 99 here, so no rounding toward zero below 0
  const int year_of_era = y - era * 400;
  // With March as month 0, (153 * m + 2) / 5 gives the days before month m: 0, 31, 61, 92 and so
  // on.
  const int day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // For 1/1/1900, y is 1899, era 4 and day_of_era 109513, so the result is 584388 + 109513 -
  // 693899 = 2.
  return era * 146097 + day_of_era - 693899;  // 12/30/1899 is day 693899
}

// A second of 59.999 passes, but a leap second written as 60 does not.
bool ValidTime(int hour, int minute, double second) {
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second < 60;
}

// Reads exactly `count` digits at text[at...] into value.
bool ReadDigits(std::string_view text, std::size_t at, std::size_t count, int& value) {
  if (at + count > text.size()) return false;
  value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

// "HH:MM:SS[.fraction]" and nothing after it.
bool ReadTime(std::string_view text, int& hour, int& minute, double& second) {
  int whole_second = 0;
  // The size test comes first because the colon tests index the text directly.
  if (text.size() < 8 || text[2] != ':' || text[5] != ':' || !ReadDigits(text, 0, 2, hour) ||
      !ReadDigits(text, 3, 2, minute) || !ReadDigits(text, 6, 2, whole_second)) {
    return false;
  }
  second = whole_second;
  if (text.size() == 8) return true;
  if (text[8] != '.' || text.size() == 9) return false;
  double scale = 0.1;
  for (std::size_t i = 9; i < text.size(); ++i, scale /= 10) {
    if (text[i] < '0' || text[i] > '9') return false;
    second += (text[i] - '0') * scale;
  }
  return true;
}

// Looks at the first ten characters only; the caller decides what may follow them.
bool ReadDay(std::string_view text, int& year, int& month, int& day) {
  return text.size() >= 10 && text[4] == '-' && text[7] == '-' && ReadDigits(text, 0, 4, year) &&
         ReadDigits(text, 5, 2, month) && ReadDigits(text, 8, 2, day);
}

}  // namespace

bool OleDateOf(int year, int month, int day, int hour, int minute, double second, double& out) {
  if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month) || !ValidTime(hour, minute, second)) {
    return false;
  }
  const double time = (hour * 3600 + minute * 60 + second) / kSecondsPerDay;
  const int ole_day = OleDayOf(year, month, day);
  // Before day 0 the time is subtracted, since its size is read apart from the sign: 12/28/1899 at
  // 06:00 is -2.25, not -1.75.
  out = ole_day >= 0 ? ole_day + time : ole_day - time;
  return true;
}

bool OleTimeOf(int hour, int minute, double second, double& out) {
  if (!ValidTime(hour, minute, second)) return false;
  out = (hour * 3600 + minute * 60 + second) / kSecondsPerDay;
  return true;
}

bool ParseSqlDate(std::string_view text, double& out) {
  int year, month, day;
  return text.size() == 10 && ReadDay(text, year, month, day) &&
         OleDateOf(year, month, day, 0, 0, 0, out);
}

bool ParseSqlTimestamp(std::string_view text, double& out) {
  int year, month, day, hour = 0, minute = 0;
  double second = 0;
  if (!ReadDay(text, year, month, day)) return false;
  // A bare date keeps the zeros set above and means midnight; a separator with nothing after it
  // fails in ReadTime.
  if (text.size() > 10 &&
      ((text[10] != ' ' && text[10] != 'T') || !ReadTime(text.substr(11), hour, minute, second))) {
    return false;
  }
  return OleDateOf(year, month, day, hour, minute, second, out);
}

bool ParseSqlTime(std::string_view text, double& out) {
  int hour, minute;
  double second;
  return ReadTime(text, hour, minute, second) && OleTimeOf(hour, minute, second, out);
}

}  // namespace vornet
