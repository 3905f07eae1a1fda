// PersistXML writes the system's ANSI code page through the platform's own
// conversion. Run under a language whose code page the caller names:
//
//   vornet_code_page CODE_PAGE FOLDER\     (1252 or 1251; the class registered)
//
// It checks that the system really has that code page, persists a text with
// characters of several scripts into FOLDER and compares the file's bytes
// with the ones the code page gives: a character it lacks becomes its
// nearest equivalent where the platform has one, otherwise "?". Then the
// C++ class's markup mode writes the same text without losing a character:
// references in the code page's own bytes under 1252, and all ASCII under
// 1251, which the library has no table for.
// Exits 1 on a failed check.
// windows.h first: the others build on its types.
// clang-format off
#include <windows.h>
#include <oleauto.h>
// clang-format on

#include <cstdio>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <string>

#include "identifiers_win.h"
#include "vornet/vornet.h"
#include "vornet_idl.h"

namespace {

// "Привет café ā €": Cyrillic, Latin with an accent, a Latin letter that
// neither code page has, and the euro sign, which both have at different
// places.
const wchar_t kText[] = L"\x041F\x0440\x0438\x0432\x0435\x0442 caf\x00E9 \x0101 \x20AC";

// The bytes of kText in each code page.
const std::string kIn1252 = "\x3F\x3F\x3F\x3F\x3F\x3F caf\xE9 a \x80";
const std::string kIn1251 = "\xCF\xF0\xE8\xE2\xE5\xF2 cafe a \x88";

// The markup mode's document of a field "Имя" holding kText, in each code page.
const std::string kName = "_x0418__x043C__x044F_";
const std::string kCyrillicReferences = "&#x41F;&#x440;&#x438;&#x432;&#x435;&#x442;";
const std::string kMarkupIn1252 = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<" + kName +
                                  ">" + kCyrillicReferences + " caf\xE9 &#x101; \x80</" + kName +
                                  ">\r\n";
const std::string kMarkupIn1251 = "<?xml version=\"1.0\"?>\r\n<" + kName + ">" +
                                  kCyrillicReferences + " caf&#xE9; &#x101; &#x20AC;</" + kName +
                                  ">\r\n";

int Fail(const char* what) {
  std::printf("FAILED: %s\n", what);
  return 1;
}

std::string ReadBytes(const std::wstring& path) {
  std::ifstream in(path.c_str(), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Hex(const std::string& bytes) {
  std::string out;
  char digits[4];
  for (unsigned char byte : bytes) {
    std::snprintf(digits, sizeof digits, "%02X ", byte);
    out += digits;
  }
  return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vornet_code_page CODE_PAGE FOLDER\\\n");
    return 2;
  }
  const UINT code_page = static_cast<UINT>(std::wcstoul(argv[1], nullptr, 10));
  if (code_page != 1252 && code_page != 1251) return Fail("the code page is 1252 or 1251");
  if (GetACP() != code_page) {
    std::printf("the system's ANSI code page is %u\n", GetACP());
    return Fail("the language given selects the code page");
  }

  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  _clsVornet* object = nullptr;
  if (FAILED(CoCreateInstance(vornet::windows::ClassId(), nullptr, CLSCTX_INPROC_SERVER,
                              vornet::windows::InterfaceId(), reinterpret_cast<void**>(&object)))) {
    return Fail("an object");
  }
  BSTR name = SysAllocString(L"t");
  VARIANT value;
  V_VT(&value) = VT_BSTR;
  V_BSTR(&value) = SysAllocString(kText);
  VARIANT_BOOL result = 0;
  object->AddDisconnectedField(&name, &value, &result);
  const std::wstring path = std::wstring(argv[2]) + L"code_page_" + argv[1] + L".xml";
  BSTR file = SysAllocString(path.c_str());
  object->put_OutputFile(file);
  const HRESULT persisted = object->PersistXML(&result);
  SysFreeString(file);
  SysFreeString(name);
  VariantClear(&value);
  object->Release();
  CoUninitialize();
  if (persisted != S_OK || result != VARIANT_TRUE) return Fail("PersistXML");

  const std::string bytes = ReadBytes(path);
  const std::string expected =
      "<?xml version=\"1.0\"?>\r\n<t>" + (code_page == 1251 ? kIn1251 : kIn1252) + "</t>\r\n";
  if (bytes != expected) {
    std::printf("written:  %s\nexpected: %s\n", Hex(bytes).c_str(), Hex(expected).c_str());
    return Fail("the file in the system's code page");
  }

  vornet::clsVornet builder;
  builder.Markup({.well_formed = true});
  builder.AddDisconnectedField(u"\u0418\u043C\u044F",
                               vornet::Value::FromText(reinterpret_cast<const char16_t*>(kText)));
  const std::wstring markup_path = std::wstring(argv[2]) + L"markup_" + argv[1] + L".xml";
  builder.OutputFile(vornet::Text(reinterpret_cast<const char16_t*>(markup_path.c_str())));
  if (builder.PersistXML() != vornet::True) return Fail("PersistXML in the markup mode");
  const std::string markup = ReadBytes(markup_path);
  const std::string expected_markup = code_page == 1251 ? kMarkupIn1251 : kMarkupIn1252;
  if (markup != expected_markup) {
    std::printf("written:  %s\nexpected: %s\n", markup.c_str(), expected_markup.c_str());
    return Fail("the markup mode's file in the system's code page");
  }
  return 0;
}
