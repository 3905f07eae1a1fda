#include "component/resource_script.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "component/hex_digits.h"
#include "component/interface_id_list.h"
#include "component/version_info.h"

namespace vornet::component {

namespace {

void AppendHex(std::uint32_t value, int digits, std::string& out) {
  out += "0x";
  AppendHexDigits(value, digits, out);
}

// With as few digits as the value needs.
void AppendHex(std::uint32_t value, std::string& out) {
  int digits = 1;
  while (digits < 8 && (value >> (4 * digits)) != 0) ++digits;
  AppendHex(value, digits, out);
}

// A quoted resource script string: a quote is doubled, and a backslash too,
// so that the text stands for itself.
void AppendQuoted(std::string_view text, std::string& out) {
  out += '"';
  for (char c : text) {
    if (c == '"' || c == '\\') out += c;
    out += c;
  }
  out += '"';
}

std::string VersionNumbers(const VersionNumber& version) {
  return std::to_string(version.major) + "," + std::to_string(version.minor) + "," +
         std::to_string(version.build) + "," + std::to_string(version.revision);
}

// The LANGUAGE statement for a language identifier: its primary part is the
// low ten bits, the sublanguage the six above them.
std::string LanguageStatement(std::uint16_t language) {
  std::string text = "LANGUAGE ";
  AppendHex(language & 0x3FFu, 2, text);
  text += ", ";
  AppendHex(static_cast<std::uint32_t>(language) >> 10, 2, text);
  return text + "\n";
}

}  // namespace

std::string TypeLibraryResourceScript(std::string_view type_library_file) {
  std::string text = LanguageStatement(0) + "1 TYPELIB ";
  AppendQuoted(type_library_file, text);
  return text + "\n";
}

// The resource compiler reads the numbers of a user-defined resource as
// 16-bit words and stores them little-endian, so pairs of bytes become
// words low byte first and the bytes come out exactly as listed.
std::string InterfaceIdListResourceScript() {
  const std::array<std::uint8_t, kInterfaceIdListSize> bytes = InterfaceIdListResource();
  static_assert(kInterfaceIdListSize % 2 == 0);
  std::string text = LanguageStatement(0) + "1 _IID_CLSVORNET\nBEGIN\n";
  constexpr std::size_t kWordsPerLine = 8;
  for (std::size_t word = 0; word < bytes.size() / 2; ++word) {
    text += word % kWordsPerLine == 0 ? "  " : " ";
    AppendHex(static_cast<std::uint32_t>(bytes[2 * word] | (bytes[2 * word + 1] << 8)), 4, text);
    const bool last = word + 1 == bytes.size() / 2;
    if (!last) text += ',';
    if (last || word % kWordsPerLine == kWordsPerLine - 1) text += '\n';
  }
  return text + "END\n";
}

std::string VersionResourceScript() {
  const VersionInfo& info = kVersionInfo;
  std::string text = LanguageStatement(info.language);
  text += std::to_string(info.resource_number) + " VERSIONINFO\n";
  text += "FILEVERSION " + VersionNumbers(info.file_version) + "\n";
  text += "PRODUCTVERSION " + VersionNumbers(info.product_version) + "\n";
  const std::pair<const char*, std::uint32_t> kFixed[] = {
      {"FILEFLAGSMASK ", info.file_flags_mask},
      {"FILEFLAGS ", info.file_flags},
      {"FILEOS ", info.file_os},
      {"FILETYPE ", info.file_type},
      {"FILESUBTYPE ", info.file_subtype},
  };
  for (const auto& [statement, value] : kFixed) {
    text += statement;
    AppendHex(value, text);
    text += '\n';
  }
  // The string table's key is the language and the code page, four hex
  // digits each.
  text += "BEGIN\n  BLOCK \"StringFileInfo\"\n  BEGIN\n    BLOCK \"";
  AppendHexDigits(info.language, 4, text);
  AppendHexDigits(info.code_page, 4, text);
  text += "\"\n    BEGIN\n";
  for (const VersionString& entry : info.strings) {
    text += "      VALUE ";
    AppendQuoted(entry.key, text);
    text += ", ";
    AppendQuoted(entry.value, text);
    text += '\n';
  }
  text += "    END\n  END\n  BLOCK \"VarFileInfo\"\n  BEGIN\n    VALUE \"Translation\", ";
  AppendHex(info.language, 4, text);
  text += ", " + std::to_string(info.code_page) + "\n  END\nEND\n";
  return text;
}

std::string ResourceScript(std::string_view type_library_file) {
  return "// The resources of Vornet.dll, generated from the component's data.\n\n" +
         TypeLibraryResourceScript(type_library_file) + "\n" + InterfaceIdListResourceScript() +
         "\n" + VersionResourceScript();
}

}  // namespace vornet::component
