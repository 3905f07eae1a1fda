/*
 * Parses bytes with libxml2 and copies the tree into plain Element values. ParseXml installs
 * CollectError for the length of one parse, lets ReadElement walk down from the root, then removes
 * the handler and frees the document. The result holds its own strings, so nothing in it points
 * into libxml2's memory.
 */
#include "markup/xml_reader.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

namespace vornet::testing {
namespace {

constexpr char kXsiNamespace[] = "http://www.w3.org/2001/XMLSchema-instance";

Text FromXmlChars(const xmlChar* text) {
  return text == nullptr ? Text() : FromUtf8(reinterpret_cast<const char*>(text));
}

// Warnings arrive here as well as errors, and any text collected makes ParseXml withhold the tree.
void CollectError(void* context, const xmlError* error) {
  auto* errors = static_cast<std::string*>(context);
  *errors += "line " + std::to_string(error->line) + ": " + (error->message ? error->message : "");
}

Element ReadElement(const xmlNode* node) {
  Element element;
  element.name = FromXmlChars(node->name);
  for (const xmlAttr* attribute = node->properties; attribute != nullptr;
       attribute = attribute->next) {
    // The string is a new allocation that xmlFree must release below. It can be null for an empty
    // value, which FromXmlChars turns into empty text.
    xmlChar* value = xmlNodeListGetString(node->doc, attribute->children, 1);
    const bool is_nil = attribute->ns != nullptr &&
                        xmlStrEqual(attribute->ns->href, BAD_CAST kXsiNamespace) &&
                        xmlStrEqual(attribute->name, BAD_CAST "nil");
    if (is_nil) {
      element.nil = xmlStrEqual(value, BAD_CAST "true");
    } else {
      element.attributes.emplace_back(FromXmlChars(attribute->name), FromXmlChars(value));
    }
    xmlFree(value);
  }
  // Text on both sides of a child element is joined, white space included; comments and processing
  // instructions are dropped.
  for (const xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) {
      element.children.push_back(ReadElement(child));
    } else if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
      element.text += FromXmlChars(child->content);
    }
  }
  return element;
}

}  // namespace

ParsedDocument ParseXml(const std::string& bytes) {
  ParsedDocument parsed;
  xmlParserCtxtPtr context = xmlNewParserCtxt();
  xmlSetStructuredErrorFunc(&parsed.errors, reinterpret_cast<xmlStructuredErrorFunc>(CollectError));
  xmlDocPtr document = xmlCtxtReadMemory(context, bytes.data(), static_cast<int>(bytes.size()),
                                         nullptr, nullptr, XML_PARSE_NONET);
  // A namespace error can leave wellFormed set and still yield a document, hence the separate
  // check of nsWellFormed.
  const bool well_formed =
      document != nullptr && context->wellFormed && context->nsWellFormed && parsed.errors.empty();
  if (well_formed && xmlDocGetRootElement(document) != nullptr) {
    parsed.root = ReadElement(xmlDocGetRootElement(document));
  } else if (parsed.errors.empty()) {
    parsed.errors = "not well-formed";
  }
  if (document != nullptr && document->encoding != nullptr) {
    parsed.encoding = reinterpret_cast<const char*>(document->encoding);
  }
  // The handler holds a pointer to the local parsed.errors and would otherwise stay installed
  // after this call.
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  xmlFreeDoc(document);
  xmlFreeParserCtxt(context);
  return parsed;
}

}  // namespace vornet::testing
