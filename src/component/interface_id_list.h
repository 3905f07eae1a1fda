// The _IID_CLSVORNET resource: the list of every identifier under which the
// class's default interface is reached, as the module carries it. 36 bytes:
// the length of the list that follows (32) as an unsigned 32-bit
// little-endian number, then the earlier and the current interface
// identifier, each in the platform's 16-byte GUID layout.
#ifndef VORNET_COMPONENT_INTERFACE_ID_LIST_H_
#define VORNET_COMPONENT_INTERFACE_ID_LIST_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "vornet/vornet_export.h"

namespace vornet::component {

inline constexpr std::size_t kInterfaceIdListSize = 36;

// The resource's bytes, from kClassInterfaceIds.
VORNET_API std::array<std::uint8_t, kInterfaceIdListSize> InterfaceIdListResource();

}  // namespace vornet::component

#endif  // VORNET_COMPONENT_INTERFACE_ID_LIST_H_
