#include "component/type_library_idl.h"

#include <cstdint>
#include <string_view>

#include "component/guid.h"
#include "component/identifiers.h"
#include "component/member_table.h"
#include "exporter/xml_errs.h"

namespace vornet::component {

namespace {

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
  out += parameter.passing == Passing::kByReference ? "[in, out" : "[in";
  if (parameter.optional) out += ", optional, defaultvalue(" + DefaultValue(parameter) + ")";
  out += "] ";
  out += TypeName(parameter.type);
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
  std::string_view separator;
  for (const Parameter& parameter : member.parameters) {
    out += separator;
    AppendParameter(member, parameter, out);
    separator = ", ";
  }
  if (member.result != AutomationType::kNone) {
    out += separator;
    out += "[out, retval] ";
    out += TypeName(member.result);
    out += '*';
  }
  out += ");\n";
}

}  // namespace

std::string TypeLibraryIdl() {
  std::string idl =
      "// The type library Vornet, generated from the member table.\n"
      "\n"
      "import \"oaidl.idl\";\n"
      "\n"
      "[\n"
      "  uuid(" +
      FormatGuid(kLibraryId) +
      "),\n"
      "  version(1.1),\n"
      "  lcid(0)\n"
      "]\n"
      "library Vornet\n"
      "{\n"
      "    importlib(\"stdole2.tlb\");\n"
      "\n"
      "    interface _clsVornet;\n"
      "\n"
      "    [\n"
      "      odl,\n"
      "      uuid(" +
      FormatGuid(kInterfaceId) +
      "),\n"
      "      version(1.1),\n"
      "      hidden,\n"
      "      dual,\n"
      "      nonextensible,\n"
      "      oleautomation\n"
      "    ]\n"
      "    interface _clsVornet : IDispatch {\n";
  for (const Member& member : kMembers) AppendMember(member, idl);
  idl +=
      "    };\n"
      "\n"
      "    [\n"
      "      uuid(" +
      FormatGuid(kClassId) +
      "),\n"
      "      version(1.1)\n"
      "    ]\n"
      "    coclass clsVornet {\n"
      "        [default] interface _clsVornet;\n"
      "    };\n"
      "\n"
      "    typedef [uuid(" +
      FormatGuid(kAliasId) +
      "), version(1.0), hidden]\n"
      "    _clsVornet clsVornet___v0;\n"
      "\n"
      "    [\n"
      "      uuid(" +
      FormatGuid(kErrorsEnumId) +
      "),\n"
      "      version(1.0)\n"
      "    ]\n"
      "    enum XML_ERRS {\n";
  std::string_view separator;
  for (const ErrorConstant& constant : kErrorConstants) {
    idl += separator;
    idl += "        ";
    idl += constant.name;
    idl += " = " + std::to_string(static_cast<std::int32_t>(constant.value));
    separator = ",\n";
  }
  idl +=
      "\n"
      "    };\n"
      "};\n";
  return idl;
}

}  // namespace vornet::component
