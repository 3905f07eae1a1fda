/*
 * Writes and syncs descriptors without throwing, through one default instance shared by the
 * process.
 */
#include "vornet/export/file_writer.h"

#include <unistd.h>

#include <cerrno>

#include "vornet/runtime/file_output.h"

namespace vornet {

int FileWriter::WriteAll(int descriptor, const char* bytes, std::size_t length) noexcept {
  return TryWriteAllBytes(descriptor, bytes, length);
}

// Gives 0 on success, or else fsync's errno.
int FileWriter::Sync(int descriptor) noexcept { return ::fsync(descriptor) == 0 ? 0 : errno; }

FileWriter& FileWriter::System() {
  static FileWriter system;
  return system;
}

}  // namespace vornet
