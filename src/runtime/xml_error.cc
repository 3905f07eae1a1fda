#include "runtime/xml_error.h"

#include <utility>

namespace vornet {

XmlError::XmlError(std::int32_t number, Text description)
    : number_(number), description_(std::move(description)), what_(ToUtf8(description_)) {}

}  // namespace vornet
