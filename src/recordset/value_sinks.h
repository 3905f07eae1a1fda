// The three visitors of a decoded value (value_visitor.h) that every cursor
// source is read through: ValueBuilder builds the Value, ClassicTextWriter
// appends its standard text, XsdTextWriter its XML Schema form. Each writes
// what the standard conversion of the Value that ValueBuilder builds writes
// (AppendText, AppendXsdText of value.h), so the three reads of a field agree
// by construction, and the two text forms take no copy of the value.
#ifndef VORNET_RECORDSET_VALUE_SINKS_H_
#define VORNET_RECORDSET_VALUE_SINKS_H_

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "vornet/recordset/value.h"
#include "vornet/recordset/value_visitor.h"
#include "vornet/runtime/conversion.h"
#include "vornet/runtime/decimal.h"
#include "vornet/runtime/text_buffer.h"
#include "vornet/runtime/xsd_conversion.h"

namespace vornet {

// Text in a date field is one of SQLite's date formats only when it is
// short ASCII; AppendXsdText asks the same of a text Value.
inline bool MayBeDateText(std::string_view utf8) {
  constexpr std::size_t kLongest = 40;
  if (utf8.size() > kLongest) return false;
  for (const char c : utf8) {
    if (static_cast<unsigned char>(c) > 0x7F) return false;
  }
  return true;
}

// Widens ASCII text onto out.
inline void AppendWritten(std::string_view written, TextBuffer& out) {
  char16_t* to = out.Extend(written.size());
  for (const char c : written) *to++ = static_cast<char16_t>(c);
}

class ValueBuilder final : public ValueVisitor {
 public:
  void Null() override { value_ = Value::Null(); }
  void Integer(std::int64_t value) override { value_ = Value::FromInteger(value); }
  void Integer(std::int64_t value, std::string_view) override { Integer(value); }
  void Single(float value) override { value_ = Value::FromSingle(value); }
  void Double(double value) override { value_ = Value::FromDouble(value); }
  void Double(std::string_view written) override {
    double value = 0;
    std::from_chars(written.data(), written.data() + written.size(), value);
    Double(value);
  }
  void Decimal(const vornet::Decimal& value) override { value_ = Value::FromDecimal(value); }
  void Decimal(const vornet::Decimal& value, std::string_view) override { Decimal(value); }
  void ExactDecimal(std::string_view digits) override {
    vornet::Decimal value;
    if (!ParseDecimal(digits, value)) return Utf8(digits);
    Decimal(value);
  }
  void Currency(std::int64_t ten_thousandths) override {
    value_ = Value::FromCurrency(ten_thousandths);
  }
  void Boolean(bool value) override { value_ = Value::FromBoolean(value); }
  void Date(double ole_date) override { value_ = Value::FromDate(ole_date); }
  void Date(double ole_date, std::string_view) override { Date(ole_date); }
  void Utf8(std::string_view text) override {
    Text value;
    AppendFromUtf8(text, value);
    value_ = Value::FromText(std::move(value));
  }
  void Utf16(std::u16string_view text) override { value_ = Value::FromText(Text(text)); }
  void Bytes(const std::uint8_t* bytes, std::size_t size) override {
    value_ = Value::FromBytes(size == 0 ? std::vector<std::uint8_t>()
                                        : std::vector<std::uint8_t>(bytes, bytes + size));
  }
  void Stored(const Value& value) override { value_ = value; }

  Value Take() { return std::move(value_); }

 private:
  Value value_;
};

// Null writes nothing.
class ClassicTextWriter final : public ValueVisitor {
 public:
  explicit ClassicTextWriter(TextBuffer& out) : out_(out) {}

  void Null() override {}
  void Integer(std::int64_t value) override { AppendInteger(value, out_); }
  void Integer(std::int64_t, std::string_view written) override { AppendWritten(written, out_); }
  void Single(float value) override { AppendSingle(value, out_); }
  void Double(double value) override { AppendDouble(value, out_); }
  void Double(std::string_view written) override { AppendWritten(written, out_); }
  void Decimal(const vornet::Decimal& value) override { AppendDecimal(value, out_); }
  void Decimal(const vornet::Decimal& value, std::string_view) override {
    AppendDecimal(value, out_);
  }
  void ExactDecimal(std::string_view digits) override { AppendWritten(digits, out_); }
  void Currency(std::int64_t ten_thousandths) override { AppendCurrency(ten_thousandths, out_); }
  void Boolean(bool value) override { AppendBoolean(value, out_); }
  void Date(double ole_date) override { AppendDate(ole_date, out_); }
  void Date(double ole_date, std::string_view) override { Date(ole_date); }
  void Utf8(std::string_view text) override { AppendFromUtf8(text, out_); }
  void Utf16(std::u16string_view text) override { out_.Append(text); }
  void Bytes(const std::uint8_t* bytes, std::size_t size) override {
    AppendBase64(bytes, size, out_);
  }
  void Stored(const Value& value) override {
    if (!value.IsNull()) AppendText(value, out_);
  }

