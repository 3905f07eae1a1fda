// The namespaces of a well-formed document: the namespaces its start element
// declares, the prefix that the builder's element names carry (every
// element it writes: the start element, the rows, the fields), and the link
// to the document's schema (xsi:schemaLocation, or
// xsi:noNamespaceSchemaLocation for elements in no namespace). Attributes
// given to AddAttribute stay in no namespace.
#ifndef VORNET_EXPORTER_DOCUMENT_NAMESPACES_H_
#define VORNET_EXPORTER_DOCUMENT_NAMESPACES_H_

#include <string_view>
#include <vector>

#include "vornet/exporter/markup_charset.h"
#include "vornet/runtime/text.h"
#include "vornet/runtime/text_buffer.h"

namespace vornet {

inline constexpr std::u16string_view kXsiNamespace = u"http://www.w3.org/2001/XMLSchema-instance";

struct NamespaceDeclaration {
  Text prefix;  // "" declares the default namespace
  Text uri;

  friend bool operator==(const NamespaceDeclaration&, const NamespaceDeclaration&) = default;
};

struct DocumentNamespaces {
  std::vector<NamespaceDeclaration> declarations;
  Text prefix;           // "" writes names without a prefix
  Text schema_location;  // "" writes no link

  bool empty() const { return declarations.empty() && schema_location.empty(); }
  // The namespace that the builder's elements are in: the URI of the prefix,
  // or of the default namespace without one; "" for none.
  Text ElementNamespace() const;

  friend bool operator==(const DocumentNamespaces&, const DocumentNamespaces&) = default;
};

// The first reason the namespaces cannot be written, as one line naming the
// tool's option, or "" when they can: a prefix that is no NCName, or
// "xml"/"xmlns"/"xsi" (xsi is the instance namespace's own); a prefix or
// the default declared twice; a URI or a schema location that is empty or
// holds a character that cannot stand in an attribute as it is (a control
// character, a space, '"', '<', '&'); a --prefix that is not declared.
std::string NamespaceProblem(const DocumentNamespaces& namespaces);

// Whether a name is an attribute that would declare a namespace ("xmlns",
// "xmlns:..."), which a well-formed document takes from its declarations
// instead.
bool DeclaresNamespace(std::u16string_view attribute_name);

// Append the start element's declarations (" xmlns=...", " xmlns:p=...")
// and its schema link (" xsi:schemaLocation=..."), which needs the xsi
// declaration that the builder writes between the two; characters the
// charset lacks as references.
void AppendNamespaceDeclarations(const DocumentNamespaces& namespaces, MarkupCharset charset,
                                 TextBuffer& out);
void AppendSchemaLocation(const DocumentNamespaces& namespaces, MarkupCharset charset,
                          TextBuffer& out);

}  // namespace vornet

#endif  // VORNET_EXPORTER_DOCUMENT_NAMESPACES_H_
