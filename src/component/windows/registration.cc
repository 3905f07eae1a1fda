/*
 * Writes and removes the registry entries through which COM finds the class, its interfaces and
 * its type library. RegisterServer loads the library from the module's own file and registers it,
 * then RegisterClass adds the class and interface keys under HKEY_CLASSES_ROOT. If that second
 * step fails, UnregisterServer takes everything out again. Both directions draw identifiers from
 * kRegistration, so a key added to one must be covered by the other.
 */
#include "registration.h"

#include <oleauto.h>
#include <olectl.h>

#include <string>

#include "component/guid.h"
#include "component/registration_data.h"
#include "identifiers_win.h"
#include "module.h"

namespace vornet::windows {
namespace {

using component::kRegistration;

constexpr wchar_t kInterfaceName[] = L"_clsVornet";
// The platform's marshaller for automation interfaces, described by their
// type library.
constexpr wchar_t kAutomationProxy[] = L"{00020424-0000-0000-C000-000000000046}";

// Widens char by char without decoding, which is right for ASCII text only.
std::wstring Wide(std::string_view text) { return std::wstring(text.begin(), text.end()); }

std::wstring Braced(const component::Guid& id) {
  return L"{" + Wide(component::FormatGuid(id)) + L"}";
}

// Creates the key and sets its default value, or a named value when name is
// given.
bool SetValue(const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  HKEY handle = nullptr;
  // Creates missing parent keys on the way and opens the key if it exists, so registering twice
  // overwrites the values in place.
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle,
                      nullptr) != ERROR_SUCCESS) {
    return false;
  }
  // A null name addresses the key's default value. The size is in bytes and includes the
  // terminator: the 10 characters of kInterfaceName give (10 + 1) * 2 = 22.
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

// The result is dropped on purpose of cleanup: a key that is already gone must not stop the
// removal of the others.
void DeleteTree(const std::wstring& key) { RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str()); }

std::wstring ClassKey() { return L"CLSID\\" + Braced(kRegistration.component_class.class_id); }

std::wstring LibraryVersion() {
  return std::to_wstring(kRegistration.type_library_major) + L"." +
         std::to_wstring(kRegistration.type_library_minor);
}

bool RegisterClass() {
  const component::ClassRegistration& entry = kRegistration.component_class;
  const std::wstring prog_id = Wide(entry.prog_id);
  const std::wstring library = Braced(kRegistration.type_library_id);
  const std::wstring clsid = ClassKey();
  // The chain stops at the first failure, and ok then keeps the interface loop from writing more.
  // Keys written up to that point stay until RegisterServer rolls back.
  bool ok = SetValue(prog_id, nullptr, prog_id) &&
            SetValue(prog_id + L"\\CLSID", nullptr, Braced(entry.class_id)) &&
            SetValue(clsid, nullptr, prog_id) &&
            SetValue(clsid + L"\\InprocServer32", nullptr, ModulePath()) &&
            SetValue(clsid + L"\\InprocServer32", L"ThreadingModel", Wide(entry.threading_model)) &&
            SetValue(clsid + L"\\ProgID", nullptr, prog_id) &&
            SetValue(clsid + L"\\TypeLib", nullptr, library) &&
            SetValue(clsid + L"\\VERSION", nullptr, LibraryVersion()) &&
            CreateKey(clsid + L"\\Programmable");
  // Both identifiers of the interface, so that either can be marshalled.
  for (const component::Guid& id : entry.interface_ids) {
    const std::wstring key = L"Interface\\" + Braced(id);
    ok = ok && SetValue(key, nullptr, kInterfaceName) &&
         SetValue(key + L"\\ProxyStubClsid", nullptr, kAutomationProxy) &&
         SetValue(key + L"\\ProxyStubClsid32", nullptr, kAutomationProxy) &&
         SetValue(key + L"\\TypeLib", nullptr, library) &&
         SetValue(key + L"\\TypeLib", L"Version", LibraryVersion());
  }
  return ok;
}

void UnregisterClass() {
  // Removing the top key of each tree takes its subkeys along, so the proxy, TypeLib and
  // InprocServer32 entries need no deletes of their own.
  for (const component::Guid& id : kRegistration.component_class.interface_ids) {
    DeleteTree(L"Interface\\" + Braced(id));
  }
  DeleteTree(ClassKey());
  DeleteTree(Wide(kRegistration.component_class.prog_id));
}

}  // namespace

HRESULT RegisterServer() {
  ITypeLib* library = nullptr;
  const std::wstring path = ModulePath();
  // REGKIND_NONE loads the library without registering it, which leaves that to the explicit call
  // below. A failure here returns before this function has written anything.
  if (FAILED(LoadTypeLibEx(path.c_str(), REGKIND_NONE, &library))) return SELFREG_E_TYPELIB;
  const HRESULT status = RegisterTypeLib(library, const_cast<LPOLESTR>(path.c_str()), nullptr);
  library->Release();
  if (FAILED(status)) return SELFREG_E_TYPELIB;
  if (!RegisterClass()) {
    // Removes the type library and whatever class keys were written. It does not restore an
    // earlier registration: keys from a previous successful run go too.
    UnregisterServer();
    return SELFREG_E_CLASS;
  }
  return S_OK;
}

HRESULT UnregisterServer() {
  // The library may be registered already or not at all; both are fine.
  UnRegisterTypeLib(ToGuid(kRegistration.type_library_id), kRegistration.type_library_major,
                    kRegistration.type_library_minor, kRegistration.type_library_lcid, SYS_WIN32);
  // Runs whatever the type library call returned, and S_OK follows in either case, so
  // unregistering a module that was never registered succeeds.
  UnregisterClass();
  return S_OK;
}

}  // namespace vornet::windows
