// The type library Vornet 1.1 as IDL text, generated from the member table
// and the fixed identifiers, for the Windows module to compile. It declares,
// in this order, the dual interface _clsVornet, the class clsVornet, the
// hidden alias clsVornet___v0 and the enumeration XML_ERRS.
#ifndef VORNET_COMPONENT_TYPE_LIBRARY_IDL_H_
#define VORNET_COMPONENT_TYPE_LIBRARY_IDL_H_

#include <string>

#include "vornet/vornet_export.h"

namespace vornet::component {

// The whole IDL file. It imports oaidl.idl so that the compiler knows
// IDispatch and the automation types, and imports only stdole2.tlb into the
// library, so the compiled library refers to no other type library.
VORNET_API std::string TypeLibraryIdl();

}  // namespace vornet::component

#endif  // VORNET_COMPONENT_TYPE_LIBRARY_IDL_H_
