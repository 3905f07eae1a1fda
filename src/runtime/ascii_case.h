// ASCII case, for keywords, schemes, option values and field names that are
// matched without regard to it ("PostgreSQL://" is "postgresql://", "PWD="
// is "pwd="). Characters beyond ASCII are never folded.
#ifndef VORNET_RUNTIME_ASCII_CASE_H_
#define VORNET_RUNTIME_ASCII_CASE_H_

#include <cstddef>
#include <string_view>

namespace vornet {

// c in lower case when it is an ASCII capital letter, else c: a byte, or a
// UTF-16 unit (field names).
inline char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
inline char16_t AsciiLower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

inline char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether text starts with prefix, ignoring ASCII case; prefix is in lower
// case.
inline bool StartsWithFolded(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (AsciiLower(text[i]) != prefix[i]) return false;
  }
  return true;
}

}  // namespace vornet

#endif  // VORNET_RUNTIME_ASCII_CASE_H_
