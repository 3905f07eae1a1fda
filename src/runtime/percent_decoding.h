// The %HH escapes of URIs, decoded to the bytes they stand for.
#ifndef VORNET_RUNTIME_PERCENT_DECODING_H_
#define VORNET_RUNTIME_PERCENT_DECODING_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/hex_digit.h"

namespace vornet {

// Appends text to out with each "%" and two hex digits as its byte. A "%"
// without two hex digits after it is copied as it is and makes the result
// false, for a caller that refuses such text; true otherwise.
inline bool AppendPercentDecoded(std::string_view text, std::string& out) {
  bool well_formed = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 &&
        HexDigitValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
      i += 2;
      continue;
    }
    if (text[i] == '%') well_formed = false;
    out += text[i];
  }
  return well_formed;
}

}  // namespace vornet

#endif  // VORNET_RUNTIME_PERCENT_DECODING_H_
