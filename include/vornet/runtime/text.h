// Text is the builder's string: 16-bit code units (UTF-16), compared exactly,
// code unit by code unit. Nothing in the library compares text without regard
// to case except where a recordset's own lookup says so.
#ifndef VORNET_RUNTIME_TEXT_H_
#define VORNET_RUNTIME_TEXT_H_

#include <string>
#include <string_view>

#include "vornet/vornet_export.h"

namespace vornet {

using Text = std::u16string;

// Decodes UTF-8. An ill-formed sequence becomes U+FFFD, one per maximal bad
// subpart, so no input is dropped silently.
VORNET_API Text FromUtf8(std::string_view utf8);

// FromUtf8 into to, which has room for utf8.size() units (no UTF-8 sequence
// is shorter than the UTF-16 it decodes to); returns the end of what was
// written.
VORNET_API char16_t* DecodeUtf8(std::string_view utf8, char16_t* to);

// DecodeUtf8 for the text of a value that a database sent, where a bad
// sequence is a fault of the data that the document must report: each
// maximal bad subpart becomes the lone surrogate FaultMarkOf(its first
// byte) instead of U+FFFD. The markup mode replaces a lone surrogate by
// U+FFFD and counts it among the characters XML cannot carry, and every
// encoder writes it as it writes U+FFFD, so the bytes of a document are
// those of DecodeUtf8 either way.
VORNET_API char16_t* DecodeUtf8MarkingFaults(std::string_view utf8, char16_t* to);
VORNET_API Text FromUtf8MarkingFaults(std::string_view utf8);

// The unit that stands for a bad subpart starting with byte first (0x80 to
// 0xFF): U+DC80 to U+DCFF, a low surrogate that well-formed UTF-8 never
// decodes to alone.
inline constexpr char16_t FaultMarkOf(unsigned char first) {
  return static_cast<char16_t>(0xDC00 + first);
}

// Encodes as UTF-8. A lone surrogate becomes U+FFFD.
VORNET_API std::string ToUtf8(std::u16string_view text);

// Appends the UTF-8 form of text[0, length) to out; the same rules as ToUtf8.
VORNET_API void AppendUtf8(const char16_t* text, std::size_t length, std::string& out);

}  // namespace vornet

#endif  // VORNET_RUNTIME_TEXT_H_
