// Sinks take a document as it is produced, piece by piece, each through one
// virtual Write, so that whatever produces text (the builder, a tool, a
// binding) and wherever it goes (a file, a pipe, memory, a compressor) meet
// in one interface. A TextSink takes UTF-16 text, a ByteSink encoded bytes;
// EncodingSink stands between the two.
//
// Write takes the piece whole or raises XmlError: 61 "Disk full" or 57
// "Device I/O error" for output that fails, or the sink's own error. A sink
// keeps no pointer into a piece past the call.
#ifndef VORNET_RUNTIME_SINK_H_
#define VORNET_RUNTIME_SINK_H_

#include <cstddef>
#include <cstdint>
#include <optional>

#include "vornet/vornet_export.h"

namespace vornet {

class VORNET_API ByteSink {
 public:
  ByteSink() = default;
  ByteSink(const ByteSink&) = delete;
  ByteSink& operator=(const ByteSink&) = delete;
  virtual ~ByteSink() = default;

  virtual void Write(const char* data, std::size_t size) = 0;
};

class VORNET_API TextSink {
 public:
  TextSink() = default;
  TextSink(const TextSink&) = delete;
  TextSink& operator=(const TextSink&) = delete;
  virtual ~TextSink() = default;

  virtual void Write(const char16_t* text, std::size_t length) = 0;

  // The code page that the sink encodes the text in, for one that does
  // (EncodingSink), so that a writer can name the encoding and keep to the
  // characters it has; none for a sink that keeps the text as text.
  virtual std::optional<std::uint32_t> EncodingCodePage() const { return std::nullopt; }
};

}  // namespace vornet

#endif  // VORNET_RUNTIME_SINK_H_
