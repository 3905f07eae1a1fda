/*
 * Builds the description of a DispatchError from the standard text of its status code and the
 * caller's detail, then hands number and text to XmlError.
 */
#include "component/dispatch_error.h"

#include <string>

namespace vornet::component {

namespace {

std::string_view StandardText(std::int32_t number) {
  switch (number) {
    case kMemberNotFound:
      return "Member not found";
    case kParameterNotFound:
      return "Parameter not found";
    case kTypeMismatch:
      return "Type mismatch";
    case kUnknownName:
      return "Unknown name";
    case kBadParameterCount:
      return "Invalid number of parameters";
    // A number not listed above still gets a text, so the description is never empty.
    default:
      return "Dispatch failed";
  }
}

// An empty detail gives the standard text alone, without the colon.
Text Describe(std::int32_t number, std::string_view detail) {
  std::string text(StandardText(number));
  if (!detail.empty()) {
    text += ": ";
    text += detail;
  }
  return FromUtf8(text);
}

}  // namespace

DispatchError::DispatchError(std::int32_t number, std::string_view detail,
                             std::optional<std::uint32_t> argument)
    : XmlError(number, Describe(number, detail)), argument_(argument) {}

}  // namespace vornet::component
