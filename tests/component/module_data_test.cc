/*
 * Pins the data the module carries: the identifier list as raw bytes, the version block, and the
 * registration entries. The list is spelled out byte by byte to fix its layout, while registration
 * is compared with the named identifier constants.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "component/identifiers.h"
#include "component/interface_id_list.h"
#include "component/registration_data.h"
#include "component/version_info.h"

namespace vornet::component {
namespace {

TEST(InterfaceIdList, HoldsTheLengthThenEarlierThenCurrentIdentifier) {
  // The leading length is 0x20, or 32, stored low byte first: two identifiers of 16 bytes, not
  // counting the four length bytes themselves, which gives 36 in all. Within an identifier the
  // first three fields are also low byte first, so 4F09AA58 becomes 58 AA 09 4F, while the last
  // eight bytes keep their written order.
  const std::array<std::uint8_t, 36> expected = {
      0x20, 0x00, 0x00, 0x00,
      // 4F09AA58-D343-40FE-86F8-2DC4C9C87397, the earlier identifier
      0x58, 0xAA, 0x09, 0x4F, 0x43, 0xD3, 0xFE, 0x40, 0x86, 0xF8, 0x2D, 0xC4, 0xC9, 0xC8, 0x73,
      0x97,
      // 6DE461E0-ECAF-4ECD-906F-87A60B96FA32, the current one
      0xE0, 0x61, 0xE4, 0x6D, 0xAF, 0xEC, 0xCD, 0x4E, 0x90, 0x6F, 0x87, 0xA6, 0x0B, 0x96, 0xFA,
      0x32};
  EXPECT_EQ(InterfaceIdListResource(), expected);
}

TEST(VersionInfo, ReportsVersionOneOhOne) {
  const VersionInfo& info = kVersionInfo;
  EXPECT_EQ(info.resource_number, 1);
  for (const VersionNumber& version : {info.file_version, info.product_version}) {
    EXPECT_EQ(version.major, 1);
    EXPECT_EQ(version.minor, 1);
    EXPECT_EQ(version.build, 0);
    EXPECT_EQ(version.revision, 0);
  }
  EXPECT_EQ(info.file_flags, 0u);
  EXPECT_EQ(info.file_type, 0x2u);  // a DLL
  EXPECT_EQ(info.file_os, 0x4u);    // 32-bit Windows
  EXPECT_EQ(info.language, 0x0409);
  EXPECT_EQ(info.code_page, 1200);

  struct Entry {
    std::string_view key;
    std::string_view value;
  };
  const Entry kExpected[] = {
      {"CompanyName", "Vornet Project"}, {"ProductName", "Vornet"},
      {"FileVersion", "1.01"},           {"ProductVersion", "1.01"},
      {"InternalName", "Vornet"},        {"OriginalFilename", "Vornet.dll"},
      {"OLESelfRegister", ""},
  };
  // Must stop the test on a mismatch, because the loop runs to the size of info.strings and would
  // otherwise index past kExpected.
  ASSERT_EQ(info.strings.size(), std::size(kExpected));
  for (std::size_t i = 0; i < info.strings.size(); ++i) {
    SCOPED_TRACE(std::string(kExpected[i].key));
    EXPECT_EQ(info.strings[i].key, kExpected[i].key);
    EXPECT_EQ(info.strings[i].value, kExpected[i].value);
  }
}

TEST(Registration, DescribesTheProjectAndItsClass) {
  const ProjectRegistration& project = kRegistration;
  EXPECT_EQ(project.name, "Vornet");
  EXPECT_EQ(project.description, "");
  EXPECT_EQ(project.help_directory, "");
  EXPECT_EQ(project.type_library_id, kLibraryId);
  EXPECT_EQ(project.type_library_major, 1);
  EXPECT_EQ(project.type_library_minor, 1);
  EXPECT_EQ(project.type_library_lcid, 0u);

  const ClassRegistration& component = project.component_class;
  EXPECT_EQ(component.name, "clsVornet");
  EXPECT_EQ(component.class_id, kClassId);
  // Guards the two subscripts below, whose order, earlier then current, is the same as in the
  // identifier list.
  ASSERT_EQ(component.interface_ids.size(), 2u);
  EXPECT_EQ(component.interface_ids[0], kEarlierInterfaceId);
  EXPECT_EQ(component.interface_ids[1], kInterfaceId);
  // The expected value is built from the two names, giving "Vornet.clsVornet", so renaming either
  // one without the other entry fails here.
  EXPECT_EQ(component.prog_id, std::string(project.name) + "." + std::string(component.name));
  EXPECT_EQ(component.threading_model, "Apartment");
}

}  // namespace
}  // namespace vornet::component
