#include "vornet/runtime/file_output.h"

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

#include <cerrno>

#include "vornet/runtime/runtime_errors.h"

namespace vornet {

XmlError WriteError(int error_number) {
#ifdef _WIN32
  const bool out_of_space = error_number == ENOSPC;
#else
  const bool out_of_space = error_number == ENOSPC || error_number == EDQUOT;
#endif
  return RuntimeError(out_of_space ? kDiskFull : kDeviceIoError);
}

#ifdef _WIN32
int TryWriteAllBytes(int descriptor, const char* bytes, std::size_t length) {
  while (length > 0) {
    // Writes are chunked far below 4 GB, so the count fits _write's unsigned int.
    const unsigned int count = length < (1u << 30) ? static_cast<unsigned int>(length) : (1u << 30);
    const int written = ::_write(descriptor, bytes, count);
    if (written < 0) return errno;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
  return 0;
}
#else
int TryWriteAllBytes(int descriptor, const char* bytes, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(descriptor, bytes, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
  return 0;
}
#endif

void WriteAllBytes(int descriptor, const char* bytes, std::size_t length) {
  const int error_number = TryWriteAllBytes(descriptor, bytes, length);
  if (error_number != 0) throw WriteError(error_number);
}

#ifdef _WIN32
// Windows takes the path as given, backslashes included. The file is binary
// so that the CR LF of the document is written as it is, not doubled.
std::optional<FileSink> FileSink::Open(const Text& path) {
  // A path with an embedded NUL would name another file than the one asked.
  if (path.empty() || path.find(u'\0') != Text::npos) return std::nullopt;
  const std::wstring native(path.begin(), path.end());
  const int descriptor =
      ::_wopen(native.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
               _S_IREAD | _S_IWRITE);
  if (descriptor < 0) return std::nullopt;
  return FileSink(descriptor);
}
#else
std::optional<FileSink> FileSink::Open(const Text& path) {
  Text native = path;
  for (char16_t& c : native) {
    if (c == u'\\') c = u'/';
  }
  const std::string bytes = ToUtf8(native);
  // A path with an embedded NUL would name another file than the one asked.
  if (bytes.empty() || bytes.find('\0') != std::string::npos) return std::nullopt;
  int descriptor;
  do {
    descriptor = ::open(bytes.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return std::nullopt;
  return FileSink(descriptor);
}
#endif

FileSink::FileSink(FileSink&& other) noexcept : descriptor_(other.descriptor_) {
  other.descriptor_ = -1;
}

FileSink::~FileSink() {
#ifdef _WIN32
  if (descriptor_ >= 0) ::_close(descriptor_);
#else
  if (descriptor_ >= 0) ::close(descriptor_);
#endif
}

void FileSink::Write(const char* data, std::size_t size) { WriteAllBytes(descriptor_, data, size); }

#ifdef _WIN32
void FileSink::Close() {
  const int descriptor = descriptor_;
  descriptor_ = -1;
  if (descriptor >= 0 && ::_close(descriptor) != 0) throw WriteError(errno);
}
#else
void FileSink::Close() {
  const int descriptor = descriptor_;
  descriptor_ = -1;
  if (descriptor >= 0 && ::close(descriptor) != 0 && errno != EINTR) throw WriteError(errno);
}
#endif

}  // namespace vornet
