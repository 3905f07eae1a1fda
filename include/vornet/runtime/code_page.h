// The 8-bit code page that stands for the system's ANSI code page. It decides
// two things: which characters are blank (their code is 32 or less) and how
// text is encoded when it is written to a file. One setting per process: on
// Windows the system's ANSI code page, elsewhere Windows-1252, unless
// changed; a writer may name its own code page instead
// (clsVornet::SetOutputCodePage), which changes only the encoding. On Windows
// the encoding is the platform's own conversion.
#ifndef VORNET_RUNTIME_CODE_PAGE_H_
#define VORNET_RUNTIME_CODE_PAGE_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "vornet/vornet_export.h"

namespace vornet {

inline constexpr std::uint32_t kCodePageWindows1252 = 1252;
inline constexpr std::uint32_t kCodePageUtf8 = 65001;
// Stands for whichever code page SetAnsiCodePage selected when text is
// encoded, so that a writer set to it follows the process-wide setting.
inline constexpr std::uint32_t kCodePageAnsi = 0;

// The code page that the process starts with: the system's ANSI code page
// on Windows (GetACP), 1252 elsewhere.
VORNET_API std::uint32_t SystemAnsiCodePage();

// Selects the process-wide ANSI code page: 1252, 65001 or the system's. Any
// other number raises XmlError 5 "Invalid procedure call or argument" and
// changes nothing.
VORNET_API void SetAnsiCodePage(std::uint32_t code_page);
VORNET_API std::uint32_t AnsiCodePage();

// The character's code in the ANSI code page as a signed 16-bit number, as the
// runtime's character-code function gives it. Under 1252 a character that the
// code page lacks, and a lone surrogate, give 63 ("?"). Under 65001 a
// character outside ASCII gives its first UTF-8 byte, so it is never blank.
// Any other code page (a Windows system's) is read as 1252 here.
VORNET_API std::int16_t AnsiCharCode(char16_t c);

// Whether Windows-1252 has a byte for the character (a surrogate: never).
VORNET_API bool Windows1252Has(char16_t c);

// Raises XmlError 5 "Invalid procedure call or argument" unless code_page is
// 1252, 65001, the system's or kCodePageAnsi.
VORNET_API void CheckCodePage(std::uint32_t code_page);

// The code page that text is encoded in: code_page itself, or the ANSI code
// page for kCodePageAnsi.
VORNET_API std::uint32_t ResolveCodePage(std::uint32_t code_page);

// Appends text[0, length) encoded in the code page to out (one that
// CheckCodePage accepts). Under 1252 characters the code page lacks become
// "?"; a surrogate pair becomes one "?". Under 65001 the text is UTF-8 and
// nothing is lost. On Windows the platform converts instead
// (WideCharToMultiByte): a character that the code page lacks becomes its
// nearest equivalent where the platform has one (é is e in 1251), otherwise
// "?".
VORNET_API void AppendEncoded(std::uint32_t code_page, const char16_t* text, std::size_t length,
                              std::string& out);

// AppendEncoded in the ANSI code page.
inline void AppendAnsi(const char16_t* text, std::size_t length, std::string& out) {
  AppendEncoded(kCodePageAnsi, text, length, out);
}

}  // namespace vornet

#endif  // VORNET_RUNTIME_CODE_PAGE_H_
