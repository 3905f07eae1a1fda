// What registering the component writes, as data: the project, its type
// library, and the one class with its identifiers, programmatic identifier
// and threading model. The Windows module's registration reads this and
// nothing else.
#ifndef VORNET_COMPONENT_REGISTRATION_DATA_H_
#define VORNET_COMPONENT_REGISTRATION_DATA_H_

#include <cstdint>
#include <span>
#include <string_view>

#include "component/guid.h"
#include "component/identifiers.h"

namespace vornet::component {

struct ClassRegistration {
  std::string_view name;
  Guid class_id;
  // Earlier first, then current: the order of the _IID_CLSVORNET resource.
  std::span<const Guid> interface_ids;
  // The project name and the class name joined by a point.
  std::string_view prog_id;
  std::string_view threading_model;
};

struct ProjectRegistration {
  std::string_view name;
  std::string_view description;     // none
  std::string_view help_directory;  // none
  Guid type_library_id;
  std::uint16_t type_library_major;
  std::uint16_t type_library_minor;
  std::uint32_t type_library_lcid;
  ClassRegistration component_class;
};

inline constexpr ProjectRegistration kRegistration = {
    "Vornet", "", "", kLibraryId,
    1,        1,  0,  {"clsVornet", kClassId, kClassInterfaceIds, "Vornet.clsVornet", "Apartment"},
};

}  // namespace vornet::component

#endif  // VORNET_COMPONENT_REGISTRATION_DATA_H_
