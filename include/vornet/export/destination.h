// Where an export writes its document. A destination is opened by the export
// for one document and finished by it: the bytes reach their place whole
// when the export returns, or, when it raises, a file keeps its old content
// and a memory destination its old text. Destinations are single-use per
// export and are not shared between threads.
//   FileDestination        a file replaced whole (temporary file, fsync,
//                          rename), a device, a FIFO or /dev/fd/N
//   DescriptorDestination  an open file descriptor, written as it is
//   StreamDestination      a std::ostream
//   MemoryDestination      a std::string
#ifndef VORNET_EXPORT_DESTINATION_H_
#define VORNET_EXPORT_DESTINATION_H_

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "vornet/export/compression.h"
#include "vornet/export/file_writer.h"
#include "vornet/export/output_path.h"
#include "vornet/export/output_target.h"
#include "vornet/runtime/sink.h"
#include "vornet/vornet_export.h"

namespace vornet {

class VORNET_API Destination {
 public:
  virtual ~Destination() = default;
  Destination(const Destination&) = delete;
  Destination& operator=(const Destination&) = delete;

  // The calls an export makes, in this order. Place finds where the bytes
  // go before anything runs (null for memory and streams), raising
  // ExportError 30040, category kIo, for a place that cannot be written.
  virtual const OutputPlace* Place() = 0;
  // The compression a document gets when the options name none.
  virtual Compression DefaultCompression() const { return Compression::kNone; }
  // Opens for one document; the sink lives until Finish or the destructor.
  // Raises ExportError, category kIo, and UsageError for a compression that
  // cannot be had (MakeEncoder).
  virtual ByteSink& Open(const CompressionSettings& compression) = 0;
  // Ends the compression and puts the whole document in place; raises
  // ExportError 61 "Disk full" or 57 "Device I/O error", category kIo.
  virtual void Finish() = 0;
  // Drops the document of a failed export at once: a file's temporary file
  // goes, the old file stays.
  virtual void Abandon() noexcept = 0;

 protected:
  Destination() = default;
};

// The destinations written through an OutputTarget: a place found before
// each export (Resolve) and a target opened on it.
class VORNET_API TargetDestination : public Destination {
 public:
  const OutputPlace* Place() final;
  ByteSink& Open(const CompressionSettings& compression) final;
  void Finish() final;
  void Abandon() noexcept final;

 protected:
  explicit TargetDestination(FileWriter& writer) : writer_(writer) {}

 private:
  // Where the bytes go; raises ExportError 30040, category kIo.
  virtual OutputPlace Resolve() const = 0;

  FileWriter& writer_;
  std::optional<OutputPlace> place_;
  std::optional<OutputTarget> target_;
};

// A file name as the tool's --output takes it: a regular file is written
// under a temporary name in its folder and renamed over the old file once
// the document is on disk, keeping the old file's permission bits and, where
// the process may set them, its owner; a name ending in ".gz" is gzip
// compressed, one ending in ".zst" zstd compressed, unless the options say
// otherwise; a character device, a FIFO,
// /dev/stdout and /dev/fd/N are written as streams. The bytes go through
// writer, which must outlive the destination.
class VORNET_API FileDestination final : public TargetDestination {
 public:
  explicit FileDestination(std::string path, FileWriter& writer = FileWriter::System())
      : TargetDestination(writer), path_(std::move(path)) {}

  Compression DefaultCompression() const override;

 private:
  OutputPlace Resolve() const override { return ResolveOutput(path_); }

  std::string path_;
};

// An open descriptor (standard output by default), written from where it
// stands; it stays open. Refused, as a place, when it is closed or open for
// reading only.
class VORNET_API DescriptorDestination final : public TargetDestination {
 public:
  explicit DescriptorDestination(int descriptor = 1, FileWriter& writer = FileWriter::System())
      : TargetDestination(writer), descriptor_(descriptor) {}

 private:
  OutputPlace Resolve() const override { return DescriptorOutputPlace(descriptor_); }

  int descriptor_;
};

// The destinations whose bytes go to a place of the program's own, through
// the compression asked for: Place is null, and a subclass says how bytes are
// written (Take) and how the document is put in place (Complete).
class VORNET_API SinkDestination : public Destination {
 public:
  ~SinkDestination() override;

  const OutputPlace* Place() final { return nullptr; }
  ByteSink& Open(const CompressionSettings& compression) final;
  void Finish() final;
  void Abandon() noexcept final;

 protected:
  SinkDestination();

 private:
  class Sink;
  // Takes the next bytes of the document, after compression; raises.
  virtual void Take(const char* data, std::size_t size) = 0;
  // Every byte has been taken; raises.
  virtual void Complete() = 0;
  // A failed export's bytes are dropped.
  virtual void Drop() noexcept = 0;

  std::unique_ptr<Sink> sink_;
};

// The document's bytes are written to out as they come; Finish flushes it.
// A stream that fails (badbit or failbit) raises 57 "Device I/O error". What
// was written before a failure stays written.
class VORNET_API StreamDestination final : public SinkDestination {
 public:
  explicit StreamDestination(std::ostream& out) : out_(out) {}

 private:
  void Take(const char* data, std::size_t size) override;
  void Complete() override;
  void Drop() noexcept override {}

  std::ostream& out_;
};

// The document replaces text only when the export succeeds; text must
// outlive the destination.
class VORNET_API MemoryDestination final : public SinkDestination {
 public:
  explicit MemoryDestination(std::string& text) : text_(text) {}

 private:
  void Take(const char* data, std::size_t size) override { taken_.append(data, size); }
  void Complete() override;
  void Drop() noexcept override { taken_.clear(); }

  std::string& text_;
  std::string taken_;
};

}  // namespace vornet

#endif  // VORNET_EXPORT_DESTINATION_H_
