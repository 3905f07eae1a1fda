/*
 * Converts the two bounds of a partition key between text, source values and 64-bit step counts.
 * BoundsFromText picks a parser by the key's family and returns steps together with the scale they
 * count in; BoundsFromValues first writes the values as text, so both ways in share the same
 * parsers and the same order check. KeyText turns steps back into text, and KeyLiteral wraps that
 * text for an engine. No state is kept between calls, but steps mean nothing without the KeyScale
 * they were made with, so the two must travel together.
 */
#include "export/partition_key.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <string_view>

#include "vornet/export/export_error.h"
#include "vornet/recordset/data_type.h"
#include "vornet/runtime/conversion.h"
#include "runtime/number_writing.h"
#include "runtime/ole_date.h"
#include "vornet/runtime/text.h"

namespace vornet {
namespace {

constexpr std::int64_t kMicrosPerSecond = 1000000;
constexpr std::int64_t kMicrosPerDay = 86400 * kMicrosPerSecond;
// 10^18 is the largest power of ten that a signed 64-bit integer holds; at a finer scale even the
// number 1 would overflow.
constexpr std::int32_t kMaxScale = 18;
// The OLE date's day 0, 12/30/1899, counted from 1970-01-01.
constexpr std::int64_t kOleEpochDay = -25569;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number as its text gives it: the digits with the point taken out, and
// how many of them stand after it.
struct NumberText {
  // Kept apart from the digits because the sign decides which way StepsOf rounds. "-12.50" is held
  // as negative, digits "125", fraction 1.
  bool negative = false;
  std::string digits;
  std::size_t fraction = 0;
};

// "[+-]digits[.digits]" with a digit on one side of the point at least.
std::optional<NumberText> ParseNumber(std::string_view text) {
  // Takes "5.", ".5" and "+5"; refuses "", "-", ".", "1.2.3", blanks and exponents such as "1e5".
  NumberText number;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) number.negative = text[i++] == '-';
  bool point = false;
  for (; i < text.size(); ++i) {
    if (IsDigit(text[i])) {
      number.digits += text[i];
      if (point) ++number.fraction;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (number.digits.empty()) return std::nullopt;
  // Trailing zeros of the fraction change nothing.
  while (number.fraction > 0 && number.digits.back() == '0') {
    // A fraction above zero means that digits is not empty, so back() has a character to read.
    // ".0" ends with no digits at all, which StepsOf counts as zero.
    number.digits.pop_back();
    --number.fraction;
  }
  return number;
}

// The number in steps of 10^-scale, rounded down (floor) or up; nullopt
// when it does not fit in 64 bits.
std::optional<std::int64_t> StepsOf(const NumberText& number, std::int32_t scale, bool up) {
  // The digits that count are the whole part and scale places after it. The loop pads with zeros
  // where the text has fewer: 12.5 at scale 3 keeps five digits, 1 2 5 0 0, and gives 12500.
  const std::size_t whole = number.digits.size() - number.fraction;
  const std::size_t kept = whole + static_cast<std::size_t>(scale);
  std::int64_t magnitude = 0;
  // Rounding works on the magnitude, so for a negative number "down" means away from zero: -12.34
  // at scale 1 keeps 123 and drops the 4, giving -124 rounded down and -123 rounded up.
  bool dropped = false;
  for (std::size_t i = 0; i < number.digits.size() || i < kept; ++i) {
    const int digit = i < number.digits.size() ? number.digits[i] - '0' : 0;
    if (i >= kept) {
      dropped |= digit != 0;
      continue;
    }
    if (__builtin_mul_overflow(magnitude, 10, &magnitude) ||
        __builtin_add_overflow(magnitude, digit, &magnitude)) {
      return std::nullopt;
    }
  }
  // Away from zero when the dropped digits lie on the side rounded to.
  if (dropped && up != number.negative && __builtin_add_overflow(magnitude, 1, &magnitude)) {
    return std::nullopt;
  }
  // The magnitude is at most INT64_MAX, so negating it cannot overflow. For the same reason the
  // text of INT64_MIN gives nullopt here, though IntegerOf reads it.
  return number.negative ? -magnitude : magnitude;
}

// The whole text must be used up and fit in 64 bits: "", "12x" and "1.0" give nullopt. from_chars
// takes a minus but no plus sign, so "+5" is no integer here, while ParseNumber reads it.
std::optional<std::int64_t> IntegerOf(std::string_view text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// Counts days in 400-year cycles of 146097 days whose years begin in March, so that a leap day
// comes last in its year. 2024-01-01 belongs to the year begun in March 2023: cycle 5, year 23 of
// it, day 306 of that year, which makes 5 * 146097 + 8706 - 719468 = 19723.
std::int64_t DaysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
  year -= month <= 2 ? 1 : 0;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t of_era = year - era * 400;
  const std::int64_t of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t of_cycle = of_era * 365 + of_era / 4 - of_era / 100 + of_year;
  return era * 146097 + of_cycle - 719468;
}

struct Civil {
  std::int64_t year;
  int month;
  int day;
};

// The inverse of DaysFromCivil. 19723 leads back to cycle 5 and day 8706 in it, then to year 23,
// day 306 and shifted month 10, which is January; months 1 and 2 belong to the next calendar year,
// so 2023 becomes 2024.
Civil CivilFromDays(std::int64_t days) {
  days += 719468;
  // Division truncates toward zero; the shift makes it round down for negative days, which keeps
  // of_cycle between 0 and 146096.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t of_cycle = days - era * 146097;
  const std::int64_t of_era =
      (of_cycle - of_cycle / 1460 + of_cycle / 36524 - of_cycle / 146096) / 365;
  const std::int64_t of_year = of_cycle - (365 * of_era + of_era / 4 - of_era / 100);
  const std::int64_t shifted = (5 * of_year + 2) / 153;
  const int day = static_cast<int>(of_year - (153 * shifted + 2) / 5 + 1);
  const int month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
  return {era * 400 + of_era + (month <= 2 ? 1 : 0), month, day};
}

// Exactly n digits at text[at], as a number.
std::optional<int> DigitsAt(std::string_view text, std::size_t at, std::size_t n) {
  // Too short a text gives nullopt, so ParseDateTime can ask for fixed positions before it knows
  // the length.
  if (at + n > text.size()) return std::nullopt;
  int value = 0;
  for (std::size_t i = at; i < at + n; ++i) {
    if (!IsDigit(text[i])) return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// A date or timestamp in ISO form: "YYYY-MM-DD", or with " HH:MM:SS" (or
// "T" between) and a fraction of up to six digits after it.
struct DateTimeText {
  bool has_time = false;
  std::int64_t micros = 0;  // from 1970-01-01 00:00:00
};

std::optional<DateTimeText> ParseDateTime(std::string_view text) {
  const auto year = DigitsAt(text, 0, 4);
  const auto month = DigitsAt(text, 5, 2);
  const auto day = DigitsAt(text, 8, 2);
  // The order of these tests matters: the three fields found mean at least ten characters, so
  // text[4] and text[7] exist, and the month is known to be 1 to 12 before DaysInMonth is asked
  // about it.
  if (!year || !month || !day || text[4] != '-' || text[7] != '-' || *year < 1 || *month < 1 ||
      *month > 12 || *day < 1 || *day > DaysInMonth(*year, *month)) {
    return std::nullopt;
  }
  DateTimeText parsed;
  parsed.micros = DaysFromCivil(*year, *month, *day) * kMicrosPerDay;
  if (text.size() == 10) return parsed;
  const auto hour = DigitsAt(text, 11, 2);
  const auto minute = DigitsAt(text, 14, 2);
  const auto second = DigitsAt(text, 17, 2);
  // The text is longer than ten characters here, so text[10] exists; text[13] and text[16] are
  // looked at only once the seconds were found behind them.
  if ((text[10] != ' ' && text[10] != 'T') || !hour || !minute || !second || text[13] != ':' ||
      text[16] != ':' || *hour > 23 || *minute > 59 || *second > 59) {
    return std::nullopt;
  }
  parsed.has_time = true;
  parsed.micros += (*hour * 3600 + *minute * 60 + *second) * kMicrosPerSecond;
  if (text.size() == 19) return parsed;
  // The seconds end at the 19th character and a text of just 19 has returned, so at least 20 are
  // left and the subtraction cannot wrap.
  const std::size_t digits = text.size() - 20;
  if (text[19] != '.' || digits < 1 || digits > 6) return std::nullopt;
  const auto fraction = DigitsAt(text, 20, digits);
  if (!fraction) return std::nullopt;
  std::int64_t micros = *fraction;
  // Fills the fraction up to six places: ".25" is read as 25 and becomes 250000 microseconds.
  for (std::size_t i = digits; i < 6; ++i) micros *= 10;
  parsed.micros += micros;
  return parsed;
}

// Never returns, which lets callers dereference their parsed optional right after the check.
[[noreturn]] void RefuseBound(const char* which, const std::string& text, const char* form,
                              const std::string& column) {
  throw UsageError(std::string("the ") + which + " bound '" + text + "' is no " + form +
                   ", which the key column '" + column + "' needs");
}

const char* FormOf(KeyFamily family) {
  switch (family) {
    case KeyFamily::kInteger:
      return "64-bit integer";
    case KeyFamily::kNumber:
      return "number (digits, a point, digits)";
    case KeyFamily::kDate:
    case KeyFamily::kDateTime:
      return "date (YYYY-MM-DD) or timestamp (YYYY-MM-DD HH:MM:SS)";
    case KeyFamily::kAny:
      break;
  }
  return "integer, number, date or timestamp";
}

// The family that a bound's text is of, for a key whose type does not say.
KeyFamily FamilyOfText(const std::string& text) {
  // Integers are tried first because ParseNumber would take them too. A text of neither form is
  // passed on as a date, and DateTimeBounds refuses it if it is none.
  if (IntegerOf(text)) return KeyFamily::kInteger;
  if (ParseNumber(text)) return KeyFamily::kNumber;
  return KeyFamily::kDateTime;
}

KeyBounds Ordered(KeyBounds bounds, const std::string& lower, const std::string& upper) {
  // Equal bounds pass and leave a single step to split. The steps are compared, but the message
  // shows the texts they came from.
  if (bounds.lower > bounds.upper) {
    throw UsageError("the lower bound " + lower + " is above the upper bound " + upper);
  }
  return bounds;
}

KeyBounds NumberBounds(const std::string& lower, const std::string& upper,
                       const std::string& column) {
  const auto low = ParseNumber(lower);
  if (!low) RefuseBound("lower", lower, FormOf(KeyFamily::kNumber), column);
  const auto high = ParseNumber(upper);
  if (!high) RefuseBound("upper", upper, FormOf(KeyFamily::kNumber), column);
  // The finest of the bounds' steps that counts both in 64 bits; finer
  // still while the span holds few steps, so that close bounds still split.
  constexpr std::int64_t kEnoughSteps = std::int64_t{1} << 32;
  // Starts from the longer fraction: "1.5" and "2.25" begin at scale 2, as 150 and 225. The loop
  // then gives up one place at a time until both fit.
  std::int32_t scale = static_cast<std::int32_t>(std::min<std::size_t>(
      std::max(low->fraction, high->fraction), static_cast<std::size_t>(kMaxScale)));
  KeyBounds bounds{{KeyKind::kNumber, scale}, 0, 0};
  for (;; --scale) {
    // The lower bound rounds down and the upper one up, so the steps still enclose both when
    // digits are dropped.
    const auto from = StepsOf(*low, scale, false);
    const auto to = StepsOf(*high, scale, true);
    if (from && to) {
      bounds = {{KeyKind::kNumber, scale}, *from, *to};
      break;
    }
    if (scale == 0) {
      throw UsageError("the bounds " + lower + " and " + upper + " of the key column '" + column +
                       "' are too large to split");
    }
  }
  // Bounds 0 and 1 start at scale 0 with a span of 1. Each further place multiplies the span by
  // ten until it is no longer below 2^32, here at scale 10 with a span of 10000000000. Without
  // this, neighbouring whole numbers would leave no boundary between them.
  for (std::int32_t finer = scale + 1; finer <= kMaxScale; ++finer) {
    std::int64_t span = 0;
    if (__builtin_sub_overflow(bounds.upper, bounds.lower, &span) || span >= kEnoughSteps) break;
    const auto from = StepsOf(*low, finer, false);
    const auto to = StepsOf(*high, finer, true);
    if (!from || !to) break;
    bounds = {{KeyKind::kNumber, finer}, *from, *to};
  }
  return Ordered(bounds, lower, upper);
}

KeyBounds DateTimeBounds(const std::string& lower, const std::string& upper,
                         const std::string& column) {
  const auto low = ParseDateTime(lower);
  if (!low) RefuseBound("lower", lower, FormOf(KeyFamily::kDateTime), column);
  const auto high = ParseDateTime(upper);
  if (!high) RefuseBound("upper", upper, FormOf(KeyFamily::kDateTime), column);
  // Dates split by days; a time on either bound splits both by microseconds.
  if (!low->has_time && !high->has_time) {
    // Without a time, micros is an exact multiple of a day, so the division leaves no remainder,
    // before 1970 either. "2024-01-01" becomes 19723.
    return Ordered({{KeyKind::kDate, 0}, low->micros / kMicrosPerDay, high->micros / kMicrosPerDay},
                   lower, upper);
  }
  return Ordered({{KeyKind::kTimestamp, 0}, low->micros, high->micros}, lower, upper);
}

// A value a source read as a bound's text in its family's form.
std::string TextOf(const Value& value, KeyFamily family) {
  switch (value.kind()) {
    case Value::Kind::kInteger:
      return std::to_string(value.integer());
    case Value::Kind::kDouble:
    case Value::Kind::kSingle: {
      // A single is widened first and written with the digits of the double: 0.1 held as a single
      // gives 0.10000000149011612.
      const double number =
          value.kind() == Value::Kind::kDouble ? value.floating() : double{value.single()};
      // Fixed notation is needed because ParseNumber takes no exponent. The largest double has 309
      // digits before its point, which the buffer holds; NaN and infinity come out as words that
      // ParseNumber refuses.
      char buffer[400];
      const auto [end, error] =
          std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
      return error == std::errc() ? std::string(buffer, end) : std::string("?");
    }
    case Value::Kind::kCurrency: {
      Text text;
      AppendCurrency(value.currency(), text);
      return ToUtf8(text);
    }
    case Value::Kind::kDecimal: {
      Text text;
      AppendDecimal(value.decimal(), text);
      return ToUtf8(text);
    }
    case Value::Kind::kDate: {
      const number_writing::DayAndTime split =
          number_writing::SplitOleDate(value.date(), number_writing::kSecondsPerDay);
      const std::int64_t days = split.day + kOleEpochDay;
      std::string text = KeyText({KeyKind::kDate, 0}, days);
      // A date column's values are whole days.
      if (family == KeyFamily::kDate) return text;
      // The time is written even at midnight, so these keys split by microseconds and not by days.
      return KeyText({KeyKind::kTimestamp, 0},
                     days * kMicrosPerDay + std::int64_t{split.time} * kMicrosPerSecond);
    }
    case Value::Kind::kText:
      return ToUtf8(value.text());
    default:
      // No parser accepts this text, so a value of another kind ends in a refusal instead of a
      // bound.
      return "?";
  }
}

}  // namespace

// Sets family only when it returns nullptr; for a refused type the caller's value stays as it was.
const char* KeyTypeProblem(std::int32_t data_type, KeyFamily& family) {
  switch (data_type) {
    case adTinyInt:
    case adSmallInt:
    case adInteger:
    case adBigInt:
    case adUnsignedTinyInt:
    case adUnsignedSmallInt:
    case adUnsignedInt:
    case adUnsignedBigInt:
      family = KeyFamily::kInteger;
      return nullptr;
    case adSingle:
    case adDouble:
    case adCurrency:
    case adDecimal:
    case adNumeric:
    case adVarNumeric:
      family = KeyFamily::kNumber;
      return nullptr;
    case adDBDate:
      family = KeyFamily::kDate;
      return nullptr;
    case adDate:
    case adDBTimeStamp:
    case adFileTime:
      family = KeyFamily::kDateTime;
      return nullptr;
    case adEmpty:
    case adVariant:
      family = KeyFamily::kAny;
      return nullptr;
    case adDBTime:
      return "a time of day";
    case adBoolean:
      return "a Boolean";
    default:
      return "text or bytes";
  }
}

KeyBounds BoundsFromText(KeyFamily family, const std::string& lower, const std::string& upper,
                         const std::string& column) {
  // Here the bounds decide. "1" with "2.5" splits as numbers; a date on one side makes both sides
  // dates, so "5" with "2024-01-01" is refused.
  if (family == KeyFamily::kAny) {
    const KeyFamily low = FamilyOfText(lower);
    const KeyFamily high = FamilyOfText(upper);
    family = low == high                                                     ? low
             : (low == KeyFamily::kDateTime || high == KeyFamily::kDateTime) ? KeyFamily::kDateTime
                                                                             : KeyFamily::kNumber;
  }
  switch (family) {
    case KeyFamily::kInteger: {
      const auto low = IntegerOf(lower);
      if (!low) RefuseBound("lower", lower, FormOf(family), column);
      const auto high = IntegerOf(upper);
      if (!high) RefuseBound("upper", upper, FormOf(family), column);
      return Ordered({{KeyKind::kInteger, 0}, *low, *high}, lower, upper);
    }
    case KeyFamily::kNumber:
      return NumberBounds(lower, upper, column);
    case KeyFamily::kDate:
    case KeyFamily::kDateTime:
    case KeyFamily::kAny:
      break;
  }
  return DateTimeBounds(lower, upper, column);
}

KeyBounds BoundsFromValues(KeyFamily family, const Value& least, const Value& greatest,
                           const std::string& column) {
  const std::string lower = TextOf(least, family);
  const std::string upper = TextOf(greatest, family);
  // An integer column's least and greatest keys are integers; a number
  // column's may be too, and then split as numbers.
  const bool integers =
      least.kind() == Value::Kind::kInteger && greatest.kind() == Value::Kind::kInteger;
  if (family == KeyFamily::kInteger && !integers) {
    throw UsageError("the key column '" + column + "' holds values that are no integers (" + lower +
                     " to " + upper + ")");
  }
  try {
    // A refusal from here would speak of a lower or upper bound that nobody gave, so the catch
    // replaces it with one about the column's values.
    return BoundsFromText(family, lower, upper, column);
  } catch (const XmlError&) {
    throw UsageError("the key column '" + column + "' holds values (" + lower + " to " + upper +
                     ") that cannot be split into ranges; SQLite dates are split as ISO text "
                     "(YYYY-MM-DD, YYYY-MM-DD HH:MM:SS)");
  }
}

std::string KeyText(const KeyScale& key, std::int64_t steps) {
  switch (key.kind) {
    case KeyKind::kInteger:
      return std::to_string(steps);
    case KeyKind::kNumber: {
      const bool negative = steps < 0;
      // The magnitude in unsigned arithmetic, which holds that of INT64_MIN.
      const std::uint64_t magnitude =
          negative ? 0 - static_cast<std::uint64_t>(steps) : static_cast<std::uint64_t>(steps);
      std::string digits = std::to_string(magnitude);
      const auto scale = static_cast<std::size_t>(key.scale);
      // Puts zeros in front until a digit stands before the point: 5 steps at scale 2 become "005"
      // and then "0.05".
      if (digits.size() <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
      if (scale > 0) digits.insert(digits.size() - scale, 1, '.');
      return negative ? "-" + digits : digits;
    }
    case KeyKind::kDate:
    case KeyKind::kTimestamp:
      break;
  }
  const std::int64_t micros = key.kind == KeyKind::kDate ? steps * kMicrosPerDay : steps;
  // Floor division, so that a time before 1970 counts back from its day.
  std::int64_t days = micros / kMicrosPerDay;
  // One microsecond before 1970 leaves a remainder of -1, which turns into 86399999999 on day -1:
  // 1969-12-31 23:59:59.999999.
  std::int64_t of_day = micros % kMicrosPerDay;
  if (of_day < 0) {
    of_day += kMicrosPerDay;
    --days;
  }
  const Civil civil = CivilFromDays(days);
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02d", static_cast<long long>(civil.year),
                civil.month, civil.day);
  std::string out = text;
  if (key.kind == KeyKind::kDate) return out;
  const std::int64_t seconds = of_day / kMicrosPerSecond;
  std::snprintf(text, sizeof text, " %02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  out += text;
  if (const std::int64_t fraction = of_day % kMicrosPerSecond; fraction != 0) {
    std::snprintf(text, sizeof text, ".%06lld", static_cast<long long>(fraction));
    // The fraction is not zero, so stripping zeros stops at a digit before it reaches the point:
    // ".250000" becomes ".25".
    std::string digits = text;
    while (digits.back() == '0') digits.pop_back();
    out += digits;
  }
  return out;
}

std::string KeyLiteral(SourceLocation::Kind engine, const KeyScale& key, std::int64_t steps) {
  const std::string text = KeyText(key, steps);
  // Numbers are written alike for each engine; only dates and timestamps depend on the switch
  // below.
  if (key.kind == KeyKind::kInteger || key.kind == KeyKind::kNumber) return text;
  const bool date = key.kind == KeyKind::kDate;
  switch (engine) {
    case SourceLocation::Kind::kSqlite:
      return "'" + text + "'";
    case SourceLocation::Kind::kOdbc:
      return (date ? "{d '" : "{ts '") + text + "'}";
    case SourceLocation::Kind::kPostgres:
    case SourceLocation::Kind::kMariadb:
      break;
  }
  return (date ? "DATE '" : "TIMESTAMP '") + text + "'";
}

}  // namespace vornet
