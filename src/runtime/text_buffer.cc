#include "vornet/runtime/text_buffer.h"

#include <algorithm>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace vornet {
namespace {

// From this size on, a buffer is aligned to it and, on Linux, offered to the
// kernel for transparent huge pages. A large document body is written once
// from end to end, and on a virtual machine the first touch of each 4 KiB
// page costs more than the writing; a 2 MiB page takes 512 of those faults
// at once.
constexpr std::size_t kLargeBytes = std::size_t{2} << 20;

bool IsLarge(std::size_t capacity) { return capacity * sizeof(char16_t) >= kLargeBytes; }

}  // namespace

TextBuffer::Units TextBuffer::AllocateUnits(std::size_t capacity) {
  if (!IsLarge(capacity)) {
    // Default-initialised: the units past size_ are written before they are read.
    return Units(new char16_t[capacity], Release{capacity});
  }
  void* block = ::operator new (capacity * sizeof(char16_t), std::align_val_t{kLargeBytes});
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Advice only: where huge pages are off or short, the block stays as it is.
  madvise(block, capacity * sizeof(char16_t), MADV_HUGEPAGE);
#endif
  return Units(static_cast<char16_t*>(block), Release{capacity});
}

void TextBuffer::Release::operator()(char16_t* units) const {
  if (!IsLarge(capacity)) {
    delete[] units;
    return;
  }
  ::operator delete (units, std::align_val_t{kLargeBytes});
}

void TextBuffer::Grow(std::size_t count) {
  if (count > static_cast<std::size_t>(-1) / sizeof(char16_t) - size_) throw std::bad_alloc();
  Reallocate(std::max({size_ + count, capacity_ * 2, std::size_t{64}}));
}

void TextBuffer::Reallocate(std::size_t capacity) {
  Units larger = AllocateUnits(capacity);
  if (size_ != 0) std::memcpy(larger.get(), data_.get(), size_ * sizeof(char16_t));
  data_ = std::move(larger);
  capacity_ = capacity;
}

void TextBuffer::AppendLong(std::u16string_view text) {
  if (spill_ == nullptr) {
    CopyUnits(text, Extend(text.size()));
    return;
  }
  while (!text.empty()) {
    const std::size_t piece = std::min(text.size(), kPieceUnits);
    CopyUnits(text.substr(0, piece), Extend(piece));
    text.remove_prefix(piece);
    OfferToSpill();
  }
}

void AppendFromUtf8InPieces(std::string_view utf8, TextBuffer& out) {
  while (!utf8.empty()) {
    std::size_t piece = std::min(utf8.size(), TextBuffer::kPieceUnits);
    // A piece ends before a character's first byte, so that no sequence is
    // cut; bytes that only continue (a bad sequence) are marked alike
    // wherever the cut falls.
    if (piece < utf8.size()) {
      std::size_t cut = piece;
      while (cut > piece - 4 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;
      if ((static_cast<unsigned char>(utf8[cut]) & 0xC0) != 0x80) piece = cut;
    }
    const std::size_t at = out.size();
    char16_t* const start = out.Extend(piece);
    out.Truncate(at + static_cast<std::size_t>(
                          DecodeUtf8MarkingFaults(utf8.substr(0, piece), start) - start));
    utf8.remove_prefix(piece);
    out.OfferToSpill();
  }
}

}  // namespace vornet
