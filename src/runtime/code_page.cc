/*
 * Keeps one code page selection for the whole process and answers questions that depend on it,
 * falling back to the system's code page until a caller selects one.
 */
#include "vornet/runtime/code_page.h"

#include <atomic>

#include "vornet/runtime/runtime_errors.h"
#include "runtime/utf16.h"
#include "runtime/windows_1252.h"

namespace vornet {
namespace {

// 0 until a caller selects a code page: the process then has the system's.
std::atomic<std::uint32_t> g_code_page{0};

}  // namespace

// ByteOf answers "?" for a character the table lacks, so a genuine "?" has to be tested
// separately.
bool Windows1252Has(char16_t c) { return c == u'?' || windows_1252::ByteOf(c) != '?'; }

void SetAnsiCodePage(std::uint32_t code_page) {
  // kCodePageAnsi is not listed here, unlike in CheckCodePage, because ResolveCodePage turns it
  // into this very selection.
  if (code_page != kCodePageWindows1252 && code_page != kCodePageUtf8 &&
      code_page != SystemAnsiCodePage()) {
    throw RuntimeError(kInvalidProcedureCall);
  }
  // Relaxed order is enough, as no other data is published along with the number.
  g_code_page.store(code_page, std::memory_order_relaxed);
}

void CheckCodePage(std::uint32_t code_page) {
  if (code_page != kCodePageAnsi && code_page != kCodePageWindows1252 &&
      code_page != kCodePageUtf8 && code_page != SystemAnsiCodePage()) {
    throw RuntimeError(kInvalidProcedureCall);
  }
}

std::uint32_t ResolveCodePage(std::uint32_t code_page) {
  return code_page == kCodePageAnsi ? AnsiCodePage() : code_page;
}

std::uint32_t AnsiCodePage() {
  const std::uint32_t selected = g_code_page.load(std::memory_order_relaxed);
  return selected != 0 ? selected : SystemAnsiCodePage();
}

std::int16_t AnsiCharCode(char16_t c) {
  if (c < 0x80) return static_cast<std::int16_t>(c);
  if (AnsiCodePage() == kCodePageUtf8) {
    // The lead byte of the UTF-8 form: U+00E9 gives 0xC3 here, and U+20AC gives 0xE2 below.
    if (c < 0x800) return static_cast<std::int16_t>(0xC0 | (c >> 6));
    if (IsHighSurrogate(c)) return 0xF0;
    return static_cast<std::int16_t>(0xE0 | (c >> 12));
  }
  return windows_1252::ByteOf(c);
}

}  // namespace vornet
