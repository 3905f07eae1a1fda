// A C++ client of Vornet.dll for what a script cannot reach: the exports by
// ordinal, the resources read back from the module, the vtable against the
// type library, both interface identifiers, named arguments and the
// conversion of arguments through IDispatch::Invoke, the calls on a bound
// recordset, the error object behind a failure, calls from another
// apartment, and the unload answer.
//
//   vornet_client MODULE.dll       the tests above; the class must be registered
//   vornet_client --registered     every registry key of the class is there
//   vornet_client --unregistered   none of them is left
//
// Prints one line per check group and exits 1 when any check failed.
// windows.h first: the others build on its types.
// clang-format off
#include <windows.h>
#include <oleauto.h>
#include <winver.h>
// clang-format on

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "component/guid.h"
#include "component/interface_id_list.h"
#include "component/member_table.h"
#include "component/registration_data.h"
#include "component/version_info.h"
#include "vornet/exporter/clsVornet.h"
#include "fixtures/sample_recordsets.h"
#include "host/test_recordset.h"
#include "identifiers_win.h"
#include "vornet/recordset/data_type.h"
#include "vornet/recordset/memory_recordset.h"
#include "vornet/recordset/recordset_errors.h"
#include "vornet_idl.h"

namespace {

using vornet::component::kMembers;
using vornet::component::kRegistration;
using vornet::windows::ClassId;
using vornet::windows::EarlierInterfaceId;
using vornet::windows::InterfaceId;

// Running total over all groups. Group resets only group_failed, so a failure in an early group
// still decides the exit code that wmain and CheckRegistry form from this count.
int failures = 0;
// Set by Group and read by Check and EndGroup, so one group is open at a time and groups cannot be
// nested.
std::string current_group;
bool group_failed = false;

// Records a failure and returns; it does not stop the caller. A check function that goes on to use
// a pointer therefore tests it again itself after the Check that reports it.
void Check(bool condition, const std::string& what) {
  if (condition) return;
  ++failures;
  group_failed = true;
  std::printf("FAILED: %s: %s\n", current_group.c_str(), what.c_str());
}

// Opens a group. Each path out of a check function has to pass EndGroup, or the group's result
// line is missing from the output.
void Group(const char* name) {
  current_group = name;
  group_failed = false;
}

// Returns void so that a check function can leave early with "return EndGroup();" and still print
// its line.
void EndGroup() { std::printf("%s %s\n", group_failed ? "not ok" : "ok", current_group.c_str()); }

// Widens one char at a time, which is right for ASCII only: a UTF-8 sequence of two bytes would
// turn into two wide characters.
std::wstring Wide(std::string_view text) { return std::wstring(text.begin(), text.end()); }

// Names here are ASCII.
std::string Utf8Of(const wchar_t* text) { return std::string(text, text + std::wcslen(text)); }

// Registry key names carry identifiers in braces, so they are added here around FormatGuid's text.
std::wstring Braced(const vornet::component::Guid& id) {
  return L"{" + Wide(vornet::component::FormatGuid(id)) + L"}";
}

// ---- The module file -------------------------------------------------------

void CheckExports(HMODULE module) {
  Group("exports by ordinal");
  // The position in this array is the expected ordinal minus one, so the order of the names is
  // part of the test.
  const char* names[] = {"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                         "DllUnregisterServer"};
  for (WORD ordinal = 1; ordinal <= 4; ++ordinal) {
    // MAKEINTRESOURCEA puts the number in the low word of the pointer, which GetProcAddress takes
    // as an ordinal instead of the address of a name.
    FARPROC by_ordinal = GetProcAddress(module, MAKEINTRESOURCEA(ordinal));
    FARPROC by_name = GetProcAddress(module, names[ordinal - 1]);
    // Comparing the two addresses catches exports that all exist but have swapped ordinals, which
    // a null test alone would miss.
    Check(by_ordinal != nullptr && by_ordinal == by_name,
          std::string(names[ordinal - 1]) + " at ordinal " + std::to_string(ordinal));
  }
  // A module handle from LoadLibraryW is the base address of the mapped image. The directories
  // below hold offsets relative to it, so adding base gives a readable address without opening the
  // file.
  const auto* base = reinterpret_cast<const BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  // The optional header has another layout in 64-bit images, which moves DataDirectory; this cast
  // holds for a 32-bit module.
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& entry =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  const auto* exports =
      reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);
  Check(std::strcmp(reinterpret_cast<const char*>(base + exports->Name), "Vornet.dll") == 0,
        "the export directory names Vornet.dll");
  // NumberOfFunctions is the length of the address table, gaps included. Base 1 and length 4 thus
  // mean that the ordinals run from 1 to 4 and no further.
  Check(exports->Base == 1 && exports->NumberOfFunctions == 4, "four exports from ordinal 1");
  EndGroup();

  // The C and C++ runtimes are linked in, so only the system's own
  // libraries are imported.
  Group("imports only system libraries");
  const char* system_libraries[] = {"kernel32.dll", "advapi32.dll", "ole32.dll",
                                    "oleaut32.dll", "msvcrt.dll",   "user32.dll"};
  const IMAGE_DATA_DIRECTORY& imports_entry =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  // The descriptor array carries no count; it ends with a zeroed entry, which the test of Name
  // recognises.
  for (const auto* import =
           reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports_entry.VirtualAddress);
       import->Name != 0; ++import) {
    const char* name = reinterpret_cast<const char*>(base + import->Name);
    bool known = false;
    // Compared without regard to case, because import tables spell library names as the linker
    // found them, such as KERNEL32.dll.
    for (const char* library : system_libraries) known = known || _stricmp(name, library) == 0;
    Check(known, std::string("imports ") + name);
  }
  EndGroup();
}

