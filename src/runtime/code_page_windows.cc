// The Windows conversion: the platform's own, for whatever code page is
// selected, so that a file holds what the system's file output would write.
#include <windows.h>

#include "vornet/runtime/code_page.h"
#include "vornet/runtime/runtime_errors.h"
#include "runtime/utf16.h"

namespace vornet {
namespace {

// Characters handed to the platform per call, so that a count always fits
// its int; a surrogate pair is never split.
constexpr std::size_t kPieceCharacters = std::size_t{1} << 20;

}  // namespace

std::uint32_t SystemAnsiCodePage() { return GetACP(); }

void AppendEncoded(std::uint32_t code_page_number, const char16_t* text, std::size_t length,
                   std::string& out) {
  const UINT code_page = ResolveCodePage(code_page_number);
  while (length > 0) {
    std::size_t count = length < kPieceCharacters ? length : kPieceCharacters;
    if (count < length && IsHighSurrogate(text[count - 1])) --count;
    const auto* wide = reinterpret_cast<const wchar_t*>(text);
    const int wide_count = static_cast<int>(count);
    // No flags and no default character: the platform's best-fit mapping,
    // and its own replacement for what the code page lacks.
    const int size =
        WideCharToMultiByte(code_page, 0, wide, wide_count, nullptr, 0, nullptr, nullptr);
    if (size <= 0) throw RuntimeError(kInvalidProcedureCall);
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(size));
    WideCharToMultiByte(code_page, 0, wide, wide_count, out.data() + at, size, nullptr, nullptr);
    text += count;
    length -= count;
  }
}

}  // namespace vornet