 private:
  TextBuffer& out_;
};

// The form of a field of data type field_type; content() says what was
// written, Null included. Dates, and text in a date field that is not one of
// the commonest shapes, go through AppendXsdText itself, so that the rule
// for their form stays in one place.
class XsdTextWriter final : public ValueVisitor {
 public:
  XsdTextWriter(std::int32_t field_type, TextBuffer& out) : field_type_(field_type), out_(out) {}

  XsdContent content() const { return content_; }

  void Null() override { content_ = XsdContent::Null(); }
  void Integer(std::int64_t value) override {
    AppendInteger(value, out_);
    content_ = XsdContent::Integer(value);
  }
  void Integer(std::int64_t value, std::string_view written) override {
    AppendWritten(written, out_);
    content_ = XsdContent::Integer(value);
  }
  void Single(float value) override {
    AppendXsdSingle(value, out_);
    content_ = XsdContent::Of(XsdType::kFloat);
  }
  void Double(double value) override {
    AppendXsdDouble(value, out_);
    content_ = XsdContent::Of(XsdType::kDouble);
  }
  void Double(std::string_view written) override {
    AppendWritten(written, out_);
    content_ = XsdContent::Of(XsdType::kDouble);
  }
  void Decimal(const vornet::Decimal& value) override {
    const std::size_t from = out_.size();
    AppendDecimal(value, out_);
    content_ = XsdContent::Decimal(WrittenSince(out_, from));
  }
  void Decimal(const vornet::Decimal&, std::string_view digits) override { DecimalText(digits); }
  void ExactDecimal(std::string_view digits) override { DecimalText(digits); }
  void Currency(std::int64_t ten_thousandths) override {
    const std::size_t from = out_.size();
    AppendCurrency(ten_thousandths, out_);
    content_ = XsdContent::Decimal(WrittenSince(out_, from));
  }
  void Boolean(bool value) override {
    AppendXsdBoolean(value, out_);
    content_ = XsdContent::Of(XsdType::kBoolean);
  }
  void Date(double ole_date) override {
    content_ = AppendXsdText(Value::FromDate(ole_date), field_type_, out_);
  }
  void Date(double ole_date, std::string_view iso_text) override {
    // Text that a date's reading accepted has every field in range, so the
    // commonest shapes, without a fraction or a zone, are their own xsd form
    // already (with "T" between a day and its time).
    const std::string_view text = iso_text;
    if (text.size() == 10 && text[4] == '-') {
      AppendWritten(text, out_);
      content_ = XsdContent::Of(XsdType::kDate);
      return;
    }
    if (text.size() == 19 && text[4] == '-') {
      const std::size_t at = out_.size();
      AppendWritten(text, out_);
      out_.data()[at + 10] = u'T';
      content_ = XsdContent::Of(XsdType::kDateTime);
      return;
    }
    if (text.size() == 8 && text[2] == ':') {
      AppendWritten(text, out_);
      content_ = XsdContent::Of(XsdType::kTime);
      return;
    }
    const XsdType type = AppendXsdDateFromServerText(text, out_);
    if (type == XsdType::kString) return Date(ole_date);
    content_ = XsdContent::Of(type);
  }
  void Utf8(std::string_view text) override {
    if (IsDateType(field_type_) && MayBeDateText(text)) {
      const XsdType type = AppendXsdDateFromText(text, out_);
      if (type != XsdType::kString) {
        content_ = XsdContent::Of(type);
        return;
      }
    }
    AppendFromUtf8(text, out_);
    content_ = XsdContent::Of(XsdType::kString);
  }
  void Utf16(std::u16string_view text) override {
    if (IsDateType(field_type_)) {
      content_ = AppendXsdText(Value::FromText(Text(text)), field_type_, out_);
      return;
    }
    out_.Append(text);
    content_ = XsdContent::Of(XsdType::kString);
  }
  void Bytes(const std::uint8_t* bytes, std::size_t size) override {
    AppendBase64(bytes, size, out_);
    content_ = XsdContent::Of(XsdType::kBase64Binary);
  }
  void Stored(const Value& value) override { content_ = AppendXsdText(value, field_type_, out_); }

 private:
  // A decimal's text as it stands, counted for the schema.
  void DecimalText(std::string_view digits) {
    const std::size_t from = out_.size();
    AppendWritten(digits, out_);
    content_ = XsdContent::Decimal(WrittenSince(out_, from));
  }

  std::int32_t field_type_;
  TextBuffer& out_;
  XsdContent content_ = XsdContent::Null();
};

}  // namespace vornet

#endif  // VORNET_RECORDSET_VALUE_SINKS_H_
