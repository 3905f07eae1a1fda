// The portable conversion: Windows-1252 from a table, UTF-8 exactly.
#include "vornet/runtime/code_page.h"
#include "vornet/runtime/text.h"
#include "runtime/utf16.h"
#include "runtime/windows_1252.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vornet {
namespace {

// The end of the run of ASCII units that starts at text[from].
std::size_t AsciiRunEnd(const char16_t* text, std::size_t from, std::size_t length) {
  std::size_t end = from;
#if defined(__SSE2__)
  // Eight units at a time: a unit is ASCII when its bits above the lowest
  // seven are all zero.
  const __m128i high_bits = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i zero = _mm_setzero_si128();
  while (end + 8 <= length) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + end));
    const int ascii = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, high_bits), zero));
    if (ascii != 0xFFFF) {
      return end + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(~ascii))) / 2;
    }
    end += 8;
  }
#endif
  while (end < length && text[end] < 0x80) ++end;
  return end;
}

}  // namespace

std::uint32_t SystemAnsiCodePage() { return kCodePageWindows1252; }

void AppendEncoded(std::uint32_t code_page, const char16_t* text, std::size_t length,
                   std::string& out) {
  // ASCII is the same byte in both code pages and makes up most documents,
  // so its runs are found eight units at a time and narrowed in a loop the
  // compiler vectorises; the rest goes through the code page's own
  // conversion. A surrogate pair stays in one run, since neither half is
  // ASCII.
  const bool utf8 = ResolveCodePage(code_page) == kCodePageUtf8;
  std::size_t i = 0;
  while (i < length) {
    std::size_t end = AsciiRunEnd(text, i, length);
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
      if (IsHighSurrogate(text[i]) && i + 1 < end && IsLowSurrogate(text[i + 1])) ++i;
      out.push_back(static_cast<char>(windows_1252::ByteOf(text[i])));
    }
  }
}

}  // namespace vornet
