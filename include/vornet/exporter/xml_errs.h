// The builder's own error codes, raised with their numbers unchanged.
#ifndef VORNET_EXPORTER_XML_ERRS_H_
#define VORNET_EXPORTER_XML_ERRS_H_

#include <cstdint>

#include "vornet/runtime/xml_error.h"
#include "vornet/vornet_export.h"

namespace vornet {

enum XML_ERRS : std::int32_t {
  ERR_INVALID_OBJ = 30000,
  ERR_NO_RECORDSET = 30010,
  ERR_NOT_OPEN = 30020,
  ERR_NOFILENAME = 30030,
  ERR_FILENAME_INVALID = 30040,
  ERR_INVALID_VALUE = 30050,
};

// The description that goes with a code.
VORNET_API const char16_t* XmlErrorDescription(XML_ERRS code);

// An XmlError with the code and its description.
VORNET_API XmlError MakeXmlError(XML_ERRS code);

}  // namespace vornet

#endif  // VORNET_EXPORTER_XML_ERRS_H_
