/*
 * Keeps the body in chunks that outlive Clear: NextChunk hands out an emptied one first and
 * allocates only when none is left.
 */
#include "vornet/exporter/document_body.h"

#include <algorithm>

namespace vornet {

TextBuffer& DocumentBody::NextChunk() {
  if (used_ == chunks_.size()) {
    // Each new chunk doubles the reserve, to 64 times the first at the seventh, unless
    // kLargestChunkCharacters caps it.
    const std::size_t shift = std::min<std::size_t>(chunks_.size(), 6);
    chunks_.emplace_back();
    chunks_.back().reserve(std::min(kFirstChunkCharacters << shift, kLargestChunkCharacters));
  }
  return chunks_[used_++];
}

void DocumentBody::Clear() {
  for (std::size_t i = 0; i < used_; ++i) chunks_[i].clear();
  used_ = 0;
}

std::size_t DocumentBody::size() const {
  std::size_t total = 0;
  for (const TextBuffer& chunk : chunks()) total += chunk.size();
  return total;
}

void DocumentBody::AppendTo(Text& out) const {
  out.reserve(out.size() + size());
  for (const TextBuffer& chunk : chunks()) out += chunk.view();
}

}  // namespace vornet
