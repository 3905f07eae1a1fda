// OutputTarget is where an export's bytes go, as a byte sink, at the place
// that ResolveOutput found: an inherited descriptor or a device or FIFO as a
// stream, or a regular file that is written under a temporary name beside it
// and renamed over it only when the whole document is written and on disk.
// An export that fails leaves an existing file as it was and no partial
// file; a program that removes the temporary file (".NAME.vornet-XXXXXX")
// when a signal stops it installs TemporaryFileHooks. The replaced file is
// a new file: it keeps the permission bits (never set-user-ID, set-group-ID
// or sticky) and, where the process may set them, the owner and group of the
// old one, while hard links to the old file keep the old content.
#ifndef VORNET_EXPORT_OUTPUT_TARGET_H_
#define VORNET_EXPORT_OUTPUT_TARGET_H_

#include <cstddef>
#include <memory>
#include <string>

#include "vornet/export/compression.h"
#include "vornet/export/file_writer.h"
#include "vornet/export/output_path.h"
#include "vornet/export/stream_encoder.h"
#include "vornet/runtime/sink.h"
#include "vornet/vornet_export.h"

namespace vornet {

class VORNET_API OutputTarget final : public ByteSink {
 public:
  // Opens the place: a stream is opened for writing (a FIFO waits for its
  // reader), a file gets its temporary file. The bytes go through writer,
  // which must outlive the target. Raises ExportError 30040, naming the file
  // or folder, when that fails.
  static OutputTarget Open(const OutputPlace& place, const CompressionSettings& compression,
                           FileWriter& writer = FileWriter::System());

  OutputTarget(OutputTarget&& other) noexcept;
  OutputTarget& operator=(OutputTarget&&) = delete;

  // Removes the temporary file unless Commit succeeded.
  ~OutputTarget() override;

  // Writes the bytes whole, compressed when asked. Raises ExportError 61
  // "Disk full" or 57 "Device I/O error", as file output does, naming the
  // output and the system's reason.
  void Write(const char* data, std::size_t size) override;

  // Ends the document: finishes the compression, and for a file puts it on
  // disk (fsync), gives it the old file's owner and permissions, renames it
  // over the target and puts the folder's entry on disk. Raises as Write
  // does.
  void Commit();

 private:
  // Writes on to the descriptor, for the compressor.
  class DescriptorSink;

  OutputTarget(const OutputPlace& place, int descriptor, bool owns_descriptor,
               std::string temporary_path, std::unique_ptr<StreamEncoder> encoder,
               FileWriter& writer);

  void WriteOut(const char* bytes, std::size_t length);
  [[noreturn]] void RaiseWriteError(int error_number) const;

  FileWriter* writer_;
  OutputPlace place_;
  int descriptor_;                          // -1 once closed
  bool owns_descriptor_;                    // false for an inherited descriptor
  std::string temporary_path_;              // "" for a stream and once renamed
  std::unique_ptr<StreamEncoder> encoder_;  // null without compression
  // Bytes written to a temporary file, and how many of them the system was
  // asked to start putting on disk; asked again every kWritebackBytes.
  static constexpr std::size_t kWritebackBytes = std::size_t{8} << 20;
  std::size_t written_ = 0;
  std::size_t writeback_started_ = 0;
};

}  // namespace vornet

#endif  // VORNET_EXPORT_OUTPUT_TARGET_H_
