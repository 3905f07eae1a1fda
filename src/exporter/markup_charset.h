// MarkupCharset says which characters a well-formed document may hold as
// they are: every character XML allows when the document is written as
// UTF-8, or only those Windows-1252 has when it is written in that code
// page; the rest are then written as character references in text and as
// escapes in names, so that nothing turns into "?".
#ifndef VORNET_EXPORTER_MARKUP_CHARSET_H_
#define VORNET_EXPORTER_MARKUP_CHARSET_H_

#include <cstdint>

#include "runtime/code_page.h"

namespace vornet {

enum class MarkupCharset : std::uint8_t { kUnicode, kWindows1252 };

inline MarkupCharset MarkupCharsetFor(std::uint32_t code_page) {
  return code_page == kCodePageWindows1252 ? MarkupCharset::kWindows1252 : MarkupCharset::kUnicode;
}

}  // namespace vornet

#endif  // VORNET_EXPORTER_MARKUP_CHARSET_H_
