/*
 * Builds XmlError objects, sorts them into categories and prints them. The shorter constructor
 * derives the category from the number and delegates to the full one.
 */
#include "vornet/runtime/xml_error.h"

#include <ostream>
#include <utility>

namespace vornet {

namespace {

constexpr std::int32_t kDeviceIoError = 57;
constexpr std::int32_t kDiskFull = 61;

// Just 57 and 61 count as I/O; any other number, such as 13, is a usage error.
ErrorCategory CategoryOfLibraryNumber(std::int32_t number) {
  return number == kDeviceIoError || number == kDiskFull ? ErrorCategory::kIo
                                                         : ErrorCategory::kUsage;
}

}  // namespace

const char* ErrorCategoryName(ErrorCategory category) {
  switch (category) {
    case ErrorCategory::kUsage:
      return "usage";
    case ErrorCategory::kSource:
      return "source";
    case ErrorCategory::kConnection:
      return "connection";
    case ErrorCategory::kIo:
      return "io";
    case ErrorCategory::kMarkup:
      return "markup";
    case ErrorCategory::kInterrupted:
      return "interrupted";
  }
  // A value that matches no case is named as usage.
  return "usage";
}

XmlError::XmlError(std::int32_t number, Text description)
    : XmlError(number, std::move(description), CategoryOfLibraryNumber(number)) {}

// what_ is converted from the member, because the parameter has been moved from by then;
// description_ must therefore be declared before what_.
XmlError::XmlError(std::int32_t number, Text description, ErrorCategory category,
                   std::string native_code)
    : number_(number),
      description_(std::move(description)),
      what_(ToUtf8(description_)),
      category_(category),
      native_code_(std::move(native_code)) {}

std::ostream& operator<<(std::ostream& out, const XmlError& error) {
  return out << "error " << error.Number() << ": " << error.what();
}

}  // namespace vornet
