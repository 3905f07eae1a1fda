// Which text a value becomes in a field element.
#ifndef VORNET_EXPORTER_VALUE_FORM_H_
#define VORNET_EXPORTER_VALUE_FORM_H_

#include <cstdint>

namespace vornet {

// kClassic: the component's conversion (conversion.h), "True", "4/9/2025
// 7:45:33 PM", 15 digits. kXsd: the lexical form of the value's XML Schema
// datatype (xsd_conversion.h), "true", "2025-04-09T19:45:33", every digit a
// double needs to read back.
enum class ValueForm : std::uint8_t { kClassic, kXsd };

}  // namespace vornet

#endif  // VORNET_EXPORTER_VALUE_FORM_H_
