// The surrogate pairs of UTF-16, for every reader of text by code point.
#ifndef VORNET_RUNTIME_UTF16_H_
#define VORNET_RUNTIME_UTF16_H_

namespace vornet {

// Whether c is the first (high) or the second (low) unit of a surrogate
// pair; either one alone is no character.
inline constexpr bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline constexpr bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The code point of a pair; high and low are a high and a low surrogate.
inline constexpr char32_t CodePointOfPair(char16_t high, char16_t low) {
  return 0x10000 + ((char32_t{high} - 0xD800) << 10) + (char32_t{low} - 0xDC00);
}

// The two units of a code point from U+10000 to U+10FFFF.
inline constexpr char16_t HighSurrogateOf(char32_t code) {
  return static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
}
inline constexpr char16_t LowSurrogateOf(char32_t code) {
  return static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
}

}  // namespace vornet

#endif  // VORNET_RUNTIME_UTF16_H_
