#include "exporter/document_body.h"

namespace vornet {
namespace {

// A chunk is closed once it holds this many characters (512 KiB). The
// reserve above it takes the line that crosses the mark without a copy,
// unless the line is longer than the reserve.
constexpr std::size_t kChunkCharacters = 256 * 1024;
constexpr std::size_t kChunkReserve = 8 * 1024;

}  // namespace

Text& DocumentBody::Tail() {
  if (used_ == 0 || chunks_[used_ - 1].size() >= kChunkCharacters) {
    if (used_ == chunks_.size()) {
      chunks_.emplace_back();
      chunks_.back().reserve(kChunkCharacters + kChunkReserve);
    }
    ++used_;
  }
  return chunks_[used_ - 1];
}

void DocumentBody::Clear() {
  for (std::size_t i = 0; i < used_; ++i) chunks_[i].clear();
  used_ = 0;
}

std::size_t DocumentBody::size() const {
  std::size_t total = 0;
  for (const Text& chunk : chunks()) total += chunk.size();
  return total;
}

void DocumentBody::AppendTo(Text& out) const {
  out.reserve(out.size() + size());
  for (const Text& chunk : chunks()) out += chunk;
}

}  // namespace vornet
