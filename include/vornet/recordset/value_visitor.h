// ValueVisitor takes one field value as a source decodes it from its own
// form, in the typed shape the source has it. A source makes exactly one call
// per value; what becomes of the value (a Value, its standard text, its XML
// Schema text) is the visitor's business, so a new form of value needs a new
// visitor and no change to any source.
//
// A date's text, where the source has it, is the database's ISO text that
// ParseSqlDate, ParseSqlTimestamp or ParseSqlTime (ole_date.h) accepted, but
// for a zone after the seconds; it can hold more than the OLE date
// (microseconds, a zone), and only the xsd form keeps that. `written` is the
// ASCII text that AppendInteger or AppendDouble (and AppendXsdDouble) writes
// for the value, when the source has it from the database already.
#ifndef VORNET_RECORDSET_VALUE_VISITOR_H_
#define VORNET_RECORDSET_VALUE_VISITOR_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vornet/runtime/decimal.h"
#include "vornet/vornet_export.h"

namespace vornet {

class Value;

class VORNET_API ValueVisitor {
 public:
  virtual void Null() = 0;
  virtual void Integer(std::int64_t value) = 0;
  virtual void Integer(std::int64_t value, std::string_view written) = 0;
  virtual void Single(float value) = 0;
  virtual void Double(double value) = 0;
  // A double as the database wrote it, which is `written` already.
  virtual void Double(std::string_view written) = 0;
  virtual void Decimal(const vornet::Decimal& value) = 0;
  // A Decimal that the database wrote as `digits` in plain notation with
  // its scale: the xsd form writes those digits, the other forms the value.
  virtual void Decimal(const vornet::Decimal& value, std::string_view digits) = 0;
  // A decimal in plain notation (IsPlainDecimal of number_text.h) of any
  // length: both text forms write it as it stands, scale included, and the
  // Value is the Decimal it reads as, or the text where a Decimal cannot
  // hold it.
  virtual void ExactDecimal(std::string_view digits) = 0;
  virtual void Currency(std::int64_t ten_thousandths) = 0;
  virtual void Boolean(bool value) = 0;
  virtual void Date(double ole_date) = 0;
  virtual void Date(double ole_date, std::string_view iso_text) = 0;
  // Text in UTF-8 as the database sent it (bad bytes are marked, as
  // AppendFromUtf8 marks them), or in UTF-16.
  virtual void Utf8(std::string_view text) = 0;
  virtual void Utf16(std::u16string_view text) = 0;
  // The bytes stay the source's; the visitor copies what it keeps.
  virtual void Bytes(const std::uint8_t* bytes, std::size_t size) = 0;
  // A value that the source holds as a Value already (an object, an error,
  // Empty, a Boolean of other bits than True): taken as the standard
  // conversions take that Value.
  virtual void Stored(const Value& value) = 0;

  virtual ~ValueVisitor() = default;
};

}  // namespace vornet

#endif  // VORNET_RECORDSET_VALUE_VISITOR_H_
