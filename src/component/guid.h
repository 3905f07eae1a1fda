// Guid is a 128-bit identifier in the platform's standard GUID layout: a
// 32-bit, two 16-bit and eight 8-bit parts. Its registry and IDL text form is
// "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" in upper case hex.
#ifndef VORNET_COMPONENT_GUID_H_
#define VORNET_COMPONENT_GUID_H_

#include <array>
#include <cstdint>
#include <string>

#include "vornet/vornet_export.h"

namespace vornet::component {

struct Guid {
  std::uint32_t data1;
  std::uint16_t data2;
  std::uint16_t data3;
  std::array<std::uint8_t, 8> data4;

  friend constexpr bool operator==(const Guid&, const Guid&) = default;
};

// The text form, without braces; the registry wraps it in "{" and "}".
VORNET_API std::string FormatGuid(const Guid& guid);

// The 16 bytes as the platform stores a GUID: data1, data2 and data3
// little-endian, then data4 as it stands.
VORNET_API std::array<std::uint8_t, 16> GuidBytes(const Guid& guid);

}  // namespace vornet::component

#endif  // VORNET_COMPONENT_GUID_H_
