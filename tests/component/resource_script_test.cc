#include "component/resource_script.h"

#include <gtest/gtest.h>

namespace vornet::component {
namespace {

// The whole script, compared whole. The interface list's words are its bytes
// in pairs, low byte first; the version block is the module's version data.
constexpr char kExpectedScript[] =
    R"rc(// The resources of Vornet.dll, generated from the component's data.

LANGUAGE 0x00, 0x00
1 TYPELIB "Vornet.tlb"

LANGUAGE 0x00, 0x00
1 _IID_CLSVORNET
BEGIN
  0x0020, 0x0000, 0xAA58, 0x4F09, 0xD343, 0x40FE, 0xF886, 0xC42D,
  0xC8C9, 0x9773, 0x61E0, 0x6DE4, 0xECAF, 0x4ECD, 0x6F90, 0xA687,
  0x960B, 0x32FA
END

LANGUAGE 0x09, 0x01
1 VERSIONINFO
FILEVERSION 1,1,0,0
PRODUCTVERSION 1,1,0,0
FILEFLAGSMASK 0x3F
FILEFLAGS 0x0
FILEOS 0x4
FILETYPE 0x2
FILESUBTYPE 0x0
BEGIN
  BLOCK "StringFileInfo"
  BEGIN
    BLOCK "040904B0"
    BEGIN
      VALUE "CompanyName", "Vornet Project"
      VALUE "ProductName", "Vornet"
      VALUE "FileVersion", "1.01"
      VALUE "ProductVersion", "1.01"
      VALUE "InternalName", "Vornet"
      VALUE "OriginalFilename", "Vornet.dll"
      VALUE "OLESelfRegister", ""
    END
  END
  BLOCK "VarFileInfo"
  BEGIN
    VALUE "Translation", 0x0409, 1200
  END
END
)rc";

TEST(ResourceScript, MatchesTheGoldenText) {
  EXPECT_EQ(ResourceScript("Vornet.tlb"), kExpectedScript);
}

TEST(ResourceScript, QuotesTheTypeLibraryPath) {
  EXPECT_EQ(TypeLibraryResourceScript("C:\\build\\Vornet \"1\".tlb"),
            "LANGUAGE 0x00, 0x00\n1 TYPELIB \"C:\\\\build\\\\Vornet \"\"1\"\".tlb\"\n");
}

}  // namespace
}  // namespace vornet::component
