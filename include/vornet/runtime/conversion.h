// The standard conversion of values to text, as the automation runtime does it
// under US English (locale 0x0409). Every rule of the text forms lives in
// conversion.cc; each function appends to out and never clears it, so an
// export can format straight into the line it is building. Every form comes
// for both sinks: Text, and the TextBuffer of the export's hot path.
#ifndef VORNET_RUNTIME_CONVERSION_H_
#define VORNET_RUNTIME_CONVERSION_H_

#include <cstddef>
#include <cstdint>

#include "vornet/runtime/decimal.h"
#include "vornet/runtime/text.h"
#include "vornet/runtime/text_buffer.h"
#include "vornet/vornet_export.h"

namespace vornet {

// Plain decimal digits, a leading "-" for negative numbers.
VORNET_API void AppendInteger(std::int64_t value, Text& out);
VORNET_API void AppendInteger(std::int64_t value, TextBuffer& out);

// Up to 15 significant digits, in the runtime's notation: "0.1", "1E+20",
// "1.5E-07", "-5", "0" for either zero, "INF", "-INF", "NAN".
VORNET_API void AppendDouble(double value, Text& out);
VORNET_API void AppendDouble(double value, TextBuffer& out);

// Up to 7 significant digits, the same notation as AppendDouble.
VORNET_API void AppendSingle(float value, Text& out);
VORNET_API void AppendSingle(float value, TextBuffer& out);

// A currency amount held in ten-thousandths: up to 4 decimals, no trailing zeros.
VORNET_API void AppendCurrency(std::int64_t ten_thousandths, Text& out);
VORNET_API void AppendCurrency(std::int64_t ten_thousandths, TextBuffer& out);

// An OLE date (days since 1899-12-30; the fraction is the time of day, its
// absolute value for dates before) as "12/22/2026 2:15:34 AM", rounded to the
// second. The date part is left out on 12/30/1899, the time part at midnight.
// A date outside the range 1/1/100 to 12/31/9999 23:59:59, NaN included,
// raises XmlError 13 "Type mismatch" and leaves out as it was.
VORNET_API void AppendDate(double ole_date, Text& out);
VORNET_API void AppendDate(double ole_date, TextBuffer& out);

// A decimal without trailing zeros after the point, "0" for zero.
VORNET_API void AppendDecimal(const Decimal& value, Text& out);
VORNET_API void AppendDecimal(const Decimal& value, TextBuffer& out);

// "True" or "False".
VORNET_API void AppendBoolean(bool value, Text& out);
VORNET_API void AppendBoolean(bool value, TextBuffer& out);

// Base64 (RFC 4648, "=" padding, no line breaks).
VORNET_API void AppendBase64(const std::uint8_t* bytes, std::size_t length, Text& out);
VORNET_API void AppendBase64(const std::uint8_t* bytes, std::size_t length, TextBuffer& out);

}  // namespace vornet

#endif  // VORNET_RUNTIME_CONVERSION_H_
