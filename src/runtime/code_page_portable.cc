// The portable conversion: Windows-1252 from a table, UTF-8 exactly.
#include "runtime/code_page.h"
#include "runtime/text.h"
#include "runtime/windows_1252.h"

namespace vornet {

std::uint32_t SystemAnsiCodePage() { return kCodePageWindows1252; }

void AppendEncoded(std::uint32_t code_page, const char16_t* text, std::size_t length,
                   std::string& out) {
  // ASCII is the same byte in both code pages and makes up most documents,
  // so its runs are narrowed in a tight loop; the rest goes through the code
  // page's own conversion. A surrogate pair stays in one run, since neither
  // half is ASCII.
  const bool utf8 = ResolveCodePage(code_page) == kCodePageUtf8;
  std::size_t i = 0;
  while (i < length) {
    std::size_t end = i;
    while (end < length && text[end] < 0x80) ++end;
    const std::size_t at = out.size();
    out.resize(at + (end - i));
    char* to = out.data() + at;
    for (; i < end; ++i) *to++ = static_cast<char>(text[i]);

    while (end < length && text[end] >= 0x80) ++end;
    if (utf8) {
      AppendUtf8(text + i, end - i, out);
      i = end;
      continue;
    }
    for (; i < end; ++i) {
      if (windows_1252::IsHighSurrogate(text[i]) && i + 1 < end &&
          windows_1252::IsLowSurrogate(text[i + 1]))
        ++i;
      out.push_back(static_cast<char>(windows_1252::ByteOf(text[i])));
    }
  }
}

}  // namespace vornet
