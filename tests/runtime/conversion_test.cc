#include "vornet/runtime/conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/errors.h"
#include "vornet/runtime/text_buffer.h"
#include "vornet/runtime/xml_error.h"

namespace vornet {
namespace {

using testing::ErrorOf;

// The texts below are the platform's, as the reference list of conversions
// under locale 0x0409 gives them, plus the cases that pin the rounding and
// the notation boundaries.

template <typename T>
struct Case {
  const char* label;
  T value;
  // UTF-8, since both sinks hold UTF-16 and are converted with ToUtf8 before the comparison.
  const char* text;
};

// Each case goes through both sinks: Text, and the export's TextBuffer.
template <typename T, typename Append>
void ExpectTexts(const std::vector<Case<T>>& cases, Append append) {
  // The append argument is a generic lambda taking auto& out, so the same call compiles for both
  // sink types. Fresh sinks for each case keep one wrong text from spoiling the cases after it.
  for (const Case<T>& c : cases) {
    SCOPED_TRACE(c.label);
    Text out;
    append(c.value, out);
    EXPECT_EQ(ToUtf8(out), c.text);
    TextBuffer buffer;
    append(c.value, buffer);
    EXPECT_EQ(ToUtf8(Text(buffer.view())), c.text);
  }
}

TEST(Conversion, Double) {
  const double max = std::numeric_limits<double>::max();
  const double min_normal = std::numeric_limits<double>::min();
  const double min_subnormal = std::numeric_limits<double>::denorm_min();
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // T is spelled out because it cannot be deduced from a braced list. The expected texts carry at
  // most 15 significant digits, without trailing zeros after the point. Notation depends on the
  // rounded value: 999999999999999 stays fixed, while 999999999999999.5 rounds up to 16 digits and
  // becomes 1E+15. At the small end 0.0001 is still fixed and 0.00001 is 1E-05.
  ExpectTexts<double>(
      {
          {"0.1", 0.1, "0.1"},
          {"1/3", 1.0 / 3, "0.333333333333333"},
          {"2/3", 2.0 / 3, "0.666666666666667"},
          {"1e20", 1e20, "1E+20"},
          {"1.5e-7", 1.5e-7, "1.5E-07"},
          {"123456789012345678", 123456789012345678.0, "1.23456789012346E+17"},
          {"-0.0", -0.0, "0"},
          {"0", 0.0, "0"},
          {"1e15", 1e15, "1E+15"},
          {"1e16", 1e16, "1E+16"},
          {"15 nines", 999999999999999.0, "999999999999999"},
          {"16 nines round up", 9999999999999999.0, "1E+16"},
          {"15 digits", 123456789012345.0, "123456789012345"},
          {"16 digits", 1234567890123456.0, "1.23456789012346E+15"},
          {"0.1+0.2", 0.1 + 0.2, "0.3"},
          {"1e-5", 1e-5, "1E-05"},
          {"0.0001", 0.0001, "0.0001"},
          {"0.00001234", 0.00001234, "1.234E-05"},
          {"123.456", 123.456, "123.456"},
          {"-1.5", -1.5, "-1.5"},
          {"2.5", 2.5, "2.5"},
          {"1e21", 1e21, "1E+21"},
          {"max", max, "1.79769313486232E+308"},
          {"min normal", min_normal, "2.2250738585072E-308"},
          {"min subnormal", min_subnormal, "4.94065645841247E-324"},
          {"1e100", 1e100, "1E+100"},
          {"pi", 3.14159265358979, "3.14159265358979"},
          {"100", 100.0, "100"},
          {"1234567.5", 1234567.5, "1234567.5"},
          {"0.5", 0.5, "0.5"},
          {"+inf", inf, "INF"},
          {"nan", nan, "NAN"},
          // Beyond the reference list.
          {"-5", -5.0, "-5"},
          {"-inf", -inf, "-INF"},
          {"-nan", -nan, "NAN"},
          {"rounds up into fixed notation", 0.000099999999999999999, "0.0001"},
          {"rounds up out of fixed notation", 999999999999999.5, "1E+15"},
          {"carries into a new digit", 0.99999999999999989, "1"},
          // Exactly halfway between two 15-digit numbers: away from zero.
          {"halfway, whole", 1000000000000005.0, "1.00000000000001E+15"},
          {"halfway, fraction", 12345678901234.25, "12345678901234.3"},
          {"halfway, negative", -123456789012344.5, "-123456789012345"},
          {"just below halfway", 12345678901234.249, "12345678901234.2"},
          {"negative scientific", -1.25e-9, "-1.25E-09"},
          {"trailing zeros of a whole number", 120000.0, "120000"},
          {"zeros after the point", 0.000123, "0.000123"},
      },
      [](double value, auto& out) { AppendDouble(value, out); });
}

// The same rules with 7 significant digits: 16777216 has eight, so it turns into 1.677722E+07,
// while 1234567 stays fixed. The halfway rows tell the rounding modes apart, as 6003844.5 gives
// 6003845 where half-to-even would give 6003844. The nearest float to 134508.24 is 134508.234375,
// below the half, hence 134508.2.
TEST(Conversion, Single) {
  ExpectTexts<float>(
      {
          {"0.1f", 0.1f, "0.1"},
          {"1/3f", 1.0f / 3, "0.3333333"},
          {"1e20f", 1e20f, "1E+20"},
          {"16777216f", 16777216.0f, "1.677722E+07"},
          {"1.5e-7f", 1.5e-7f, "1.5E-07"},
          // Beyond the reference list.
          {"7 digits", 1234567.0f, "1234567"},
          {"-2.5f", -2.5f, "-2.5"},
          {"max", std::numeric_limits<float>::max(), "3.402823E+38"},
          {"-0.0f", -0.0f, "0"},
          {"inf", std::numeric_limits<float>::infinity(), "INF"},
          // Exactly halfway between two 7-digit numbers: away from zero.
          {"halfway, fraction", 134508.25f, "134508.3"},
          {"halfway, whole", 6003844.5f, "6003845"},
          {"halfway, negative", -614904.25f, "-614904.3"},
          {"just below halfway", 134508.24f, "134508.2"},
      },
      [](float value, auto& out) { AppendSingle(value, out); });
}

// The value is a 64-bit integer counting ten-thousandths: 15000 is 1.5 and 1 is 0.0001. Trailing
// zeros of the fraction are dropped, and so is the point when nothing follows it. The minimum row
// matters because its magnitude does not fit in a positive int64, so plainly negating the value
// would overflow.
TEST(Conversion, Currency) {
  ExpectTexts<std::int64_t>(
      {
          {"1.5", 15000, "1.5"},
          {"0.0001", 1, "0.0001"},
          {"-12.34", -123400, "-12.34"},
          {"1234567", 12345670000, "1234567"},
          {"0", 0, "0"},
          {"max", std::numeric_limits<std::int64_t>::max(), "922337203685477.5807"},
          {"min", std::numeric_limits<std::int64_t>::min(), "-922337203685477.5808"},
          {"0.1235", 1235, "0.1235"},
          // Beyond the reference list.
          {"-0.0001", -1, "-0.0001"},
          {"10.01", 100100, "10.01"},
      },
      [](std::int64_t value, auto& out) { AppendCurrency(value, out); });
}

// AppendInteger is called with int64 throughout; the rows labelled I4, I1 and UI1 check values
// from narrower ranges after widening. The 64-bit minimum is again the one value whose negation
// overflows.
TEST(Conversion, Integer) {
  ExpectTexts<std::int64_t>(
      {
          {"I8 max", std::numeric_limits<std::int64_t>::max(), "9223372036854775807"},
          {"I8 min", std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
          {"0", 0, "0"},
          {"-1", -1, "-1"},
          {"123456789012345678", 123456789012345678, "123456789012345678"},
          {"I4 min", std::numeric_limits<std::int32_t>::min(), "-2147483648"},
          {"I1 -5", -5, "-5"},
          {"UI1 255", 255, "255"},
      },
      [](std::int64_t value, auto& out) { AppendInteger(value, out); });
}

// The initializers give the upper 32 bits of the magnitude, its lower 64 bits, the scale and the
// sign. The value is the magnitude divided by ten to the scale: 1234500 with scale 4 and a minus
// sign is -123.45. Zeros are trimmed only behind the point, so 100 with scale 0 keeps both of its
// own, and a zero loses its sign and its scale.
TEST(Conversion, Decimal) {
  ExpectTexts<Decimal>(
      {
          {"1.5", Decimal{0, 15, 1, false}, "1.5"},
          {"1.50", Decimal{0, 150, 2, false}, "1.5"},
          {"-0.001", Decimal{0, 1, 3, true}, "-0.001"},
          {"0", Decimal{0, 0, 0, false}, "0"},
          {"0.000", Decimal{0, 0, 3, false}, "0"},
          {"max", Decimal{0xFFFFFFFF, 0xFFFFFFFFFFFFFFFF, 0, false},
           "79228162514264337593543950335"},
          {"1e-28", Decimal{0, 1, 28, false}, "0.0000000000000000000000000001"},
          {"12345678901234567890.123", Decimal{0x29D, 0x42B64E76714244CB, 3, false},
           "12345678901234567890.123"},
          {"0.1", Decimal{0, 1, 1, false}, "0.1"},
          {"-123.4500", Decimal{0, 1234500, 4, true}, "-123.45"},
          // Beyond the reference list.
          {"negative zero", Decimal{0, 0, 2, true}, "0"},
          {"100 keeps its zeros", Decimal{0, 100, 0, false}, "100"},
          {"10 scale 3", Decimal{0, 10, 3, false}, "0.01"},
          {"max scale 28", Decimal{0xFFFFFFFF, 0xFFFFFFFFFFFFFFFF, 28, true},
           "-7.9228162514264337593543950335"},
          {"only the high word", Decimal{1, 0, 0, false}, "18446744073709551616"},
          {"scale beyond 28", Decimal{0, 12, 31, false}, "0.0000000000000000000000000000012"},
      },
      [](const Decimal& value, auto& out) { AppendDecimal(value, out); });
}

// An OLE date from a calendar day (days since 12/30/1899) and a time.
double OleDate(double day, int hour, int minute, int second) {
  // Right only for days from 0 up. In a negative OLE date the fraction still counts forward from
  // midnight, so there the time has to be subtracted from the day, as the 1/1/100 row below does
  // by hand.
  return day + (hour * 3600 + minute * 60 + second) / 86400.0;
}

TEST(Conversion, Date) {
  constexpr double kJan2Of2024 = 45293;
  constexpr double kDec22Of2026 = 46378;
  constexpr double kDec31Of9999 = 2958465;
  constexpr double kJan1Of100 = -657434;
  // A midnight time is left out, and so is the date when the day is 0; 0.0 has neither and prints
  // as 12:00:00 AM. For a negative value the whole part names the day and the size of the fraction
  // the time: -1.5 is day -1, 12/29/1899, at noon. Times round to the nearest second and may carry
  // into the next day, so -1.9999999 is day -1 just before midnight, rounds up to day 0 and prints
  // as a time only.
  ExpectTexts<double>(
      {
          {"date only", kJan2Of2024, "1/2/2024"},
          {"noon only", 0.5, "12:00:00 PM"},
          {"13:45:30", 0.5732638889, "1:45:30 PM"},
          {"date and 18:00", 45293.75, "1/2/2024 6:00:00 PM"},
          {"12/31/2024 09:05:07", 45657.37855, "12/31/2024 9:05:07 AM"},
          {"0", 0.0, "12:00:00 AM"},
          {"1.0", 1.0, "12/31/1899"},
          {"2.0", 2.0, "1/1/1900"},
          {"-1.0", -1.0, "12/29/1899"},
          {"-1.5", -1.5, "12/29/1899 12:00:00 PM"},
          {"1999-06-15", 36326, "6/15/1999"},
          {"0100-01-01", kJan1Of100, "1/1/100"},
          {"9999-12-31 23:59:59", OleDate(kDec31Of9999, 23, 59, 59), "12/31/9999 11:59:59 PM"},
          {"one second", 45293.000011574, "1/2/2024 12:00:01 AM"},
          {"rounds to noon", 45293.4999999, "1/2/2024 12:00:00 PM"},
          {"0.75", 0.75, "6:00:00 PM"},
          // Beyond the reference list.
          {"issue example", OleDate(kDec22Of2026, 2, 15, 34), "12/22/2026 2:15:34 AM"},
          {"time only example", OleDate(0, 2, 15, 34), "2:15:34 AM"},
          {"half a second rounds up", OleDate(kJan2Of2024, 0, 0, 0) + 0.6 / 86400,
           "1/2/2024 12:00:01 AM"},
          {"rounds up to the next day", kJan2Of2024 + 0.9999999, "1/3/2024"},
          {"rounds up onto 12/30/1899", -1.9999999, "12:00:00 AM"},
          {"negative time only", -0.25, "6:00:00 AM"},
          {"12:59:59 PM", OleDate(kJan2Of2024, 12, 59, 59), "1/2/2024 12:59:59 PM"},
          {"leap day", OleDate(kJan2Of2024 + 58, 23, 0, 0), "2/29/2024 11:00:00 PM"},
          {"1/1/100 nearly midnight", kJan1Of100 - 0.99999, "1/1/100 11:59:59 PM"},
      },
      [](double value, auto& out) { AppendDate(value, out); });
}

TEST(Conversion, DateOutsideTheCalendarRaisesTypeMismatch) {
  // The first two values are the nearest whole days outside the range that the Date test accepts.
  // 2958465.9999999 still lies on the last valid day and fails only once its time is rounded, so a
  // range check made before rounding would miss it.
  const double cases[] = {
      -657435.0,        // 12/31/99
      2958466.0,        // 1/1/10000
      2958465.9999999,  // rounds up to 1/1/10000
      std::numeric_limits<double>::quiet_NaN(),
      std::numeric_limits<double>::infinity(),
      -std::numeric_limits<double>::infinity(),
      1e300,
  };
  for (double value : cases) {
    SCOPED_TRACE(value);
    Text out = u"kept";
    TextBuffer buffer;
    buffer.Append(u"kept");
    // std::function gives the two lambdas a common type, which the braced list needs.
    for (const auto& append : {std::function<void()>([&] { AppendDate(value, out); }),
                               std::function<void()>([&] { AppendDate(value, buffer); })}) {
      EXPECT_EQ(ErrorOf(append), XmlError(13, u"Type mismatch"));
    }
    // A date that is refused must leave no partial text behind in either sink.
    EXPECT_EQ(out, u"kept");
    EXPECT_EQ(buffer.view(), u"kept");
  }
}

TEST(Conversion, Boolean) {
  Text out;
  AppendBoolean(true, out);
  AppendBoolean(false, out);
  EXPECT_EQ(out, u"TrueFalse");
}

TEST(Conversion, Base64) {
  // RFC 4648, section 10, and bytes that use the top of the alphabet.
  const struct {
    // A std::string built with an explicit length, because the last row consists of NUL bytes and
    // a plain literal would end at the first one. The row before it yields the 6-bit values 62 and
    // 63, written as + and /.
    std::string bytes;
    const char* text;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xFF\xFE\xFD\xFB\xEF\xBE", 6), "//79++++"},
      {std::string("\0\0\0\0", 4), "AAAAAA=="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Text out;
    AppendBase64(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size(), out);
    EXPECT_EQ(ToUtf8(out), c.text);
  }
}

// The C library's "%.15G" and "%.7G" shape digits the way the runtime does,
// apart from the sign of zero and of NaN, and round exact halves to even
// where the runtime rounds them away from zero: such a value is moved one
// unit of its last place outward first.
std::string GeneralFormat(double value, int digits) {
  // With 40 decimals the text shows enough digits to recognize a tie: a half at the 15th or 7th
  // digit ends one digit later, so only zeros follow it.
  char exact[64];
  std::snprintf(exact, sizeof(exact), "%.40e", value);
  const char* first = exact + (value < 0 ? 1 : 0);  // "d.ddd...e+XX"
  // Digits after the ones that are kept. The point takes one place, so for 15 digits they start at
  // offset 16; offset 42 is the e of the exponent. For 12345678901234.25 the rest is a 5 and
  // zeros, the value is moved outward, and printf then gives 12345678901234.3 instead of .2.
  const std::string rest(first + digits + 1, first + 42);
  if (rest[0] == '5' && rest.find_first_not_of('0', 1) == std::string::npos) {
    value = std::nextafter(value, value < 0 ? -HUGE_VAL : HUGE_VAL);
  }
  char text[40];
  std::snprintf(text, sizeof(text), "%.*G", digits, value);
  return text;
}

TEST(Conversion, FloatingMatchesPrintfGeneralFormat) {
  constexpr double kPowersOfTen[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7};
  // The fixed seed makes a failing value come up again on the next run. One 64-bit draw supplies
  // the double, the float and both derived numbers.
  std::mt19937_64 random(20261222);
  for (int i = 0; i < 50000; ++i) {
    const std::uint64_t bits = random();
    double d;
    std::memcpy(&d, &bits, sizeof(d));
    float f;
    const std::uint32_t low_bits = static_cast<std::uint32_t>(bits);
    std::memcpy(&f, &low_bits, sizeof(f));
    // Also numbers near the notation boundaries, where the digits matter most.
    const double near = std::ldexp(static_cast<double>(bits >> 11), -53) *
                        std::pow(10.0, static_cast<int>(bits % 44) - 22);
    // And decimals of few places, as amounts are.
    const double places = static_cast<double>(bits % 1000000000000) / kPowersOfTen[bits >> 61];
    // Raw bit patterns spread over the whole exponent range and rarely fall where notation
    // changes. The second value is a fraction below 1 times a power of ten from -22 to 21, and the
    // third an integer below 10^12 divided by up to 10^7.
    for (double value : {d, near, places}) {
      // Zero and NaN are left out because printf writes their sign and the runtime does not.
      if (value == 0 || std::isnan(value)) continue;
      Text out;
      AppendDouble(value, out);
      ASSERT_EQ(ToUtf8(out), GeneralFormat(value, 15)) << std::hexfloat << value;
      TextBuffer buffer;
      AppendDouble(value, buffer);
      ASSERT_EQ(buffer.view(), out) << std::hexfloat << value;
    }
    if (f == 0 || std::isnan(f)) continue;
    Text out;
    AppendSingle(f, out);
    // The float widens to double exactly, so GeneralFormat sees the same value that AppendSingle
    // rounded.
    ASSERT_EQ(ToUtf8(out), GeneralFormat(f, 7)) << std::hexfloat << f;
    TextBuffer buffer;
    AppendSingle(f, buffer);
    ASSERT_EQ(buffer.view(), out) << std::hexfloat << f;
  }
}

// Every form appends: the text already in out stays in front of it.
template <typename Out>
void AppendOneOfEach(Out& out) {
  // Nothing separates the pieces. The expected text in the test below therefore reads as -7, 0.5,
  // 2, 1, the date, 0.5, True and aGk= run together, and a changed or reordered call here must be
  // matched there.
  AppendInteger(-7, out);
  AppendDouble(0.5, out);
  AppendSingle(2.0f, out);
  AppendCurrency(10000, out);
  AppendDate(1.5, out);
  AppendDecimal(Decimal{0, 5, 1, false}, out);
  AppendBoolean(true, out);
  const std::uint8_t bytes[] = {'h', 'i'};
  AppendBase64(bytes, sizeof(bytes), out);
}

TEST(Conversion, AppendsAfterExistingText) {
  constexpr std::u16string_view kExpected = u"<a>-70.52112/31/1899 12:00:00 PM0.5TrueaGk=";
  Text out = u"<a>";
  AppendOneOfEach(out);
  EXPECT_EQ(out, kExpected);
  TextBuffer buffer;
  buffer.Append(u"<a>");
  AppendOneOfEach(buffer);
  EXPECT_EQ(buffer.view(), kExpected);
}

}  // namespace
}  // namespace vornet
