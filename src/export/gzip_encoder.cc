#include "vornet/export/gzip_encoder.h"

#include <zlib.h>

#include <limits>
#include <stdexcept>

namespace vornet {
namespace {

constexpr std::size_t kBufferBytes = 256 * 1024;
// 15 bits of window, plus 16 for a gzip header and trailer instead of zlib's.
constexpr int kGzipWindowBits = 15 + 16;
constexpr int kMemoryLevel = 8;

}  // namespace

struct GzipEncoder::State {
  z_stream stream{};
};

GzipEncoder::GzipEncoder() : state_(std::make_unique<State>()), buffer_(kBufferBytes) {
  if (deflateInit2(&state_->stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits,
                   kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::bad_alloc();
  }
}

GzipEncoder::~GzipEncoder() { deflateEnd(&state_->stream); }

void GzipEncoder::Add(const char* bytes, std::size_t length, ByteSink& out) {
  z_stream& stream = state_->stream;
  while (length > 0) {
    // avail_in is 32 bits wide; a longer piece goes in parts.
    const std::size_t part = std::min<std::size_t>(length, std::numeric_limits<uInt>::max());
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
    stream.avail_in = static_cast<uInt>(part);
    Run(Z_NO_FLUSH, out);
    bytes += part;
    length -= part;
  }
}

void GzipEncoder::Finish(ByteSink& out) { Run(Z_FINISH, out); }

void GzipEncoder::Run(int flush, ByteSink& out) {
  z_stream& stream = state_->stream;
  for (;;) {
    stream.next_out = buffer_.data();
    stream.avail_out = static_cast<uInt>(buffer_.size());
    const int result = deflate(&stream, flush);
    if (result == Z_STREAM_ERROR) throw std::logic_error("gzip stream used after its end");
    const std::size_t ready = buffer_.size() - stream.avail_out;
    if (ready > 0) out.Write(reinterpret_cast<const char*>(buffer_.data()), ready);
    // deflate stops early only when the buffer is full; with room left it
    // has taken all the input (and, when finishing, written the trailer).
    if (stream.avail_out != 0) return;
    if (flush == Z_FINISH && result == Z_STREAM_END) return;
  }
}

}  // namespace vornet
