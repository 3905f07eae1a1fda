// GzipEncoder compresses a byte stream into the gzip format as it arrives,
// on the calling thread, handing on compressed bytes in pieces of a fixed
// size.
#ifndef VORNET_EXPORT_GZIP_ENCODER_H_
#define VORNET_EXPORT_GZIP_ENCODER_H_

#include <cstddef>
#include <memory>
#include <vector>

#include "vornet/export/stream_encoder.h"
#include "vornet/vornet_export.h"

namespace vornet {

class VORNET_API GzipEncoder final : public StreamEncoder {
 public:
  GzipEncoder();
  ~GzipEncoder() override;

  void Add(const char* bytes, std::size_t length, ByteSink& out) override;
  void Finish(ByteSink& out) override;

 private:
  // Runs the compressor over the pending input with the given flush mode,
  // handing on every full buffer.
  void Run(int flush, ByteSink& out);

  struct State;
  std::unique_ptr<State> state_;
  std::vector<unsigned char> buffer_;
};

}  // namespace vornet

#endif  // VORNET_EXPORT_GZIP_ENCODER_H_
