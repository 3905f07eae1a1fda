// Sinks for a source's reading of a field: one function decodes a value from
// the database's form and hands it to a sink, which either builds the Value,
// appends its standard text, or appends its XML Schema form. A source that
// reads through one function for all three keeps FieldValue, AppendFieldText
// and AppendFieldXsdText in step by construction, and the last two take no
// copy of the value.
//
// Every sink takes Integer, Single, Double, Decimal, Currency, Boolean, Date
// (an OLE date, with or without the database's ISO text it was read from),
// Utf8 (text as the database sent it) and Bytes: the decoder fills bytes()
// first, then calls Bytes(). A date's text can hold more than the OLE date
// (microseconds, a zone); only the xsd form keeps it, so there the text is
// the exact value and the Value its nearest OLE date. The decoder passes
// only text that ParseSqlDate, ParseSqlTimestamp or ParseSqlTime (ole_date.h)
// accepted, but for a zone after the seconds.
//
// ExactDecimal takes a decimal as the database wrote it in plain notation
// (IsPlainDecimal of number_text.h), of any length: the text forms copy it
// as it stands, scale included, the xsd form as a decimal of its digits, and
// the Value is the Decimal it reads as, or the text where a Decimal cannot
// hold it.
//
// Integer, Double and Decimal come also with `written`, the ASCII text that
// AppendInteger, AppendDouble (and AppendXsdDouble) or AppendDecimal writes
// for the value, when the decoder has it already from the database's own
// text: the text sinks copy it rather than format the number again, and the
// Value is read from it.
#ifndef VORNET_RECORDSET_VALUE_SINKS_H_
#define VORNET_RECORDSET_VALUE_SINKS_H_

#include <charconv>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "recordset/value.h"
#include "runtime/conversion.h"
#include "runtime/decimal.h"
#include "runtime/text_buffer.h"
#include "runtime/xsd_conversion.h"

namespace vornet {

// Widens ASCII text onto out.
inline void AppendWritten(std::string_view written, TextBuffer& out) {
  char16_t* to = out.Extend(written.size());
  for (const char c : written) *to++ = static_cast<char16_t>(c);
}

class ValueSink {
 public:
  void Integer(std::int64_t value) { value_ = Value::FromInteger(value); }
  void Integer(std::int64_t value, std::string_view) { Integer(value); }
  void Single(float value) { value_ = Value::FromSingle(value); }
  void Double(double value) { value_ = Value::FromDouble(value); }
  void Double(std::string_view written) {
    double value = 0;
    std::from_chars(written.data(), written.data() + written.size(), value);
    Double(value);
  }
  void Decimal(const vornet::Decimal& value) { value_ = Value::FromDecimal(value); }
  void Decimal(std::string_view written) {
    vornet::Decimal value;
    ParseDecimal(written, value);
    Decimal(value);
  }
  void ExactDecimal(std::string_view text) {
    vornet::Decimal value;
    if (!ParseDecimal(text, value)) return Utf8(text);
    Decimal(value);
  }
  void Currency(std::int64_t value) { value_ = Value::FromCurrency(value); }
  void Boolean(bool value) { value_ = Value::FromBoolean(value); }
  void Date(double value) { value_ = Value::FromDate(value); }
  void Date(double value, std::string_view) { Date(value); }
  std::vector<std::uint8_t>& bytes() { return bytes_; }
  void Bytes() { value_ = Value::FromBytes(std::move(bytes_)); }
  void Utf8(std::string_view text) {
    Text value;
    AppendFromUtf8(text, value);
    value_ = Value::FromText(std::move(value));
  }
  Value Take() { return std::move(value_); }

 private:
  Value value_;
  std::vector<std::uint8_t> bytes_;
};

class TextSink {
 public:
  TextSink(TextBuffer& out, std::vector<std::uint8_t>& scratch) : out_(out), scratch_(scratch) {}
  void Integer(std::int64_t value) { AppendInteger(value, out_); }
  void Integer(std::int64_t, std::string_view written) { AppendWritten(written, out_); }
  void Single(float value) { AppendSingle(value, out_); }
  void Double(double value) { AppendDouble(value, out_); }
  void Double(std::string_view written) { AppendWritten(written, out_); }
  void Decimal(const vornet::Decimal& value) { AppendDecimal(value, out_); }
  void Decimal(std::string_view written) { AppendWritten(written, out_); }
  void ExactDecimal(std::string_view text) { AppendWritten(text, out_); }
  void Currency(std::int64_t value) { AppendCurrency(value, out_); }
  void Boolean(bool value) { AppendBoolean(value, out_); }
  void Date(double value) { AppendDate(value, out_); }
  void Date(double value, std::string_view) { Date(value); }
  std::vector<std::uint8_t>& bytes() { return scratch_; }
  void Bytes() { AppendBase64(scratch_.data(), scratch_.size(), out_); }
  void Utf8(std::string_view text) { AppendFromUtf8(text, out_); }

