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

#include <string_view>

#include "exporter/markup_charset.h"
#include "runtime/text.h"
#include "runtime/text_buffer.h"

namespace vornet {

// Element names are encoded as they are; attribute names also escape the
// "x" of a name that is exactly "xmlns", which would otherwise declare a
// namespace instead of carrying a value.
enum class XmlNameUse : std::uint8_t { kElement, kAttribute };

// Whether name differs from its XML form. An empty name has no XML form;
// callers refuse it before they get here.
bool NeedsXmlNameEncoding(std::u16string_view name, MarkupCharset charset,
                          XmlNameUse use = XmlNameUse::kElement);

// Appends the XML form of a name that is not empty.
void AppendXmlName(std::u16string_view name, MarkupCharset charset, TextBuffer& out,
                   XmlNameUse use = XmlNameUse::kElement);
Text EncodeXmlName(std::u16string_view name, MarkupCharset charset = MarkupCharset::kUnicode,
                   XmlNameUse use = XmlNameUse::kElement);

// The original name of an encoded one: every _xHHHH_ and _xHHHHHHHH_ (hex in
// either case) becomes its character; everything else stays as it is.
Text DecodeXmlName(std::u16string_view xml_name);

}  // namespace vornet

#endif  // VORNET_EXPORTER_XML_NAMES_H_
