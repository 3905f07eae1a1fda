/*
 * Checks the two text forms of each value, the classic one and the one for XML Schema datatypes,
 * against fixed tables and against large random samples. Most xsd texts go through BothSinks,
 * which writes them to a Text and to a TextBuffer and demands the same result. They are then
 * judged by something independent of the writer: libxml2's datatype check, the standard library's
 * number parsing, or a separate day count. The random tests use fixed seeds, so a failure comes
 * back on the next run.
 */
#include "vornet/runtime/xsd_conversion.h"

#include <gtest/gtest.h>
#include <libxml/xmlschemastypes.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "vornet/runtime/conversion.h"
#include "vornet/runtime/text_buffer.h"
#include "vornet/runtime/xml_error.h"

namespace vornet {
namespace {

using testing::ErrorOf;

// libxml2's own reading of the built-in datatypes: the xsd forms must be
// valid lexical forms of the type they claim.
bool IsValidAs(const char* type, const std::string& text) {
  // The built-in types have to be registered before the lookup below can find one. A local static
  // does that once, on the first call, and the comma expression gives it a value to hold.
  static const bool initialised = (xmlSchemaInitTypes(), true);
  (void)initialised;
  xmlSchemaTypePtr schema_type = xmlSchemaGetPredefinedType(
      reinterpret_cast<const xmlChar*>(type),
      reinterpret_cast<const xmlChar*>("http://www.w3.org/2001/XMLSchema"));
  // An unknown type name, such as the "?" from TypeName, counts as invalid and so fails the
  // calling check.
  if (schema_type == nullptr) return false;
  xmlSchemaValPtr value = nullptr;
  const int result = xmlSchemaValPredefTypeNode(
      schema_type, reinterpret_cast<const xmlChar*>(text.c_str()), &value, nullptr);
  // A successful check allocates a parsed value that belongs to the caller. After a failure the
  // pointer is still null, which the free function accepts.
  xmlSchemaFreeValue(value);
  // Zero means valid; a positive result is a validation error and a negative one an internal
  // error, and both count as invalid here.
  return result == 0;
}

const char* TypeName(XsdType type) {
  // There is no default label, so a compiler can warn when a new type is added without a name.
  // These names are looked up in the XML Schema namespace and must match its spelling exactly,
  // including case.
  switch (type) {
    case XsdType::kString:
      return "string";
    case XsdType::kBoolean:
      return "boolean";
    case XsdType::kLong:
      return "long";
    case XsdType::kDouble:
      return "double";
    case XsdType::kFloat:
      return "float";
    case XsdType::kDecimal:
      return "decimal";
    case XsdType::kDate:
      return "date";
    case XsdType::kTime:
      return "time";
    case XsdType::kDateTime:
      return "dateTime";
    case XsdType::kBase64Binary:
      return "base64Binary";
  }
  return "?";
}

// Runs append on both sinks and checks that they agree; returns the text.
template <typename Append>
std::string BothSinks(Append append) {
  // Both sinks start with one character, so a writer that replaces the contents instead of adding
  // to them is noticed. The callable runs twice, once for each sink type, and therefore has to
  // accept both.
  Text out = u"<";
  append(out);
  TextBuffer buffer;
  buffer.Append(u"<");
  append(buffer);
  EXPECT_EQ(buffer.view(), out);
  // Takes the leading "<" off again, so callers see just what was appended; an empty result means
  // nothing was written.
  return ToUtf8(out).substr(1);
}

// Stands in the classic column for a value whose classic form raises an error. It is compared as
// text, so a row that should raise but does not fails as well.
constexpr const char* kRaises = "raises 13";

// One value of any kind through the classic form and the xsd form.
struct Case {
  // Shown in the trace of a failure; it plays no part in the checks.
  const char* label;
  std::function<void(Text&)> classic;
  // Returns the type that was written, since a date writer may settle on another type than the one
  // asked for.
  std::function<XsdType(Text&)> xsd;
  // The same conversion for the other sink. It needs its own member because a std::function has
  // one fixed signature.
  std::function<XsdType(TextBuffer&)> xsd_buffer;
  const char* classic_text;
  const char* xsd_text;
  XsdType type;
};

// The caller names T, which fixes the type of each function pointer. That lets one overloaded name
// be passed twice and resolve to the Text version in one place and the TextBuffer version in the
// next.
template <typename T>
Case Make(const char* label, T value, void (*classic)(T, Text&), void (*xsd)(T, Text&),
          void (*xsd_buffer)(T, TextBuffer&), XsdType type, const char* classic_text,
          const char* xsd_text) {
  // The lambdas capture by copy because they outlive this call. The comma expression runs the
  // writer, which returns nothing, and then yields the fixed type.
  return {label,
          [=](Text& out) { classic(value, out); },
          [=](Text& out) { return xsd(value, out), type; },
          [=](TextBuffer& out) { return xsd_buffer(value, out), type; },
          classic_text,
          xsd_text,
          type};
}

// The texts differ where 15 digits are not enough: the classic form rounds to 15 significant
// digits, while the xsd form takes as many as are needed to read the same double back.
Case DoubleCase(const char* label, double value, const char* classic_text, const char* xsd_text) {
  return Make<double>(label, value, AppendDouble, AppendXsdDouble, AppendXsdDouble,
                      XsdType::kDouble, classic_text, xsd_text);
}
// As for doubles, but the classic form stops at seven digits: 16777216 becomes 1.677722E+07 there
// and 1.6777216E+07 in the xsd form.
Case SingleCase(const char* label, float value, const char* classic_text, const char* xsd_text) {
  return Make<float>(label, value, AppendSingle, AppendXsdSingle, AppendXsdSingle, XsdType::kFloat,
                     classic_text, xsd_text);
}
// Integers have a single form, so the same function and the same text serve for both columns.
Case IntegerCase(const char* label, std::int64_t value, const char* text) {
  return Make<std::int64_t>(label, value, AppendInteger, AppendInteger, AppendInteger,
                            XsdType::kLong, text, text);
}
// The value counts ten-thousandths: 123400 is 12.34 and -1 is -0.0001.
Case CurrencyCase(const char* label, std::int64_t value, const char* text) {
  return Make<std::int64_t>(label, value, AppendCurrency, AppendCurrency, AppendCurrency,
                            XsdType::kDecimal, text, text);
}
Case DecimalCase(const char* label, Decimal value, const char* text) {
  return {label,
          [=](Text& out) { AppendDecimal(value, out); },
          [=](Text& out) { return AppendDecimal(value, out), XsdType::kDecimal; },
          [=](TextBuffer& out) { return AppendDecimal(value, out), XsdType::kDecimal; },
          text,
          text,
          XsdType::kDecimal};
}
Case BooleanCase(bool value) {
  return Make<bool>(value ? "true" : "false", value, AppendBoolean, AppendXsdBoolean,
                    AppendXsdBoolean, XsdType::kBoolean, value ? "True" : "False",
                    value ? "true" : "false");
}
// The expected type is given separately from the form, because AppendXsdDate returns kDateTime for
// a kDate or kTime request when the value has both a day and a time.
Case DateCase(const char* label, double value, DateForm form, const char* classic_text,
              const char* xsd_text, XsdType type) {
  return {label,
          [=](Text& out) { AppendDate(value, out); },
          [=](Text& out) { return AppendXsdDate(value, form, out); },
          [=](TextBuffer& out) { return AppendXsdDate(value, form, out); },
          classic_text,
          xsd_text,
          type};
}

// An OLE date from a day number and a time of day in milliseconds; the time
// counts away from zero on days before 1899-12-30, as the decoding reads it.
double OleDate(int day, std::int64_t milliseconds) {
  // A day has 86400000 milliseconds. For day -1 at noon the result is -1 - 0.5 = -1.5; adding the
  // half instead would give -0.5, which belongs to day zero.
  const double time = static_cast<double>(milliseconds) / 86400000.0;
  return day < 0 ? day - time : day + time;
}

std::int64_t Clock(int hour, int minute, int second, int millisecond = 0) {
  // For example, 19:45:33 is 71133 seconds and gives 71133000.
  return ((hour * 60 + minute) * 60 + second) * 1000LL + millisecond;
}

// Each row runs through the classic writer once and through the xsd writer on both sinks, then the
// xsd text is validated as the type that was reported.
TEST(XsdConversion, EveryKindInBothForms) {
  constexpr double kMax = std::numeric_limits<double>::max();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr int kApr9Of2025 = 45756;
  // Days are counted from 1899-12-30 as zero. Adding 58 to this one reaches 29 February 2024: 29
  // days to the end of January and 29 more.
  constexpr int kJan2Of2024 = 45293;
  constexpr int kFirstDay = -657434;  // 0100-01-01
  constexpr int kLastDay = 2958465;   // 9999-12-31
  // In the date rows the classic text rounds to whole seconds while the xsd text keeps
  // milliseconds, so 08:00:01.5 is 8:00:02 in one and 08:00:01.5 in the other. The last
  // millisecond of year 9999 therefore raises in the classic form alone, since rounding up would
  // leave the calendar. A value within a fraction of a millisecond of midnight moves to the next
  // day in both.
  const Case cases[] = {
      DoubleCase("0.1", 0.1, "0.1", "0.1"),
      DoubleCase("0.1+0.2", 0.1 + 0.2, "0.3", "0.30000000000000004"),
      DoubleCase("1/3", 1.0 / 3, "0.333333333333333", "0.3333333333333333"),
      DoubleCase("17 digits", 1.0000000000000002, "1", "1.0000000000000002"),
      DoubleCase("16 digits", 1234567890123456.0, "1.23456789012346E+15", "1.234567890123456E+15"),
      DoubleCase("18-digit whole number", 123456789012345678.0, "1.23456789012346E+17",
                 "1.2345678901234568E+17"),
      DoubleCase("largest", kMax, "1.79769313486232E+308", "1.7976931348623157E+308"),
      DoubleCase("lowest", -kMax, "-1.79769313486232E+308", "-1.7976931348623157E+308"),
      DoubleCase("smallest normal", std::numeric_limits<double>::min(), "2.2250738585072E-308",
                 "2.2250738585072014E-308"),
      DoubleCase("smallest subnormal", std::numeric_limits<double>::denorm_min(),
                 "4.94065645841247E-324", "5E-324"),
      DoubleCase("a subnormal", 1.5e-310, "1.50000000000002E-310", "1.5E-310"),
      DoubleCase("1e300", 1e300, "1E+300", "1E+300"),
      DoubleCase("1.5e-7", 1.5e-7, "1.5E-07", "1.5E-07"),
      DoubleCase("0.0001", 0.0001, "0.0001", "0.0001"),
      DoubleCase("15 nines", 999999999999999.0, "999999999999999", "999999999999999"),
      DoubleCase("price", 12.34, "12.34", "12.34"),
      DoubleCase("-1.5", -1.5, "-1.5", "-1.5"),
      DoubleCase("zero", 0.0, "0", "0"),
      DoubleCase("negative zero", -0.0, "0", "-0"),
      DoubleCase("infinity", kInf, "INF", "INF"),
      DoubleCase("negative infinity", -kInf, "-INF", "-INF"),
      DoubleCase("NaN", std::numeric_limits<double>::quiet_NaN(), "NAN", "NaN"),
      SingleCase("0.1f", 0.1f, "0.1", "0.1"),
      SingleCase("1/3f", 1.0f / 3, "0.3333333", "0.33333334"),
      SingleCase("16777216f", 16777216.0f, "1.677722E+07", "1.6777216E+07"),
      SingleCase("largest float", std::numeric_limits<float>::max(), "3.402823E+38",
                 "3.4028235E+38"),
      SingleCase("smallest float", std::numeric_limits<float>::denorm_min(), "1.401298E-45",
                 "1E-45"),
      SingleCase("negative zero float", -0.0f, "0", "-0"),
      SingleCase("NaN float", std::numeric_limits<float>::quiet_NaN(), "NAN", "NaN"),
      IntegerCase("largest integer", std::numeric_limits<std::int64_t>::max(),
                  "9223372036854775807"),
      IntegerCase("smallest integer", std::numeric_limits<std::int64_t>::min(),
                  "-9223372036854775808"),
      CurrencyCase("amount", 123400, "12.34"),
      CurrencyCase("ten-thousandth", -1, "-0.0001"),
      CurrencyCase("largest amount", std::numeric_limits<std::int64_t>::max(),
                   "922337203685477.5807"),
      DecimalCase("28 digits", Decimal{0xFFFFFFFF, 0xFFFFFFFFFFFFFFFF, 28, true},
                  "-7.9228162514264337593543950335"),
      DecimalCase("29 digits", Decimal{0xFFFFFFFF, 0xFFFFFFFFFFFFFFFF, 0, false},
                  "79228162514264337593543950335"),
      DecimalCase("1e-28", Decimal{0, 1, 28, false}, "0.0000000000000000000000000001"),
      DecimalCase("trailing zeros", Decimal{0, 1234500, 4, true}, "-123.45"),
      BooleanCase(true),
      BooleanCase(false),
      DateCase("date and time", OleDate(kApr9Of2025, Clock(19, 45, 33)), DateForm::kDateTime,
               "4/9/2025 7:45:33 PM", "2025-04-09T19:45:33", XsdType::kDateTime),
      DateCase("a date", kApr9Of2025, DateForm::kDate, "4/9/2025", "2025-04-09", XsdType::kDate),
      DateCase("a time", OleDate(0, Clock(19, 45, 33)), DateForm::kTime, "7:45:33 PM", "19:45:33",
               XsdType::kTime),
      DateCase("midnight as a timestamp", kJan2Of2024, DateForm::kDateTime, "1/2/2024",
               "2024-01-02T00:00:00", XsdType::kDateTime),
      DateCase("midnight as a time", 0.0, DateForm::kTime, "12:00:00 AM", "00:00:00",
               XsdType::kTime),
      DateCase("day zero as a timestamp", 0.0, DateForm::kDateTime, "12:00:00 AM",
               "1899-12-30T00:00:00", XsdType::kDateTime),
      DateCase("milliseconds", OleDate(kJan2Of2024, Clock(0, 0, 0, 123)), DateForm::kDateTime,
               "1/2/2024", "2024-01-02T00:00:00.123", XsdType::kDateTime),
      DateCase("half a second", OleDate(kJan2Of2024, Clock(8, 0, 1, 500)), DateForm::kDateTime,
               "1/2/2024 8:00:02 AM", "2024-01-02T08:00:01.5", XsdType::kDateTime),
      DateCase("a date with a time stays whole", OleDate(kJan2Of2024, Clock(6, 0, 0)),
               DateForm::kDate, "1/2/2024 6:00:00 AM", "2024-01-02T06:00:00", XsdType::kDateTime),
      DateCase("a time with a date stays whole", OleDate(kJan2Of2024, Clock(6, 0, 0)),
               DateForm::kTime, "1/2/2024 6:00:00 AM", "2024-01-02T06:00:00", XsdType::kDateTime),
      DateCase("before day zero", -1.5, DateForm::kDateTime, "12/29/1899 12:00:00 PM",
               "1899-12-29T12:00:00", XsdType::kDateTime),
      DateCase("first day", kFirstDay, DateForm::kDate, "1/1/100", "0100-01-01", XsdType::kDate),
      DateCase("last second", OleDate(kLastDay, Clock(23, 59, 59)), DateForm::kDateTime,
               "12/31/9999 11:59:59 PM", "9999-12-31T23:59:59", XsdType::kDateTime),
      DateCase("last millisecond", OleDate(kLastDay, Clock(23, 59, 59, 999)), DateForm::kDateTime,
               kRaises, "9999-12-31T23:59:59.999", XsdType::kDateTime),
      DateCase("rounds up to midnight", kJan2Of2024 + 0.99999999999, DateForm::kDateTime,
               "1/3/2024", "2024-01-03T00:00:00", XsdType::kDateTime),
      DateCase("leap day", OleDate(kJan2Of2024 + 58, Clock(23, 0, 0)), DateForm::kDateTime,
               "2/29/2024 11:00:00 PM", "2024-02-29T23:00:00", XsdType::kDateTime),
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Text classic;
    try {
      c.classic(classic);
      EXPECT_EQ(ToUtf8(classic), c.classic_text);
    } catch (const XmlError& e) {
      EXPECT_EQ(e.Number(), 13);
      // An error is right only in a row that announces it; anywhere else this comparison fails and
      // shows the text that was expected.
      EXPECT_STREQ(c.classic_text, kRaises);
    }
    // No row expects kString, so a writer that was never called or returned nothing useful cannot
    // pass by accident.
    XsdType type = XsdType::kString;
    XsdType buffer_type = XsdType::kString;
    const std::string xsd = BothSinks([&](auto& out) {
      // The choice has to be made at compile time, because each std::function takes just one of
      // the sinks and the other branch would not compile. The decay removes the reference from the
      // type of out before it is compared.
      if constexpr (std::is_same_v<std::decay_t<decltype(out)>, Text>) {
        type = c.xsd(out);
      } else {
        buffer_type = c.xsd_buffer(out);
      }
    });
    EXPECT_EQ(xsd, c.xsd_text);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(buffer_type, c.type);
    // libxml2 (2.9) reads decimals of at most 24 digits; longer ones are
    // valid xs:decimal all the same.
    const auto digits =
        std::count_if(xsd.begin(), xsd.end(), [](char d) { return d >= '0' && d <= '9'; });
    if (c.type != XsdType::kDecimal || digits <= 24) {
      EXPECT_TRUE(IsValidAs(TypeName(c.type), xsd)) << xsd;
    }
  }
}

TEST(XsdConversion, DateOutsideTheCalendarRaisesAndLeavesTheTextAlone) {
  // The first two values lie one day outside either end of the calendar. NaN compares false with
  // any limit, and 1e300 fits no integer type, so neither may reach a conversion to a day number
  // before the range has been checked.
  for (double value : {-657435.0, 2958466.0, 2958465.99999999999,
                       std::numeric_limits<double>::quiet_NaN(), 1e300}) {
    SCOPED_TRACE(value);
    Text out = u"kept";
    TextBuffer buffer;
    buffer.Append(u"kept");
    // The two calls differ in form as well as in sink, so the refusal is seen not to depend on
    // either.
    EXPECT_EQ(ErrorOf([&] { AppendXsdDate(value, DateForm::kDateTime, out); }),
              XmlError(13, u"Type mismatch"));
    EXPECT_EQ(ErrorOf([&] { AppendXsdDate(value, DateForm::kDate, buffer); }),
              XmlError(13, u"Type mismatch"));
    EXPECT_EQ(out, u"kept");
    EXPECT_EQ(buffer.view(), u"kept");
  }
}

// A date text, its xsd form (nullptr: nothing appended) and its type.
struct DateText {
  const char* text;
  const char* xsd;
  // A text without an xsd form is reported as kString, so the caller can tell that nothing was
  // appended.
  XsdType type;
};

// Runs read(text, out) on both sinks for each case.
template <typename Read>
void ExpectDateTexts(Read read, std::initializer_list<DateText> cases) {
  for (const DateText& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts as a type that no row expects, so a reader that returns nothing new is noticed.
    XsdType type = XsdType::kLong;
    const std::string xsd = BothSinks([&](auto& out) { type = read(c.text, out); });
    EXPECT_EQ(type, c.type);
    // BothSinks has already cut off the leading character, so a refused text must leave an empty
    // string here.
    EXPECT_EQ(xsd, c.xsd == nullptr ? "" : c.xsd);
    if (c.xsd != nullptr) {
      EXPECT_TRUE(IsValidAs(TypeName(c.type), xsd)) << xsd;
    }
  }
}

TEST(XsdConversion, SqliteDateTextTakesTheMatchingForm) {
  // The function is wrapped in a generic lambda because its bare name stands for several
  // overloads, from which a template parameter cannot be deduced.
  ExpectDateTexts(
      [](const char* text, auto& out) { return AppendXsdDateFromText(text, out); },
      {
          {"2024-02-29", "2024-02-29", XsdType::kDate},
          {"2024-02-29 10:11:12", "2024-02-29T10:11:12", XsdType::kDateTime},
          {"2024-02-29T10:11:12.345", "2024-02-29T10:11:12.345", XsdType::kDateTime},
          {"2024-02-29 10:11", "2024-02-29T10:11:00", XsdType::kDateTime},
          {"2024-02-29 10:11Z", "2024-02-29T10:11:00Z", XsdType::kDateTime},
          {"2024-02-29 10:11:12-05:30", "2024-02-29T10:11:12-05:30", XsdType::kDateTime},
          {"10:11", "10:11:00", XsdType::kTime},
      {"10:11:12.5", "10:11:12.5", XsdType::kTime},
      {"2024-02-2x", nullptr, XsdType::kString},
      {"2024/02/29", nullptr, XsdType::kString},
      {"2023-02-28", "2023-02-28", XsdType::kDate},
      {"2000-02-29", "2000-02-29", XsdType::kDate},
      {"1900-02-29", nullptr, XsdType::kString},
      {"2024-00-10", nullptr, XsdType::kString},
      {"2024-01-00", nullptr, XsdType::kString},
      {"2024-01-32", nullptr, XsdType::kString},
          {"23:59:59.999999", "23:59:59.999999", XsdType::kTime},
          {"0001-01-01", "0001-01-01", XsdType::kDate},
          {"2023-02-29", nullptr, XsdType::kString},
          {"2024-04-31", nullptr, XsdType::kString},
          {"0000-01-01", nullptr, XsdType::kString},
          {"2024-13-01", nullptr, XsdType::kString},
          {"2024-1-01", nullptr, XsdType::kString},
          {"24:00:00", nullptr, XsdType::kString},
          {"10:60", nullptr, XsdType::kString},
          {"2024-01-01 ", nullptr, XsdType::kString},
          {"2024-01-01T10:11:12.", nullptr, XsdType::kString},
          {"2024-01-01 10:11+15:00", nullptr, XsdType::kString},
          {"2024-01-01x", nullptr, XsdType::kString},
          {"now", nullptr, XsdType::kString},
          {"2460000.5", nullptr, XsdType::kString},
          {"", nullptr, XsdType::kString},
      });
}

// A fraction loses its trailing zeros, so .500000 becomes .5 and .000000 disappears together with
// its point. A zone of hours alone gets ":00", because the xsd form requires minutes. Seconds in a
// zone can be dropped if they are zero, as in +05:30:00, but +05:30:15 cannot be expressed and is
// refused.
TEST(XsdConversion, ServerDateTextKeepsItsFractionAndZone) {
  ExpectDateTexts(
      [](const char* text, auto& out) { return AppendXsdDateFromServerText(text, out); },
      {
          {"2024-02-29", "2024-02-29", XsdType::kDate},
          {"2024-02-29 13:45:01", "2024-02-29T13:45:01", XsdType::kDateTime},
          {"2024-02-29 13:45:01.123456", "2024-02-29T13:45:01.123456", XsdType::kDateTime},
          {"2024-02-29 13:45:01.500000", "2024-02-29T13:45:01.5", XsdType::kDateTime},
          {"2024-02-29 13:45:01.000000", "2024-02-29T13:45:01", XsdType::kDateTime},
          {"2024-02-29 13:45:01+05", "2024-02-29T13:45:01+05:00", XsdType::kDateTime},
          {"2024-02-29 13:45:01.25-03:30", "2024-02-29T13:45:01.25-03:30", XsdType::kDateTime},
          {"2024-02-29 13:45:01+05:30:00", "2024-02-29T13:45:01+05:30", XsdType::kDateTime},
          {"1899-12-30 00:00:00+00", "1899-12-30T00:00:00+00:00", XsdType::kDateTime},
          {"23:59:59.999999", "23:59:59.999999", XsdType::kTime},
          {"12:00:00-08", "12:00:00-08:00", XsdType::kTime},
          {"00:00:00.0", "00:00:00", XsdType::kTime},
          // No xsd form: a zone with seconds, and the server's other texts.
          {"2024-02-29 13:45:01+05:30:15", nullptr, XsdType::kString},
          {"0044-03-15 BC", nullptr, XsdType::kString},
          {"10000-01-01", nullptr, XsdType::kString},
          {"infinity", nullptr, XsdType::kString},
          {"24:00:00", nullptr, XsdType::kString},
          {"-838:59:59", nullptr, XsdType::kString},
          {"2024-02-29 13:45:01+5", nullptr, XsdType::kString},
          {"2024-02-29 13:45:01.123456789012345678901234567890", nullptr, XsdType::kString},
      });
}

// The significant digits of a number's text, without sign, point, exponent
// or the zeros at either end: "-0.00120E+5" gives "12".
std::string SignificantDigitsOf(const std::string& text) {
  std::string digits;
  // Without an exponent the search returns npos, and substr then takes the whole text.
  for (char c : text.substr(0, text.find_first_of("Ee"))) {
    if (c >= '0' && c <= '9') digits += c;
  }
  // A text of nothing but zeros has no other digit to find; the limit then makes this erase
  // everything, so zero gives an empty string.
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  // On an empty string the search returns npos, and adding one wraps it to zero, so the erase has
  // nothing to remove.
  digits.erase(digits.find_last_not_of('0') + 1);
  return digits;
}

// The shortest digits that read back, as the standard library finds them.
template <typename Float>
std::string ShortestDigits(Float value) {
  // Ample for the longest result: a double in shortest scientific form takes at most 24
  // characters.
  char text[64];
  // With no precision given, to_chars writes the fewest digits that read back to the same value.
  // It adds no terminating NUL, so the length has to come from the returned end pointer.
  const char* end =
      std::to_chars(text, text + sizeof(text), value, std::chars_format::scientific).ptr;
  return SignificantDigitsOf(std::string(text, static_cast<std::size_t>(end - text)));
}

// Reading back proves that there are enough digits, and the comparison with ShortestDigits proves
// that there are none too many. Neither check would be sufficient alone.
TEST(XsdConversion, FloatingNumbersReadBackExactly) {
  std::mt19937_64 random(20250409);
  for (int i = 0; i < 100000; ++i) {
    // Random bits instead of random numbers reach every exponent, including subnormals, infinities
    // and NaNs, which a uniform range would hardly ever produce.
    const std::uint64_t bits = random();
    // Copying the bytes is the allowed way to reinterpret them; reading them through a pointer of
    // another type would break the aliasing rules.
    double d;
    std::memcpy(&d, &bits, sizeof(d));
    float f;
    const auto low_bits = static_cast<std::uint32_t>(bits);
    std::memcpy(&f, &low_bits, sizeof(f));
    // Also few-digit decimals, as amounts are.
    const double amount = static_cast<double>(bits % 100000000) / 100;
    // The amount is a whole number of cents below a million: a remainder of 1234 gives 12.34.
    for (double value : {d, amount}) {
      const std::string text = BothSinks([&](auto& out) { AppendXsdDouble(value, out); });
      const double back = std::strtod(text.c_str(), nullptr);
      // The text of a NaN carries neither its sign nor its payload, so the bits cannot come back
      // and only the text is checked.
      if (std::isnan(value)) {
        ASSERT_EQ(text, "NaN");
      } else {
        // Bytes are compared because == treats 0.0 and -0.0 as equal, while the sign of a zero has
        // to survive as "-0".
        ASSERT_EQ(std::memcmp(&back, &value, sizeof(value)), 0) << text;
        // Zero and the infinities have no significant digits to compare.
        if (value != 0 && !std::isinf(value)) {
          ASSERT_EQ(SignificantDigitsOf(text), ShortestDigits(value)) << text;
        }
      }
      if (i % 50 == 0) {
        ASSERT_TRUE(IsValidAs("double", text)) << text;
      }
    }
    const std::string text = BothSinks([&](auto& out) { AppendXsdSingle(f, out); });
    // strtof rounds once, straight to float. Reading a double first and narrowing it could round
    // twice and land on a neighbouring value.
    const float back = std::strtof(text.c_str(), nullptr);
    if (std::isnan(f)) {
      ASSERT_EQ(text, "NaN");
    } else {
      ASSERT_EQ(std::memcmp(&back, &f, sizeof(f)), 0) << text;
      if (f != 0 && !std::isinf(f)) {
        ASSERT_EQ(SignificantDigitsOf(text), ShortestDigits(f)) << text;
      }
    }
    if (i % 50 == 0) {
      ASSERT_TRUE(IsValidAs("float", text)) << text;
    }
  }
}

// Days since 1899-12-30 of a proleptic Gregorian date, counted the plain way
// (years, then months), independent of the writer's era arithmetic.
int DaysOf(int year, int month, int day) {
  const auto leap = [](int y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); };
  // Days before each month in a common year; the leap day is added further down for months after
  // February.
  constexpr int kBefore[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  long days = 0;
  // At most one of the two loops runs: forward for years after 1900, backward for earlier ones,
  // and neither for 1900 itself.
  for (int y = 1900; y < year; ++y) days += leap(y) ? 366 : 365;
  for (int y = year; y < 1900; ++y) days -= leap(y) ? 366 : 365;
  days += kBefore[month - 1] + (month > 2 && leap(year) ? 1 : 0) + day - 1;
  // For 1899-12-30 the sum is -365 + 334 + 29 = -2, and adding 2 gives day zero.
  return static_cast<int>(days + 2);  // 1900-01-01 is day 2
}

// Reads "YYYY-MM-DDThh:mm:ss[.f]" back into a day number and milliseconds.
std::optional<std::pair<int, std::int64_t>> ReadDateTime(const std::string& text) {
  int year, month, day, hour, minute, second, used = 0;
  // The %n stores how many characters were read but is not counted in the result, so a full match
  // returns six and not seven.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute,
                  &second, &used) != 6) {
    return std::nullopt;
  }
  std::int64_t milliseconds = Clock(hour, minute, second);
  // When the text ends after the seconds, the index equals its size, where a std::string gives a
  // NUL, so the test needs no length check first.
  if (text[static_cast<std::size_t>(used)] == '.') {
    // Padding and cutting to three digits turns any fraction into milliseconds: "5" becomes "500",
    // and "123" stays "123".
    const std::string fraction =
        (text.substr(static_cast<std::size_t>(used) + 1) + "00").substr(0, 3);
    milliseconds += std::atoi(fraction.c_str());
  } else if (static_cast<std::size_t>(used) != text.size()) {
    // Anything other than a fraction after the seconds, such as a zone, makes the text unreadable
    // here.
    return std::nullopt;
  }
  return std::make_pair(DaysOf(year, month, day), milliseconds);
}

