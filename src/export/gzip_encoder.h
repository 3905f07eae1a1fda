// GzipEncoder compresses a byte stream into the gzip format as it arrives,
// handing on compressed bytes in pieces of a fixed size, so that memory stays
// the same whatever the length of the stream.
#ifndef VORNET_EXPORT_GZIP_ENCODER_H_
#define VORNET_EXPORT_GZIP_ENCODER_H_

#include <cstddef>
#include <memory>
#include <vector>

#include "runtime/sink.h"
#include "vornet_export.h"

namespace vornet {

class VORNET_API GzipEncoder {
 public:
  GzipEncoder();
  ~GzipEncoder();
  GzipEncoder(const GzipEncoder&) = delete;
  GzipEncoder& operator=(const GzipEncoder&) = delete;

  // Compresses bytes[0, length), handing on to out what is ready; raises
  // what out raises.
  void Add(const char* bytes, std::size_t length, ByteSink& out);

  // Ends the stream: hands on the rest and the gzip trailer. Nothing may be
  // added afterwards.
  void Finish(ByteSink& out);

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
