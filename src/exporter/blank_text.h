// The two text procedures that decide what an element name is and how a tag
// writes it.
#ifndef VORNET_EXPORTER_BLANK_TEXT_H_
#define VORNET_EXPORTER_BLANK_TEXT_H_

#include <string_view>

#include "vornet/runtime/text.h"
#include "vornet/runtime/text_buffer.h"
#include "vornet/vornet_export.h"

namespace vornet {

// A character is blank when its ANSI character code is 32 or less: U+0000 to
// U+0020, and nothing else of ASCII. Outside ASCII no code page gives a code
// that low (1252 gives 128 and up or "?", UTF-8 a lead byte of 192 and up),
// so the test needs no look-up and runs inline on every tag character.
inline bool IsBlank(char16_t c) { return c <= 32; }

// The text without its blank characters at both ends.
VORNET_API Text TrimBlanks(std::u16string_view text);

// TrimBlanks(text) into out, replacing what out held.
void AssignTrimmedBlanks(std::u16string_view text, Text& out);

// The text without any U+0020; tabs, line breaks and other blanks stay.
VORNET_API Text RemoveSpaces(std::u16string_view text);

// RemoveSpaces(text) appended to out.
void AppendWithoutSpaces(std::u16string_view text, TextBuffer& out);

}  // namespace vornet

#endif  // VORNET_EXPORTER_BLANK_TEXT_H_