// A server's text that passes the test is copied instead of read and
// written again: for random decimal texts of every shape near the limits,
// a text that passes is what both forms write for its double, and the
// shapes that either form writes otherwise never pass.
TEST(XsdConversion, WrittenDoubleTextIsWhatBothFormsWrite) {
  // Each of these would be written differently or is no plain number: "1.50" comes out as 1.5,
  // "-0" loses its sign in the classic form, and sixteen digits are rounded there to fifteen.
  // Refusing too much does no harm to the result, as with "0", since a refused text can still be
  // read and written again.
  for (const char* text : {"0", "-0", "0.0", "1.50", "01", "+1", ".5", "5.", "1e5", "1E+15",
                           "0.00001", "0.000099", "1234567890123456", "1234567890.123456",
                           "-", "", " 1", "1 ", "1.2.3", "NaN", "inf"}) {
    EXPECT_FALSE(IsWrittenDoubleText(text)) << text;
  }
  // These reach the limits from inside: fifteen significant digits, and 0.0001 as the smallest
  // size written without an exponent.
  for (const char* text : {"1", "-1", "0.0001", "-0.000123", "483.13", "100", "120.5",
                           "999999999999999", "0.123456789012345", "123456789.012345"}) {
    EXPECT_TRUE(IsWrittenDoubleText(text)) << text;
  }
  std::mt19937_64 random(13);
  int passed = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string text = random() % 2 == 0 ? "-" : "";
    // From 1 to 17 digits, so the samples fall on both sides of the fifteen-digit limit.
    const int digits = 1 + static_cast<int>(random() % 17);
    // The position counts digits before the point. Zero means the number starts with "0.", and a
    // position equal to the digit count leaves the point out, because the loop ends before
    // reaching it.
    const int point = static_cast<int>(random() % (digits + 1));
    // Used only when the point comes first. Digits 123 with two such zeros give 0.00123; larger
    // counts cross the limit where an exponent begins.
    const int leading_zeros = static_cast<int>(random() % 6);
    if (point == 0) text += "0";
    for (int d = 0; d < digits; ++d) {
      if (d == point && point != 0) text += '.';
      if (d == 0 && point == 0) {
        text += '.';
        text.append(static_cast<std::size_t>(leading_zeros), '0');
      }
      // Zeros often, so that trailing and embedded ones are common.
      const auto digit = random() % 3 == 0 ? 0 : random() % 10;
      text += static_cast<char>('0' + digit);
    }
    if (!IsWrittenDoubleText(text)) continue;
    ++passed;
    double value = 0;
    // from_chars ignores the locale, so the point is always read as a decimal point.
    ASSERT_EQ(std::from_chars(text.data(), text.data() + text.size(), value).ec, std::errc());
    TextBuffer xsd;
    AppendXsdDouble(value, xsd);
    Text classic;
    AppendDouble(value, classic);
    // Exact equality with both writers is what allows the text to be copied in place of either
    // result.
    ASSERT_EQ(ToUtf8(xsd.view()), text);
    ASSERT_EQ(ToUtf8(classic), text);
  }
  // Guards against a test that passes because nearly everything was refused: more than a tenth of
  // the samples must have been compared.
  EXPECT_GT(passed, 20000);
}

