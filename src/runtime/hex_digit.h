// The value of a hexadecimal digit, for the readers of escapes and hex text
// (percent-encoding, hex bytea).
#ifndef VORNET_RUNTIME_HEX_DIGIT_H_
#define VORNET_RUNTIME_HEX_DIGIT_H_

namespace vornet {

// 0 to 15 for 0-9, a-f and A-F; -1 for any other character.
inline int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace vornet

#endif  // VORNET_RUNTIME_HEX_DIGIT_H_
