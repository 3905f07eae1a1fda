// FileWriter is the seam through which a file destination reaches the file
// system for the bytes of a document: writing them and putting them on disk.
// The system's own writer is the default; a test passes one that fails (a
// full disk, an I/O error) at the point it wants, without a special device.
#ifndef VORNET_EXPORT_FILE_WRITER_H_
#define VORNET_EXPORT_FILE_WRITER_H_

#include <cstddef>

#include "vornet/vornet_export.h"

namespace vornet {

class VORNET_API FileWriter {
 public:
  virtual ~FileWriter() = default;

  // Writes bytes[0, length) whole to the open descriptor, resuming after
  // interruptions and partial writes; returns 0, or the errno of the failure.
  virtual int WriteAll(int descriptor, const char* bytes, std::size_t length) noexcept;

  // Puts what was written to the descriptor on disk (fsync); returns 0, or
  // the errno of the failure.
  virtual int Sync(int descriptor) noexcept;

  // The writer that makes the system's calls; it lives as long as the process.
  static FileWriter& System();
};

}  // namespace vornet

#endif  // VORNET_EXPORT_FILE_WRITER_H_