void CheckResources(HMODULE module, const std::wstring& path) {
  Group("resources");
  HRSRC list = FindResourceExW(module, L"_IID_CLSVORNET", MAKEINTRESOURCEW(1),
                               MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
  const auto expected = vornet::component::InterfaceIdListResource();
  // 36 bytes are a length of 4 and two identifiers of 16 each.
  Check(list != nullptr && SizeofResource(module, list) == expected.size(),
        "_IID_CLSVORNET 1 is locale-neutral and 36 bytes long");
  if (list != nullptr) {
    // The pointer refers to the module's own mapped image, so nothing is freed afterwards.
    const void* bytes = LockResource(LoadResource(module, list));
    Check(std::memcmp(bytes, expected.data(), expected.size()) == 0,
          "_IID_CLSVORNET holds the length and the earlier and current identifiers");
  }
  Check(FindResourceExW(module, L"TYPELIB", MAKEINTRESOURCEW(1),
                        MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)) != nullptr,
        "TYPELIB 1");

  const vornet::component::VersionInfo& info = vornet::component::kVersionInfo;
  DWORD handle = 0;
  // The size call returns 0 when the file has no version block. The vector is then empty, the
  // check below fails on its first condition, and the function leaves before querying.
  std::vector<BYTE> block(GetFileVersionInfoSizeW(path.c_str(), &handle));
  Check(!block.empty() &&
            GetFileVersionInfoW(path.c_str(), 0, static_cast<DWORD>(block.size()), block.data()),
        "a version block");
  if (block.empty()) return EndGroup();
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // VerQueryValueW returns pointers into block. The vector has to stay alive and unchanged while
  // fixed, translation and value are in use, and none of them is freed.
  VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length);
  // Each version half packs two numbers, the first in the high word: 0x00010001 is 1.1, and the
  // low half 0 adds .0.0.
  Check(fixed != nullptr && fixed->dwFileVersionMS == 0x00010001 && fixed->dwFileVersionLS == 0 &&
            fixed->dwProductVersionMS == 0x00010001 && fixed->dwFileType == VFT_DLL &&
            fixed->dwFileOS == VOS__WINDOWS32 && fixed->dwFileFlags == 0,
        "the fixed part: version 1.1.0.0, a DLL for 32-bit Windows, no flags");
  WORD* translation = nullptr;
  VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                 reinterpret_cast<void**>(&translation), &length);
  // For this query the length is in bytes: one pair of 16-bit words, language first and code page
  // second, makes 4.
  Check(translation != nullptr && length == 4 && translation[0] == info.language &&
            translation[1] == info.code_page,
        "translation 0x0409, code page 1200");
  for (const vornet::component::VersionString& entry : info.strings) {
    // The block name spells language and code page in hexadecimal: 0409, then 04B0, which is 1200.
    // It has to agree with the translation checked above, or the strings are not found.
    const std::wstring key = L"\\StringFileInfo\\040904B0\\" + Wide(entry.key);
    wchar_t* value = nullptr;
    const bool found =
        VerQueryValueW(block.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) != 0;
    Check(found && value != nullptr && std::wstring(value) == Wide(entry.value),
          "string " + std::string(entry.key));
  }
  EndGroup();
}

// What widl made of the type library text: the library's identity, its four
// types in order with their flags and versions, and the enumeration.
void CheckTypeLibrary(const std::wstring& path) {
  Group("type library");
  ITypeLib* library = nullptr;
  // REGKIND_NONE loads the library without registering it, so this test leaves the registry as it
  // was.
  if (FAILED(LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library))) {
    Check(false, "loads from the module");
    return EndGroup();
  }
  TLIBATTR* attributes = nullptr;
  // The attributes belong to the library and go back through ReleaseTLibAttr before the library
  // itself is released.
  library->GetLibAttr(&attributes);
  Check(attributes->guid == vornet::windows::LibraryId() && attributes->wMajorVerNum == 1 &&
            attributes->wMinorVerNum == 1 && attributes->lcid == 0,
        "Vornet 1.1, locale 0");
  library->ReleaseTLibAttr(attributes);
  BSTR name = nullptr;
  // Index -1 asks for the documentation of the library itself; 0 and above would name one of its
  // types.
  library->GetDocumentation(-1, &name, nullptr, nullptr, nullptr);
  Check(name != nullptr && std::wstring(name) == L"Vornet", "named Vornet");
  SysFreeString(name);

  struct Expected {
    const wchar_t* name;
    TYPEKIND kind;
    GUID guid;
    WORD major;
    WORD minor;
    WORD flags;
  };
  // The row's index is the type's index in the library, so moving a row here or a type in the
  // library text breaks the match.
  const Expected types[] = {
      {L"_clsVornet", TKIND_DISPATCH, InterfaceId(), 1, 1,
       TYPEFLAG_FHIDDEN | TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FDISPATCHABLE},
      {L"clsVornet", TKIND_COCLASS, ClassId(), 1, 1, TYPEFLAG_FCANCREATE},
      {L"clsVornet___v0", TKIND_ALIAS, EarlierInterfaceId(), 1, 0, TYPEFLAG_FHIDDEN},
      {L"XML_ERRS", TKIND_ENUM, vornet::windows::ToGuid(vornet::component::kErrorsEnumId), 1, 0, 0},
  };
  Check(library->GetTypeInfoCount() == 4, "four types");
  // Bounded on both sides: with fewer types only the existing ones are compared, with more the
  // surplus is reported once by the count above and rows beyond the table are not read.
  for (UINT index = 0; index < 4 && index < library->GetTypeInfoCount(); ++index) {
    const Expected& expected = types[index];
    const std::string label = std::to_string(index + 1) + ". " + Utf8Of(expected.name);
    ITypeInfo* info = nullptr;
    library->GetTypeInfo(index, &info);
    BSTR type_name = nullptr;
    // MEMBERID_NIL asks for the name of the type itself, not of one of its members.
    info->GetDocumentation(MEMBERID_NIL, &type_name, nullptr, nullptr, nullptr);
    TYPEATTR* type = nullptr;
    info->GetTypeAttr(&type);
    Check(type_name != nullptr && std::wstring(type_name) == expected.name &&
              type->typekind == expected.kind && type->guid == expected.guid &&
              type->wMajorVerNum == expected.major && type->wMinorVerNum == expected.minor,
          label + ": name, kind, identifier and version");
    // Exactly these flags: a creatable class that is no application object,
    // and so on.
    Check(type->wTypeFlags == expected.flags, label + ": flags");
    // Implemented type 0 of an interface is its base. The base is followed to the library that
    // contains it, to show that it is a reference to the system's type and not a copy inside this
    // library.
    if (expected.kind == TKIND_DISPATCH) {
      // IDispatch comes from the system's standard library, StdOle2 2.0.
      HREFTYPE base = 0;
      ITypeInfo* base_info = nullptr;
      ITypeLib* base_library = nullptr;
      UINT base_index = 0;
      TLIBATTR* base_attributes = nullptr;
      // The steps run in order and stop at the first failure. Pointers not reached stay null,
      // which the check and the conditional releases below rely on.
      if (SUCCEEDED(info->GetRefTypeOfImplType(0, &base)) &&
          SUCCEEDED(info->GetRefTypeInfo(base, &base_info)) &&
          SUCCEEDED(base_info->GetContainingTypeLib(&base_library, &base_index))) {
        base_library->GetLibAttr(&base_attributes);
      }
      const GUID kStdOle2 = {0x00020430, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
      Check(base_attributes != nullptr && base_attributes->guid == kStdOle2 &&
                base_attributes->wMajorVerNum == 2 && base_attributes->wMinorVerNum == 0,
            label + ": derives from StdOle2's IDispatch");
      if (base_attributes != nullptr) base_library->ReleaseTLibAttr(base_attributes);
      if (base_library != nullptr) base_library->Release();
      if (base_info != nullptr) base_info->Release();
    }
    if (expected.kind == TKIND_COCLASS) {
      // cImplTypes counts the interfaces that a class lists, event sources included, so 1 leaves
      // room for the default interface alone.
      Check(type->cImplTypes == 1, label + ": one interface, no events");
    }
    if (expected.kind == TKIND_ENUM) {
      const LONG values[] = {30000, 30010, 30020, 30030, 30040, 30050};
      Check(type->cVars == 6, label + ": six constants");
      for (UINT var = 0; var < type->cVars && var < 6; ++var) {
        VARDESC* constant = nullptr;
        info->GetVarDesc(var, &constant);
        VARIANT value;
        VariantInit(&value);
        // The constant is converted to VT_I4 before comparing, so the test depends on its value
        // and not on the integer type in which the library stores it.
        VariantChangeType(&value, constant->lpvarValue, 0, VT_I4);
        Check(V_I4(&value) == values[var], label + ": constant " + std::to_string(var + 1));
        info->ReleaseVarDesc(constant);
      }
    }
    // The name, the attributes and the type information are three separate holdings. The
    // attributes have to go back before the Release of the object that handed them out.
    SysFreeString(type_name);
    info->ReleaseTypeAttr(type);
    info->Release();
  }
  library->Release();
  EndGroup();
}

