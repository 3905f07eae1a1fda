/*
 * Encodes UTF-16 text into held_ and passes it to the byte sink once at least kPieceCharacters
 * bytes have gathered. A high surrogate that ends a Write waits in pending_high_ for the next one,
 * and Flush encodes it alone if nothing followed.
 */
#include "export/charset_sink.h"

#include "runtime/utf16.h"

namespace vornet {

CharsetSink::CharsetSink(ByteSink& bytes, IconvCharset& charset)
    : bytes_(bytes), charset_(charset) {
  held_.reserve(kPieceCharacters * 2);
}

void CharsetSink::Write(const char16_t* text, std::size_t length) {
  if (!started_) {
    started_ = true;
    if (charset_.utf16()) held_.append("\xFF\xFE");
  }
  if (length == 0) return;
  if (pending_high_ != 0) {
    const char16_t pair[2] = {pending_high_, text[0]};
    pending_high_ = 0;
    const bool completes = IsLowSurrogate(text[0]);
    charset_.Encode(pair, completes ? 2 : 1, held_);
    if (completes) {
      ++text;
      --length;
    }
  }
  while (length > 0) {
    std::size_t count = length < kPieceCharacters ? length : kPieceCharacters;
    // A piece never ends between the halves of a pair: of 40000 units with a high surrogate at
    // index 32767, the first piece takes 32767 and the next begins with the pair.
    if (IsHighSurrogate(text[count - 1])) {
      if (count == length) {
        pending_high_ = text[count - 1];
        if (--count == 0) break;
      } else {
        --count;
      }
    }
    charset_.Encode(text, count, held_);
    if (held_.size() >= kPieceCharacters) WriteHeld();
    text += count;
    length -= count;
  }
}

void CharsetSink::Flush() {
  if (pending_high_ != 0) {
    const char16_t alone = pending_high_;
    pending_high_ = 0;
    charset_.Encode(&alone, 1, held_);
  }
  WriteHeld();
}

void CharsetSink::WriteHeld() {
  if (held_.empty()) return;
  // Empties held_ even when the sink raises, so a later Flush does not send the same bytes again.
  struct EmptyOnExit {
    std::string& held;
    ~EmptyOnExit() { held.clear(); }
  } empty_on_exit{held_};
  bytes_.Write(held_.data(), held_.size());
}

}  // namespace vornet
