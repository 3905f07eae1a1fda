// Text in a well-formed document: element content, attribute values between
// single quotes, and CDATA sections. Each form writes every character so
// that a reader gets it back exactly:
// - content: "&", "<", ">" as references, CR as "&#13;" (a reader turns a
//   raw CR LF into LF);
// - attribute values: "&", "<", "'" as references, TAB, LF and CR as
//   "&#9;", "&#10;", "&#13;" (a reader turns them into spaces);
// - CDATA: the text inside "<![CDATA[" and "]]>", each "]]>" split across
//   two sections, and each CR, like every reference, between two sections.
// A character that XML 1.0 cannot carry at all (U+0000 to U+0008, U+000B,
// U+000C, U+000E to U+001F, U+FFFE, U+FFFF, a surrogate without its pair)
// becomes U+FFFD and is counted. A character that the charset lacks
// (Windows-1252's, or anything beyond ASCII under kAscii) becomes one
// reference of its code point.
#ifndef VORNET_EXPORTER_MARKUP_ESCAPE_H_
#define VORNET_EXPORTER_MARKUP_ESCAPE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vornet/exporter/markup_charset.h"
#include "vornet/runtime/text_buffer.h"
#include "vornet/vornet_export.h"

namespace vornet {

enum class MarkupContext : std::uint8_t { kContent, kAttribute, kCData };

// The characters that one call replaced by U+FFFD: how many, and the first
// of them (its code point, or the unit of a lone surrogate).
struct Replacements {
  std::size_t count = 0;
  char32_t first = 0;
};

namespace markup_escape_internal {

// One bit per context: the units below 256 that need work there. kLatin1Gap
// marks U+0080 to U+009F, which Windows-1252 lacks (its bytes 0x80 to 0x9F
// are other characters), so they need work only under that charset;
// kBeyondAscii marks U+0080 to U+00FF, which need work under kAscii.
inline constexpr std::uint8_t kInContent = 1 << static_cast<int>(MarkupContext::kContent);
inline constexpr std::uint8_t kInAttribute = 1 << static_cast<int>(MarkupContext::kAttribute);
inline constexpr std::uint8_t kInCData = 1 << static_cast<int>(MarkupContext::kCData);
inline constexpr std::uint8_t kLatin1Gap = 1 << 3;
inline constexpr std::uint8_t kBeyondAscii = 1 << 4;
// The bits that a charset adds to every context's, by MarkupCharset.
inline constexpr std::uint8_t kCharsetWork[3] = {0, kLatin1Gap, kBeyondAscii};

inline constexpr std::array<std::uint8_t, 256> kWork = [] {
  std::array<std::uint8_t, 256> table{};
  constexpr std::uint8_t kEverywhere = kInContent | kInAttribute | kInCData;
  for (int c = 0; c < 0x20; ++c) table[c] = kEverywhere;  // not allowed at all
  table['\t'] = kInAttribute;
  table['\n'] = kInAttribute;
  table['\r'] = kEverywhere;
  table['&'] = kInContent | kInAttribute;
  table['<'] = kInContent | kInAttribute;
  table['>'] = kInContent;
  table['\''] = kInAttribute;
  table[']'] = kInCData;
  for (int c = 0x80; c < 0xA0; ++c) table[c] = kLatin1Gap | kBeyondAscii;
  for (int c = 0xA0; c < 0x100; ++c) table[c] = kBeyondAscii;
  return table;
}();

// Whether the unit needs work. Under Unicode only surrogates, U+FFFE and
// U+FFFF need it above U+00FF, so everything from U+0100 to U+D7FF passes
// on one compare; under the other charsets every unit above U+00FF goes to
// the writer, which keeps the few that Windows-1252 has.
inline bool NeedsWork(char16_t c, MarkupContext context, MarkupCharset charset) {
  if (c >= 0x100) return c >= (charset == MarkupCharset::kUnicode ? 0xD800 : 0x100);
  const auto mask = static_cast<std::uint8_t>((1 << static_cast<int>(context)) |
                                              kCharsetWork[static_cast<int>(charset)]);
  return (kWork[c] & mask) != 0;
}

// FindMarkupWork for texts of eight units and more, which it scans in blocks.
VORNET_API std::size_t FindMarkupWorkInBlocks(std::u16string_view text, MarkupContext context,
                                              MarkupCharset charset);

}  // namespace markup_escape_internal

// The position of the first unit of text that needs more than a copy in
// that context, or text.size() when the whole text is written as it is.
// Short texts, most values, are scanned inline: the call would cost more.
inline std::size_t FindMarkupWork(std::u16string_view text, MarkupContext context,
                                  MarkupCharset charset) {
  if (text.size() >= 8) {
    return markup_escape_internal::FindMarkupWorkInBlocks(text, context, charset);
  }
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (markup_escape_internal::NeedsWork(text[at], context, charset)) return at;
  }
  return text.size();
}

// Appends text in its form for the context. For kCData that is the whole
// section, "<![CDATA[" to "]]>". Adds what it replaced to replacements.
// plain, when given, is a length of text known to need no work (what
// FindMarkupWork returned), so that it is not scanned again.
VORNET_API void AppendMarkup(std::u16string_view text, MarkupContext context, MarkupCharset charset,
                             TextBuffer& out, Replacements& replacements, std::size_t plain = 0);

// AppendMarkup for one piece of a longer text written piece by piece: the
// same units, but a CDATA section is neither opened nor closed here. A
// piece ends where WritablePieceLength (field_line.h) lets it. plain as for
// AppendMarkup.
VORNET_API void AppendMarkupPiece(std::u16string_view piece, MarkupContext context,
                                  MarkupCharset charset, TextBuffer& out,
                                  Replacements& replacements, std::size_t plain = 0);

// Appends the reference of a character, "&#xHHHH;", as the context can hold
// it: inside a CDATA section between two sections.
void AppendCharacterReference(char32_t code, MarkupContext context, TextBuffer& out);

}  // namespace vornet

#endif  // VORNET_EXPORTER_MARKUP_ESCAPE_H_
