// The fixed identifiers of the component. Clients, type library caches and
// registries hold these values, so they were generated once and must never
// change: a new value would make every installed client lose the class.
#ifndef VORNET_COMPONENT_IDENTIFIERS_H_
#define VORNET_COMPONENT_IDENTIFIERS_H_

#include <array>

#include "component/guid.h"

namespace vornet::component {

// The type library Vornet.
inline constexpr Guid kLibraryId = {
    0x1772228F, 0xEA7E, 0x4A3C, {0x9F, 0x16, 0x69, 0xDE, 0xF1, 0x8E, 0x48, 0x41}};

// The interface _clsVornet as it is now.
inline constexpr Guid kInterfaceId = {
    0x6DE461E0, 0xECAF, 0x4ECD, {0x90, 0x6F, 0x87, 0xA6, 0x0B, 0x96, 0xFA, 0x32}};

// The identifier that _clsVornet had in its earlier version. Clients built
// against that version still ask for it, and get the same interface.
inline constexpr Guid kEarlierInterfaceId = {
    0x4F09AA58, 0xD343, 0x40FE, {0x86, 0xF8, 0x2D, 0xC4, 0xC9, 0xC8, 0x73, 0x97}};

// The class clsVornet.
inline constexpr Guid kClassId = {
    0x33BD5ABC, 0x81BB, 0x4E7F, {0x96, 0xEF, 0xE5, 0x54, 0x8E, 0x08, 0xB2, 0x6A}};

// The hidden alias clsVornet___v0 carries the earlier interface identifier;
// that is what the alias is for.
inline constexpr Guid kAliasId = kEarlierInterfaceId;

// The enumeration XML_ERRS.
inline constexpr Guid kErrorsEnumId = {
    0x8852E9BB, 0x4EC2, 0x45EC, {0x9C, 0xB3, 0x77, 0xA3, 0xB1, 0x37, 0x7D, 0xC7}};

// Every identifier under which the class's default interface is reached:
// earlier first, then current. The resource list and the registration data
// both use this order.
inline constexpr std::array<Guid, 2> kClassInterfaceIds = {kEarlierInterfaceId, kInterfaceId};

}  // namespace vornet::component

#endif  // VORNET_COMPONENT_IDENTIFIERS_H_
