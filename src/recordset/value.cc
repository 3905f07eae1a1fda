/*
 * Builds values of each kind and turns them into text: the standard form, an XML Schema form that
 * also reports the type written, and a form for streams. The public appenders run a switch over
 * the kind inside AppendOrRestore, so a conversion that raises leaves the output at its former
 * length. An object converts through its default value, by recursion with a depth count. Each
 * conversion is one template, shared by the sinks Text and TextBuffer.
 */
#include "vornet/recordset/value.h"

#include <iomanip>
#include <limits>
#include <ostream>
#include <string_view>
#include <utility>

#include "vornet/recordset/data_type.h"
#include "vornet/recordset/object.h"
#include "vornet/runtime/conversion.h"
#include "vornet/runtime/runtime_errors.h"
#include "vornet/runtime/text_buffer.h"

namespace vornet {

Value Value::Null() { return Value(NullTag{}); }
Value Value::FromInteger(std::int64_t value) { return Value(value); }
Value Value::FromDouble(double value) { return Value(value); }
Value Value::FromSingle(float value) { return Value(value); }
// The wrapper keeps a currency apart from an integer, whose payload is also a std::int64_t, as
// Date does for a date and a double. The amount is scaled by 10,000: 12345 stands for 1.2345.
Value Value::FromCurrency(std::int64_t ten_thousandths) { return Value(Currency{ten_thousandths}); }
Value Value::FromDate(double ole_date) { return Value(Date{ole_date}); }
Value Value::FromBoolean(bool value) {
  return Value(BooleanBits{value ? std::int16_t{-1} : std::int16_t{0}});
}
// Passes the 16 bits on unchanged, so a client's 1 is not turned into the -1 that
// FromBoolean(true) gives.
Value Value::FromAutomationBoolean(std::int16_t value) { return Value(BooleanBits{value}); }
Value Value::FromText(Text value) { return Value(std::move(value)); }
Value Value::FromBytes(std::vector<std::uint8_t> value) { return Value(Bytes{std::move(value)}); }
Value Value::FromObject(std::shared_ptr<Object> value) {
  return Value(ObjectRef{std::move(value)});
}
Value Value::FromError(std::int32_t code) { return Value(ErrorCode{code}); }
Value Value::FromDecimal(Decimal value) { return Value(value); }

namespace {

// The value an object converts through: its default value, which may itself
// be an object; the depth bound stops a default value that refers to itself.
// Raises 13 "Type mismatch" for an object without one.
Value DefaultValueOf(const Value& value, int depth) {
  // Callers start at depth 0 and add one per object, so 16 nested objects are unwrapped and a
  // seventeenth raises.
  constexpr int kMaxDefaultValueDepth = 16;
  const std::shared_ptr<Object>& object = value.object();
  // A null reference has no default value to ask for, and raises the same error as an object
  // without one.
  if (object == nullptr || depth >= kMaxDefaultValueDepth) throw RuntimeError(kTypeMismatch);
  std::optional<Value> inner = object->DefaultValue();
  if (!inner.has_value()) throw RuntimeError(kTypeMismatch);
  return std::move(*inner);
}

// Appends without the rollback guarantee; AppendText restores out on a raise.
template <typename Out>
void AppendRaw(const Value& value, Out& out, int depth) {
  switch (value.kind()) {
    case Value::Kind::kEmpty:
      // Empty converts to no text at all, while Null below is an error.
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
    case Value::Kind::kObject:
      // The temporary default value lives until the recursive call returns, so the text or bytes
      // read from it stay valid while they are appended.
      return AppendRaw(DefaultValueOf(value, depth), out, depth + 1);
  }
}

// Only the pure date and pure time types narrow the form; any other field type, even one that is
// not a date type, gets day and time.
DateForm DateFormOf(std::int32_t field_type) {
  if (field_type == adDBDate) return DateForm::kDate;
  if (field_type == adDBTime) return DateForm::kTime;
  return DateForm::kDateTime;
}

// Text in a date field that is one of SQLite's date formats, in its xsd
// form; kString, writing nothing, for any other text. Such text is short
// ASCII, so anything longer or wider is refused before it is narrowed.
template <typename Out>
XsdType AppendDateText(const Text& text, Out& out) {
  constexpr std::size_t kLongest = 40;
  // Also keeps the loop below within narrow, which holds exactly kLongest characters.
  if (text.size() > kLongest) return XsdType::kString;
  char narrow[kLongest];
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] > 0x7F) return XsdType::kString;
    narrow[i] = static_cast<char>(text[i]);
  }
  // narrow has no terminating zero, so its length goes along with it.
  return AppendXsdDateFromText(std::string_view(narrow, text.size()), out);
}

