// Values in the lexical forms of XML Schema 1.0 datatypes, exact for every
// value: what a partner's validator and parser read back to the same value.
// Each function appends to out and never clears it, for both sinks like the
// classic forms of conversion.h. Integers (AppendInteger), currency amounts
// (AppendCurrency), decimals (AppendDecimal) and byte arrays (AppendBase64)
// need no forms of their own: the classic ones are already exact xs:long,
// xs:decimal and xs:base64Binary text.
#ifndef VORNET_RUNTIME_XSD_CONVERSION_H_
#define VORNET_RUNTIME_XSD_CONVERSION_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vornet/runtime/text.h"
#include "vornet/runtime/text_buffer.h"
#include "vornet/vornet_export.h"

namespace vornet {

// The datatype whose lexical form a value was written in.
enum class XsdType : std::uint8_t {
  kString,
  kBoolean,
  kLong,
  kDouble,
  kFloat,
  kDecimal,
  kDate,
  kTime,
  kDateTime,
  kBase64Binary,
};

// What a field's content was written as: nothing for a Null, empty content
// for an Empty value, or a value of a datatype, an integer's value or a
// decimal's count of significant digits with it, so that a schema can be
// fitted to what an export wrote.
struct VORNET_API XsdContent {
  enum class Kind : std::uint8_t { kNull, kEmpty, kValue };
  Kind kind = Kind::kNull;
  XsdType type = XsdType::kString;
  std::int64_t integer = 0;  // for kLong the value, for kDecimal the digits

  static XsdContent Null() { return {}; }
  static XsdContent Empty() { return {Kind::kEmpty, XsdType::kString, 0}; }
  static XsdContent Of(XsdType type) { return {Kind::kValue, type, 0}; }
  static XsdContent Integer(std::int64_t value) { return {Kind::kValue, XsdType::kLong, value}; }
  // A decimal whose text is written, digits without leading zeros counted.
  static XsdContent Decimal(std::u16string_view written) {
    std::int64_t digits = 0;
    for (char16_t c : written) {
      if (c >= u'1' && c <= u'9') {
        ++digits;
      } else if (c == u'0' && digits > 0) {
        ++digits;
      }
    }
    return {Kind::kValue, XsdType::kDecimal, digits};
  }
};

// The text appended to out since it held `from` units.
inline std::u16string_view WrittenSince(const Text& out, std::size_t from) {
  return std::u16string_view(out).substr(from);
}
inline std::u16string_view WrittenSince(const TextBuffer& out, std::size_t from) {
  return out.view().substr(from);
}

// The shortest digits that read back as the same double: "0.30000000000000004",
// "1E+300", "5E-324", "-0", "INF", "-INF", "NaN". The notation is the classic
// one (fixed from 1E-04 up to 15 integer digits, else "d.dddE+XX"), so the two
// forms differ only in the digits and in the values that are not numbers.
VORNET_API void AppendXsdDouble(double value, Text& out);
VORNET_API void AppendXsdDouble(double value, TextBuffer& out);

// Whether text is exactly what both AppendXsdDouble and the classic
// AppendDouble write for the double that it reads as, so that a source can
// copy a server's text: plain decimal digits after an optional "-", without
// leading zeros or trailing zeros of a fraction, of 1 to 15 significant
// digits (which a double holds exactly), at most 15 integer digits and not
// below 1E-04, where both write fixed notation; not zero. False for any
// other text, which is read and written the general way.
VORNET_API bool IsWrittenDoubleText(std::string_view text);

// The same for a float (xs:float), fixed up to 7 integer digits.
VORNET_API void AppendXsdSingle(float value, Text& out);
VORNET_API void AppendXsdSingle(float value, TextBuffer& out);

// "true" or "false"; inline, as the classic form's call would cost more
// than the copy.
inline void AppendXsdBoolean(bool value, Text& out) { out += value ? u"true" : u"false"; }
inline void AppendXsdBoolean(bool value, TextBuffer& out) {
  value ? out.AppendLiteral(u"true") : out.AppendLiteral(u"false");
}

// Which form a date should take; a field's data type decides.
enum class DateForm : std::uint8_t { kDateTime, kDate, kTime };

// An OLE date (days since 1899-12-30, decoded as the classic AppendDate does)
// as xs:dateTime "2025-04-09T19:45:33", xs:date "2025-04-09" or xs:time
// "19:45:33", with ".5" or ".123" when the value holds a part of a second,
// rounded to the millisecond. A date that its form would cut short (a time of
// day in a kDate, a day other than 1899-12-30 in a kTime) is written as
// xs:dateTime instead, so nothing is lost; returns the type written. Raises
// XmlError 13 "Type mismatch", leaving out as it was, for a date outside
// 0100-01-01 to 9999-12-31T23:59:59.999, NaN included.
VORNET_API XsdType AppendXsdDate(double ole_date, DateForm form, Text& out);
VORNET_API XsdType AppendXsdDate(double ole_date, DateForm form, TextBuffer& out);

// Text in one of the date and time formats of SQLite's date functions,
// "YYYY-MM-DD", "HH:MM[:SS[.S...]]" or the two joined by "T" or a space, each
// time with an optional "Z" or "+HH:MM" zone, written as the matching
// xs:date, xs:time or xs:dateTime (a missing ":SS" becomes ":00"). Returns
// kString, appending nothing, for any other text, a day that its month does
// not have, or a year 0000 (which XML Schema 1.0 has no form for).
VORNET_API XsdType AppendXsdDateFromText(std::string_view utf8, Text& out);
VORNET_API XsdType AppendXsdDateFromText(std::string_view utf8, TextBuffer& out);

// A database server's ISO text of a date ("2024-02-29"), a time
// ("13:45:00.123456") or a timestamp ("2024-02-29 13:45:00.5+05:30"), which
// can hold more than an OLE date does: written as the matching xs:date,
// xs:time or xs:dateTime with every digit of its fraction of a second but
// the trailing zeros, and with its zone ("+05" becomes "+05:00"). Returns
// kString, appending nothing, where AppendXsdDateFromText would, and for a
// zone with seconds other than ":00", which XML Schema has no form for.
VORNET_API XsdType AppendXsdDateFromServerText(std::string_view utf8, Text& out);
VORNET_API XsdType AppendXsdDateFromServerText(std::string_view utf8, TextBuffer& out);

}  // namespace vornet

#endif  // VORNET_RUNTIME_XSD_CONVERSION_H_
