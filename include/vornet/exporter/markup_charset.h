// MarkupCharset says which characters a well-formed document may hold as
// they are: every character XML allows when the document is written as
// UTF-8, only those Windows-1252 has when it is written in that code page,
// and only ASCII in any other code page (a Windows system's own, such as
// 1251), whose bytes the library has no table for: the document is then
// ASCII, which every such code page writes as it is and which is UTF-8 as
// well, so the declaration that names no encoding stays true. The rest are
// written as character references in text and as escapes in names, so that
// nothing turns into "?" or a look-alike.
#ifndef VORNET_EXPORTER_MARKUP_CHARSET_H_
#define VORNET_EXPORTER_MARKUP_CHARSET_H_

#include <cstdint>

#include "vornet/runtime/code_page.h"

namespace vornet {

enum class MarkupCharset : std::uint8_t { kUnicode, kWindows1252, kAscii };

// The charset of a document encoded in code_page (resolved: not kCodePageAnsi).
inline MarkupCharset MarkupCharsetFor(std::uint32_t code_page) {
  if (code_page == kCodePageUtf8) return MarkupCharset::kUnicode;
  return code_page == kCodePageWindows1252 ? MarkupCharset::kWindows1252 : MarkupCharset::kAscii;
}

// Whether the charset writes the character as it is; c is a character of
// the BMP that XML allows, not a surrogate.
inline bool CharsetHolds(MarkupCharset charset, char16_t c) {
  switch (charset) {
    case MarkupCharset::kUnicode:
      return true;
    case MarkupCharset::kWindows1252:
      return Windows1252Has(c);
    case MarkupCharset::kAscii:
      return c < 0x80;
  }
  return false;
}

}  // namespace vornet

#endif  // VORNET_EXPORTER_MARKUP_CHARSET_H_
