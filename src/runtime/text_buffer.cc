#include "runtime/text_buffer.h"

#include <algorithm>
#include <new>
#include <utility>

namespace vornet {

void TextBuffer::Grow(std::size_t count) {
  if (count > static_cast<std::size_t>(-1) / sizeof(char16_t) - size_) throw std::bad_alloc();
  Reallocate(std::max({size_ + count, capacity_ * 2, std::size_t{64}}));
}

void TextBuffer::Reallocate(std::size_t capacity) {
  // Default-initialised: the units past size_ are written before they are read.
  std::unique_ptr<char16_t[]> larger(new char16_t[capacity]);
  if (size_ != 0) std::memcpy(larger.get(), data_.get(), size_ * sizeof(char16_t));
  data_ = std::move(larger);
  capacity_ = capacity;
}

}  // namespace vornet
