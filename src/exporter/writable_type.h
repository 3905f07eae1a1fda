// Which fields the rows write: the builder writes no element for a field of
// an object, fixed binary or user-defined type, and a schema describes none.
#ifndef VORNET_EXPORTER_WRITABLE_TYPE_H_
#define VORNET_EXPORTER_WRITABLE_TYPE_H_

#include <cstdint>

#include "vornet/recordset/data_type.h"

namespace vornet {

// Whether a field of the data type (DataTypeEnum) is written.
inline bool IsWritableType(std::int32_t data_type) {
  switch (data_type) {
    case adIDispatch:
    case adIUnknown:
    case adBinary:
    case adUserDefined:
      return false;
    default:
      return true;
  }
}

}  // namespace vornet

#endif  // VORNET_EXPORTER_WRITABLE_TYPE_H_