// ---- The object ------------------------------------------------------------

_clsVornet* NewObject() {
  // Stays null when creation fails, and callers test for that. On success the caller owns one
  // reference, and CheckUnload at the end depends on each of them being released.
  _clsVornet* object = nullptr;
  // The class is found through its registration, not through the module that wmain loaded, so the
  // path on the command line does not decide which file supplies the object.
  CoCreateInstance(ClassId(), nullptr, CLSCTX_INPROC_SERVER, InterfaceId(),
                   reinterpret_cast<void**>(&object));
  return object;
}

void CheckInterfaces() {
  Group("interface identifiers");
  IUnknown* unknown = nullptr;
  Check(SUCCEEDED(CoCreateInstance(ClassId(), nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   reinterpret_cast<void**>(&unknown))),
        "created by class identifier");
  if (unknown == nullptr) return EndGroup();
  void* current = nullptr;
  void* earlier = nullptr;
  void* dispatch = nullptr;
  void* error_info = nullptr;
  Check(SUCCEEDED(unknown->QueryInterface(InterfaceId(), &current)), "the current identifier");
  Check(SUCCEEDED(unknown->QueryInterface(EarlierInterfaceId(), &earlier)),
        "the earlier identifier");
  Check(SUCCEEDED(unknown->QueryInterface(IID_IDispatch, &dispatch)), "IDispatch");
  // Equal addresses mean that one vtable serves both identifiers and IDispatch, so clients built
  // against either identifier call the same slots.
  Check(current == earlier && current == dispatch, "one and the same interface");
  Check(SUCCEEDED(unknown->QueryInterface(IID_ISupportErrorInfo, &error_info)),
        "ISupportErrorInfo");
  if (error_info != nullptr) {
    auto* support = static_cast<ISupportErrorInfo*>(error_info);
    Check(support->InterfaceSupportsErrorInfo(InterfaceId()) == S_OK &&
              support->InterfaceSupportsErrorInfo(EarlierInterfaceId()) == S_OK,
          "error objects for both identifiers");
    support->Release();
  }
  // Each successful QueryInterface added a reference. The three pointers are equal when the checks
  // pass, so the same address is released three times, once for each query.
  for (void* pointer : {current, earlier, dispatch}) {
    if (pointer != nullptr) static_cast<IUnknown*>(pointer)->Release();
  }
  unknown->Release();
  EndGroup();
}

