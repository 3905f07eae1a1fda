// A 96-bit scaled decimal, as the automation DECIMAL carries it: the value is
// (-1)^negative * mantissa / 10^scale, with mantissa < 2^96 and scale 0 to 28.
#ifndef VORNET_RUNTIME_DECIMAL_H_
#define VORNET_RUNTIME_DECIMAL_H_

#include <cstdint>
#include <string_view>

#include "vornet/vornet_export.h"

namespace vornet {

struct Decimal {
  std::uint32_t high = 0;  // bits 64 to 95 of the mantissa
  std::uint64_t low = 0;   // bits 0 to 63 of the mantissa
  std::uint8_t scale = 0;  // 0 to 28
  bool negative = false;

  friend bool operator==(const Decimal&, const Decimal&) = default;
};

// Parses decimal text as databases write it: an optional sign, digits, an
// optional point and fraction ("-1234.50", ".5", "7."). Trailing zeros of
// the fraction are dropped first, since they change nothing of the value.
// False for any other text and for a value that a Decimal cannot hold
// exactly (a mantissa of 2^96 or more, or more than 28 places); out is then
// left as it was.
VORNET_API bool ParseDecimal(std::string_view text, Decimal& out);

}  // namespace vornet

#endif  // VORNET_RUNTIME_DECIMAL_H_
