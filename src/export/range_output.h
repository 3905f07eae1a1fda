// The rows of one range of a partitioned export on their way to the
// document. While ranges before it are still being written, its bytes are
// held in a temporary file of their own (unlinked as soon as it is made, so
// nothing stays behind, not even after kill -9); once its turn comes, what
// is held is copied to the document and every later write goes straight
// through, so that the range being written is written once.
#ifndef VORNET_EXPORT_RANGE_OUTPUT_H_
#define VORNET_EXPORT_RANGE_OUTPUT_H_

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "vornet/export/cancellation.h"
#include "vornet/runtime/sink.h"

namespace vornet {

class RangeOutput final : public ByteSink {
 public:
  // folder: where the held bytes go; the file is made at the first of them.
  explicit RangeOutput(std::string folder);
  ~RangeOutput() override;
  RangeOutput(const RangeOutput&) = delete;
  RangeOutput& operator=(const RangeOutput&) = delete;

  // Called by the range's writer. Raises ExportError (kIo) for a temporary
  // file that cannot be made or written, and what the document raises.
  void Write(const char* data, std::size_t size) override;

  // Copies what is held to document, then lets every later Write through to
  // it; call it once, from any thread. document must outlive the range's
  // writes. Raises what CopyFileBytes raises.
  void WriteThrough(ByteSink& document, const Cancellation* cancellation);

 private:
  class HeldFile;

  // Guards the switch from holding to writing through against Write.
  std::mutex mutex_;
  std::string folder_;
  std::unique_ptr<HeldFile> held_;  // none until a byte is held
  ByteSink* document_ = nullptr;
};

}  // namespace vornet

#endif  // VORNET_EXPORT_RANGE_OUTPUT_H_
