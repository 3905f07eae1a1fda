// Upper case hex digits, as identifiers and resource scripts write numbers.
#ifndef VORNET_COMPONENT_HEX_DIGITS_H_
#define VORNET_COMPONENT_HEX_DIGITS_H_

#include <cstdint>
#include <string>

namespace vornet::component {

// Appends the low digits * 4 bits of value as that many hex digits, without
// a prefix.
inline void AppendHexDigits(std::uint32_t value, int digits, std::string& out) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

}  // namespace vornet::component

#endif  // VORNET_COMPONENT_HEX_DIGITS_H_
