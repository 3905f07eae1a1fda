// Hexadecimal digits: their values, for the readers of escapes and hex text
// (percent-encoding, hex bytea, the "_xHHHH_" escapes of names), and their
// writing, for the writers of references and escapes.
#ifndef VORNET_RUNTIME_HEX_DIGIT_H_
#define VORNET_RUNTIME_HEX_DIGIT_H_

#include <array>

namespace vornet {
namespace hex_digit_internal {

// Indexed by the byte: a lookup has no branch to mispredict on digits that
// mix 0-9 and a-f, as hex bytea does.
constexpr std::array<signed char, 256> MakeValues() {
  std::array<signed char, 256> values{};
  for (int c = 0; c < 256; ++c) {
    values[c] = c >= '0' && c <= '9'   ? static_cast<signed char>(c - '0')
                : c >= 'a' && c <= 'f' ? static_cast<signed char>(c - 'a' + 10)
                : c >= 'A' && c <= 'F' ? static_cast<signed char>(c - 'A' + 10)
                                       : static_cast<signed char>(-1);
  }
  return values;
}
inline constexpr std::array<signed char, 256> kValues = MakeValues();

}  // namespace hex_digit_internal

// 0 to 15 for 0-9, a-f and A-F; -1 for any other character, a byte or a
// UTF-16 unit.
inline int HexDigitValue(char c) {
  return hex_digit_internal::kValues[static_cast<unsigned char>(c)];
}
inline int HexDigitValue(char16_t c) { return c < 256 ? hex_digit_internal::kValues[c] : -1; }

// Writes the low digits * 4 bits of value at `at` as that many upper-case
// hex digits, for references and escapes of code points; returns the end.
inline char16_t* PutHexDigits(char32_t value, int digits, char16_t* at) {
  for (int i = digits - 1; i >= 0; --i) {
    at[i] = u"0123456789ABCDEF"[value & 0xF];
    value >>= 4;
  }
  return at + digits;
}

}  // namespace vornet

#endif  // VORNET_RUNTIME_HEX_DIGIT_H_