// Differs from AppendRaw in that Null is reported through the returned content instead of raising.
// field_type matters only for dates and for text in a date field, and is handed on unchanged to an
// object's default value.
template <typename Out>
XsdContent AppendXsdRaw(const Value& value, std::int32_t field_type, Out& out, int depth) {
  switch (value.kind()) {
    case Value::Kind::kEmpty:
      return XsdContent::Empty();
    case Value::Kind::kNull:
      return XsdContent::Null();
    case Value::Kind::kInteger:
      AppendInteger(value.integer(), out);
      return XsdContent::Integer(value.integer());
    case Value::Kind::kDouble:
      AppendXsdDouble(value.floating(), out);
      return XsdContent::Of(XsdType::kDouble);
    case Value::Kind::kSingle:
      AppendXsdSingle(value.single(), out);
      return XsdContent::Of(XsdType::kFloat);
    case Value::Kind::kCurrency: {
      // Marks where this value starts, since out may already hold earlier text that must not count
      // towards the decimal's description.
      const std::size_t from = out.size();
      AppendCurrency(value.currency(), out);
      return XsdContent::Decimal(WrittenSince(out, from));
    }
    case Value::Kind::kDate:
      return XsdContent::Of(AppendXsdDate(value.date(), DateFormOf(field_type), out));
    case Value::Kind::kBoolean:
      AppendXsdBoolean(value.boolean(), out);
      return XsdContent::Of(XsdType::kBoolean);
    case Value::Kind::kText: {
      if (IsDateType(field_type)) {
        const XsdType type = AppendDateText(value.text(), out);
        // kString means that nothing was written, so the plain append below cannot duplicate text.
        if (type != XsdType::kString) return XsdContent::Of(type);
      }
      AppendToText(out, value.text());
      return XsdContent::Of(XsdType::kString);
    }
    case Value::Kind::kBytes:
      AppendBase64(value.bytes().data(), value.bytes().size(), out);
      return XsdContent::Of(XsdType::kBase64Binary);
    case Value::Kind::kDecimal: {
      const std::size_t from = out.size();
      AppendDecimal(value.decimal(), out);
      return XsdContent::Decimal(WrittenSince(out, from));
    }
    case Value::Kind::kError:
      throw RuntimeError(kTypeMismatch);
    case Value::Kind::kObject:
      return AppendXsdRaw(DefaultValueOf(value, depth), field_type, out, depth + 1);
  }
  // Each case above returns or throws, so this is reached only for a kind that the switch does not
  // list.
  return XsdContent::Null();
}

// Runs append(out), taking out back to its size when it raises.
template <typename Out, typename Append>
auto AppendOrRestore(Out& out, Append append) {
  // Only what append adds is cut off again; text that was in out before stays. The exception
  // itself goes on to the caller unchanged. The return type follows append, which gives nothing
  // for the standard form and an XsdContent for the schema form.
  const std::size_t size = out.size();
  try {
    return append();
  } catch (...) {
    TruncateText(out, size);
    throw;
  }
}

}  // namespace

void AppendText(const Value& value, Text& out) {
  AppendOrRestore(out, [&] { AppendRaw(value, out, 0); });
}
void AppendText(const Value& value, TextBuffer& out) {
  AppendOrRestore(out, [&] { AppendRaw(value, out, 0); });
}

// For Null this returns XsdContent::Null() and leaves out as it was, where AppendText raises.
// Empty also writes nothing but is reported as its own content, so a caller can tell the two apart
// only by the result.
XsdContent AppendXsdText(const Value& value, std::int32_t field_type, Text& out) {
  return AppendOrRestore(out, [&] { return AppendXsdRaw(value, field_type, out, 0); });
}
XsdContent AppendXsdText(const Value& value, std::int32_t field_type, TextBuffer& out) {
  return AppendOrRestore(out, [&] { return AppendXsdRaw(value, field_type, out, 0); });
}

// Names the kind in front of the payload, so values with the same text stay distinguishable: the
// integer 1 prints as Integer(1), the text as Text("1").
std::ostream& operator<<(std::ostream& out, const Value& value) {
  switch (value.kind()) {
    case Value::Kind::kEmpty:
      return out << "Empty";
    case Value::Kind::kNull:
      return out << "Null";
    case Value::Kind::kInteger:
      return out << "Integer(" << value.integer() << ")";
    case Value::Kind::kDouble:
      // max_digits10 is 17 for a double and 9 for a float, enough digits that two different finite
      // values never print alike; AppendDouble's 15 digits would merge neighbours.
      return out << "Double(" << std::setprecision(std::numeric_limits<double>::max_digits10)
                 << value.floating() << ")";
    case Value::Kind::kSingle:
      return out << "Single(" << std::setprecision(std::numeric_limits<float>::max_digits10)
                 << value.single() << ")";
    case Value::Kind::kCurrency:
      // Goes through the standard conversion, so FromCurrency(12345) prints as Currency(1.2345).
      return out << "Currency(" << ToUtf8(ToText(value)) << ")";
    case Value::Kind::kDate:
      // Prints the raw day number instead of converting it, so a date outside the calendar's range
      // prints too, where AppendDate would raise.
      return out << "Date(" << std::setprecision(std::numeric_limits<double>::max_digits10)
                 << value.date() << ")";
    case Value::Kind::kBoolean:
      // Prints the stored number, so that -1 and another non-zero value can be told apart.
      return out << "Boolean(" << value.automation_boolean() << ")";
    case Value::Kind::kText:
      return out << "Text(\"" << ToUtf8(value.text()) << "\")";
    case Value::Kind::kBytes:
      return out << "Bytes(" << ToUtf8(ToText(value)) << ")";
    case Value::Kind::kObject:
      // Prints the address only; the object's default value is not asked for, so printing cannot
      // fail for lack of one.
      return out << "Object(" << value.object().get() << ")";
    case Value::Kind::kError:
      return out << "Error(" << value.error() << ")";
    case Value::Kind::kDecimal:
      return out << "Decimal(" << ToUtf8(ToText(value)) << ")";
  }
  return out;
}

// Raises whatever AppendText raises, so Null has no text here, while Empty gives an empty one.
Text ToText(const Value& value) {
  Text out;
  AppendText(value, out);
  return out;
}

}  // namespace vornet
