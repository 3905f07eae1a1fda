// ExportError is an error of the export layer that names what it is about (a
// file, a folder, the query): an XmlError whose what() is the message as
// bytes, file names exactly as they were given, while its description holds
// the same text as UTF-16 for clients that read that. The numbers are the ones
// the library gives for the same failures, so scripts that test them keep
// working. UsageError is the export's refusal of an argument: a SOURCE text or
// an option of no accepted form.
#ifndef VORNET_EXPORT_EXPORT_ERROR_H_
#define VORNET_EXPORT_EXPORT_ERROR_H_

#include <cstdint>
#include <string>

#include "vornet/runtime/xml_error.h"
#include "vornet/vornet_export.h"

namespace vornet {

class VORNET_API ExportError : public XmlError {
 public:
  ExportError(std::int32_t number, const std::string& message, ErrorCategory category)
      : XmlError(number, FromUtf8(message), category), message_(message) {}
  // The category follows from the number, as for XmlError's own.
  ExportError(std::int32_t number, const std::string& message)
      : XmlError(number, FromUtf8(message)), message_(message) {}

  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// Number 5 ("Invalid procedure call or argument"), category kUsage; what()
// says what is wrong, for one line before the usage text.
class VORNET_API UsageError : public ExportError {
 public:
  explicit UsageError(const std::string& message)
      : ExportError(kUsageErrorNumber, message, ErrorCategory::kUsage) {}

  static constexpr std::int32_t kUsageErrorNumber = 5;
};

// 'name' in quotes, as error lines show a file name.
inline std::string Quoted(const std::string& name) { return "'" + name + "'"; }

}  // namespace vornet

#endif  // VORNET_EXPORT_EXPORT_ERROR_H_
