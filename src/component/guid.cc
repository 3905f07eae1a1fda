/*
 * Writes a Guid as 36 characters of text or as 16 bytes, taking each part by value so that the
 * host's byte order does not matter.
 */
#include "component/guid.h"

#include <cstddef>

#include "component/hex_digits.h"

namespace vornet::component {

std::string FormatGuid(const Guid& guid) {
  std::string text;
  text.reserve(36);
  AppendHexDigits(guid.data1, 8, text);
  text += '-';
  AppendHexDigits(guid.data2, 4, text);
  text += '-';
  AppendHexDigits(guid.data3, 4, text);
  text += '-';
  for (std::size_t i = 0; i < guid.data4.size(); ++i) {
    // Splits data4 after its second byte, which gives the last two groups of 4 and 12 digits.
    if (i == 2) text += '-';
    AppendHexDigits(guid.data4[i], 2, text);
  }
  return text;
}

std::array<std::uint8_t, 16> GuidBytes(const Guid& guid) {
  std::array<std::uint8_t, 16> bytes{};
  // Lowest byte first: 0x1772228F is stored as 8F 22 72 17.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(guid.data1 >> (8 * i));
  for (int i = 0; i < 2; ++i) {
    bytes[4 + i] = static_cast<std::uint8_t>(guid.data2 >> (8 * i));
    bytes[6 + i] = static_cast<std::uint8_t>(guid.data3 >> (8 * i));
  }
  for (std::size_t i = 0; i < guid.data4.size(); ++i) bytes[8 + i] = guid.data4[i];
  return bytes;
}

}  // namespace vornet::component
