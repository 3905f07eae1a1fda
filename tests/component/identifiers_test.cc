#include "component/identifiers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>

#include "component/guid.h"

namespace vornet::component {
namespace {

constexpr Guid kSample = {
    0x00112233, 0x4455, 0x6677, {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}};

TEST(Guid, FormatsAsRegistryText) {
  EXPECT_EQ(FormatGuid(kSample), "00112233-4455-6677-8899-AABBCCDDEEFF");
  EXPECT_EQ(FormatGuid(kInterfaceId), "6DE461E0-ECAF-4ECD-906F-87A60B96FA32");
}

TEST(Guid, BytesUseTheStandardLayout) {
  const std::array<std::uint8_t, 16> expected = {0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                                                 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
  EXPECT_EQ(GuidBytes(kSample), expected);
}

// The values are fixed for good; this pins every one of them, so an edit
// shows up here before it reaches a registry.
TEST(Identifiers, StayFixed) {
  struct Case {
    const char* what;
    Guid id;
    const char* text;
  };
  const Case kCases[] = {
      {"library", kLibraryId, "1772228F-EA7E-4A3C-9F16-69DEF18E4841"},
      {"interface", kInterfaceId, "6DE461E0-ECAF-4ECD-906F-87A60B96FA32"},
      {"earlier interface", kEarlierInterfaceId, "4F09AA58-D343-40FE-86F8-2DC4C9C87397"},
      {"class", kClassId, "33BD5ABC-81BB-4E7F-96EF-E5548E08B26A"},
      {"alias", kAliasId, "4F09AA58-D343-40FE-86F8-2DC4C9C87397"},
      {"enumeration", kErrorsEnumId, "8852E9BB-4EC2-45EC-9CB3-77A3B1377DC7"},
  };
  std::set<std::string> distinct;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FormatGuid(c.id), c.text);
    distinct.insert(FormatGuid(c.id));
  }
  // Only the alias shares its identifier, with the earlier interface.
  EXPECT_EQ(distinct.size(), 5u);
  EXPECT_EQ(kClassInterfaceIds[0], kEarlierInterfaceId);
  EXPECT_EQ(kClassInterfaceIds[1], kInterfaceId);
}

}  // namespace
}  // namespace vornet::component
