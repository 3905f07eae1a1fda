// Numbers in the plain text that database servers write, recognised where
// that text already is what AppendInteger or AppendDecimal (conversion.h)
// writes for the number, so that a source can copy it rather than parse the
// number and format it again. Anything these refuse goes the general way.
#ifndef VORNET_RUNTIME_NUMBER_TEXT_H_
#define VORNET_RUNTIME_NUMBER_TEXT_H_

#include <cstdint>
#include <string_view>

#include "vornet/vornet_export.h"

namespace vornet {

// Plain digits after an optional "-", without leading zeros: what
// AppendInteger writes for value, which is read from them. False for any
// other text ("-0", "007", "+1", " 1") and for more than 18 digits.
VORNET_API bool ReadPlainInteger(std::string_view text, std::int64_t& value);

// A decimal's text as AppendDecimal writes its value: the digits without the
// trailing zeros of the fraction (nor a point left bare), "0" for zero of
// either sign. Empty for text of any other shape and for more than 28
// digits (a Decimal's 96 bits hold every such number), which ParseDecimal
// decides.
std::string_view DecimalAsWritten(std::string_view text);

// Whether text is an exact number in the plain notation that servers write
// for their decimal types: an optional "-", digits, and a point with digits
// after it, of any length ("14.2300", "-0.000", 40 digits). Such text is an
// xs:decimal as it stands, so a source may copy it, its scale included.
VORNET_API bool IsPlainDecimal(std::string_view text);

}  // namespace vornet

#endif  // VORNET_RUNTIME_NUMBER_TEXT_H_
