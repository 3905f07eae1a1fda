#include "vornet/runtime/encoding_sink.h"

#include "runtime/utf16.h"

namespace vornet {

EncodingSink::EncodingSink(ByteSink& bytes, std::uint32_t code_page)
    : bytes_(bytes), code_page_((CheckCodePage(code_page), ResolveCodePage(code_page))) {
  held_.reserve(kPieceCharacters * 2);
}

EncodingSink::EncodingSink(ByteSink& bytes, TextEncoder& encoder)
    : bytes_(bytes), code_page_(kCodePageUtf8), encoder_(&encoder) {
  held_.reserve(kPieceCharacters * 2);
}

void EncodingSink::Write(const char16_t* text, std::size_t length) {
  if (length == 0) return;
  if (pending_high_ != 0) {
    // The pair is completed (or the surrogate is found alone) by encoding
    // it with the unit that follows.
    const char16_t pair[2] = {pending_high_, text[0]};
    pending_high_ = 0;
    const bool completes = !IsHighSurrogate(text[0]);
    Encode(pair, completes ? 2 : 1);
    if (completes) {
      ++text;
      --length;
    }
  }
  while (length > 0) {
    std::size_t count = length < kPieceCharacters ? length : kPieceCharacters;
    // A high surrogate at the end of a piece waits for its partner.
    if (IsHighSurrogate(text[count - 1])) {
      if (count == length) {
        pending_high_ = text[count - 1];
        if (--count == 0) break;
      } else {
        --count;
      }
    }
    Encode(text, count);
    text += count;
    length -= count;
  }
}

void EncodingSink::Flush() {
  if (pending_high_ != 0) {
    const char16_t alone = pending_high_;
    pending_high_ = 0;
    Encode(&alone, 1);
  }
  WriteHeld();
}

void EncodingSink::Encode(const char16_t* text, std::size_t length) {
  if (encoder_ != nullptr) [[unlikely]] {
    encoder_->Encode(text, length, held_);
  } else {
    AppendEncoded(code_page_, text, length, held_);
  }
  if (held_.size() >= kPieceCharacters) WriteHeld();
}

void EncodingSink::WriteHeld() {
  if (held_.empty()) return;
  // Emptied whether or not the byte sink raises, so that no byte is offered
  // twice; the capacity stays for the next piece.
  struct EmptyOnExit {
    std::string& held;
    ~EmptyOnExit() { held.clear(); }
  } empty_on_exit{held_};
  bytes_.Write(held_.data(), held_.size());
}

}  // namespace vornet