// The type library places each member at the vtable slot of its row, with
// the row's identifier and kind; the object answers at that slot.
void CheckVtable() {
  Group("vtable order");
  _clsVornet* object = NewObject();
  ITypeInfo* info = nullptr;
  ITypeInfo* dispatch_info = nullptr;
  // The type information comes from the running object here, whereas CheckTypeLibrary reads it
  // from the file.
  Check(object != nullptr && SUCCEEDED(object->GetTypeInfo(0, 0, &dispatch_info)),
        "type information");
  if (dispatch_info == nullptr) return EndGroup();
  // A dual interface's type information describes its dispatch view; the
  // vtable view is the one it refers to as implemented type -1.
  HREFTYPE vtable_view = 0;
  if (SUCCEEDED(dispatch_info->GetRefTypeOfImplType(static_cast<UINT>(-1), &vtable_view))) {
    dispatch_info->GetRefTypeInfo(vtable_view, &info);
  }
  // The vtable view holds its own reference, so the dispatch view can go before info is used.
  dispatch_info->Release();
  Check(info != nullptr, "the vtable view of the interface");
  if (info == nullptr) return EndGroup();
  // Three slots of IUnknown and four of IDispatch, numbered 0 to 6; the first row of kMembers
  // therefore sits at slot 7.
  constexpr int kInheritedSlots = 7;  // IUnknown and IDispatch
  // The row number doubles as the function index in the type information, so the table and the
  // interface have to list the members in the same order, a get and a let of one property as
  // separate rows.
  for (size_t row = 0; row < kMembers.size(); ++row) {
    FUNCDESC* function = nullptr;
    if (FAILED(info->GetFuncDesc(static_cast<UINT>(row), &function))) {
      Check(false, "a function at row " + std::to_string(row + 1));
      continue;
    }
    // Indexed by the numeric value of the row's kind, so this order has to follow the order of
    // that enumeration.
    const INVOKEKIND kinds[] = {INVOKE_PROPERTYGET, INVOKE_PROPERTYPUT, INVOKE_PROPERTYPUTREF,
                                INVOKE_FUNC};
    // oVft is an offset in bytes, not a slot number: with 4-byte pointers, row 0 is expected at 7
    // * 4 = 28 and row 10 at 17 * 4 = 68.
    Check(function->memid == kMembers[row].dispid &&
              function->invkind == kinds[static_cast<int>(kMembers[row].kind)] &&
              function->oVft == static_cast<SHORT>((kInheritedSlots + row) * sizeof(void*)),
          std::string(kMembers[row].name) + " at slot " + std::to_string(kInheritedSlots + row));
    info->ReleaseFuncDesc(function);
  }
  info->Release();
  // Slot 24, the last one, is the CData get; slot 17 its let.
  using PutBoolean = HRESULT(STDMETHODCALLTYPE*)(void*, VARIANT_BOOL);
  using GetBoolean = HRESULT(STDMETHODCALLTYPE*)(void*, VARIANT_BOOL*);
  // A COM interface pointer points to an object whose first word is the address of its function
  // table.
  void** table = *reinterpret_cast<void***>(object);
  // Rows 10 and 17 give slots 17 and 24. Calling through the raw table, with the object passed by
  // hand as the first argument, tests the positions themselves and not the order that the C++
  // header declares.
  reinterpret_cast<PutBoolean>(table[kInheritedSlots + 10])(object, VARIANT_TRUE);
  // Starts as False, so a get that writes nothing cannot pass for the True that was just stored.
  VARIANT_BOOL cdata = 0;
  reinterpret_cast<GetBoolean>(table[kInheritedSlots + 17])(object, &cdata);
  Check(cdata == VARIANT_TRUE, "the CData let at slot 17 and its get at slot 24");
  object->Release();
  EndGroup();
}

// Late-bound lookup of one member name. The result starts as DISPID_UNKNOWN, so a failed lookup
// still returns a defined value.
DISPID IdOf(IDispatch* object, const wchar_t* member) {
  DISPID id = DISPID_UNKNOWN;
  LPOLESTR names[] = {const_cast<LPOLESTR>(member)};
  object->GetIDsOfNames(IID_NULL, names, 1, 0x0409, &id);
  return id;
}

// Reads a text property the way a script does, through Invoke. A failed call, a result that is no
// text and a null text all come back as the empty string, so a caller that needs to tell them
// apart cannot use it.
std::wstring TextProperty(IDispatch* object, const wchar_t* name) {
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  VARIANT result;
  VariantInit(&result);
  object->Invoke(IdOf(object, name), IID_NULL, 0x0409, DISPATCH_PROPERTYGET, &none, &result,
                 nullptr, nullptr);
  // The length comes from SysStringLen and not from a terminator, so text after an embedded null
  // character is kept.
  std::wstring text = V_VT(&result) == VT_BSTR && V_BSTR(&result) != nullptr
                          ? std::wstring(V_BSTR(&result), SysStringLen(V_BSTR(&result)))
                          : std::wstring();
  VariantClear(&result);
  return text;
}

