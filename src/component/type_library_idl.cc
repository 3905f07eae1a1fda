/*
 * Builds the IDL text by appending fixed lines and generated ones to a single string, from top to
 * bottom. The walk over kMembers hands each row to AppendMember, which writes the attributes, name
 * and result and calls AppendParameter for the arguments. Identifiers and version numbers come
 * from the shared constants, and the enumeration from kErrorConstants. Nothing is kept between
 * calls, so the same tables give the same text again, byte for byte.
 */
#include "component/type_library_idl.h"

#include <cstdint>
#include <string_view>

#include "component/guid.h"
#include "component/identifiers.h"
#include "component/member_table.h"
#include "component/registration_data.h"
#include "vornet/exporter/xml_errs.h"

namespace vornet::component {

namespace {

// The name is stored as text beside the value because an enumerator's spelling cannot be recovered
// from its number.
struct ErrorConstant {
  std::string_view name;
  XML_ERRS value;
};

// The enumeration in its declared order; the values come from the builder's
// own definition so the two cannot drift apart.
constexpr ErrorConstant kErrorConstants[] = {
    {"ERR_INVALID_OBJ", ERR_INVALID_OBJ},
    {"ERR_NO_RECORDSET", ERR_NO_RECORDSET},
    {"ERR_NOT_OPEN", ERR_NOT_OPEN},
    {"ERR_NOFILENAME", ERR_NOFILENAME},
    {"ERR_FILENAME_INVALID", ERR_FILENAME_INVALID},
    {"ERR_INVALID_VALUE", ERR_INVALID_VALUE},
};

std::string_view TypeName(AutomationType type) {
  switch (type) {
    case AutomationType::kText:
      return "BSTR";
    case AutomationType::kBoolean:
      return "VARIANT_BOOL";
    case AutomationType::kValue:
      return "VARIANT";
    case AutomationType::kObject:
      return "IDispatch*";
    case AutomationType::kNone:
      break;
  }
  return "void";
}

// The text begins with a comma because AppendMember puts it straight after id(...) inside the same
// brackets. A plain method adds nothing there.
std::string_view KindAttribute(MemberKind kind) {
  switch (kind) {
    case MemberKind::kPropertyGet:
      return ", propget";
    case MemberKind::kPropertyLet:
      return ", propput";
    case MemberKind::kPropertySet:
      return ", propputref";
    case MemberKind::kMethod:
      break;
  }
  return "";
}

// A left-out optional parameter arrives as its declared default or else as
// the empty value of its type; writing that value into the library lets
// early-bound clients, which fill in left-out arguments from the library,
// pass what late-bound dispatch would pass.
std::string DefaultValue(const Parameter& parameter) {
  if (parameter.type == AutomationType::kText) return "\"\"";
  return std::to_string(parameter.default_value.value_or(False));
}

void AppendParameter(const Member& member, const Parameter& parameter, std::string& out) {
  // The bracket stays open until the optional attributes are in. A required text parameter TagName
  // passed by reference comes out as "[in, out] BSTR* TagName".
  out += parameter.passing == Passing::kByReference ? "[in, out" : "[in";
  if (parameter.optional) out += ", optional, defaultvalue(" + DefaultValue(parameter) + ")";
  out += "] ";
  out += TypeName(parameter.type);
  // IDL accepts the out attribute only on a pointer, so this test must agree with the one that
  // chose "[in, out".
  if (parameter.passing == Passing::kByReference) out += '*';
  // The library names no parameter of a property procedure; dispatch by name
  // still knows them as oRS and NewValue.
  if (member.kind == MemberKind::kMethod) {
    out += ' ';
    out += parameter.name;
  }
}

void AppendMember(const Member& member, std::string& out) {
  out += "        [id(" + FormatDispId(member.dispid) + ")";
  out += KindAttribute(member.kind);
  out += "]\n        HRESULT ";
  out += member.name;
  out += '(';
  // Empty until a parameter has been written, so a result that follows no parameters gets no
  // leading comma: a text result alone gives "([out, retval] BSTR*)".
  std::string_view separator;
  for (const Parameter& parameter : member.parameters) {
    out += separator;
    AppendParameter(member, parameter, out);
    separator = ", ";
  }
  // The method itself returns HRESULT, so its result travels through a pointer, and IDL wants the
  // retval parameter last.
  if (member.result != AutomationType::kNone) {
    out += separator;
    out += "[out, retval] ";
    out += TypeName(member.result);
    out += '*';
  }
  out += ");\n";
}

std::string LibraryVersion() {
  return std::to_string(kRegistration.type_library_major) + "." +
         std::to_string(kRegistration.type_library_minor);
}

}  // namespace

std::string TypeLibraryIdl() {
  std::string idl = "// The type library Vornet, generated from the member table.\n\n";
  idl += "import \"oaidl.idl\";\n\n";
  idl += "[\n";
  idl += "  uuid(" + FormatGuid(kRegistration.type_library_id) + "),\n";
  idl += "  version(" + LibraryVersion() + "),\n";
  idl += "  lcid(" + std::to_string(kRegistration.type_library_lcid) + ")\n";
  idl += "]\n";
  idl += "library " + std::string(kRegistration.name) + "\n";
  idl += "{\n";
  idl += "    importlib(\"stdole2.tlb\");\n\n";
  idl += "    interface _clsVornet;\n\n";

  idl += "    [\n";
  idl += "      odl,\n";
  idl += "      uuid(" + FormatGuid(kInterfaceId) + "),\n";
  idl += "      version(1.1),\n";
  idl += "      hidden,\n";
  idl += "      dual,\n";
  idl += "      nonextensible,\n";
  idl += "      oleautomation\n";
  idl += "    ]\n";
  idl += "    interface _clsVornet : IDispatch {\n";
  // The order of the rows becomes the order of the vtable slots. Moving a row in kMembers
  // therefore breaks clients compiled against the earlier order.
  for (const Member& member : kMembers) AppendMember(member, idl);
  idl += "    };\n\n";

  idl += "    [\n";
  idl += "      uuid(" + FormatGuid(kClassId) + "),\n";
  idl += "      version(1.1)\n";
  idl += "    ]\n";
  idl += "    coclass clsVornet {\n";
  idl += "        [default] interface _clsVornet;\n";
  idl += "    };\n\n";

  // The typedef refers to _clsVornet, so it has to come after that interface's declaration.
  idl += "    typedef [uuid(" + FormatGuid(kAliasId) + "), version(1.0), hidden]\n";
  idl += "    _clsVornet clsVornet___v0;\n\n";

  idl += "    [\n";
  idl += "      uuid(" + FormatGuid(kErrorsEnumId) + "),\n";
  idl += "      version(1.0)\n";
  idl += "    ]\n";
  idl += "    enum XML_ERRS {\n";
  std::string_view separator;
  for (const ErrorConstant& constant : kErrorConstants) {
    // Written before each entry, and empty for the first, so the last entry has no trailing comma;
    // the line break after it is added below the loop.
    idl += separator;
    idl += "        " + std::string(constant.name) + " = " +
           std::to_string(static_cast<std::int32_t>(constant.value));
    separator = ",\n";
  }
  idl += "\n    };\n";
  idl += "};\n";
  return idl;
}

}  // namespace vornet::component
