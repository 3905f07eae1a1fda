// The parsers that turn database text into Decimal and OLE date values,
// checked through the text that the standard conversion gives for them.
#include <gtest/gtest.h>

#include <string>

#include "vornet/runtime/conversion.h"
#include "vornet/runtime/decimal.h"
#include "runtime/ole_date.h"

namespace vornet {
namespace {

// Accepted text is printed again by AppendDecimal, so the expected column holds the shortest plain
// form and not the input: "-0.00" loses both its sign and its zeros and gives "0". Zeros past the
// 28th place are no reason to refuse, as the long tail after 1.5 shows, but a nonzero digit in the
// 29th place is.
TEST(ParseDecimal, ExactValuesAndRefusals) {
  const struct {
    const char* text;
    const char16_t* shown;  // nullptr: refused
  } kCases[] = {
      {"0", u"0"},
      {"-0.00", u"0"},
      {"12.50", u"12.5"},
      {"-1234567890.12", u"-1234567890.12"},
      {"+7.", u"7"},
      {".5", u"0.5"},
      {"79228162514264337593543950335", u"79228162514264337593543950335"},  // 2^96 - 1
      {"79228162514264337593543950336", nullptr},                           // 2^96
      {"0.0000000000000000000000000001", u"0.0000000000000000000000000001"},
      {"0.00000000000000000000000000001", nullptr},  // 29 places
      {"1.500000000000000000000000000000000", u"1.5"},
      {"", nullptr},
      {"-", nullptr},
      {".", nullptr},
      {"1e5", nullptr},
      {"NaN", nullptr},
      {"1.2.3", nullptr},
      {" 1", nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    // Each field starts with a value of its own, so a refused parse that wrote even one of them
    // would differ from the copy taken here.
    Decimal value{1, 2, 3, true};
    const Decimal before = value;
    const bool parsed = ParseDecimal(c.text, value);
    // The fatal form is needed: going on after an unexpected success would compare the shown text
    // with a null pointer.
    ASSERT_EQ(parsed, c.shown != nullptr);
    if (!parsed) {
      EXPECT_EQ(value, before);
      continue;
    }
    Text shown;
    AppendDecimal(value, shown);
    EXPECT_EQ(shown, c.shown);
  }
}

// AppendDate leaves out a midnight time and leaves out the date on day zero, which is why
// "1899-12-30" is expected as "12:00:00 AM" and a timestamp without a time as a bare date.
TEST(ParseSqlDateTime, TextFormsAndRanges) {
  enum Form { kDate, kTimestamp, kTime };
  const struct {
    Form form;
    const char* text;
    const char16_t* shown;  // nullptr: refused
  } kCases[] = {
      {kDate, "2024-02-29", u"2/29/2024"},
      {kDate, "1899-12-30", u"12:00:00 AM"},
      {kDate, "0100-01-01", u"1/1/100"},
      {kDate, "9999-12-31", u"12/31/9999"},
      {kDate, "0099-12-31", nullptr},
      {kDate, "0000-00-00", nullptr},
      {kDate, "2023-02-29", nullptr},
      {kDate, "2024-13-01", nullptr},
      {kDate, "2024-02-29 00:00:00", nullptr},
      {kTimestamp, "2024-02-29 13:45:10", u"2/29/2024 1:45:10 PM"},
      {kTimestamp, "2024-02-29T13:45:10.25", u"2/29/2024 1:45:10 PM"},
      {kTimestamp, "1899-12-29 12:00:00", u"12/29/1899 12:00:00 PM"},
      {kTimestamp, "1066-10-14 09:30:00.000001", u"10/14/1066 9:30:00 AM"},
      {kTimestamp, "2024-02-29", u"2/29/2024"},
      {kTimestamp, "2024-02-29 24:00:00", nullptr},
      {kTimestamp, "2024-02-29 12:00", nullptr},
      {kTimestamp, "2024-02-29 12:00:00+01", nullptr},
      {kTime, "00:00:00", u"12:00:00 AM"},
      {kTime, "23:59:59", u"11:59:59 PM"},
      {kTime, "08:05:03.5", u"8:05:04 AM"},
      {kTime, "-01:00:00", nullptr},
      {kTime, "838:59:59", nullptr},
      {kTime, "12:60:00", nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    // No row yields this number, so finding it afterwards proves that a refused text left the
    // output alone.
    double value = -12345;
    bool parsed = false;
    // The same text can pass in one form and fail in another: a date with "00:00:00" after it is
    // refused as a date, while a bare date is accepted as a timestamp.
    switch (c.form) {
      case kDate:
        parsed = ParseSqlDate(c.text, value);
        break;
      case kTimestamp:
        parsed = ParseSqlTimestamp(c.text, value);
        break;
      case kTime:
        parsed = ParseSqlTime(c.text, value);
        break;
    }
    ASSERT_EQ(parsed, c.shown != nullptr);
    if (!parsed) {
      EXPECT_EQ(value, -12345);
      continue;
    }
    // The text has whole seconds only, so a fraction shows up as rounding: 08:05:03.5 becomes
    // 8:05:04, while 13:45:10.25 stays at 10.
    Text shown;
    AppendDate(value, shown);
    EXPECT_EQ(shown, c.shown);
  }
}

}  // namespace
}  // namespace vornet
