// The component's fixed identifiers as the platform's GUID type. The values
// live once, in component/identifiers.h; these only change their form.
#ifndef VORNET_COMPONENT_WINDOWS_IDENTIFIERS_WIN_H_
#define VORNET_COMPONENT_WINDOWS_IDENTIFIERS_WIN_H_

#include <windows.h>

#include "component/guid.h"
#include "component/identifiers.h"

namespace vornet::windows {

constexpr GUID ToGuid(const component::Guid& id) {
  return GUID{id.data1,
              id.data2,
              id.data3,
              {id.data4[0], id.data4[1], id.data4[2], id.data4[3], id.data4[4], id.data4[5],
               id.data4[6], id.data4[7]}};
}

inline const GUID& ClassId() {
  static constexpr GUID kId = ToGuid(component::kClassId);
  return kId;
}
inline const GUID& LibraryId() {
  static constexpr GUID kId = ToGuid(component::kLibraryId);
  return kId;
}
inline const GUID& InterfaceId() {
  static constexpr GUID kId = ToGuid(component::kInterfaceId);
  return kId;
}
inline const GUID& EarlierInterfaceId() {
  static constexpr GUID kId = ToGuid(component::kEarlierInterfaceId);
  return kId;
}

// ADO's Recordset21: what makes an object a recordset.
inline constexpr GUID kRecordset21Id = {
    0x00000555, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x6D, 0x2E, 0xA4}};

}  // namespace vornet::windows

#endif  // VORNET_COMPONENT_WINDOWS_IDENTIFIERS_WIN_H_
