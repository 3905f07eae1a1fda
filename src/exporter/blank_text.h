// The two text procedures that decide what an element name is and how a tag
// writes it.
#ifndef VORNET_EXPORTER_BLANK_TEXT_H_
#define VORNET_EXPORTER_BLANK_TEXT_H_

#include "runtime/text.h"
#include "runtime/text_buffer.h"

namespace vornet {

// A character is blank when its ANSI character code is 32 or less: U+0000 to
// U+0020, and nothing else of ASCII. Outside ASCII no code page gives a code
// that low (1252 gives 128 and up or "?", UTF-8 a lead byte of 192 and up),
// so the test needs no look-up and runs inline on every tag character.
inline bool IsBlank(char16_t c) { return c <= 32; }

// The text without its blank characters at both ends.
Text TrimBlanks(const Text& text);

// TrimBlanks(text) into out, replacing what out held.
void AssignTrimmedBlanks(const Text& text, Text& out);

// The text without any U+0020; tabs, line breaks and other blanks stay.
Text RemoveSpaces(const Text& text);

// RemoveSpaces(text) appended to out.
void AppendWithoutSpaces(const Text& text, TextBuffer& out);

}  // namespace vornet

#endif  // VORNET_EXPORTER_BLANK_TEXT_H_
