// CharsetSink encodes a document in an IconvCharset (iconv_charset.h), as
// EncodingSink does in a code page: text in, bytes out to a ByteSink in
// pieces of bounded size, a surrogate pair cut between two Writes kept
// whole. UTF-16 begins with its byte-order mark. The text must hold only
// characters the charset has (CharsetFallbackSink in front sees to that);
// to the writer before it, it is a sink of Unicode text.
#ifndef VORNET_EXPORT_CHARSET_SINK_H_
#define VORNET_EXPORT_CHARSET_SINK_H_

#include <cstddef>
#include <string>

#include "export/iconv_charset.h"
#include "runtime/code_page.h"
#include "runtime/sink.h"

namespace vornet {

class CharsetSink final : public TextSink {
 public:
  CharsetSink(ByteSink& bytes, IconvCharset& charset);

  // Raises what the byte sink raises.
  void Write(const char16_t* text, std::size_t length) override;
  // Writes on what is still held. Call it at the end of the document.
  void Flush();

  std::optional<std::uint32_t> EncodingCodePage() const override { return kCodePageUtf8; }

 private:
  static constexpr std::size_t kPieceCharacters = 32 * 1024;

  void WriteHeld();

  ByteSink& bytes_;
  IconvCharset& charset_;
  bool started_ = false;
  char16_t pending_high_ = 0;
  std::string held_;
};

}  // namespace vornet

#endif  // VORNET_EXPORT_CHARSET_SINK_H_
