// TextBuffer is a growable run of UTF-16 code units that the hot path of an
// export writes through pointers. Extend hands out room at the end without
// filling it first, so a writer that knows how much it will write pays one
// capacity test and no initialisation; std::u16string can only grow by
// filling or copying. Growth doubles the capacity, so appending is amortised
// constant time. Large buffers (2 MiB and more) are placed so that the
// system can back them with huge pages, where it offers them.
//
// A buffer may have a TextSpill: a writer of a long text (the appends of
// many units here, AppendFromUtf8, AppendBase64) then writes it in pieces
// and offers the buffer to the spill after each, so that a reader of the
// buffer can hand the text on as it comes instead of holding all of it.
#ifndef VORNET_RUNTIME_TEXT_BUFFER_H_
#define VORNET_RUNTIME_TEXT_BUFFER_H_

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

#include "vornet/runtime/text.h"
#include "vornet/vornet_export.h"

namespace vornet {

class TextBuffer;

// Takes text out of a TextBuffer while it is being written: Spill may hand
// on any part of the buffer's text, leaving the rest (which it moves to the
// start) for what is written next. It may raise; the write then stops.
class TextSpill {
 public:
  virtual void Spill(TextBuffer& text) = 0;

 protected:
  ~TextSpill() = default;
};

class VORNET_API TextBuffer {
 public:
  TextBuffer() = default;
  // A buffer moved from is empty, without capacity or spill, and usable
  // again.
  TextBuffer(TextBuffer&& other) noexcept
      : data_(std::move(other.data_)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)),
        spill_(std::exchange(other.spill_, nullptr)) {}
  TextBuffer& operator=(TextBuffer&& other) noexcept {
    data_ = std::move(other.data_);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    spill_ = std::exchange(other.spill_, nullptr);
    return *this;
  }
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::size_t capacity() const { return capacity_; }
  const char16_t* data() const { return data_.get(); }
  char16_t* data() { return data_.get(); }
  std::u16string_view view() const { return {data_.get(), size_}; }

  // Empties the buffer; the capacity stays for what is written next.
  void clear() { size_ = 0; }

  // Makes room for at least `total` code units in all.
  void reserve(std::size_t total) {
    if (total > capacity_) Reallocate(total);
  }

  // Grows the size by count and returns where the new units start; they
  // hold nothing defined until the caller writes them.
  char16_t* Extend(std::size_t count) {
    if (capacity_ - size_ < count) Grow(count);
    char16_t* at = data_.get() + size_;
    size_ += count;
    return at;
  }

  // Cuts the buffer back to `size` units, no more than it holds.
  void Truncate(std::size_t size) { size_ = size; }

  void Append(char16_t c) { *Extend(1) = c; }
  void Append(std::u16string_view text) {
    if (text.size() > kPieceUnits) [[unlikely]]
      return AppendLong(text);
    CopyUnits(text, Extend(text.size()));
  }

  // The spill that long writes offer the buffer to (none: nullptr). Not
  // owned; it must outlive its setting.
  void SetSpill(TextSpill* spill) { spill_ = spill; }
  bool Spills() const { return spill_ != nullptr; }
  // Offers the buffer to its spill once it holds kSpillUnits or more; a
  // writer of a long text calls it after each piece of kPieceUnits.
  void OfferToSpill() {
    if (spill_ != nullptr && size_ >= kSpillUnits) spill_->Spill(*this);
  }
  static constexpr std::size_t kPieceUnits = std::size_t{1} << 16;
  static constexpr std::size_t kSpillUnits = std::size_t{1} << 20;

  // Appends a string literal, less its terminating NUL. Its length is known
  // here, so its copy is a fixed one.
  template <std::size_t N>
  void AppendLiteral(const char16_t (&literal)[N]) {
    std::memcpy(Extend(N - 1), literal, (N - 1) * sizeof(char16_t));
  }

