/*
 * Lays out the identifiers of kClassInterfaceIds as resource bytes, a length followed by the
 * GuidBytes of each.
 */
#include "component/interface_id_list.h"

#include "component/guid.h"
#include "component/identifiers.h"

namespace vornet::component {

std::array<std::uint8_t, kInterfaceIdListSize> InterfaceIdListResource() {
  constexpr std::size_t kGuidSize = 16;
  constexpr std::size_t kListSize = kClassInterfaceIds.size() * kGuidSize;
  // A further identifier stops the build here until kInterfaceIdListSize is raised to match.
  static_assert(4 + kListSize == kInterfaceIdListSize);

  std::array<std::uint8_t, kInterfaceIdListSize> bytes{};
  // The length leaves out its own four bytes: 32 is stored as 20 00 00 00.
  for (std::size_t i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(kListSize >> (8 * i));
  std::size_t offset = 4;
  for (const Guid& id : kClassInterfaceIds) {
    const std::array<std::uint8_t, kGuidSize> guid = GuidBytes(id);
    for (std::uint8_t byte : guid) bytes[offset++] = byte;
  }
  return bytes;
}

}  // namespace vornet::component