void CheckNamedArguments() {
  Group("named arguments");
  _clsVornet* object = NewObject();
  if (object == nullptr) {
    Check(false, "an object");
    return EndGroup();
  }
  IDispatch* recordset = NewTestRecordset(vornet::testing::SampleRecordset("orders"));
  // The test gives up its own reference on the next line, so the object has to hold one of its own
  // for the AddRecordset call below to work.
  object->putref_CurrentRecordset(&recordset);
  recordset->Release();

  // AddRecordset with only RowTag: StartTag arrives empty, IncrementRowTag False.
  LPOLESTR names[] = {const_cast<LPOLESTR>(L"AddRecordset"), const_cast<LPOLESTR>(L"rowtag")};
  // The first name is the member and the later ones are its parameters. A parameter's identifier
  // is its position from 0, so RowTag, after StartTag at 0, answers 1.
  DISPID ids[2] = {DISPID_UNKNOWN, DISPID_UNKNOWN};
  Check(SUCCEEDED(object->GetIDsOfNames(IID_NULL, names, 2, 0x0409, ids)) && ids[0] == 0x60030007 &&
            ids[1] == 1,
        "AddRecordset and its RowTag, by name without regard to case");
  VARIANT row_tag;
  V_VT(&row_tag) = VT_BSTR;
  V_BSTR(&row_tag) = SysAllocString(L"row");
  // One argument, and one identifier that names it. The identifiers run parallel to the first
  // entries of the argument array, so row_tag is matched with ids[1] whatever its position.
  DISPPARAMS parameters = {&row_tag, &ids[1], 1, 1};
  VARIANT result;
  VariantInit(&result);
  EXCEPINFO exception{};
  const HRESULT status = object->Invoke(ids[0], IID_NULL, 0x0409, DISPATCH_METHOD, &parameters,
                                        &result, &exception, nullptr);
  Check(status == S_OK && V_VT(&result) == VT_BOOL && V_BOOL(&result) == VARIANT_TRUE,
        "AddRecordset(RowTag:=\"row\") is True");
  // Arguments stay the property of the caller of Invoke, which frees them after the call.
  VariantClear(&row_tag);
  const std::wstring xml = TextProperty(object, L"XML");
  // rfind with start position 0 is a test for a prefix. The document has to begin with the row
  // element directly, and the missing <row1> shows that the numbering stayed off.
  Check(xml.rfind(L"<?xml version=\"1.0\"?>\r\n<row>\r\n<id>1</id>\r\n", 0) == 0 &&
            xml.find(L"<row1>") == std::wstring::npos,
        "no start element and no row numbers");

  // The lets know their value as NewValue.
  LPOLESTR put_names[] = {const_cast<LPOLESTR>(L"OutputFile"), const_cast<LPOLESTR>(L"NewValue")};
  DISPID put_ids[2];
  // In a property put the new value is itself a named argument with the reserved identifier
  // DISPID_PROPERTYPUT, and the object has to map the name NewValue to it.
  Check(SUCCEEDED(object->GetIDsOfNames(IID_NULL, put_names, 2, 0x0409, put_ids)) &&
            put_ids[1] == DISPID_PROPERTYPUT,
        "OutputFile's NewValue");
  VARIANT file;
  V_VT(&file) = VT_BSTR;
  V_BSTR(&file) = SysAllocString(L"named.xml");
  DISPPARAMS put = {&file, &put_ids[1], 1, 1};
  Check(object->Invoke(put_ids[0], IID_NULL, 0x0409, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr,
                       nullptr) == S_OK &&
            TextProperty(object, L"OutputFile") == L"named.xml",
        "OutputFile set through NewValue");
  VariantClear(&file);

  // A Boolean other than True is stored as given.
  VARIANT five;
  V_VT(&five) = VT_BOOL;
  // VARIANT_TRUE is -1, so 5 is neither True nor False. Its type already matches the declared one,
  // so no conversion replaces it.
  V_BOOL(&five) = 5;
  DISPID put_id = DISPID_PROPERTYPUT;
  // cdata points at five and does not copy it: changing five below also changes what the second
  // Invoke with cdata passes.
  DISPPARAMS cdata = {&five, &put_id, 1, 1};
  object->Invoke(0x68030002, IID_NULL, 0x0409, DISPATCH_PROPERTYPUT, &cdata, nullptr, nullptr,
                 nullptr);
  VARIANT_BOOL stored = 0;
  object->get_CData(&stored);
  Check(stored == 5, "CData keeps the Boolean 5");

  // Other types are converted to the declared Boolean: a number to True (-1),
  // a text that is no Boolean refused.
  V_VT(&five) = VT_I4;
  V_I4(&five) = 5;
  // The same member and the same parameter block as before; only the type tag differs. As a
  // VT_BOOL the 5 was stored as 5, as a VT_I4 it is converted and arrives as -1.
  object->Invoke(0x68030002, IID_NULL, 0x0409, DISPATCH_PROPERTYPUT, &cdata, nullptr, nullptr,
                 nullptr);
  object->get_CData(&stored);
  Check(stored == VARIANT_TRUE, "CData = the number 5 stores True");
  VARIANT maybe;
  V_VT(&maybe) = VT_BSTR;
  V_BSTR(&maybe) = SysAllocString(L"maybe");
  DISPPARAMS refused = {&maybe, &put_id, 1, 1};
  // (Wine's dispatch leaves the index of the argument unset, so only the
  // status is checked.)
  UINT argument_error = 0;
  Check(object->Invoke(0x68030002, IID_NULL, 0x0409, DISPATCH_PROPERTYPUT, &refused, nullptr,
                       nullptr, &argument_error) == DISP_E_TYPEMISMATCH,
        "CData = \"maybe\" is a type mismatch");
  // The value is still True from the number stored before, so a refused call that wrote False or
  // any other value would show here.
  object->get_CData(&stored);
  Check(stored == VARIANT_TRUE, "a refused argument leaves CData as it was");
  VariantClear(&maybe);
  object->Release();
  EndGroup();
}

void CheckErrors() {
  Group("errors");
  // Left without a recordset and without an output file on purpose: the two failures below depend
  // on exactly that state.
  _clsVornet* object = NewObject();
  if (object == nullptr) {
    Check(false, "an object");
    return EndGroup();
  }
  // Through the vtable: the status carries the number, the error object
  // the description.
  VARIANT_BOOL result = 0;
  const HRESULT status = object->AddRecordset(nullptr, nullptr, nullptr, &result);
  // MAKE_HRESULT sets the failure bit, puts the facility, 10, in the upper word and the number in
  // the lower: 30010 is 0x753A, which gives 0x800A753A.
  Check(status == MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, 30010),
        "AddRecordset unbound fails with 30010 in the automation facility");
  IErrorInfo* info = nullptr;
  BSTR description = nullptr;
  // The error object belongs to the calling thread, and GetErrorInfo removes it from there. It has
  // to be fetched right after the failing call, before another call can replace it.
  if (GetErrorInfo(0, &info) == S_OK) {
    info->GetDescription(&description);
    info->Release();
  }
  Check(description != nullptr && std::wstring(description) ==
                                      L"You must first set the CurrentRecordset property to "
                                      L"an open and connected ADODB.Recordset",
        "the error object's description");
  SysFreeString(description);

  // Through Invoke: an exception record with the same number.
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  // Zeroed so that the three strings freed below are null when Invoke does not fill them;
  // SysFreeString accepts null.
  EXCEPINFO exception{};
  VARIANT value;
  VariantInit(&value);
  const HRESULT invoked = object->Invoke(0x6003000D, IID_NULL, 0x0409, DISPATCH_METHOD, &none,
                                         &value, &exception, nullptr);
  // Invoke itself answers DISP_E_EXCEPTION, and the member's own status moves to scode. A test of
  // the return value alone would not see the number.
  Check(invoked == DISP_E_EXCEPTION &&
            exception.scode == MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, 30030) &&
            exception.bstrDescription != nullptr &&
            std::wstring(exception.bstrDescription) ==
                L"You need to specify a file name by setting the OutputFile property",
        "PersistXML without a file: 30030 in the exception record");
  // The strings of an exception record pass to the caller, who frees all three.
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrHelpFile);
  object->Release();
  EndGroup();
}

// A call from another apartment goes through the platform's marshaller,
// which the registered type library describes; a failure keeps its number
// on the way.
struct RemoteCall {
  // Filled by CheckOtherApartment with the marshalled interface; the thread takes the interface
  // out and releases the stream in the same call.
  IStream* stream = nullptr;
  // Written by the other thread and read by CheckOtherApartment once its wait on that thread has
  // ended.
  std::wstring xml;
  // Starts as success, so a thread that got no proxy fails the check for the expected error
  // number.
  HRESULT failure = S_OK;
};

