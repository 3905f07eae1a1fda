// XmlError is the one exception type that reaches a client: a number and a
// description. The builder's own codes (XML_ERRS) and the runtime's errors
// (overflow, type mismatch, file output) travel in it alike. Beside them it
// says what kind of failure it is (ErrorCategory) and, for an error of a
// database engine or driver, the engine's own code as text ("42P01",
// "SQLITE_BUSY", "1146", "HY000/1045"). Two errors are equal when number and
// description are: category and native code only explain them.
#ifndef VORNET_RUNTIME_XML_ERROR_H_
#define VORNET_RUNTIME_XML_ERROR_H_

#include <cstdint>
#include <exception>
#include <iosfwd>
#include <string>

#include "vornet/runtime/text.h"
#include "vornet/vornet_export.h"

namespace vornet {

// What kind of failure an error is, for a program that reacts to it:
// kUsage, a call or argument the library or the statement does not accept
// (also a query the engine rejects, such as a missing table); kSource, the
// database engine failed to give the data (a lock, a corrupt file, a
// server's error while rows stream); kConnection, the engine could not be
// reached or refused the login, or the connection was lost; kIo, reading or
// writing a file or stream failed; kMarkup, the data cannot be written as
// the document asks (a character XML cannot carry, with the error mode);
// kInterrupted, the export was cancelled.
enum class ErrorCategory : std::uint8_t { kUsage, kSource, kConnection, kIo, kMarkup, kInterrupted };

// "usage", "source", "connection", "io", "markup", "interrupted".
VORNET_API const char* ErrorCategoryName(ErrorCategory category);

class VORNET_API XmlError : public std::exception {
 public:
  // An error of the library itself: its category follows from the number
  // (the runtime's 57 "Device I/O error" and 61 "Disk full" are kIo, every
  // other number of the library kUsage).
  XmlError(std::int32_t number, Text description);
  // An error with its category and, for an engine's error, its native code.
  XmlError(std::int32_t number, Text description, ErrorCategory category,
           std::string native_code = {});

  std::int32_t Number() const { return number_; }
  const Text& Description() const { return description_; }
  ErrorCategory Category() const { return category_; }
  // The engine's or driver's own code, in UTF-8; empty for the library's
  // own errors.
  const std::string& NativeCode() const { return native_code_; }

  // The description in UTF-8.
  const char* what() const noexcept override { return what_.c_str(); }

  friend bool operator==(const XmlError& a, const XmlError& b) {
    return a.number_ == b.number_ && a.description_ == b.description_;
  }

 private:
  std::int32_t number_;
  Text description_;
  std::string what_;
  ErrorCategory category_;
  std::string native_code_;
};

// "error N: description", the description in UTF-8.
VORNET_API std::ostream& operator<<(std::ostream& out, const XmlError& error);

}  // namespace vornet

#endif  // VORNET_RUNTIME_XML_ERROR_H_
