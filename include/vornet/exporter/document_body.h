// DocumentBody holds the body of a document as a list of chunks of text, so
// that growing it never copies what it already holds: the peak memory of a
// long export stays near the size of the body itself. Lines are written
// whole into the last chunk, which Tail hands out; a chunk that has reached
// its target size is closed, and the next line starts a new one. Chunks
// double in size up to 2 MiB, so a small document stays small and a large
// one lives in blocks that the system can back with huge pages.
#ifndef VORNET_EXPORTER_DOCUMENT_BODY_H_
#define VORNET_EXPORTER_DOCUMENT_BODY_H_

#include <cstddef>
#include <span>
#include <vector>

#include "vornet/runtime/text.h"
#include "vornet/runtime/text_buffer.h"
#include "vornet/vornet_export.h"

namespace vornet {

class VORNET_API DocumentBody {
 public:
  // The text that the next line is appended to. A writer may grow it by a
  // line, and shrink it back to where it found it, but must not touch what
  // stood there before.
  TextBuffer& Tail() {
    if (used_ != 0) {
      TextBuffer& last = chunks_[used_ - 1];
      if (last.size() + kChunkReserve < last.capacity()) [[likely]]
        return last;
    }
    return NextChunk();
  }

  // Drops every line. The chunks keep their memory for the lines to come, as
  // a cleared string keeps its capacity.
  void Clear();

  std::size_t size() const;
  bool empty() const { return size() == 0; }

  // The chunks in use, in order; joined, they are the body.
  std::span<const TextBuffer> chunks() const { return {chunks_.data(), used_}; }

  // The body appended to out.
  void AppendTo(Text& out) const;

 private:
  // The first chunk holds 16K characters, the largest 1M (2 MiB). A chunk is
  // closed once it is within the reserve of its capacity; the reserve takes
  // the line that crosses the mark without a copy, unless the line is longer.
  static constexpr std::size_t kFirstChunkCharacters = 16 * 1024;
  static constexpr std::size_t kLargestChunkCharacters = 1024 * 1024;
  static constexpr std::size_t kChunkReserve = 8 * 1024;

  // Opens the chunk after the last one in use and returns it.
  TextBuffer& NextChunk();

  std::vector<TextBuffer> chunks_;
  std::size_t used_ = 0;  // chunks_[0, used_) hold the body; the rest are empty
};

}  // namespace vornet

#endif  // VORNET_EXPORTER_DOCUMENT_BODY_H_
