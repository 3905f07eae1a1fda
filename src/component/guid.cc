#include "component/guid.h"

#include <cstddef>

namespace vornet::component {

namespace {

void AppendHex(std::uint32_t value, int digits, std::string& out) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
    out += kDigits[(value >> shift) & 0xF];
  }
}

}  // namespace

std::string FormatGuid(const Guid& guid) {
  std::string text;
  text.reserve(36);
  AppendHex(guid.data1, 8, text);
  text += '-';
  AppendHex(guid.data2, 4, text);
  text += '-';
  AppendHex(guid.data3, 4, text);
  text += '-';
  for (std::size_t i = 0; i < guid.data4.size(); ++i) {
    if (i == 2) text += '-';
    AppendHex(guid.data4[i], 2, text);
  }
  return text;
}

std::array<std::uint8_t, 16> GuidBytes(const Guid& guid) {
  std::array<std::uint8_t, 16> bytes{};
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(guid.data1 >> (8 * i));
  for (int i = 0; i < 2; ++i) {
    bytes[4 + i] = static_cast<std::uint8_t>(guid.data2 >> (8 * i));
    bytes[6 + i] = static_cast<std::uint8_t>(guid.data3 >> (8 * i));
  }
  for (std::size_t i = 0; i < guid.data4.size(); ++i) bytes[8 + i] = guid.data4[i];
  return bytes;
}

}  // namespace vornet::component