  // Copies text to `to` and returns the end of the copy. Most of what an
  // export copies (names, numbers, short values) is a few units long, where
  // a call to the library's copy costs more than the copy itself: each short
  // length gets a copy of fixed size, which compiles to register moves.
  //
  // When the text is a literal of known size, GCC checks every arm of the
  // switch against that size, including those the size rules out, and warns
  // of reads past its end that cannot happen; those warnings are off here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
  static char16_t* CopyUnits(std::u16string_view text, char16_t* to) {
    const char16_t* from = text.data();
    switch (text.size()) {
      case 0:
        return to;
      case 1:
        return CopyFixed<1>(from, to);
      case 2:
        return CopyFixed<2>(from, to);
      case 3:
        return CopyFixed<3>(from, to);
      case 4:
        return CopyFixed<4>(from, to);
      case 5:
        return CopyFixed<5>(from, to);
      case 6:
        return CopyFixed<6>(from, to);
      case 7:
        return CopyFixed<7>(from, to);
      case 8:
        return CopyFixed<8>(from, to);
      default:
        std::memcpy(to, from, text.size() * sizeof(char16_t));
        return to + text.size();
    }
  }

 private:
  template <std::size_t N>
  static char16_t* CopyFixed(const char16_t* from, char16_t* to) {
    std::memcpy(to, from, N * sizeof(char16_t));
    return to + N;
  }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

  // Out of line: the growth path is rare, and keeping it out keeps Extend
  // small enough to inline everywhere.
  void Grow(std::size_t count);
  void Reallocate(std::size_t capacity);
  // Append for a text longer than a piece: in pieces when the buffer
  // spills, else in one copy.
  void AppendLong(std::u16string_view text);

  // Frees what AllocateUnits gave; the capacity says how it was placed.
  struct Release {
    Release() noexcept : capacity(0) {}
    explicit Release(std::size_t units) noexcept : capacity(units) {}
    void operator()(char16_t* units) const;
    std::size_t capacity;
  };
  using Units = std::unique_ptr<char16_t[], Release>;
  static Units AllocateUnits(std::size_t capacity);

  Units data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;  // data_ holds capacity_ units, the first size_ written
  TextSpill* spill_ = nullptr;
};

// The two sinks that text is appended to, behind one pair of calls, so that
// one formatting routine serves the public Text forms and the hot path.
inline char16_t* ExtendText(Text& out, std::size_t count) {
  const std::size_t at = out.size();
  out.resize(at + count);
  return out.data() + at;
}
inline char16_t* ExtendText(TextBuffer& out, std::size_t count) { return out.Extend(count); }
inline void TruncateText(Text& out, std::size_t size) { out.resize(size); }
inline void TruncateText(TextBuffer& out, std::size_t size) { out.Truncate(size); }
inline void AppendToText(Text& out, std::u16string_view text) { out += text; }
inline void AppendToText(TextBuffer& out, std::u16string_view text) { out.Append(text); }

// Appends the UTF-8 text of a value decoded as DecodeUtf8MarkingFaults
// decodes it (a bad sequence marked, for the document to report), straight
// into out: room for one unit per byte is taken, the text decoded into it
// and the rest given back, so a value costs no copy and, once out has
// grown, no allocation. Every source decodes its values' text through this.
// A long text goes into a spilling TextBuffer in pieces, each ending at a
// character's first byte.
VORNET_API void AppendFromUtf8InPieces(std::string_view utf8, TextBuffer& out);
template <typename Out>
void AppendFromUtf8(std::string_view utf8, Out& out) {
  if constexpr (std::is_same_v<Out, TextBuffer>) {
    if (utf8.size() > TextBuffer::kPieceUnits && out.Spills()) [[unlikely]]
      return AppendFromUtf8InPieces(utf8, out);
  }
  const std::size_t at = out.size();
  char16_t* const start = ExtendText(out, utf8.size());
  TruncateText(out,
               at + static_cast<std::size_t>(DecodeUtf8MarkingFaults(utf8, start) - start));
}

}  // namespace vornet

#endif  // VORNET_RUNTIME_TEXT_BUFFER_H_
