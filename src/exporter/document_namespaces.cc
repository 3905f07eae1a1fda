/*
 * Checks a document's namespace settings and writes them as attributes of a start tag.
 * NamespaceProblem turns the first broken rule into a message, and an empty string means that it
 * found none. The Append functions repeat none of those checks, so settings have to pass
 * NamespaceProblem before they are written.
 */
#include "vornet/exporter/document_namespaces.h"

#include <string>

#include "exporter/markup_escape.h"
#include "vornet/exporter/xml_names.h"

namespace vornet {
namespace {

bool StandsInAttribute(std::u16string_view text) {
  for (char16_t c : text) {
    // A space would split the pairs of xsi:schemaLocation, and a reader
    // turns TAB, LF and CR into spaces.
    if (c <= 0x20 || c == 0x7F || c == u'"' || c == u'<' || c == u'&') return false;
  }
  return !text.empty();
}

void AppendValue(std::u16string_view text, MarkupCharset charset, TextBuffer& out) {
  // StandsInAttribute kept out every character that needs more than the
  // charset's references, so nothing is replaced.
  Replacements replacements;
  AppendMarkup(text, MarkupContext::kAttribute, charset, out, replacements);
}

}  // namespace

// An empty prefix matches the declaration of the default namespace. An empty result means that the
// elements are in no namespace, which AppendSchemaLocation relies on.
Text DocumentNamespaces::ElementNamespace() const {
  for (const NamespaceDeclaration& declaration : declarations) {
    if (declaration.prefix == prefix) return declaration.uri;
  }
  return Text();
}

std::string NamespaceProblem(const DocumentNamespaces& namespaces) {
  for (std::size_t i = 0; i < namespaces.declarations.size(); ++i) {
    const NamespaceDeclaration& declaration = namespaces.declarations[i];
    const std::string prefix = ToUtf8(declaration.prefix);
    if (!declaration.prefix.empty() && !IsNcName(declaration.prefix)) {
      return "--namespace: the prefix '" + prefix +
             "' is not an XML name without a colon (an NCName)";
    }
    // XML itself binds xml and xmlns, and AppendSchemaLocation writes xsi, so a declaration here
    // could give one of them a second meaning.
    if (declaration.prefix == u"xml" || declaration.prefix == u"xmlns" ||
        declaration.prefix == u"xsi") {
      return "--namespace: the prefix '" + prefix + "' is reserved";
    }
    if (!StandsInAttribute(declaration.uri)) {
      return "--namespace: the URI '" + ToUtf8(declaration.uri) +
             "' is empty or holds a space, a control character, '\"', '<' or '&'";
    }
    // Looks only at earlier declarations, so the repeat is what gets reported: with prefixes a, b,
    // a the match is i = 2, j = 0.
    for (std::size_t j = 0; j < i; ++j) {
      if (namespaces.declarations[j].prefix == declaration.prefix) {
        return declaration.prefix.empty()
                   ? "--namespace: the default namespace is given twice"
                   : "--namespace: the prefix '" + prefix + "' is declared twice";
      }
    }
  }
  // An empty element prefix needs no declaration, since unprefixed elements are valid with or
  // without a default namespace.
  if (!namespaces.prefix.empty()) {
    bool declared = false;
    for (const NamespaceDeclaration& declaration : namespaces.declarations) {
      declared |= declaration.prefix == namespaces.prefix;
    }
    if (!declared) {
      return "--prefix " + ToUtf8(namespaces.prefix) + " needs --namespace " +
             ToUtf8(namespaces.prefix) + "=URI";
    }
  }
  // The location is optional, so emptiness is tested first; StandsInAttribute would refuse it.
  if (!namespaces.schema_location.empty() && !StandsInAttribute(namespaces.schema_location)) {
    return "--schema-location: '" + ToUtf8(namespaces.schema_location) +
           "' holds a space, a control character, '\"', '<' or '&'";
  }
  return std::string();
}

// The colon is part of the test: "xmlns:a" declares a namespace, while "xmlnsa" is an ordinary
// attribute.
bool DeclaresNamespace(std::u16string_view attribute_name) {
  return attribute_name == u"xmlns" || attribute_name.starts_with(u"xmlns:");
}

// Each declaration brings its own leading space, so the output can directly follow the element
// name: xmlns="u" for an empty prefix, xmlns:p="u" for p.
void AppendNamespaceDeclarations(const DocumentNamespaces& namespaces, MarkupCharset charset,
                                 TextBuffer& out) {
  for (const NamespaceDeclaration& declaration : namespaces.declarations) {
    out.AppendLiteral(u" xmlns");
    if (!declaration.prefix.empty()) {
      out.Append(u':');
      AppendXmlName(declaration.prefix, charset, out);
    }
    out.AppendLiteral(u"=\"");
    AppendValue(declaration.uri, charset, out);
    out.Append(u'"');
  }
}

// xsi:schemaLocation takes a pair, namespace URI and location, so without an element namespace the
// other attribute carries the location alone. The xsi prefix is used but not declared here; the
// same tag or an enclosing one has to declare it.
void AppendSchemaLocation(const DocumentNamespaces& namespaces, MarkupCharset charset,
                          TextBuffer& out) {
  if (namespaces.schema_location.empty()) return;
  const Text uri = namespaces.ElementNamespace();
  if (uri.empty()) {
    out.AppendLiteral(u" xsi:noNamespaceSchemaLocation=\"");
  } else {
    out.AppendLiteral(u" xsi:schemaLocation=\"");
    AppendValue(uri, charset, out);
    out.Append(u' ');
  }
  AppendValue(namespaces.schema_location, charset, out);
  out.Append(u'"');
}

}  // namespace vornet