// ---- The calls on the recordset ------------------------------------------------

// The calls that an export makes, written out from the builder's rules rather
// than from the module: a field is looked up by Item(name), then read as Value
// and Type to decide whether it can be written, then as Type, Value and Name
// to form its element, all on the field that the lookup returned.
void ExpectAddField(CallLog& calls, const std::string& name, size_t field) {
  // Entries about a single field end in its position. For the name f1 at field 1 the eight entries
  // run State, Fields, Item("f1"), Value 1, Type 1, Type 1, Value 1, Name 1.
  const std::string at = " " + std::to_string(field);
  calls.insert(calls.end(), {"State", "Fields", "Item(\"" + name + "\")", "Value" + at, "Type" + at,
                             "Type" + at, "Value" + at, "Name" + at});
}

// A row: the count once, then each field by position for its name, then
// AddField by that name; found[i] is the field that the lookup of the name
// at position i returns.
void ExpectAddRow(CallLog& calls, const std::vector<std::string>& names,
                  const std::vector<size_t>& found) {
  // Five calls for the row and then eleven for each field, three here and eight from
  // ExpectAddField: 3 fields make 5 + 33 = 38 calls.
  calls.insert(calls.end(), {"State", "EOF", "BOF", "Fields", "Count"});
  for (size_t i = 0; i < names.size(); ++i) {
    calls.insert(calls.end(),
                 {"Fields", "Item(" + std::to_string(i) + ")", "Name " + std::to_string(i)});
    ExpectAddField(calls, names[i], found[i]);
  }
}

void ExpectAddRecordset(CallLog& calls, const std::vector<std::string>& names,
                        const std::vector<size_t>& found, size_t rows) {
  // EOF is read once after MoveFirst, again before each row and once more to end the loop. Two
  // rows of 3 fields make 3 + 2 * (1 + 38 + 1) + 1 = 84 calls.
  calls.insert(calls.end(), {"State", "MoveFirst", "EOF"});
  for (size_t row = 0; row < rows; ++row) {
    calls.push_back("EOF");
    ExpectAddRow(calls, names, found);
    calls.push_back("MoveNext");
  }
  calls.push_back("EOF");
}

// Reports only the first difference, since after one missing or extra call all later entries are
// shifted and would only add noise.
void CheckCalls(const CallLog& actual, const CallLog& expected, const std::string& what) {
  size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  // Both logs have to be used up; a log that is merely the beginning of the other counts as a
  // difference.
  if (at == actual.size() && at == expected.size()) return;
  // One log may end where they part, so a position past the end prints as "(end)" instead of
  // reading outside the vector.
  const auto entry = [](const CallLog& log, size_t i) {
    return i < log.size() ? log[i] : std::string("(end)");
  };
  Check(false, what + ": " + std::to_string(actual.size()) + " calls, " +
                   std::to_string(expected.size()) + " expected; call " + std::to_string(at + 1) +
                   " is " + entry(actual, at) + ", expected " + entry(expected, at));
}

// A recordset of two rows whose fields f0, f1, ... alternate between numbers
// and texts.
std::shared_ptr<vornet::MemoryRecordset> WideRecordset(size_t field_count,
                                                       std::vector<std::string>& names) {
  // names is an output: it is cleared and refilled in field order, so names[i] is the name of
  // field i, as ExpectAddRow needs it.
  auto recordset = std::make_shared<vornet::MemoryRecordset>();
  names.clear();
  for (size_t i = 0; i < field_count; ++i) {
    names.push_back("f" + std::to_string(i));
    recordset->AppendField(vornet::Text(names.back().begin(), names.back().end()),
                           i % 2 == 0 ? vornet::adInteger : vornet::adVarWChar);
  }
  for (int row = 0; row < 2; ++row) {
    std::vector<vornet::Value> values;
    for (size_t i = 0; i < field_count; ++i) {
      // The types follow the same even and odd rule as the fields above, and no value is null.
      // ExpectAddField describes only fields that are written, so a null here could change the
      // expected calls.
      values.push_back(i % 2 == 0 ? vornet::Value::FromInteger(static_cast<std::int64_t>(i))
                                  : vornet::Value::FromText(u"t"));
    }
    recordset->AddRow(std::move(values));
  }
  return recordset;
}

// The test and the recordset share the log, so the caller can read and clear it while the object
// still holds the recordset.
void Bind(_clsVornet* object, std::shared_ptr<vornet::MemoryRecordset> data,
          std::shared_ptr<CallLog> log) {
  IDispatch* recordset = NewTestRecordset(std::move(data), std::move(log));
  object->putref_CurrentRecordset(&recordset);
  recordset->Release();
}

// Reads the document through the vtable, unlike TextProperty. The returned string belongs to the
// caller and is freed after copying; a null one gives the empty text.
std::wstring XmlOf(_clsVornet* object) {
  BSTR xml = nullptr;
  object->get_XML(&xml);
  std::wstring text = xml != nullptr ? std::wstring(xml, SysStringLen(xml)) : std::wstring();
  SysFreeString(xml);
  return text;
}

