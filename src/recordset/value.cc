#include "recordset/value.h"

#include <iomanip>
#include <limits>
#include <ostream>
#include <utility>

#include "recordset/object.h"
#include "runtime/conversion.h"
#include "runtime/runtime_errors.h"
#include "runtime/text_buffer.h"

namespace vornet {

Value Value::Null() { return Value(NullTag{}); }
Value Value::FromInteger(std::int64_t value) { return Value(value); }
Value Value::FromDouble(double value) { return Value(value); }
Value Value::FromSingle(float value) { return Value(value); }
Value Value::FromCurrency(std::int64_t ten_thousandths) { return Value(Currency{ten_thousandths}); }
Value Value::FromDate(double ole_date) { return Value(Date{ole_date}); }
Value Value::FromBoolean(bool value) {
  return Value(BooleanBits{value ? std::int16_t{-1} : std::int16_t{0}});
}
Value Value::FromAutomationBoolean(std::int16_t value) { return Value(BooleanBits{value}); }
Value Value::FromText(Text value) { return Value(std::move(value)); }
Value Value::FromBytes(std::vector<std::uint8_t> value) { return Value(Bytes{std::move(value)}); }
Value Value::FromObject(std::shared_ptr<Object> value) {
  return Value(ObjectRef{std::move(value)});
}
Value Value::FromError(std::int32_t code) { return Value(ErrorCode{code}); }
Value Value::FromDecimal(Decimal value) { return Value(value); }

namespace {

// Appends without the rollback guarantee; AppendText restores out on a raise.
template <typename Out>
void AppendRaw(const Value& value, Out& out, int depth) {
  switch (value.kind()) {
    case Value::Kind::kEmpty:
      return;
    case Value::Kind::kNull:
      throw RuntimeError(kInvalidUseOfNull);
    case Value::Kind::kInteger:
      return AppendInteger(value.integer(), out);
    case Value::Kind::kDouble:
      return AppendDouble(value.floating(), out);
    case Value::Kind::kSingle:
      return AppendSingle(value.single(), out);
    case Value::Kind::kCurrency:
      return AppendCurrency(value.currency(), out);
    case Value::Kind::kDate:
      return AppendDate(value.date(), out);
    case Value::Kind::kBoolean:
      return AppendBoolean(value.boolean(), out);
    case Value::Kind::kText:
      AppendToText(out, value.text());
      return;
    case Value::Kind::kBytes:
      return AppendBase64(value.bytes().data(), value.bytes().size(), out);
    case Value::Kind::kDecimal:
      return AppendDecimal(value.decimal(), out);
    case Value::Kind::kError:
      throw RuntimeError(kTypeMismatch);
    case Value::Kind::kObject: {
      // An object converts through its default value, which may itself be an
      // object; the depth bound stops a default value that refers to itself.
      constexpr int kMaxDefaultValueDepth = 16;
      const std::shared_ptr<Object>& object = value.object();
      if (object == nullptr || depth >= kMaxDefaultValueDepth) throw RuntimeError(kTypeMismatch);
      std::optional<Value> inner = object->DefaultValue();
      if (!inner.has_value()) throw RuntimeError(kTypeMismatch);
      return AppendRaw(*inner, out, depth + 1);
    }
  }
}

template <typename Out>
void AppendTextTo(const Value& value, Out& out) {
  const std::size_t size = out.size();
  try {
    AppendRaw(value, out, 0);
  } catch (...) {
    TruncateText(out, size);
    throw;
  }
}

}  // namespace

void AppendText(const Value& value, Text& out) { AppendTextTo(value, out); }
void AppendText(const Value& value, TextBuffer& out) { AppendTextTo(value, out); }

std::ostream& operator<<(std::ostream& out, const Value& value) {
  switch (value.kind()) {
    case Value::Kind::kEmpty:
      return out << "Empty";
    case Value::Kind::kNull:
      return out << "Null";
    case Value::Kind::kInteger:
      return out << "Integer(" << value.integer() << ")";
    case Value::Kind::kDouble:
      return out << "Double(" << std::setprecision(std::numeric_limits<double>::max_digits10)
                 << value.floating() << ")";
    case Value::Kind::kSingle:
      return out << "Single(" << std::setprecision(std::numeric_limits<float>::max_digits10)
                 << value.single() << ")";
    case Value::Kind::kCurrency:
      return out << "Currency(" << ToUtf8(ToText(value)) << ")";
    case Value::Kind::kDate:
      return out << "Date(" << std::setprecision(std::numeric_limits<double>::max_digits10)
                 << value.date() << ")";
    case Value::Kind::kBoolean:
      return out << "Boolean(" << value.automation_boolean() << ")";
    case Value::Kind::kText:
      return out << "Text(\"" << ToUtf8(value.text()) << "\")";
    case Value::Kind::kBytes:
      return out << "Bytes(" << ToUtf8(ToText(value)) << ")";
    case Value::Kind::kObject:
      return out << "Object(" << value.object().get() << ")";
    case Value::Kind::kError:
      return out << "Error(" << value.error() << ")";
    case Value::Kind::kDecimal:
      return out << "Decimal(" << ToUtf8(ToText(value)) << ")";
  }
  return out;
}

Text ToText(const Value& value) {
  Text out;
  AppendText(value, out);
  return out;
}

}  // namespace vornet
