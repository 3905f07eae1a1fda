#include "registration.h"

#include <oleauto.h>
#include <olectl.h>

#include <string>

#include "component/guid.h"
#include "component/identifiers.h"
#include "identifiers_win.h"
#include "module.h"

namespace vornet::windows {
namespace {

constexpr wchar_t kProgId[] = L"Vornet.clsVornet";
constexpr wchar_t kInterfaceName[] = L"_clsVornet";
constexpr wchar_t kThreadingModel[] = L"Apartment";
constexpr wchar_t kLibraryVersion[] = L"1.1";
constexpr WORD kLibraryMajor = 1;
constexpr WORD kLibraryMinor = 1;
// The platform's marshaller for automation interfaces, described by their
// type library.
constexpr wchar_t kAutomationProxy[] = L"{00020424-0000-0000-C000-000000000046}";

std::wstring Braced(const component::Guid& id) {
  const std::string text = component::FormatGuid(id);
  return L"{" + std::wstring(text.begin(), text.end()) + L"}";
}

// Creates the key and sets its default value, or a named value when name is
// given.
bool SetValue(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  HKEY handle = nullptr;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const LONG status =
      RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(handle);
  return status == ERROR_SUCCESS;
}

bool CreateKey(const std::wstring& key) {
  HKEY handle = nullptr;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  RegCloseKey(handle);
  return true;
}

void DeleteTree(const std::wstring& key) { RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str()); }

std::wstring ClassKey() { return L"CLSID\\" + Braced(component::kClassId); }

bool RegisterClass() {
  const std::wstring path = ModulePath();
  const std::wstring library = Braced(component::kLibraryId);
  const std::wstring clsid = ClassKey();
  bool ok = SetValue(kProgId, nullptr, kProgId) &&
            SetValue(std::wstring(kProgId) + L"\\CLSID", nullptr, Braced(component::kClassId)) &&
            SetValue(clsid, nullptr, kProgId) &&
            SetValue(clsid + L"\\InprocServer32", nullptr, path) &&
            SetValue(clsid + L"\\InprocServer32", L"ThreadingModel", kThreadingModel) &&
            SetValue(clsid + L"\\ProgID", nullptr, kProgId) &&
            SetValue(clsid + L"\\TypeLib", nullptr, library) &&
            SetValue(clsid + L"\\VERSION", nullptr, kLibraryVersion) &&
            CreateKey(clsid + L"\\Programmable");
  // Both identifiers of the interface, so that either can be marshalled.
  for (const component::Guid& id : component::kClassInterfaceIds) {
    const std::wstring key = L"Interface\\" + Braced(id);
    ok = ok && SetValue(key, nullptr, kInterfaceName) &&
         SetValue(key + L"\\ProxyStubClsid", nullptr, kAutomationProxy) &&
         SetValue(key + L"\\ProxyStubClsid32", nullptr, kAutomationProxy) &&
         SetValue(key + L"\\TypeLib", nullptr, library) &&
         SetValue(key + L"\\TypeLib", L"Version", kLibraryVersion);
  }
  return ok;
}

void UnregisterClass() {
  for (const component::Guid& id : component::kClassInterfaceIds) {
    DeleteTree(L"Interface\\" + Braced(id));
  }
  DeleteTree(ClassKey());
  DeleteTree(kProgId);
}

}  // namespace

HRESULT RegisterServer() {
  ITypeLib* library = nullptr;
  const std::wstring path = ModulePath();
  if (FAILED(LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library))) return SELFREG_E_TYPELIB;
  const HRESULT status = RegisterTypeLib(library, const_cast<LPOLESTR>(path.c_str()), nullptr);
  library->Release();
  if (FAILED(status)) return SELFREG_E_TYPELIB;
  if (!RegisterClass()) {
    UnregisterServer();
    return SELFREG_E_CLASS;
  }
  return S_OK;
}

HRESULT UnregisterServer() {
  // The library may be registered already or not at all; both are fine.
  UnRegisterTypeLib(LibraryId(), kLibraryMajor, kLibraryMinor, 0, SYS_WIN32);
  UnregisterClass();
  return S_OK;
}

}  // namespace vornet::windows
