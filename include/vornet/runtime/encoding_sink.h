// EncodingSink is the one place where text becomes bytes: a TextSink that
// encodes what it is given in a code page (code_page.h) and hands the bytes
// to a ByteSink in pieces of bounded size, so that encoding a long text
// takes a fixed amount of memory however the text is cut into Writes. A
// surrogate pair cut between two Writes still encodes as one character.
#ifndef VORNET_RUNTIME_ENCODING_SINK_H_
#define VORNET_RUNTIME_ENCODING_SINK_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "vornet/runtime/code_page.h"
#include "vornet/runtime/sink.h"
#include "vornet/vornet_export.h"

namespace vornet {

// An encoding beyond the code pages (export/iconv_charset.h): appends the
// bytes of text[0, length), which never ends inside a surrogate pair and
// holds only characters the encoding has.
class VORNET_API TextEncoder {
 public:
  TextEncoder() = default;
  TextEncoder(const TextEncoder&) = delete;
  TextEncoder& operator=(const TextEncoder&) = delete;
  virtual ~TextEncoder() = default;

  virtual void Encode(const char16_t* text, std::size_t length, std::string& out) = 0;
};

class VORNET_API EncodingSink final : public TextSink {
 public:
  // The code page is resolved here: kCodePageAnsi takes the process-wide
  // code page as it stands now. Raises 5 for a code page that
  // CheckCodePage refuses.
  EncodingSink(ByteSink& bytes, std::uint32_t code_page);
  // Encodes through encoder, which must outlive the sink. To its writer the
  // sink takes Unicode text (EncodingCodePage is UTF-8's): the encoder's
  // caller sees to the characters it lacks.
  EncodingSink(ByteSink& bytes, TextEncoder& encoder);

  // Encodes text, writing bytes on to the byte sink whenever a piece is
  // full; raises what the byte sink raises.
  void Write(const char16_t* text, std::size_t length) override;

  // Writes on what is still held, a high surrogate kept for the next Write
  // included (encoded alone). Call it at the end of the document.
  void Flush();

  std::uint32_t code_page() const { return code_page_; }
  std::optional<std::uint32_t> EncodingCodePage() const override { return code_page_; }

 private:
  // Characters encoded per piece, and so at most a few times this many bytes
  // held: large enough that the byte sink's calls cost little.
  static constexpr std::size_t kPieceCharacters = 32 * 1024;

  void Encode(const char16_t* text, std::size_t length);
  void WriteHeld();

  ByteSink& bytes_;
  std::uint32_t code_page_;
  TextEncoder* encoder_ = nullptr;  // none: the code page's
  char16_t pending_high_ = 0;  // a high surrogate that ended the last Write
  std::string held_;           // encoded bytes not yet written on
};

}  // namespace vornet

#endif  // VORNET_RUNTIME_ENCODING_SINK_H_
