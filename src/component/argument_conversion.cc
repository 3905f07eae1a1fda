#include "component/argument_conversion.h"

#include <cstddef>
#include <string_view>

#include "recordset/object.h"
#include "runtime/boolean.h"
#include "runtime/xml_error.h"

namespace vornet::component {

namespace {

// An object's default value may itself be an object; the bound stops one
// whose default value refers back to it, as the text conversion does.
constexpr int kMaxDefaultValueDepth = 16;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view TrimBlanks(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Reads a decimal number: an optional sign, digits with an optional point,
// and an optional exponent. Only whether it is zero matters for a Boolean,
// and that rests on the digits before the exponent alone.
std::optional<bool> ParseNumberIsNonZero(std::u16string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
  bool any_digit = false;
  bool non_zero = false;
  bool seen_point = false;
  for (; i < text.size(); ++i) {
    if (IsDigit(text[i])) {
      any_digit = true;
      non_zero = non_zero || text[i] != u'0';
    } else if (text[i] == u'.' && !seen_point) {
      seen_point = true;
    } else {
      break;
    }
  }
  if (!any_digit) return std::nullopt;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
    const std::size_t exponent_start = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    if (i == exponent_start) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  return non_zero;
}

std::optional<Boolean> TextToBoolean(const Text& text) {
  const std::u16string_view trimmed = TrimBlanks(text);
  if (NamesMatch("True", trimmed)) return True;
  if (NamesMatch("False", trimmed)) return False;
  const std::optional<bool> non_zero = ParseNumberIsNonZero(trimmed);
  if (!non_zero.has_value()) return std::nullopt;
  return *non_zero ? True : False;
}

bool DecimalIsZero(const Decimal& value) { return value.high == 0 && value.low == 0; }

std::optional<Boolean> ToBoolean(const Value& argument, int depth) {
  switch (argument.kind()) {
    case Value::Kind::kEmpty:
      return False;
    case Value::Kind::kBoolean:
      return argument.automation_boolean();
    case Value::Kind::kInteger:
      return argument.integer() != 0 ? True : False;
    case Value::Kind::kDouble:
      return argument.floating() != 0 ? True : False;
    case Value::Kind::kSingle:
      return argument.single() != 0 ? True : False;
    case Value::Kind::kCurrency:
      return argument.currency() != 0 ? True : False;
    case Value::Kind::kDate:
      return argument.date() != 0 ? True : False;
    case Value::Kind::kDecimal:
      return DecimalIsZero(argument.decimal()) ? False : True;
    case Value::Kind::kText:
      return TextToBoolean(argument.text());
    case Value::Kind::kObject: {
      const std::shared_ptr<Object>& object = argument.object();
      if (object == nullptr || depth >= kMaxDefaultValueDepth) return std::nullopt;
      const std::optional<Value> inner = object->DefaultValue();
      if (!inner.has_value()) return std::nullopt;
      return ToBoolean(*inner, depth + 1);
    }
    case Value::Kind::kNull:
    case Value::Kind::kError:
    case Value::Kind::kBytes:
      break;
  }
  return std::nullopt;
}

std::optional<Value> ToTextValue(const Value& argument) {
  if (argument.kind() == Value::Kind::kText) return argument;
  // Automation passes no Null for a text parameter; the text conversion would
  // raise "Invalid use of Null", which is the builder's error, not the call's.
  if (argument.IsNull()) return std::nullopt;
  try {
    return Value::FromText(ToText(argument));
  } catch (const XmlError&) {
    // The conversion's own refusal (an object without a default value, a
    // date out of range) is the argument's type mismatch here.
    return std::nullopt;
  }
}

}  // namespace

std::optional<Value> CoerceArgument(const Value& argument, AutomationType type) {
  switch (type) {
    case AutomationType::kText:
      return ToTextValue(argument);
    case AutomationType::kBoolean: {
      const std::optional<Boolean> bits = ToBoolean(argument, 0);
      if (!bits.has_value()) return std::nullopt;
      return Value::FromAutomationBoolean(*bits);
    }
    case AutomationType::kObject:
      if (!argument.IsObject()) return std::nullopt;
      return argument;
    case AutomationType::kValue:
      return argument;
    case AutomationType::kNone:
      break;
  }
  return std::nullopt;
}

}  // namespace vornet::component
