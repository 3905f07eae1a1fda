#include "export/destination.h"

#include <ostream>
#include <utility>

#include "export/export_error.h"
#include "export/gzip_encoder.h"
#include "runtime/runtime_errors.h"

namespace vornet {
namespace {

// Hands bytes on to out, through a gzip encoder when asked; Finish ends the
// compressed stream.
class Compressor {
 public:
  explicit Compressor(Compression compression) {
    if (compression == Compression::kGzip) gzip_ = std::make_unique<GzipEncoder>();
  }
  void Write(const char* data, std::size_t size, ByteSink& out) {
    if (gzip_ != nullptr) {
      gzip_->Add(data, size, out);
    } else {
      out.Write(data, size);
    }
  }
  void Finish(ByteSink& out) {
    if (gzip_ != nullptr) gzip_->Finish(out);
  }

 private:
  std::unique_ptr<GzipEncoder> gzip_;
};

bool EndsWith(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

FileDestination::FileDestination(std::string path, FileWriter& writer)
    : path_(std::move(path)), writer_(writer) {}

const OutputPlace* FileDestination::Place() {
  if (!place_.has_value()) place_ = ResolveOutput(path_);
  return &*place_;
}

Compression FileDestination::DefaultCompression() const {
  return EndsWith(path_, ".gz") ? Compression::kGzip : Compression::kNone;
}

ByteSink& FileDestination::Open(Compression compression) {
  target_.reset();
  target_.emplace(OutputTarget::Open(*Place(), compression, writer_));
  return *target_;
}

void FileDestination::Finish() { target_->Commit(); }

DescriptorDestination::DescriptorDestination(int descriptor, FileWriter& writer)
    : descriptor_(descriptor), writer_(writer) {}

const OutputPlace* DescriptorDestination::Place() {
  if (!place_.has_value()) place_ = DescriptorOutputPlace(descriptor_);
  return &*place_;
}

ByteSink& DescriptorDestination::Open(Compression compression) {
  target_.reset();
  target_.emplace(OutputTarget::Open(*Place(), compression, writer_));
  return *target_;
}

void DescriptorDestination::Finish() { target_->Commit(); }

class StreamDestination::Sink final : public ByteSink {
 public:
  Sink(std::ostream& out, Compression compression) : out_(out), compressor_(compression) {}
  void Write(const char* data, std::size_t size) override { compressor_.Write(data, size, raw_); }
  void Finish() {
    compressor_.Finish(raw_);
    out_.flush();
    Check();
  }

 private:
  // The stream itself, for the compressor.
  class Raw final : public ByteSink {
   public:
    explicit Raw(Sink& sink) : sink_(sink) {}
    void Write(const char* data, std::size_t size) override {
      sink_.out_.write(data, static_cast<std::streamsize>(size));
      sink_.Check();
    }

   private:
    Sink& sink_;
  };

  void Check() const {
    if (!out_.good()) {
      throw ExportError(kDeviceIoError, "cannot write the output stream: Device I/O error",
                        ErrorCategory::kIo);
    }
  }

  std::ostream& out_;
  Compressor compressor_;
  Raw raw_{*this};
};

StreamDestination::StreamDestination(std::ostream& out) : out_(out) {}
StreamDestination::~StreamDestination() = default;

ByteSink& StreamDestination::Open(Compression compression) {
  sink_ = std::make_unique<Sink>(out_, compression);
  return *sink_;
}

void StreamDestination::Finish() { sink_->Finish(); }

void StreamDestination::Abandon() noexcept { sink_.reset(); }

class MemoryDestination::Sink final : public ByteSink {
 public:
  explicit Sink(Compression compression) : compressor_(compression) {}
  void Write(const char* data, std::size_t size) override { compressor_.Write(data, size, raw_); }
  std::string Finish() {
    compressor_.Finish(raw_);
    return std::move(raw_.text);
  }

 private:
  struct Raw final : public ByteSink {
    void Write(const char* data, std::size_t size) override { text.append(data, size); }
    std::string text;
  };

  Compressor compressor_;
  Raw raw_;
};

MemoryDestination::MemoryDestination(std::string& text) : text_(text) {}
MemoryDestination::~MemoryDestination() = default;

ByteSink& MemoryDestination::Open(Compression compression) {
  sink_ = std::make_unique<Sink>(compression);
  return *sink_;
}

void MemoryDestination::Finish() { text_ = sink_->Finish(); }

void MemoryDestination::Abandon() noexcept { sink_.reset(); }

}  // namespace vornet
