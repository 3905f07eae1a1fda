// ZstdEncoder compresses a byte stream into one zstd frame, with a checksum
// of the content, at zstd's default level. With more than one thread the
// library's own workers (that many) compress jobs of the stream side by side
// while the calling thread feeds them; they start with the first bytes, with
// the process's signals blocked, and end with the encoder. Memory is bounded
// by the workers' jobs, of 2 MiB each.
#ifndef VORNET_EXPORT_ZSTD_ENCODER_H_
#define VORNET_EXPORT_ZSTD_ENCODER_H_

#include <cstddef>
#include <vector>

#include "vornet/export/stream_encoder.h"

typedef struct ZSTD_CCtx_s ZSTD_CCtx;

namespace vornet {

class ZstdEncoder final : public StreamEncoder {
 public:
  // threads 1 compresses on the calling thread. Raises std::bad_alloc.
  explicit ZstdEncoder(unsigned threads);
  ~ZstdEncoder() override;

  // Raise what out raises, and ExportError 57 (kIo) for a failure of the
  // compressor (its memory, its threads).
  void Add(const char* bytes, std::size_t length, ByteSink& out) override;
  void Finish(ByteSink& out) override;

 private:
  // Runs the compressor over bytes with the given directive until it has
  // taken them all (and, ending, written the frame's end).
  void Run(const char* bytes, std::size_t length, int directive, ByteSink& out);

  ZSTD_CCtx* context_;
  bool started_ = false;
  std::vector<char> buffer_;
};

}  // namespace vornet

#endif  // VORNET_EXPORT_ZSTD_ENCODER_H_