// Every call of AddField, AddRow and AddRecordset on the recordset, in order,
// for 3, 10 and 100 fields: each read once, so the count grows with the
// fields in a straight line.
void CheckRecordsetCalls() {
  Group("recordset calls");
  for (size_t field_count : {3, 10, 100}) {
    _clsVornet* object = NewObject();
    if (object == nullptr) {
      Check(false, "an object");
      return EndGroup();
    }
    std::vector<std::string> names;
    auto log = std::make_shared<CallLog>();
    Bind(object, WideRecordset(field_count, names), log);
    // The names are all different, so the lookup of each returns its own position.
    // CheckDuplicateNames covers the case where it does not.
    std::vector<size_t> found(field_count);
    for (size_t i = 0; i < field_count; ++i) found[i] = i;
    const std::string fields = " over " + std::to_string(field_count) + " fields";

    // Drops whatever binding the recordset recorded. The log is cleared again before each of the
    // calls below, so every comparison covers one call alone.
    log->clear();
    BSTR name = SysAllocString(L"f1");
    VARIANT_BOOL result = 0;
    Check(object->AddField(&name, nullptr, &result) == S_OK && result == VARIANT_TRUE,
          "AddField(\"f1\")" + fields);
    SysFreeString(name);
    CallLog expected;
    ExpectAddField(expected, "f1", 1);
    CheckCalls(*log, expected, "AddField" + fields);

    log->clear();
    BSTR row = SysAllocString(L"r");
    Check(object->AddRow(row, &result) == S_OK && result == VARIANT_TRUE, "AddRow" + fields);
    expected.clear();
    ExpectAddRow(expected, names, found);
    CheckCalls(*log, expected, "AddRow" + fields);
    // Kept because the log is cleared before AddRecordset, while the line printed at the end shows
    // both counts: 38 and 84 for 3 fields, 1105 and 2218 for 100.
    const size_t row_calls = log->size();

    log->clear();
    Check(object->AddRecordset(nullptr, row, nullptr, &result) == S_OK && result == VARIANT_TRUE,
          "AddRecordset" + fields);
    SysFreeString(row);
    expected.clear();
    ExpectAddRecordset(expected, names, found, 2);
    CheckCalls(*log, expected, "AddRecordset" + fields);
    std::printf("  %zu fields: AddRow %zu calls, AddRecordset of 2 rows %zu calls\n", field_count,
                row_calls, log->size());
    object->Release();
  }
  EndGroup();
}

// A recordset whose lookup by name answers with the last field of that name.
class LastMatchRecordset : public vornet::MemoryRecordset {
 public:
  // Runs through all fields without stopping at a match, so a later one overwrites an earlier: for
  // a, b, a the name a gives 2. A name that is not there throws and does not return -1.
  std::int32_t FieldIndex(std::u16string_view name) override {
    std::int32_t found = -1;
    for (std::int32_t i = 0; i < FieldCount(); ++i) {
      if (FieldName(i) == name) found = i;
    }
    if (found < 0) throw vornet::ItemNotFoundError();
    return found;
  }
};

// Two fields of one name: each is written by that name, so both elements
// carry the value of the field that the lookup returns, here the second, in
// the module as in the portable builder.
void CheckDuplicateNames() {
  Group("two fields of one name");
  auto data = std::make_shared<LastMatchRecordset>();
  data->AppendField(u"a", vornet::adInteger);
  data->AppendField(u"b", vornet::adVarWChar);
  data->AppendField(u"a", vornet::adInteger);
  // The two fields named a hold 1 and 2, so the value in the output tells which of them was read.
  data->AddRow({vornet::Value::FromInteger(1), vornet::Value::FromText(u"x"),
                vornet::Value::FromInteger(2)});
  _clsVornet* object = NewObject();
  if (object == nullptr) {
    Check(false, "an object");
    return EndGroup();
  }
  auto log = std::make_shared<CallLog>();
  Bind(object, data, log);
  log->clear();
  VARIANT_BOOL result = 0;
  Check(object->AddRow(nullptr, &result) == S_OK && result == VARIANT_TRUE, "AddRow");
  CallLog expected;
  // At position 0 the name is read from field 0, but the lookup of "a" leads to field 2, so the
  // log has "Name 0" followed by "Value 2". Field b is found at its own position 1.
  ExpectAddRow(expected, {"a", "b", "a"}, {2, 1, 2});
  CheckCalls(*log, expected, "AddRow");
  const std::wstring module_xml = XmlOf(object);
  // AddRow got no tag, so the field elements follow the declaration directly with no row element
  // around them.
  Check(module_xml == L"<?xml version=\"1.0\"?>\r\n<a>2</a>\r\n<b>x</b>\r\n<a>2</a>\r\n",
        "both elements carry the second field's value");
  object->Release();

  // Uses the same data as the module did. AddRow moves no row, as the expected calls show, so the
  // recordset still stands on its only row.
  vornet::clsVornet builder;
  builder.CurrentRecordset(data);
  builder.AddRow();
  const vornet::Text portable = builder.XML();
  // The portable text consists of 16-bit units, as wchar_t does on Windows, so copying unit by
  // unit gives comparable strings.
  Check(module_xml == std::wstring(portable.begin(), portable.end()),
        "the same document as the portable builder");
  EndGroup();
}

// Thread body. It joins an apartment of its own, so the interface it takes from the stream is a
// proxy and each call on it is carried out in the thread that created the object.
DWORD WINAPI CallFromOtherApartment(void* argument) {
  auto* call = static_cast<RemoteCall*>(argument);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  _clsVornet* proxy = nullptr;
  if (SUCCEEDED(CoGetInterfaceAndReleaseStream(call->stream, InterfaceId(),
                                               reinterpret_cast<void**>(&proxy)))) {
    BSTR tag = SysAllocString(L"remote");
    proxy->TagStart(&tag);
    SysFreeString(tag);
    BSTR xml = nullptr;
    proxy->get_XML(&xml);
    if (xml != nullptr) call->xml.assign(xml, SysStringLen(xml));
    SysFreeString(xml);
    VARIANT_BOOL result = 0;
    // The object has no recordset bound, so this call is meant to fail with 30010.
    call->failure = proxy->AddRow(nullptr, &result);
    // The proxy has to go before CoUninitialize closes the apartment to which it belongs.
    proxy->Release();
  }
  CoUninitialize();
  return 0;
}

