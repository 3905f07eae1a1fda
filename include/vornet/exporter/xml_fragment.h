// The check of a value that is to stand in a document as markup: it must be
// well-formed XML content with namespaces, as an element's content is
// (XML 1.0 production [43]): character data, elements, the five predefined
// entity references and character references, comments, processing
// instructions and CDATA sections. A document type declaration, an XML
// declaration and any other entity are refused, so nothing is ever loaded
// or expanded. Every prefix used must be declared, in the fragment or by
// the document around it.
#ifndef VORNET_EXPORTER_XML_FRAGMENT_H_
#define VORNET_EXPORTER_XML_FRAGMENT_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "vornet/runtime/text.h"

namespace vornet {

// What a value that is no well-formed fragment becomes: an error that
// stops the export (kErrInvalidXml), or escaped text as any other value.
enum class InvalidXmlMarkup : std::uint8_t { kError, kEscape };

// "The XML of row 3, column "doc" is not well-formed: an end tag that does
// not match, at character 12".
inline constexpr std::int32_t kErrInvalidXml = 30080;

struct FragmentCheck {
  bool well_formed = true;
  std::size_t offset = 0;  // of the first fault, in UTF-16 units
  const char* fault = "";  // what it is, in a few words
};

// Checks texts as content inside an element in whose scope the namespaces
// given, (prefix, URI), and "xml" are declared. A check runs in time linear in the text,
// without recursion whatever the nesting, and reuses the checker's room, so
// that checking value after value allocates nothing once it has grown.
class XmlFragmentChecker {
 public:
  using Declarations = std::vector<std::pair<Text, Text>>;
  XmlFragmentChecker() : XmlFragmentChecker(Declarations()) {}
  explicit XmlFragmentChecker(Declarations declared);
  ~XmlFragmentChecker();
  XmlFragmentChecker(XmlFragmentChecker&&) noexcept;
  XmlFragmentChecker& operator=(XmlFragmentChecker&&) noexcept;

  FragmentCheck Check(std::u16string_view text);

 private:
  class Reader;
  Declarations declared_;
  std::unique_ptr<Reader> reader_;
};

}  // namespace vornet

#endif  // VORNET_EXPORTER_XML_FRAGMENT_H_
