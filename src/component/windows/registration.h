// Self-registration of the module: the class with its programmatic
// identifier, threading model and type library, the interface identifiers
// under which its interface is reached, and the type library itself.
// Unregistering removes every key that registering wrote, and nothing else.
#ifndef VORNET_COMPONENT_WINDOWS_REGISTRATION_H_
#define VORNET_COMPONENT_WINDOWS_REGISTRATION_H_

#include <windows.h>

namespace vornet::windows {

// S_OK, or SELFREG_E_TYPELIB / SELFREG_E_CLASS naming what failed.
HRESULT RegisterServer();
HRESULT UnregisterServer();

}  // namespace vornet::windows

#endif  // VORNET_COMPONENT_WINDOWS_REGISTRATION_H_