void CheckOtherApartment() {
  Group("calls from another apartment");
  _clsVornet* object = NewObject();
  RemoteCall call;
  // Marshalling has to happen on this thread, where the object lives. On failure there is no
  // thread to start, and only the object is left to release.
  if (object == nullptr ||
      FAILED(CoMarshalInterThreadInterfaceInStream(InterfaceId(), object, &call.stream))) {
    Check(false, "the interface marshalled");
    if (object != nullptr) object->Release();
    return EndGroup();
  }
  // The thread works on call in this function's stack frame, which is why the function waits for
  // it before reading the results.
  HANDLE thread = CreateThread(nullptr, 0, CallFromOtherApartment, &call, 0, nullptr);
  // The object's apartment serves the calls through its message queue.
  while (MsgWaitForMultipleObjects(1, &thread, FALSE, 10000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
    // The queue is emptied on each pass, because the wait wakes for new input only and would not
    // report messages left behind from before.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  CloseHandle(thread);
  Check(call.xml == L"<?xml version=\"1.0\"?>\r\n<remote>\r\n", "TagStart and XML through a proxy");
  // Wine 8 carries the status across apartments but not the error object,
  // so only the number is checked here.
  Check(call.failure == MAKE_HRESULT(SEVERITY_ERROR, FACILITY_CONTROL, 30010),
        "an error's number through a proxy");
  object->Release();
  EndGroup();
}

// Follows the module's answer through each thing that can keep it loaded: a factory, an object and
// a server lock, first together and then the lock alone.
void CheckUnload(HMODULE module) {
  Group("unload answer");
  using CanUnload = HRESULT(STDAPICALLTYPE*)();
  using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
  // Through void*, the way a loader's untyped address becomes a typed one.
  auto can_unload = reinterpret_cast<CanUnload>(
      reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(1))));
  auto get_class = reinterpret_cast<GetClassObject>(
      reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(2))));
  if (can_unload == nullptr || get_class == nullptr) {
    Check(false, "the exports");
    return EndGroup();
  }
  // Holds only if all groups before this one gave back their objects, so a reference lost
  // elsewhere in this program shows up here.
  Check(can_unload() == S_OK, "nothing alive");
  IClassFactory* factory = nullptr;
  Check(SUCCEEDED(get_class(ClassId(), IID_IClassFactory, reinterpret_cast<void**>(&factory))),
        "the class factory");
  void* other = nullptr;
  // IID_IUnknown stands in for a class identifier that the module does not serve.
  Check(get_class(IID_IUnknown, IID_IClassFactory, &other) == CLASS_E_CLASSNOTAVAILABLE,
        "no factory for another class");
  if (factory == nullptr) return EndGroup();
  Check(can_unload() == S_FALSE, "a factory alive");
  // From here the lock, the object and the factory count separately. They are released one after
  // another, so that each S_FALSE below has a known cause.
  factory->LockServer(TRUE);
  IUnknown* object = nullptr;
  factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(&object));
  factory->Release();
  Check(object != nullptr && can_unload() == S_FALSE, "an object and a lock");
  if (object != nullptr) object->Release();
  Check(can_unload() == S_FALSE, "a lock");
  // The lock was taken through a factory that is already released and is undone through a new one,
  // so the count has to belong to the module and not to a single factory.
  factory = nullptr;
  get_class(ClassId(), IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (factory != nullptr) {
    factory->LockServer(FALSE);
    factory->Release();
  }
  Check(can_unload() == S_OK, "nothing alive after the last release and unlock");
  EndGroup();
}

// ---- The registry ----------------------------------------------------------

std::vector<std::wstring> RegistryKeys() {
  // The key names are built from kRegistration, so a changed identifier there is followed here.
  // There is one Interface key for each identifier in the list.
  const std::wstring clsid = L"CLSID\\" + Braced(kRegistration.component_class.class_id);
  std::vector<std::wstring> keys = {Wide(kRegistration.component_class.prog_id), clsid,
                                    clsid + L"\\InprocServer32",
                                    L"TypeLib\\" + Braced(kRegistration.type_library_id)};
  for (const vornet::component::Guid& id : kRegistration.component_class.interface_ids) {
    keys.push_back(L"Interface\\" + Braced(id));
  }
  return keys;
}

// A key that cannot be opened for reading, for whatever reason, counts as not there.
bool KeyExists(const std::wstring& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(handle);
  return true;
}

int CheckRegistry(bool registered) {
  Group(registered ? "registry after registering" : "registry after unregistering");
  for (const std::wstring& key : RegistryKeys()) {
    // Compared with the mode and not with true: after registering every key has to exist, after
    // unregistering not one may.
    Check(KeyExists(key) == registered, std::string(key.begin(), key.end()));
  }
  if (registered) {
    HKEY handle = nullptr;
    // Zeroed so that a value that cannot be read leaves an empty text, which then fails the
    // comparison below.
    wchar_t model[32] = {};
    // The registry counts in bytes, so this is the size of the array and not its 32 characters.
    DWORD size = sizeof model;
    const std::wstring key =
        L"CLSID\\" + Braced(kRegistration.component_class.class_id) + L"\\InprocServer32";
    RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle);
    RegQueryValueExW(handle, L"ThreadingModel", nullptr, nullptr, reinterpret_cast<BYTE*>(model),
                     &size);
    RegCloseKey(handle);
    Check(std::wstring(model) == L"Apartment", "threading model Apartment");
  }
  EndGroup();
  return failures == 0 ? 0 : 1;
}

}  // namespace

// Exit code 2 means that the tests did not run, for wrong usage or a module that does not load; 0
// and 1 are the outcome of the checks.
int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vornet_client MODULE.dll | --registered | --unregistered\n");
    return 2;
  }
  const std::wstring argument = argv[1];
  if (argument == L"--registered" || argument == L"--unregistered") {
    return CheckRegistry(argument == L"--registered");
  }
  // A single-threaded apartment, because CheckOtherApartment needs calls from the second thread to
  // be marshalled to this one and served by its message loop.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // This handle keeps the module mapped until the process ends, so the addresses that the checks
  // take from it stay valid even when COM lets go of its own load.
  HMODULE module = LoadLibraryW(argument.c_str());
  if (module == nullptr) {
    std::fprintf(stderr, "vornet_client: cannot load the module\n");
    return 2;
  }
  CheckExports(module);
  CheckResources(module, argument);
  CheckTypeLibrary(argument);
  CheckInterfaces();
  CheckVtable();
  CheckNamedArguments();
  CheckErrors();
  CheckRecordsetCalls();
  CheckDuplicateNames();
  CheckOtherApartment();
  // Gives COM the chance to let go of servers that are no longer in use before CheckUnload asks
  // the module itself.
  CoFreeUnusedLibraries();
  // Has to come last among the checks, since it starts from a module with nothing alive, and
  // before CoUninitialize, since it still creates an object.
  CheckUnload(module);
  CoUninitialize();
  return failures == 0 ? 0 : 1;
}