 private:
  TextBuffer& out_;
  std::vector<std::uint8_t>& scratch_;
};

// The XML Schema forms, as AppendXsdText writes them for the Value that
// ValueSink builds; dates, and text in a date column, go through that very
// function so that the rule for their form stays in one place. Each call
// returns what it wrote, for the decoder to return in turn.
class XsdSink {
 public:
  XsdSink(std::int32_t field_type, TextBuffer& out, std::vector<std::uint8_t>& scratch)
      : field_type_(field_type), out_(out), scratch_(scratch) {}
  XsdContent Integer(std::int64_t value) {
    AppendInteger(value, out_);
    return XsdContent::Integer(value);
  }
  XsdContent Integer(std::int64_t value, std::string_view written) {
    AppendWritten(written, out_);
    return XsdContent::Integer(value);
  }
  XsdContent Single(float value) {
    AppendXsdSingle(value, out_);
    return XsdContent::Of(XsdType::kFloat);
  }
  XsdContent Double(double value) {
    AppendXsdDouble(value, out_);
    return XsdContent::Of(XsdType::kDouble);
  }
  XsdContent Double(std::string_view written) {
    AppendWritten(written, out_);
    return XsdContent::Of(XsdType::kDouble);
  }
  XsdContent Decimal(const vornet::Decimal& value) {
    const std::size_t from = out_.size();
    AppendDecimal(value, out_);
    return XsdContent::Decimal(WrittenSince(out_, from));
  }
  XsdContent Decimal(std::string_view written) {
    const std::size_t from = out_.size();
    AppendWritten(written, out_);
    return XsdContent::Decimal(WrittenSince(out_, from));
  }
  XsdContent ExactDecimal(std::string_view text) { return Decimal(text); }
  XsdContent Currency(std::int64_t value) {
    const std::size_t from = out_.size();
    AppendCurrency(value, out_);
    return XsdContent::Decimal(WrittenSince(out_, from));
  }
  XsdContent Boolean(bool value) {
    AppendXsdBoolean(value, out_);
    return XsdContent::Of(XsdType::kBoolean);
  }
  XsdContent Date(double value) {
    return AppendXsdText(Value::FromDate(value), field_type_, out_);
  }
  XsdContent Date(double value, std::string_view text) {
    // Text that a date's reading accepted has every field in range, so the
    // commonest shapes, without a fraction or a zone, are their own xsd form
    // already (with "T" between a day and its time).
    if (text.size() == 10 && text[4] == '-') {
      AppendWritten(text, out_);
      return XsdContent::Of(XsdType::kDate);
    }
    if (text.size() == 19 && text[4] == '-') {
      const std::size_t at = out_.size();
      AppendWritten(text, out_);
      out_.data()[at + 10] = u'T';
      return XsdContent::Of(XsdType::kDateTime);
    }
    if (text.size() == 8 && text[2] == ':') {
      AppendWritten(text, out_);
      return XsdContent::Of(XsdType::kTime);
    }
    const XsdType type = AppendXsdDateFromServerText(text, out_);
    if (type == XsdType::kString) return Date(value);
    return XsdContent::Of(type);
  }
  std::vector<std::uint8_t>& bytes() { return scratch_; }
  XsdContent Bytes() {
    AppendBase64(scratch_.data(), scratch_.size(), out_);
    return XsdContent::Of(XsdType::kBase64Binary);
  }
  XsdContent Utf8(std::string_view text) {
    if (IsDateType(field_type_)) {
      Text value;
      AppendFromUtf8(text, value);
      return AppendXsdText(Value::FromText(std::move(value)), field_type_, out_);
    }
    AppendFromUtf8(text, out_);
    return XsdContent::Of(XsdType::kString);
  }

 private:
  std::int32_t field_type_;
  TextBuffer& out_;
  std::vector<std::uint8_t>& scratch_;
};

}  // namespace vornet

#endif  // VORNET_RECORDSET_VALUE_SINKS_H_
