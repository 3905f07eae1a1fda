// The XML form of a name, and its inverse. A character that may not stand
// at its place in an XML 1.0 Name, ":" (so that documents are
// namespace-well-formed as well), and a character that the charset lacks are
// written _xHHHH_: the UTF-16 unit in upper-case hex, or _xHHHHHHHH_, the
// code point, for a character beyond the BMP. "order date" becomes
// "order_x0020_date" and "2024" "_x0032_024". An "_" that would otherwise be
// read as the start of such an escape is itself written _x005F_, so that
// DecodeXmlName gives back exactly the name that was encoded.
#ifndef VORNET_EXPORTER_XML_NAMES_H_
#define VORNET_EXPORTER_XML_NAMES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "vornet/exporter/markup_charset.h"
#include "vornet/runtime/text.h"
#include "vornet/runtime/text_buffer.h"
#include "vornet/vornet_export.h"

namespace vornet {

// Element names are encoded as they are; attribute names also escape the
// "x" of a name that is exactly "xmlns", which would otherwise declare a
// namespace instead of carrying a value.
enum class XmlNameUse : std::uint8_t { kElement, kAttribute };

namespace xml_names_internal {

inline constexpr std::uint8_t kStartsName = 1;  // may start a name
inline constexpr std::uint8_t kInName = 2;      // may stand after the first character
// Stands after the first character and needs no look around: every kInName
// character but "_", which may start a look-alike escape.
inline constexpr std::uint8_t kPlainInName = 4;

// ASCII in names: letters and "_" anywhere; digits, "-" and "." after the
// first character; ":" nowhere, since a namespace-aware reader takes it as a
// prefix separator.
inline constexpr std::array<std::uint8_t, 128> kAsciiName = [] {
  std::array<std::uint8_t, 128> table{};
  for (std::size_t c = 'A'; c <= 'Z'; ++c) table[c] = kStartsName | kInName | kPlainInName;
  for (std::size_t c = 'a'; c <= 'z'; ++c) table[c] = kStartsName | kInName | kPlainInName;
  for (std::size_t c = '0'; c <= '9'; ++c) table[c] = kInName | kPlainInName;
  table['_'] = kStartsName | kInName;
  table['-'] = kInName | kPlainInName;
  table['.'] = kInName | kPlainInName;
  return table;
}();

// NeedsXmlNameEncoding from the character at `from` on, the ones before it
// being plain letters, digits, "-" and ".".
VORNET_API bool NeedsXmlNameEncodingFrom(std::u16string_view name, std::size_t from,
                                         MarkupCharset charset, XmlNameUse use);

}  // namespace xml_names_internal

// Whether name differs from its XML form. An empty name has no XML form;
// callers refuse it before they get here. Field names are checked on every
// row, and most are an ASCII letter and then letters and digits: those are
// checked inline, with one compare and one table read per character.
inline bool NeedsXmlNameEncoding(std::u16string_view name, MarkupCharset charset,
                                 XmlNameUse use = XmlNameUse::kElement) {
  using namespace xml_names_internal;
  if (name.empty() || use != XmlNameUse::kElement || name[0] >= 0x80 ||
      (kAsciiName[name[0]] & (kStartsName | kPlainInName)) != (kStartsName | kPlainInName)) {
    return NeedsXmlNameEncodingFrom(name, 0, charset, use);
  }
  for (std::size_t at = 1; at < name.size(); ++at) {
    const char16_t c = name[at];
    if (c >= 0x80 || (kAsciiName[c] & kPlainInName) == 0) {
      return NeedsXmlNameEncodingFrom(name, at, charset, use);
    }
  }
  return false;
}

// Appends the XML form of a name that is not empty.
VORNET_API void AppendXmlName(std::u16string_view name, MarkupCharset charset, TextBuffer& out,
                              XmlNameUse use = XmlNameUse::kElement);
VORNET_API Text EncodeXmlName(std::u16string_view name,
                              MarkupCharset charset = MarkupCharset::kUnicode,
                              XmlNameUse use = XmlNameUse::kElement);

// Whether text is an XML 1.0 Name without ":" (an NCName of the namespaces
// recommendation), as a namespace prefix must be.
bool IsNcName(std::u16string_view text);
// Whether the character may stand in an NCName, at its start (first) or
// after it.
bool IsNcNameCharacter(char32_t c, bool first);

// The original name of an encoded one: every _xHHHH_ and _xHHHHHHHH_ (hex in
// either case) becomes its character; everything else stays as it is.
VORNET_API Text DecodeXmlName(std::u16string_view xml_name);

}  // namespace vornet

#endif  // VORNET_EXPORTER_XML_NAMES_H_
