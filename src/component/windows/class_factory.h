// The class factory of clsVornet. A factory holds no state, so each request
// gets a fresh one; a factory counts towards the module's use while it lives,
// and so does each LockServer(TRUE) until its LockServer(FALSE).
#ifndef VORNET_COMPONENT_WINDOWS_CLASS_FACTORY_H_
#define VORNET_COMPONENT_WINDOWS_CLASS_FACTORY_H_

#include <windows.h>

namespace vornet::windows {

// What DllGetClassObject answers: the factory of clsVornet through iid, or
// CLASS_E_CLASSNOTAVAILABLE for any other class.
HRESULT GetClassFactory(REFCLSID clsid, REFIID iid, void** object);

}  // namespace vornet::windows

#endif  // VORNET_COMPONENT_WINDOWS_CLASS_FACTORY_H_
