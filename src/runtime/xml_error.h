// XmlError is the one exception type that reaches a client: a number and a
// description. The builder's own codes (XML_ERRS) and the runtime's errors
// (overflow, type mismatch, file output) travel in it alike. Two errors are
// equal when number and description are.
#ifndef VORNET_RUNTIME_XML_ERROR_H_
#define VORNET_RUNTIME_XML_ERROR_H_

#include <cstdint>
#include <exception>
#include <iosfwd>
#include <string>

#include "runtime/text.h"

namespace vornet {

class XmlError : public std::exception {
 public:
  XmlError(std::int32_t number, Text description);

  std::int32_t Number() const { return number_; }
  const Text& Description() const { return description_; }

  // The description in UTF-8.
  const char* what() const noexcept override { return what_.c_str(); }

  friend bool operator==(const XmlError& a, const XmlError& b) {
    return a.number_ == b.number_ && a.description_ == b.description_;
  }

 private:
  std::int32_t number_;
  Text description_;
  std::string what_;
};

// "error N: description", the description in UTF-8.
std::ostream& operator<<(std::ostream& out, const XmlError& error);

}  // namespace vornet

#endif  // VORNET_RUNTIME_XML_ERROR_H_
