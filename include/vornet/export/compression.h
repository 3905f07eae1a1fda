// How an export's output is compressed: the format, and how many threads
// compress it.
#ifndef VORNET_EXPORT_COMPRESSION_H_
#define VORNET_EXPORT_COMPRESSION_H_

namespace vornet {

enum class Compression { kNone, kGzip, kZstd };

// The most threads a document's compression takes; more is a usage error.
inline constexpr unsigned kMaxCompressThreads = 256;

// One document's compression. threads 0 takes the default (DefaultCompressThreads);
// 1 compresses on the output's writer thread alone, as a single gzip or zstd
// stream; more compress blocks of the document side by side.
struct CompressionSettings {
  CompressionSettings(Compression compression = Compression::kNone, unsigned thread_count = 0)
      : format(compression), threads(thread_count) {}
  Compression format;
  unsigned threads;
};

// Whether this library was built with zstd; without it, kZstd is refused
// with a UsageError that names the package.
bool HaveZstd();

// The threads a compression takes when none are asked for: 4, or the
// processor count when it is smaller.
unsigned DefaultCompressThreads();

}  // namespace vornet

#endif  // VORNET_EXPORT_COMPRESSION_H_
