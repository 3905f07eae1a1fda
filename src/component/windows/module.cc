// The module's entry point and its four exports. Each export hands over to
// the class factory or the registration code; the entry point only keeps the
// instance handle, since the module does no work on load or unload.
#include "module.h"

#include <objbase.h>

#include "class_factory.h"
#include "registration.h"

namespace vornet::windows {
namespace {

HMODULE module_handle = nullptr;
LONG module_references = 0;

}  // namespace

HMODULE ModuleHandle() { return module_handle; }

std::wstring ModulePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(module_handle, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

void AddModuleReference() { InterlockedIncrement(&module_references); }
void ReleaseModuleReference() { InterlockedDecrement(&module_references); }
bool ModuleInUse() { return InterlockedCompareExchange(&module_references, 0, 0) != 0; }

}  // namespace vornet::windows

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    vornet::windows::module_handle = instance;
    DisableThreadLibraryCalls(instance);
  }
  return TRUE;
}

STDAPI DllCanUnloadNow() { return vornet::windows::ModuleInUse() ? S_FALSE : S_OK; }

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  return vornet::windows::GetClassFactory(clsid, iid, object);
}

// Registration builds its registry paths as strings; running out of memory
// there is the only thing that can throw, and it must not leave the module.
STDAPI DllRegisterServer() {
  try {
    return vornet::windows::RegisterServer();
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

STDAPI DllUnregisterServer() {
  try {
    return vornet::windows::UnregisterServer();
  } catch (...) {
    return E_OUTOFMEMORY;
  }
}

}  // extern "C"