TEST(XsdConversion, DatesReadBackToTheMillisecond) {
  std::mt19937_64 random(20250410);
  for (int i = 0; i < 20000; ++i) {
    // The calendar has 2958465 + 657434 + 1 = 3615900 days, the one being day zero; the
    // subtraction moves the range to -657434 through 2958465.
    const int day = static_cast<int>(random() % (2958465 + 657434 + 1)) - 657434;
    // Whole seconds and whole days come often, as real data has them.
    std::int64_t milliseconds = static_cast<std::int64_t>(random() % 86400000);
    // Cuts the time down to a whole second. The next line comes later and wins when both apply,
    // leaving midnight.
    if (i % 3 == 0) milliseconds -= milliseconds % 1000;
    if (i % 7 == 0) milliseconds = 0;
    // Milliseconds survive the double even at the far end: near day 2958465 neighbouring doubles
    // lie about 0.04 milliseconds apart, so rounding to the nearest millisecond recovers the
    // original.
    const double ole = OleDate(day, milliseconds);
    const std::string text =
        BothSinks([&](auto& out) { AppendXsdDate(ole, DateForm::kDateTime, out); });
    const auto back = ReadDateTime(text);
    ASSERT_TRUE(back.has_value()) << text;
    // The day was counted by DaysOf from the written year, month and day, so an error in the
    // writer's calendar cannot cancel itself out.
    ASSERT_EQ(back->first, day) << text;
    ASSERT_EQ(back->second, milliseconds) << text;
    if (i % 20 == 0) {
      ASSERT_TRUE(IsValidAs("dateTime", text)) << text;
    }
  }
}

}  // namespace
}  // namespace vornet
