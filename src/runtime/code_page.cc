#include "runtime/code_page.h"

#include <atomic>

#include "runtime/runtime_errors.h"
#include "runtime/text.h"

namespace vornet {
namespace {

std::atomic<std::uint32_t> g_code_page{kCodePageWindows1252};

// Windows-1252 bytes 0x80 to 0x9F; 0 marks the five bytes the code page leaves
// undefined. Every other byte of the code page is its own Unicode code point.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The 1252 byte for c, or '?' when the code page lacks it.
unsigned char To1252(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
  for (int i = 0; i < 32; ++i) {
    if (kHighControls[i] == c) return static_cast<unsigned char>(0x80 + i);
  }
  return '?';
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

bool Windows1252Has(char16_t c) { return c == u'?' || To1252(c) != '?'; }

void SetAnsiCodePage(std::uint32_t code_page) {
  if (code_page != kCodePageWindows1252 && code_page != kCodePageUtf8) {
    throw RuntimeError(kInvalidProcedureCall);
  }
  g_code_page.store(code_page, std::memory_order_relaxed);
}

void CheckCodePage(std::uint32_t code_page) {
  if (code_page != kCodePageAnsi && code_page != kCodePageWindows1252 &&
      code_page != kCodePageUtf8) {
    throw RuntimeError(kInvalidProcedureCall);
  }
}

std::uint32_t ResolveCodePage(std::uint32_t code_page) {
  return code_page == kCodePageAnsi ? AnsiCodePage() : code_page;
}

std::uint32_t AnsiCodePage() { return g_code_page.load(std::memory_order_relaxed); }

std::int16_t AnsiCharCode(char16_t c) {
  if (c < 0x80) return static_cast<std::int16_t>(c);
  if (AnsiCodePage() == kCodePageUtf8) {
    if (c < 0x800) return static_cast<std::int16_t>(0xC0 | (c >> 6));
    if (IsHighSurrogate(c)) return 0xF0;
    return static_cast<std::int16_t>(0xE0 | (c >> 12));
  }
  return To1252(c);
}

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
      if (IsHighSurrogate(text[i]) && i + 1 < end && IsLowSurrogate(text[i + 1])) ++i;
      out.push_back(static_cast<char>(To1252(text[i])));
    }
  }
}

}  // namespace vornet
