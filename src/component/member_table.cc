/*
 * Searches the member table and compares or formats its names, kinds and identifiers for dispatch.
 */
#include "component/member_table.h"

#include "component/hex_digits.h"

namespace vornet::component {

namespace {

// Folds A to Z only, whatever the locale.
char16_t AsciiLower(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

}  // namespace

// The kind is needed because a property's get and let share an identifier. The result points into
// kMembers, and Invoke derives the row from that address.
const Member* FindMember(DispId dispid, MemberKind kind) {
  for (const Member& member : kMembers) {
    if (member.dispid == dispid && member.kind == kind) return &member;
  }
  return nullptr;
}

std::string_view KindName(MemberKind kind) {
  switch (kind) {
    case MemberKind::kMethod:
      return "method";
    case MemberKind::kPropertyGet:
      return "property get";
    case MemberKind::kPropertyLet:
      return "property let";
    case MemberKind::kPropertySet:
      return "property set";
  }
  return "";
}

std::string FormatDispId(DispId dispid) {
  std::string text = "0x";
  // The cast keeps the bit pattern of a negative identifier: -1 gives 0xFFFFFFFF.
  AppendHexDigits(static_cast<std::uint32_t>(dispid), 8, text);
  return text;
}

bool NamesMatch(std::string_view member_name, std::u16string_view name) {
  // Equal lengths keep the indexing below in range and stop a prefix from matching.
  if (member_name.size() != name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Table names are ASCII, so widening a char is exact.
    if (AsciiLower(static_cast<char16_t>(member_name[i])) != AsciiLower(name[i])) return false;
  }
  return true;
}

}  // namespace vornet::component
