// Reads a document back with libxml2, as a partner system's parser would:
// namespaces on, no recovery, no network. A document that is not
// well-formed, or not namespace-well-formed, gives no tree and the parser's
// messages.
#ifndef VORNET_TESTS_MARKUP_XML_READER_H_
#define VORNET_TESTS_MARKUP_XML_READER_H_

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vornet/runtime/text.h"

namespace vornet::testing {

struct Element {
  Text name;  // as written, still in its XML form
  // Without namespace declarations and xsi:nil, which sets nil instead.
  std::vector<std::pair<Text, Text>> attributes;
  bool nil = false;
  Text text;  // the text and CDATA inside the element, joined
  std::vector<Element> children;
};

struct ParsedDocument {
  std::optional<Element> root;  // none when the parser refused the document
  std::string errors;
  std::string encoding;  // as the declaration names it; "" when it names none
};

ParsedDocument ParseXml(const std::string& bytes);

}  // namespace vornet::testing

#endif  // VORNET_TESTS_MARKUP_XML_READER_H_
