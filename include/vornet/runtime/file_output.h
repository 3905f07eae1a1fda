// FileSink writes bytes to a file, as the runtime's sequential file output
// does: the file is created, or truncated when it exists. Text reaches it
// through an EncodingSink, which converts it to the code page.
#ifndef VORNET_RUNTIME_FILE_OUTPUT_H_
#define VORNET_RUNTIME_FILE_OUTPUT_H_

#include <cstddef>
#include <optional>

#include "vornet/runtime/sink.h"
#include "vornet/runtime/text.h"
#include "vornet/runtime/xml_error.h"
#include "vornet/vornet_export.h"

namespace vornet {

// The runtime's error for a write or close that failed with errno
// error_number: 61 "Disk full" when the device is out of space, 57 "Device
// I/O error" otherwise.
VORNET_API XmlError WriteError(int error_number);

// Writes bytes[0, length) whole to an open file descriptor, resuming after
// interruptions and partial writes; raises WriteError on failure.
VORNET_API void WriteAllBytes(int descriptor, const char* bytes, std::size_t length);

// The same, returning 0 on success or the errno of the failure, for callers
// that report the system's own reason as well.
VORNET_API int TryWriteAllBytes(int descriptor, const char* bytes, std::size_t length);

class VORNET_API FileSink final : public ByteSink {
 public:
  // Opens path for output, creating or truncating the file; none when the
  // file cannot be opened. On POSIX systems every "\" in the path is taken
  // as "/", so Windows-style paths work; nothing else is translated.
  static std::optional<FileSink> Open(const Text& path);

  FileSink(FileSink&& other) noexcept;
  FileSink& operator=(FileSink&&) = delete;

  // Closes the file if Close was not called; errors are not reported there.
  ~FileSink() override;

  // Writes the bytes whole. Raises XmlError 61 "Disk full" when the device
  // is out of space, 57 "Device I/O error" for any other failure.
  void Write(const char* data, std::size_t size) override;

  // Closes the file; raises as Write does when closing fails.
  void Close();

 private:
  explicit FileSink(int descriptor) : descriptor_(descriptor) {}

  int descriptor_;  // -1 once closed
};

}  // namespace vornet

#endif  // VORNET_RUNTIME_FILE_OUTPUT_H_
