// The runtime's own errors, with the numbers and descriptions that clients of
// the component runtime know them by.
#ifndef VORNET_RUNTIME_RUNTIME_ERRORS_H_
#define VORNET_RUNTIME_RUNTIME_ERRORS_H_

#include <cstdint>

#include "vornet/runtime/xml_error.h"
#include "vornet/vornet_export.h"

namespace vornet {

enum RuntimeErrorNumber : std::int32_t {
  kInvalidProcedureCall = 5,
  kOverflow = 6,
  kTypeMismatch = 13,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInvalidUseOfNull = 94,
};

// An XmlError carrying one of the numbers above with its standard description.
VORNET_API XmlError RuntimeError(RuntimeErrorNumber number);

}  // namespace vornet

#endif  // VORNET_RUNTIME_RUNTIME_ERRORS_H_
