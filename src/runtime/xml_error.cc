/*
 * Fills an XmlError and prints it.
 */
#include "runtime/xml_error.h"

#include <ostream>
#include <utility>

namespace vornet {

// what_ reads the member, declared before it, because the parameter is already moved from.
XmlError::XmlError(std::int32_t number, Text description)
    : number_(number), description_(std::move(description)), what_(ToUtf8(description_)) {}

std::ostream& operator<<(std::ostream& out, const XmlError& error) {
  return out << "error " << error.Number() << ": " << error.what();
}

}  // namespace vornet
