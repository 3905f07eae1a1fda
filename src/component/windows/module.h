// The module's own bookkeeping: its instance handle, and the count of live
// objects and server locks that decides whether the module may be unloaded.
// The count is kept with interlocked operations, since objects of different
// apartments come and go on their own threads.
#ifndef VORNET_COMPONENT_WINDOWS_MODULE_H_
#define VORNET_COMPONENT_WINDOWS_MODULE_H_

#include <windows.h>

#include <string>

namespace vornet::windows {

// The module's instance handle, as the loader gave it.
HMODULE ModuleHandle();

// The module's full path, for the registry and the type library.
std::wstring ModulePath();

// One live object or one server lock more or less.
void AddModuleReference();
void ReleaseModuleReference();

// Whether an object lives or a lock is held.
bool ModuleInUse();

}  // namespace vornet::windows

#endif  // VORNET_COMPONENT_WINDOWS_MODULE_H_
