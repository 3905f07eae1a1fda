// The member table is the one list of the operations of the interface
// _clsVornet: their order, kind, dispatch identifier, parameters and result.
// The type library text is generated from it, and the Windows module's
// dispatch is the platform's own, driven by that type library; the module's
// names of property parameters and the tests read it too. Nothing else
// spells out the interface.
//
// Rows stand in interface order. The get and the let or set of one property
// share a dispatch identifier, and the CData get stands last, apart from its
// let, because that is where clients built against the interface find it.
#ifndef VORNET_COMPONENT_MEMBER_TABLE_H_
#define VORNET_COMPONENT_MEMBER_TABLE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "vornet/runtime/boolean.h"
#include "vornet/vornet_export.h"

namespace vornet::component {

using DispId = std::int32_t;

enum class MemberKind : std::uint8_t {
  kPropertyGet,  // a read
  kPropertyLet,  // a write by value
  kPropertySet,  // a write of an object reference
  kMethod,
};

// The automation types that parameters and results use. kNone is only a
// result: the member returns nothing.
enum class AutomationType : std::uint8_t {
  kNone,
  kText,     // a string of 16-bit characters
  kBoolean,  // the 16-bit Boolean
  kValue,    // the variant
  kObject,   // a dispatch interface reference
};

enum class Passing : std::uint8_t { kByValue, kByReference };

struct Parameter {
  // The name that dispatch by name accepts. Only method parameters carry it
  // into the type library too.
  std::string_view name;
  AutomationType type;
  Passing passing;
  bool optional;
  // The declared default of an optional parameter, if it has one. Only
  // Boolean defaults occur.
  std::optional<Boolean> default_value;
};

struct Member {
  std::string_view name;
  MemberKind kind;
  DispId dispid;
  std::span<const Parameter> parameters;
  AutomationType result;
};

namespace member_table_internal {

inline constexpr Parameter kObjectValue[] = {
    {"oRS", AutomationType::kObject, Passing::kByReference, false, std::nullopt}};
inline constexpr Parameter kTextValue[] = {
    {"NewValue", AutomationType::kText, Passing::kByValue, false, std::nullopt}};
inline constexpr Parameter kBooleanValue[] = {
    {"NewValue", AutomationType::kBoolean, Passing::kByValue, false, std::nullopt}};
inline constexpr Parameter kAddRow[] = {
    {"RowName", AutomationType::kText, Passing::kByValue, true, std::nullopt}};
inline constexpr Parameter kAddRecordset[] = {
    {"StartTag", AutomationType::kText, Passing::kByValue, true, std::nullopt},
    {"RowTag", AutomationType::kText, Passing::kByValue, true, std::nullopt},
    {"IncrementRowTag", AutomationType::kBoolean, Passing::kByReference, true, std::nullopt}};
inline constexpr Parameter kTagStart[] = {
    {"TagName", AutomationType::kText, Passing::kByReference, false, std::nullopt}};
inline constexpr Parameter kAddField[] = {
    {"FieldName", AutomationType::kText, Passing::kByReference, false, std::nullopt},
    {"AllValues", AutomationType::kBoolean, Passing::kByReference, true, False}};
inline constexpr Parameter kAddDisconnectedField[] = {
    {"FieldName", AutomationType::kText, Passing::kByReference, false, std::nullopt},
    {"Value", AutomationType::kValue, Passing::kByReference, false, std::nullopt}};
inline constexpr Parameter kAddAttribute[] = {
    {"AttName", AutomationType::kText, Passing::kByReference, false, std::nullopt},
    {"AttValue", AutomationType::kText, Passing::kByReference, false, std::nullopt}};

}  // namespace member_table_internal

inline constexpr std::size_t kMemberCount = 18;

// One table for every library and program that reads it, exported so that a
// member's address is the same everywhere.
VORNET_API inline constexpr std::array<Member, kMemberCount> kMembers = {{
    {"CurrentRecordset", MemberKind::kPropertySet, 0x68030005, member_table_internal::kObjectValue,
     AutomationType::kNone},
    {"OutputDirectory", MemberKind::kPropertyLet, 0x68030004, member_table_internal::kTextValue,
     AutomationType::kNone},
    {"OutputFile", MemberKind::kPropertyLet, 0x68030003, member_table_internal::kTextValue,
     AutomationType::kNone},
    {"OutputFile", MemberKind::kPropertyGet, 0x68030003, {}, AutomationType::kText},
    {"OutputDirectory", MemberKind::kPropertyGet, 0x68030004, {}, AutomationType::kText},
    {"AddRow", MemberKind::kMethod, 0x60030006, member_table_internal::kAddRow,
     AutomationType::kBoolean},
    {"AddRecordset", MemberKind::kMethod, 0x60030007, member_table_internal::kAddRecordset,
     AutomationType::kBoolean},
    {"Clear", MemberKind::kMethod, 0x60030008, {}, AutomationType::kNone},
    {"TagStart", MemberKind::kMethod, 0x60030009, member_table_internal::kTagStart,
     AutomationType::kNone},
    {"TagEnd", MemberKind::kMethod, 0x6003000A, {}, AutomationType::kNone},
    {"CData", MemberKind::kPropertyLet, 0x68030002, member_table_internal::kBooleanValue,
     AutomationType::kNone},
    {"AddField", MemberKind::kMethod, 0x6003000B, member_table_internal::kAddField,
     AutomationType::kBoolean},
    {"AddDisconnectedField", MemberKind::kMethod, 0x6003000C,
     member_table_internal::kAddDisconnectedField, AutomationType::kBoolean},
    {"XML", MemberKind::kPropertyGet, 0x68030001, {}, AutomationType::kText},
    {"PersistXML", MemberKind::kMethod, 0x6003000D, {}, AutomationType::kBoolean},
    {"AddAttribute", MemberKind::kMethod, 0x60030013, member_table_internal::kAddAttribute,
     AutomationType::kNone},
    {"ClearAttributes", MemberKind::kMethod, 0x60030015, {}, AutomationType::kNone},
    {"CData", MemberKind::kPropertyGet, 0x68030002, {}, AutomationType::kBoolean},
}};

// The member with this identifier and kind, or null.
VORNET_API const Member* FindMember(DispId dispid, MemberKind kind);

// "method", "property get", "property let" or "property set".
VORNET_API std::string_view KindName(MemberKind kind);

// The identifier as the interface table writes it: "0x" and eight upper case
// hex digits.
VORNET_API std::string FormatDispId(DispId dispid);

// Whether name is the member's name, compared without regard to ASCII case
// as automation compares names.
VORNET_API bool NamesMatch(std::string_view member_name, std::u16string_view name);

}  // namespace vornet::component

#endif  // VORNET_COMPONENT_MEMBER_TABLE_H_
