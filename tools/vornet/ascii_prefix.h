// Whether a SOURCE argument starts with a scheme or prefix, which are matched
// without regard to ASCII case ("PostgreSQL://" is "postgresql://").
#ifndef VORNET_TOOLS_VORNET_ASCII_PREFIX_H_
#define VORNET_TOOLS_VORNET_ASCII_PREFIX_H_

#include <cstddef>
#include <string_view>

namespace vornet::tool {

// prefix is in lower case.
inline bool StartsWithFolded(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace vornet::tool

#endif  // VORNET_TOOLS_VORNET_ASCII_PREFIX_H_
