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
// becomes U+FFFD and is counted. Under MarkupCharset::kWindows1252 a
// character that code page lacks becomes one reference of its code point.
#ifndef VORNET_EXPORTER_MARKUP_ESCAPE_H_
#define VORNET_EXPORTER_MARKUP_ESCAPE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "exporter/markup_charset.h"
#include "runtime/text_buffer.h"

namespace vornet {

enum class MarkupContext : std::uint8_t { kContent, kAttribute, kCData };

// The characters that one call replaced by U+FFFD: how many, and the first
// of them (its code point, or the unit of a lone surrogate).
struct Replacements {
  std::size_t count = 0;
  char32_t first = 0;
};

// The position of the first unit of text that needs more than a copy in
// that context, or text.size() when the whole text is written as it is.
std::size_t FindMarkupWork(std::u16string_view text, MarkupContext context, MarkupCharset charset);

// Appends text in its form for the context. For kCData that is the whole
// section, "<![CDATA[" to "]]>". Adds what it replaced to replacements.
void AppendMarkup(std::u16string_view text, MarkupContext context, MarkupCharset charset,
                  TextBuffer& out, Replacements& replacements);

}  // namespace vornet

#endif  // VORNET_EXPORTER_MARKUP_ESCAPE_H_
