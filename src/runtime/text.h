// Text is the builder's string: 16-bit code units (UTF-16), compared exactly,
// code unit by code unit. Nothing in the library compares text without regard
// to case except where a recordset's own lookup says so.
#ifndef VORNET_RUNTIME_TEXT_H_
#define VORNET_RUNTIME_TEXT_H_

#include <string>
#include <string_view>

namespace vornet {

using Text = std::u16string;

// Decodes UTF-8. An ill-formed sequence becomes U+FFFD, one per maximal bad
// subpart, so no input is dropped silently.
Text FromUtf8(std::string_view utf8);

// FromUtf8 into to, which has room for utf8.size() units (no UTF-8 sequence
// is shorter than the UTF-16 it decodes to); returns the end of what was
// written.
char16_t* DecodeUtf8(std::string_view utf8, char16_t* to);

// Encodes as UTF-8. A lone surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);

// Appends the UTF-8 form of text[0, length) to out; the same rules as ToUtf8.
void AppendUtf8(const char16_t* text, std::size_t length, std::string& out);

}  // namespace vornet

#endif  // VORNET_RUNTIME_TEXT_H_
