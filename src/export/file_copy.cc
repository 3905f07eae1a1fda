/*
 * Streams a known number of bytes from a descriptor to a sink through one fixed buffer, so memory
 * use does not grow with the file.
 */
#include "export/file_copy.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "vornet/export/export_error.h"
#include "vornet/runtime/runtime_errors.h"

namespace vornet {

void CopyFileBytes(int descriptor, std::uint64_t size, const std::string& what, ByteSink& out,
                   const Cancellation* cancellation) {
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  const auto buffer = std::make_unique<char[]>(kPiece);
  for (std::uint64_t at = 0; at < size;) {
    if (cancellation != nullptr && cancellation->Cancelled()) throw CancelledError();
    const std::size_t wanted = size - at < kPiece ? static_cast<std::size_t>(size - at) : kPiece;
    const ssize_t got = ::pread(descriptor, buffer.get(), wanted, static_cast<off_t>(at));
    // An interrupted read is retried at the same offset, after another look at the cancellation.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      throw ExportError(kDeviceIoError,
                        "cannot read " + what + ": " +
                            (got < 0 ? std::strerror(errno) : "it ended before its size"),
                        ErrorCategory::kIo);
    }
    // A short read is normal: only the bytes got are written, and the next read starts right after
    // them.
    out.Write(buffer.get(), static_cast<std::size_t>(got));
    at += static_cast<std::uint64_t>(got);
  }
}

}  // namespace vornet
