/*
 * Carries an export's bytes to where they are kept. Open gives the sink to write to, then Finish
 * completes the output or Abandon gives it up. TargetDestination leaves compression and writing to
 * an OutputTarget, while a SinkDestination compresses first and hands the result to its subclass
 * through Take.
 */
#include "vornet/export/destination.h"

#include <ostream>
#include <utility>

#include "vornet/export/export_error.h"
#include "vornet/export/stream_encoder.h"
#include "vornet/runtime/runtime_errors.h"

namespace vornet {
namespace {

bool EndsWith(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// Resolved once and kept until Finish or Abandon, so a caller that asks before Open sees the place
// Open will write. The pointer is not valid after either.
const OutputPlace* TargetDestination::Place() {
  if (!place_.has_value()) place_ = Resolve();
  return &*place_;
}

ByteSink& TargetDestination::Open(const CompressionSettings& compression) {
  // emplace evaluates its argument first, so without this the new target would be opened while the
  // old one still existed.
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

// Case matters: "rows.xml.gz" gives gzip, "rows.xml.GZ" no compression.
Compression FileDestination::DefaultCompression() const {
  if (EndsWith(path_, ".gz")) return Compression::kGzip;
  if (EndsWith(path_, ".zst")) return Compression::kZstd;
  return Compression::kNone;
}

// The compression in front of the subclass's Take.
class SinkDestination::Sink final : public ByteSink {
 public:
  Sink(SinkDestination& destination, const CompressionSettings& compression)
      : encoder_(MakeEncoder(compression)), raw_(destination) {}
  void Write(const char* data, std::size_t size) override {
    if (encoder_ != nullptr) {
      encoder_->Add(data, size, raw_);
    } else {
      raw_.Write(data, size);
    }
  }
  void Finish() {
    if (encoder_ != nullptr) encoder_->Finish(raw_);
  }

 private:
  struct Raw final : public ByteSink {
    explicit Raw(SinkDestination& to) : destination(to) {}
    void Write(const char* data, std::size_t size) override { destination.Take(data, size); }
    SinkDestination& destination;
  };

  std::unique_ptr<StreamEncoder> encoder_;  // null without compression
  Raw raw_;
};

SinkDestination::SinkDestination() = default;
SinkDestination::~SinkDestination() = default;

ByteSink& SinkDestination::Open(const CompressionSettings& compression) {
  Drop();
  sink_ = std::make_unique<Sink>(*this, compression);
  return *sink_;
}

void SinkDestination::Finish() {
  // The encoder's last bytes still go through Take, so this must come before Complete.
  sink_->Finish();
  sink_.reset();
  Complete();
}

void SinkDestination::Abandon() noexcept {
  // The sink goes without its Finish, so what the encoder still holds never reaches Take.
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
  // Written bytes may still sit in the stream's buffer, and a failure to write them shows only
  // after the flush.
  out_.flush();
  CheckStream(out_);
}

void MemoryDestination::Complete() {
  text_ = std::move(taken_);
  // A moved-from string has unspecified content; the next document must start empty.
  taken_.clear();
}

}  // namespace vornet
