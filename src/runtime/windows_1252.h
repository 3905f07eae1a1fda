// Windows-1252 as a table, for the portable conversion and the character
// code: the byte of a character, or "?" where the code page lacks it.
#ifndef VORNET_RUNTIME_WINDOWS_1252_H_
#define VORNET_RUNTIME_WINDOWS_1252_H_

namespace vornet::windows_1252 {

// Bytes 0x80 to 0x9F; 0 marks the five bytes the code page leaves undefined.
// Every other byte of the code page is its own Unicode code point.
inline constexpr char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The byte for c, or '?' when the code page lacks it.
inline unsigned char ByteOf(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == c) return static_cast<unsigned char>(0x80 + i);
  }
  return '?';
}

}  // namespace vornet::windows_1252

#endif  // VORNET_RUNTIME_WINDOWS_1252_H_
