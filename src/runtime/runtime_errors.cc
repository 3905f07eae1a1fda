/*
 * Turns a runtime error number into an XmlError that carries that number and a fixed English
 * description.
 */
#include "vornet/runtime/runtime_errors.h"

namespace vornet {

XmlError RuntimeError(RuntimeErrorNumber number) {
  switch (number) {
    case kInvalidProcedureCall:
      return XmlError(number, u"Invalid procedure call or argument");
    case kOverflow:
      return XmlError(number, u"Overflow");
    case kTypeMismatch:
      return XmlError(number, u"Type mismatch");
    case kDeviceIoError:
      return XmlError(number, u"Device I/O error");
    case kDiskFull:
      return XmlError(number, u"Disk full");
    case kInvalidUseOfNull:
      return XmlError(number, u"Invalid use of Null");
  }
  // A number without a case above keeps its value and gets this general description.
  return XmlError(number, u"Application-defined or object-defined error");
}

}  // namespace vornet
