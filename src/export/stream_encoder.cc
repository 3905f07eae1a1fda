#include "vornet/export/stream_encoder.h"

#include <algorithm>
#include <string>
#include <thread>

#include "vornet/export/export_error.h"
#include "vornet/export/gzip_encoder.h"
#include "export/parallel_gzip_encoder.h"
#if VORNET_HAVE_ZSTD
#include "export/zstd_encoder.h"
#endif

namespace vornet {

// Deflate costs about three times what the builder does per byte
// (bench/compress.sh): 4 threads keep up with the builder on a quiet machine,
// and more only hold more blocks and take cores from the rest of it.
unsigned DefaultCompressThreads() {
  constexpr unsigned kDefault = 4;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? kDefault : std::min(kDefault, cores);
}

bool HaveZstd() { return VORNET_HAVE_ZSTD != 0; }

std::unique_ptr<StreamEncoder> MakeEncoder(const CompressionSettings& compression) {
  if (compression.threads > kMaxCompressThreads) {
    throw UsageError("compression takes at most " + std::to_string(kMaxCompressThreads) +
                     " threads, not " + std::to_string(compression.threads));
  }
  const unsigned threads =
      compression.threads == 0 ? DefaultCompressThreads() : compression.threads;
  switch (compression.format) {
    case Compression::kNone:
      break;
    case Compression::kGzip:
      if (threads == 1) return std::make_unique<GzipEncoder>();
      return std::make_unique<ParallelGzipEncoder>(threads);
    case Compression::kZstd:
#if VORNET_HAVE_ZSTD
      return std::make_unique<ZstdEncoder>(threads);
#else
      throw UsageError("this vornet was built without zstd (install libzstd-dev and rebuild)");
#endif
  }
  return nullptr;
}

}  // namespace vornet
