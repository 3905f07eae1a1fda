// AnsiFileWriter writes text to a file in a code page, the ANSI code page
// unless the opener names another, as the runtime's sequential file output
// does: the file is created, or truncated
// when it exists, and each write converts a chunk of the text, so writing a
// long text takes no copy of it.
#ifndef VORNET_RUNTIME_FILE_OUTPUT_H_
#define VORNET_RUNTIME_FILE_OUTPUT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "runtime/code_page.h"
#include "runtime/text.h"
#include "runtime/xml_error.h"

namespace vornet {

// The runtime's error for a write or close that failed with errno
// error_number: 61 "Disk full" when the device is out of space, 57 "Device
// I/O error" otherwise.
XmlError WriteError(int error_number);

// Writes bytes[0, length) whole to an open file descriptor, resuming after
// interruptions and partial writes; raises WriteError on failure.
void WriteAllBytes(int descriptor, const char* bytes, std::size_t length);

class AnsiFileWriter {
 public:
  // Opens path for output, creating or truncating the file; none when the
  // file cannot be opened. On POSIX systems every "\" in the path is taken
  // as "/", so Windows-style paths work; nothing else is translated. The
  // text is encoded in code_page (code_page.h), resolved at the open.
  static std::optional<AnsiFileWriter> Open(const Text& path,
                                            std::uint32_t code_page = kCodePageAnsi);

  AnsiFileWriter(AnsiFileWriter&& other) noexcept;
  AnsiFileWriter& operator=(AnsiFileWriter&&) = delete;
  AnsiFileWriter(const AnsiFileWriter&) = delete;
  AnsiFileWriter& operator=(const AnsiFileWriter&) = delete;

  // Closes the file if Close was not called; errors are not reported there.
  ~AnsiFileWriter();

  // Writes text[0, length) converted to the writer's code page. Raises XmlError
  // 61 "Disk full" when the device is out of space, 57 "Device I/O error" for
  // any other failure.
  void Write(const char16_t* text, std::size_t length);
  void Write(const Text& text) { Write(text.data(), text.size()); }

  // Closes the file; raises as Write does when closing fails.
  void Close();

 private:
  AnsiFileWriter(int descriptor, std::uint32_t code_page)
      : descriptor_(descriptor), code_page_(code_page) {}

  int descriptor_;  // -1 once closed
  std::uint32_t code_page_;
  std::string chunk_;
};

}  // namespace vornet

#endif  // VORNET_RUNTIME_FILE_OUTPUT_H_
