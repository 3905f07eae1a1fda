/*
 * Pins the member table row by row against handwritten text, then checks lookup by identifier and
 * kind, and name comparison. Describe flattens a row into one line, with TypeName supplying the
 * type words, so a mismatch shows the whole row at once.
 */
#include "component/member_table.h"

#include <gtest/gtest.h>

#include <string>

namespace vornet::component {
namespace {

// The "?" after the switch covers a value with no case. No expected row contains it, so such a
// type fails the comparison.
std::string TypeName(AutomationType type) {
  switch (type) {
    case AutomationType::kNone:
      return "none";
    case AutomationType::kText:
      return "text";
    case AutomationType::kBoolean:
      return "Boolean";
    case AutomationType::kValue:
      return "Value";
    case AutomationType::kObject:
      return "object";
  }
  return "?";
}

// One row as the interface table writes it: number, name, kind, identifier,
// parameters with type and mode, result.
std::string Describe(const Member& member) {
  std::string text = std::string(member.name) + ", " + std::string(KindName(member.kind)) + ", " +
                     FormatDispId(member.dispid) + " (";
  std::string separator;
  for (const Parameter& parameter : member.parameters) {
    text += separator + std::string(parameter.name) + ": " + TypeName(parameter.type) +
            (parameter.passing == Passing::kByReference ? " ref" : " val");
    if (parameter.optional) text += " optional";
    // Tests for presence, not for a nonzero value: AllValues has a default of 0 and still prints "
    // default 0", while IncrementRowTag has none and stops at " optional".
    if (parameter.default_value) text += " default " + std::to_string(*parameter.default_value);
    separator = "; ";
  }
  return text + ") -> " + TypeName(member.result);
}

TEST(MemberTable, ListsTheInterfaceInOrder) {
  // Order matters, since rows are compared by position. AddRecordset and AddField each span two
  // adjacent literals that join into one; a comma between them would shift every later row.
  const char* const kExpected[kMemberCount] = {
      "CurrentRecordset, property set, 0x68030005 (oRS: object ref) -> none",
      "OutputDirectory, property let, 0x68030004 (NewValue: text val) -> none",
      "OutputFile, property let, 0x68030003 (NewValue: text val) -> none",
      "OutputFile, property get, 0x68030003 () -> text",
      "OutputDirectory, property get, 0x68030004 () -> text",
      "AddRow, method, 0x60030006 (RowName: text val optional) -> Boolean",
      "AddRecordset, method, 0x60030007 (StartTag: text val optional; RowTag: text val optional; "
      "IncrementRowTag: Boolean ref optional) -> Boolean",
      "Clear, method, 0x60030008 () -> none",
      "TagStart, method, 0x60030009 (TagName: text ref) -> none",
      "TagEnd, method, 0x6003000A () -> none",
      "CData, property let, 0x68030002 (NewValue: Boolean val) -> none",
      "AddField, method, 0x6003000B (FieldName: text ref; AllValues: Boolean ref optional default "
      "0) -> Boolean",
      "AddDisconnectedField, method, 0x6003000C (FieldName: text ref; Value: Value ref) -> Boolean",
      "XML, property get, 0x68030001 () -> text",
      "PersistXML, method, 0x6003000D () -> Boolean",
      "AddAttribute, method, 0x60030013 (AttName: text ref; AttValue: text ref) -> none",
      "ClearAttributes, method, 0x60030015 () -> none",
      "CData, property get, 0x68030002 () -> Boolean",
  };
  for (std::size_t i = 0; i < kMemberCount; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(Describe(kMembers[i]), kExpected[i]);
  }
}

// Automation finds a member by identifier and kind, so no two rows may share
// both, and a property's procedures must agree on the identifier.
TEST(MemberTable, IdentifierAndKindPickOneMember) {
  for (const Member& member : kMembers) {
    SCOPED_TRACE(std::string(member.name));
    // Compares addresses, so the lookup must return the table's own element and the loop must bind
    // by reference. If two rows shared both keys, one of them would fail here.
    EXPECT_EQ(FindMember(member.dispid, member.kind), &member);
    for (const Member& other : kMembers) {
      if (&other == &member) continue;
      // Checks both directions: the two OutputFile rows share name and 0x68030003, while AddRow
      // and AddRecordset differ in both.
      EXPECT_EQ(other.name == member.name, other.dispid == member.dispid);
    }
  }
  // This identifier exists only as a property set, so asking for a let must find nothing.
  EXPECT_EQ(FindMember(0x68030005, MemberKind::kPropertyLet), nullptr);
  EXPECT_EQ(FindMember(0, MemberKind::kMethod), nullptr);
}

TEST(MemberTable, NamesMatchWithoutRegardToAsciiCase) {
  struct Case {
    std::u16string_view name;
    bool matches;
  };
  const Case kCases[] = {
      {u"AddRecordset", true},
      {u"addrecordset", true},
      {u"ADDRECORDSET", true},
      {u"AddRecordse", false},
      {u"AddRecordsets", false},
      {u"", false},
      // Only ASCII letters fold: a fullwidth A is another character.
      {u"\uFF21ddRecordset", false},
  };
  for (const Case& c : kCases) {
    // Narrowing affects only the trace text, where U+FF21 shows as "!"; the comparison below gets
    // the full UTF-16 name.
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    EXPECT_EQ(NamesMatch("AddRecordset", c.name), c.matches);
  }
}

}  // namespace
}  // namespace vornet::component
