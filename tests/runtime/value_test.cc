/*
 * Checks how a Value of each kind turns into text, which values refuse to, and how values and
 * errors compare and print. An object has no text of its own: the conversion asks for its default
 * value and converts that, through several levels if need be, so the two small object classes
 * supply a given default, none, or an endless one. Failures are caught by ErrorOf and compared as
 * whole XmlError values, number and description together.
 */
#include "vornet/recordset/value.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "vornet/recordset/object.h"
#include "vornet/runtime/xml_error.h"

namespace vornet {
namespace {

using testing::ErrorOf;

// An object whose default value is given, or none.
class ValueObject : public Object {
 public:
  // Passing nullopt makes an object without a default value, which is not the same as one whose
  // default is an empty Value.
  explicit ValueObject(std::optional<Value> value) : value_(std::move(value)) {}
  std::optional<Value> DefaultValue() const override { return value_; }

 private:
  std::optional<Value> value_;
};

// An object whose default value is the object itself.
class SelfObject : public Object, public std::enable_shared_from_this<SelfObject> {
 public:
  std::optional<Value> DefaultValue() const override {
    // shared_from_this gives a pointer to const here because the method is const, hence the cast.
    // It also needs a shared_ptr that already owns the object, so a SelfObject has to be made with
    // make_shared.
    return Value::FromObject(std::const_pointer_cast<SelfObject>(shared_from_this()));
  }
};

// The result is itself a Value, so calls can be nested to build an object that holds an object.
Value ObjectHolding(std::optional<Value> value) {
  return Value::FromObject(std::make_shared<ValueObject>(std::move(value)));
}

// Each kind reaches its conversion; the forms themselves are the conversion
// tests' concern.
TEST(ValueToText, EachKindConverts) {
  // 1250 with three decimal places is 1.250, and the text drops the last zero.
  Decimal decimal;
  decimal.low = 1250;
  decimal.scale = 3;
  // Currency counts ten-thousandths, so -123400 is -12.34. The .75 in the date is three quarters
  // of a day, or 6 PM. Bytes are written as base64, padded with "=" when their number is not a
  // multiple of three.
  const struct {
    const char* label;
    Value value;
    Text text;
  } cases[] = {
      {"empty", Value(), u""},
      {"integer", Value::FromInteger(-42), u"-42"},
      {"double", Value::FromDouble(1e20), u"1E+20"},
      {"single", Value::FromSingle(0.1f), u"0.1"},
      {"currency", Value::FromCurrency(-123400), u"-12.34"},
      {"date", Value::FromDate(45293.75), u"1/2/2024 6:00:00 PM"},
      {"true", Value::FromBoolean(true), u"True"},
      {"false", Value::FromBoolean(false), u"False"},
      {"automation Boolean 1", Value::FromAutomationBoolean(1), u"True"},
      {"automation Boolean 0", Value::FromAutomationBoolean(0), u"False"},
      {"text", Value::FromText(u"a<&]]>\U0001F600"), u"a<&]]>\U0001F600"},
      {"empty text", Value::FromText(u""), u""},
      {"bytes", Value::FromBytes({'f', 'o', 'o', 'b'}), u"Zm9vYg=="},
      {"no bytes", Value::FromBytes({}), u""},
      {"decimal", Value::FromDecimal(decimal), u"1.25"},
      {"object with a default value", ObjectHolding(Value::FromInteger(7)), u"7"},
      {"object holding an object", ObjectHolding(ObjectHolding(Value::FromText(u"in"))), u"in"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ToText(c.value), c.text);
  }
}

// Null inside an object still raises 94, so the error comes from the innermost value and not from
// the object around it. The object that is its own default must end in error 13 and not in endless
// recursion. The date 3e6 lies beyond 2958465, the last day of year 9999.
TEST(ValueToText, ValuesWithoutTextRaise) {
  const struct {
    const char* label;
    Value value;
    std::int32_t number;
    Text description;
  } cases[] = {
      {"null", Value::Null(), 94, u"Invalid use of Null"},
      {"error value", Value::FromError(448), 13, u"Type mismatch"},
      {"object without a default value", ObjectHolding(std::nullopt), 13, u"Type mismatch"},
      {"null object reference", Value::FromObject(nullptr), 13, u"Type mismatch"},
      {"object holding Null", ObjectHolding(Value::Null()), 94, u"Invalid use of Null"},
      {"object that is its own default", Value::FromObject(std::make_shared<SelfObject>()), 13,
       u"Type mismatch"},
      {"date out of range", Value::FromDate(3e6), 13, u"Type mismatch"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Text already present must come through a failure unchanged, with nothing half-written after
    // it.
    Text out = u"<a>";
    EXPECT_EQ(ErrorOf([&] { AppendText(c.value, out); }), XmlError(c.number, c.description));
    EXPECT_EQ(out, u"<a>");
  }
}

TEST(ValueToText, AppendAddsToTheEnd) {
  Text out = u"<a>";
  AppendText(Value::FromDouble(-0.5), out);
  AppendText(Value(), out);
  AppendText(Value::FromText(u"</a>"), out);
  EXPECT_EQ(out, u"<a>-0.5</a>");
}

// Values of different kinds are unequal even when their numbers agree, so integer 1 is neither
// double 1 nor currency 1.
TEST(Value, ComparesKindAndPayload) {
  auto object = std::make_shared<SelfObject>();
  EXPECT_EQ(Value::FromInteger(1), Value::FromInteger(1));
  EXPECT_EQ(Value::FromText(u"a"), Value::FromText(u"a"));
  EXPECT_EQ(Value::FromObject(object), Value::FromObject(object));
  // A Boolean keeps its raw number: true is stored as -1, and an automation Boolean of 1 differs
  // from it although both convert to "True".
  EXPECT_EQ(Value::FromBoolean(true), Value::FromAutomationBoolean(-1));
  EXPECT_EQ(Value::Null(), Value::Null());
  EXPECT_NE(Value::FromInteger(1), Value::FromDouble(1));
  EXPECT_NE(Value::FromInteger(1), Value::FromCurrency(1));
  EXPECT_NE(Value::FromDouble(45000), Value::FromDate(45000));
  EXPECT_NE(Value::FromAutomationBoolean(1), Value::FromAutomationBoolean(-1));
  // Objects compare by identity, so two separate objects of the same class are unequal.
  EXPECT_NE(Value::FromObject(object), Value::FromObject(std::make_shared<SelfObject>()));
  EXPECT_NE(Value::Null(), Value());
}

// The printed form is what a failed comparison shows, so it names the kind and keeps details that
// the ordinary text loses: 0.1 appears with 17 digits, and a Boolean as its raw number. Text is
// printed as UTF-8 and bytes as base64.
TEST(Value, PrintsKindAndPayload) {
  struct Case {
    Value value;
    std::string printed;
  };
  const Case cases[] = {
      {Value(), "Empty"},
      {Value::Null(), "Null"},
      {Value::FromInteger(-42), "Integer(-42)"},
      {Value::FromDouble(0.1), "Double(0.10000000000000001)"},
      {Value::FromCurrency(12345), "Currency(1.2345)"},
      {Value::FromAutomationBoolean(-1), "Boolean(-1)"},
      {Value::FromText(u"caf\u00e9"), "Text(\"caf\xc3\xa9\")"},
      {Value::FromBytes({0, 1, 2, 255}), "Bytes(AAEC/w==)"},
      {Value::FromError(13), "Error(13)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printed);
    EXPECT_EQ(::testing::PrintToString(c.value), c.printed);
  }
}

// Descriptions are compared with regard to case, so "Overflow" and "overflow" make different
// errors.
TEST(XmlError, ComparesAndPrintsNumberAndDescription) {
  EXPECT_EQ(XmlError(6, u"Overflow"), XmlError(6, u"Overflow"));
  EXPECT_NE(XmlError(6, u"Overflow"), XmlError(6, u"overflow"));
  EXPECT_NE(XmlError(6, u"Overflow"), XmlError(7, u"Overflow"));
  EXPECT_EQ(::testing::PrintToString(XmlError(30040, u"Invalid file name")),
            "error 30040: Invalid file name");
}

}  // namespace
}  // namespace vornet
