#include "query_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "vornet/exporter/xml_errs.h"
#include "vornet/runtime/runtime_errors.h"
#include "vornet/export/export_error.h"

namespace vornet::tool {

std::string ReadQueryFile(const std::string& path) {
  const bool standard_input = path == "-";
  const std::string shown = standard_input ? "standard input" : Quoted(path);
  // 30040, as for a file the output cannot use, and 57 for one that fails
  // while it is read. (SQLite's own result codes take the small numbers.)
  const auto fail = [&shown](std::int32_t number, const std::string& why) {
    throw ExportError(number, "cannot read query file " + shown + ": " + why, ErrorCategory::kIo);
  };
  int descriptor = STDIN_FILENO;
  if (!standard_input) {
    do {
      descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) fail(ERR_FILENAME_INVALID, std::strerror(errno));
  }
  std::string text;
  std::size_t filled = 0;
  int error_number = 0;
  // One byte more than the limit tells a file at the limit from a longer one.
  while (filled <= kMaxQueryFileBytes) {
    if (text.size() == filled) text.resize(std::min(kMaxQueryFileBytes + 1, filled * 2 + 4096));
    const ssize_t count = ::read(descriptor, text.data() + filled, text.size() - filled);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) error_number = errno;
    if (count <= 0) break;
    filled += static_cast<std::size_t>(count);
  }
  if (!standard_input) ::close(descriptor);
  if (error_number != 0) fail(kDeviceIoError, std::strerror(error_number));
  if (filled > kMaxQueryFileBytes) fail(ERR_FILENAME_INVALID, "it is larger than 64 MiB");
  text.resize(filled);
  const std::size_t nul = text.find('\0');
  if (nul != std::string::npos) {
    fail(ERR_FILENAME_INVALID,
         "it holds a NUL byte at offset " + std::to_string(nul) + "; a query is text");
  }
  return text;
}

}  // namespace vornet::tool
