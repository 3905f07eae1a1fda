// The module's resources as resource script (.rc) text, generated from the
// component's data: the type library, the _IID_CLSVORNET interface list and
// the version block, each with the language the module carries it in.
#ifndef VORNET_COMPONENT_RESOURCE_SCRIPT_H_
#define VORNET_COMPONENT_RESOURCE_SCRIPT_H_

#include <string>
#include <string_view>

#include "vornet/vornet_export.h"

namespace vornet::component {

// The whole script. type_library_file names the compiled type library that
// the resource compiler embeds as TYPELIB 1; the interface list and the
// version block are written out in full, so nothing else is read.
VORNET_API std::string ResourceScript(std::string_view type_library_file);

// The parts of the script, each self-contained.
VORNET_API std::string TypeLibraryResourceScript(std::string_view type_library_file);
std::string InterfaceIdListResourceScript();
std::string VersionResourceScript();

}  // namespace vornet::component

#endif  // VORNET_COMPONENT_RESOURCE_SCRIPT_H_
