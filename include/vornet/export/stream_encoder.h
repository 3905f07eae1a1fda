// StreamEncoder compresses a byte stream as it arrives, handing compressed
// bytes on to a sink, with memory that stays the same whatever the length of
// the stream. MakeEncoder picks the one that a compression asks for.
#ifndef VORNET_EXPORT_STREAM_ENCODER_H_
#define VORNET_EXPORT_STREAM_ENCODER_H_

#include <cstddef>
#include <memory>

#include "vornet/export/compression.h"
#include "vornet/runtime/sink.h"

namespace vornet {

class StreamEncoder {
 public:
  virtual ~StreamEncoder() = default;
  StreamEncoder(const StreamEncoder&) = delete;
  StreamEncoder& operator=(const StreamEncoder&) = delete;

  // Compresses bytes[0, length), handing on to out what is ready; raises
  // what out raises. Every call of one stream gets the same out.
  virtual void Add(const char* bytes, std::size_t length, ByteSink& out) = 0;

  // Ends the stream: hands on the rest and the trailer. Nothing may be
  // added afterwards.
  virtual void Finish(ByteSink& out) = 0;

 protected:
  StreamEncoder() = default;
};

// The encoder of compression, null for kNone. Raises UsageError (5) for
// more than kMaxCompressThreads threads and for zstd in a library built
// without it.
std::unique_ptr<StreamEncoder> MakeEncoder(const CompressionSettings& compression);

}  // namespace vornet

#endif  // VORNET_EXPORT_STREAM_ENCODER_H_
