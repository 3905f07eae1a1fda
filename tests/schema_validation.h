// Validation of a document against a schema with libxml2's validator, for
// tests: the schema and the document are parsed from memory, with namespaces
// and without recovery, and every message either parser or the validator
// gives is collected.
#ifndef VORNET_TESTS_SCHEMA_VALIDATION_H_
#define VORNET_TESTS_SCHEMA_VALIDATION_H_

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>

namespace vornet::testing {

struct Validation {
  bool schema_ok = false;    // the schema parsed and compiled
  bool document_ok = false;  // the document parsed
  bool valid = false;        // and validated
  std::string messages;
};

inline void CollectMessage(void* context, const char* format, ...) {
  char line[1024];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line, sizeof(line), format, arguments);
  va_end(arguments);
  static_cast<std::string*>(context)->append(line);
}

inline Validation ValidateAgainstSchema(const std::string& schema, const std::string& document) {
  Validation result;
  xmlSetGenericErrorFunc(&result.messages, CollectMessage);
  const auto parser_context =
      std::unique_ptr<xmlSchemaParserCtxt, void (*)(xmlSchemaParserCtxtPtr)>(
          xmlSchemaNewMemParserCtxt(schema.data(), static_cast<int>(schema.size())),
          xmlSchemaFreeParserCtxt);
  xmlSchemaSetParserErrors(parser_context.get(), CollectMessage, CollectMessage, &result.messages);
  const auto compiled = std::unique_ptr<xmlSchema, void (*)(xmlSchemaPtr)>(
      xmlSchemaParse(parser_context.get()), xmlSchemaFree);
  result.schema_ok = compiled != nullptr;
  const auto doc = std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)>(
      xmlReadMemory(document.data(), static_cast<int>(document.size()), "document.xml", nullptr,
                    XML_PARSE_NONET),
      xmlFreeDoc);
  result.document_ok = doc != nullptr;
  if (result.schema_ok && result.document_ok) {
    const auto validator = std::unique_ptr<xmlSchemaValidCtxt, void (*)(xmlSchemaValidCtxtPtr)>(
        xmlSchemaNewValidCtxt(compiled.get()), xmlSchemaFreeValidCtxt);
    xmlSchemaSetValidErrors(validator.get(), CollectMessage, CollectMessage, &result.messages);
    result.valid = xmlSchemaValidateDoc(validator.get(), doc.get()) == 0;
  }
  xmlSetGenericErrorFunc(nullptr, nullptr);
  return result;
}

}  // namespace vornet::testing

#endif  // VORNET_TESTS_SCHEMA_VALIDATION_H_
