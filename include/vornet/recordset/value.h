// Value is the tagged variant that recordsets and the automation boundary
// carry: empty, null, numbers, currency, date, Boolean, text, bytes, an object
// reference or an error code. ToText is the standard conversion to text.
// Values compare equal when they are of the same kind with equal payloads
// (objects by identity, doubles as doubles compare), and print for test
// failures and logs as their kind and payload.
#ifndef VORNET_RECORDSET_VALUE_H_
#define VORNET_RECORDSET_VALUE_H_

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <variant>
#include <vector>

#include "vornet/recordset/data_type.h"
#include "vornet/runtime/decimal.h"
#include "vornet/runtime/text.h"
#include "vornet/runtime/text_buffer.h"
#include "vornet/runtime/xsd_conversion.h"
#include "vornet/vornet_export.h"

namespace vornet {

class Object;

class VORNET_API Value {
 public:
  enum class Kind : std::uint8_t {
    kEmpty,
    kNull,
    kInteger,
    kDouble,
    kSingle,
    kCurrency,
    kDate,
    kBoolean,
    kText,
    kBytes,
    kObject,
    kError,
    kDecimal,
  };

  Value() = default;  // Empty

  static Value Null();
  static Value FromInteger(std::int64_t value);
  static Value FromDouble(double value);
  static Value FromSingle(float value);
  static Value FromCurrency(std::int64_t ten_thousandths);
  static Value FromDate(double ole_date);
  static Value FromBoolean(bool value);
  // A Boolean as the automation boundary carries it: 16 bits, stored as given,
  // so a non-zero value other than True (-1) survives the trip.
  static Value FromAutomationBoolean(std::int16_t value);
  static Value FromText(Text value);
  static Value FromBytes(std::vector<std::uint8_t> value);
  static Value FromObject(std::shared_ptr<Object> value);
  static Value FromError(std::int32_t code);
  static Value FromDecimal(Decimal value);

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool IsEmpty() const { return kind() == Kind::kEmpty; }
  bool IsNull() const { return kind() == Kind::kNull; }
  bool IsObject() const { return kind() == Kind::kObject; }

  // Accessors for the payload of each kind; calling one for another kind is a
  // programming error (std::bad_variant_access).
  std::int64_t integer() const { return std::get<std::int64_t>(data_); }
  double floating() const { return std::get<double>(data_); }
  float single() const { return std::get<float>(data_); }
  std::int64_t currency() const { return std::get<Currency>(data_).ten_thousandths; }
  double date() const { return std::get<Date>(data_).ole_date; }
  bool boolean() const { return std::get<BooleanBits>(data_).bits != 0; }
  std::int16_t automation_boolean() const { return std::get<BooleanBits>(data_).bits; }
  const Text& text() const { return std::get<Text>(data_); }
  const std::vector<std::uint8_t>& bytes() const { return std::get<Bytes>(data_).bytes; }
  const std::shared_ptr<Object>& object() const { return std::get<ObjectRef>(data_).object; }
  std::int32_t error() const { return std::get<ErrorCode>(data_).code; }
  const Decimal& decimal() const { return std::get<Decimal>(data_); }

  friend bool operator==(const Value&, const Value&) = default;

 private:
  struct NullTag {
    friend bool operator==(NullTag, NullTag) = default;
  };
  struct Currency {
    std::int64_t ten_thousandths;
    friend bool operator==(const Currency&, const Currency&) = default;
  };
  struct Date {
    double ole_date;
    friend bool operator==(const Date&, const Date&) = default;
  };
  struct Bytes {
    std::vector<std::uint8_t> bytes;
    friend bool operator==(const Bytes&, const Bytes&) = default;
  };
  struct ObjectRef {
    std::shared_ptr<Object> object;
    friend bool operator==(const ObjectRef&, const ObjectRef&) = default;
  };
  struct BooleanBits {
    std::int16_t bits;
    friend bool operator==(const BooleanBits&, const BooleanBits&) = default;
  };
  struct ErrorCode {
    std::int32_t code;
    friend bool operator==(const ErrorCode&, const ErrorCode&) = default;
  };

  // The alternatives stand in the order of Kind.
  using Data = std::variant<std::monostate, NullTag, std::int64_t, double, float, Currency, Date,
                            BooleanBits, Text, Bytes, ObjectRef, ErrorCode, Decimal>;

  template <typename T>
  explicit Value(T payload) : data_(std::move(payload)) {}

  Data data_;
};

// The standard conversion to text. Empty gives "". Null raises XmlError 94
// "Invalid use of Null"; an error value, and an object without a default
// value, raise 13 "Type mismatch". An object with a default value converts
// that value. Byte arrays give base64.
VORNET_API Text ToText(const Value& value);

// The kind and payload, such as Integer(42) or Text("Ann") (text in UTF-8).
VORNET_API std::ostream& operator<<(std::ostream& out, const Value& value);

// ToText appended to out. On a raise, out is left as it was.
VORNET_API void AppendText(const Value& value, Text& out);
VORNET_API void AppendText(const Value& value, TextBuffer& out);

// The value in the lexical form of its XML Schema datatype (xsd_conversion.h),
// appended to out; returns what was written. A date takes the form of the
// field's data type (adDBDate xs:date, adDBTime xs:time, any other, or none,
// xs:dateTime); text in a field of a date type that holds one of SQLite's
// date and time formats takes the matching form, other text stays as it is.
// Null and Empty write nothing and say so; an error value and an object
// without a default value raise 13 "Type mismatch", leaving out as it was.
VORNET_API XsdContent AppendXsdText(const Value& value, std::int32_t field_type, Text& out);
VORNET_API XsdContent AppendXsdText(const Value& value, std::int32_t field_type, TextBuffer& out);

// Whether a field of this data type holds dates or times. Inline, since
// every text value of the xsd form asks.
inline bool IsDateType(std::int32_t field_type) {
  return field_type == adDate || field_type == adFileTime ||
         (field_type >= adDBDate && field_type <= adDBTimeStamp);
}

}  // namespace vornet

#endif  // VORNET_RECORDSET_VALUE_H_
