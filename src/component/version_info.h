// The module's version block as data: the fixed part, the one string table
// and its translation. The resource script generator writes it out; a test
// holds it to the values the module must report.
#ifndef VORNET_COMPONENT_VERSION_INFO_H_
#define VORNET_COMPONENT_VERSION_INFO_H_

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace vornet::component {

struct VersionNumber {
  std::uint16_t major;
  std::uint16_t minor;
  std::uint16_t build;
  std::uint16_t revision;
};

struct VersionString {
  std::string_view key;
  std::string_view value;
};

struct VersionInfo {
  std::uint16_t resource_number;
  VersionNumber file_version;
  VersionNumber product_version;
  // The fixed part's flags, with the platform's values.
  std::uint32_t file_flags_mask;
  std::uint32_t file_flags;
  std::uint32_t file_os;    // 32-bit Windows
  std::uint32_t file_type;  // a DLL
  std::uint32_t file_subtype;
  // The language of the resource and of its one string table, and the code
  // page of the table's texts; the translation pairs the two.
  std::uint16_t language;
  std::uint16_t code_page;
  std::span<const VersionString> strings;
};

namespace version_info_internal {

// OLESelfRegister is present and empty: its presence is what marks the
// module as one that registers itself.
inline constexpr VersionString kStrings[] = {
    {"CompanyName", "Vornet Project"}, {"ProductName", "Vornet"},
    {"FileVersion", "1.01"},           {"ProductVersion", "1.01"},
    {"InternalName", "Vornet"},        {"OriginalFilename", "Vornet.dll"},
    {"OLESelfRegister", ""},
};

}  // namespace version_info_internal

inline constexpr VersionInfo kVersionInfo = {
    1,
    {1, 1, 0, 0},
    {1, 1, 0, 0},
    0x3F,    // every flag the fixed part defines
    0,       // none set
    0x4,     // VOS__WINDOWS32
    0x2,     // VFT_DLL
    0,       // no subtype for a DLL
    0x0409,  // US English
    1200,    // UTF-16
    version_info_internal::kStrings,
};

}  // namespace vornet::component

#endif  // VORNET_COMPONENT_VERSION_INFO_H_
