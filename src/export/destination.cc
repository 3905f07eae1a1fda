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

const OutputPlace* TargetDestination::Place() {
  if (!place_.has_value()) place_ = Resolve();
  return &*place_;
}

ByteSink& TargetDestination::Open(Compression compression) {
  target_.reset();
  target_.emplace(OutputTarget::Open(*Place(), compression, writer_));
  return *target_;
}

void TargetDestination::Finish() {
  target_->Commit();
  Abandon();
}

// The place is found again for the next export: the file may have changed.
void TargetDestination::Abandon() noexcept {
  target_.reset();
  place_.reset();
}

Compression FileDestination::DefaultCompression() const {
  return EndsWith(path_, ".gz") ? Compression::kGzip : Compression::kNone;
}

// The compression in front of the subclass's Take.
class SinkDestination::Sink final : public ByteSink {
 public:
  Sink(SinkDestination& destination, Compression compression)
      : compressor_(compression), raw_(destination) {}
  void Write(const char* data, std::size_t size) override { compressor_.Write(data, size, raw_); }
  void Finish() { compressor_.Finish(raw_); }

 private:
  struct Raw final : public ByteSink {
    explicit Raw(SinkDestination& to) : destination(to) {}
    void Write(const char* data, std::size_t size) override { destination.Take(data, size); }
    SinkDestination& destination;
  };

  Compressor compressor_;
  Raw raw_;
};

SinkDestination::SinkDestination() = default;
SinkDestination::~SinkDestination() = default;

ByteSink& SinkDestination::Open(Compression compression) {
  Drop();
  sink_ = std::make_unique<Sink>(*this, compression);
  return *sink_;
}

void SinkDestination::Finish() {
  sink_->Finish();
  sink_.reset();
  Complete();
}

void SinkDestination::Abandon() noexcept {
  sink_.reset();
  Drop();
}

namespace {

void CheckStream(const std::ostream& out) {
  if (!out.good()) {
    throw ExportError(kDeviceIoError, "cannot write the output stream: Device I/O error",
                      ErrorCategory::kIo);
  }
}

}  // namespace

void StreamDestination::Take(const char* data, std::size_t size) {
  out_.write(data, static_cast<std::streamsize>(size));
  CheckStream(out_);
}

void StreamDestination::Complete() {
  out_.flush();
  CheckStream(out_);
}

void MemoryDestination::Complete() {
  text_ = std::move(taken_);
  taken_.clear();
}

}  // namespace vornet
