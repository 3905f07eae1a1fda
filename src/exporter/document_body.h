// DocumentBody holds the body of a document as a list of chunks of text, so
// that growing it never copies what it already holds: the peak memory of a
// long export stays near the size of the body itself. Lines are written
// whole into the last chunk, which Tail hands out; a chunk that has reached
// its target size is closed, and the next line starts a new one.
#ifndef VORNET_EXPORTER_DOCUMENT_BODY_H_
#define VORNET_EXPORTER_DOCUMENT_BODY_H_

#include <cstddef>
#include <span>
#include <vector>

#include "runtime/text.h"

namespace vornet {

class DocumentBody {
 public:
  // The text that the next line is appended to. A writer may grow it by a
  // line, and shrink it back to where it found it, but must not touch what
  // stood there before.
  Text& Tail();

  // Drops every line. The chunks keep their memory for the lines to come, as
  // a cleared string keeps its capacity.
  void Clear();

  std::size_t size() const;
  bool empty() const { return size() == 0; }

  // The chunks in use, in order; joined, they are the body.
  std::span<const Text> chunks() const { return {chunks_.data(), used_}; }

  // The body appended to out.
  void AppendTo(Text& out) const;

 private:
  std::vector<Text> chunks_;
  std::size_t used_ = 0;  // chunks_[0, used_) hold the body; the rest are empty
};

}  // namespace vornet

#endif  // VORNET_EXPORTER_DOCUMENT_BODY_H_
