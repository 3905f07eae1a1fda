// The embedded XML check against libxml2, as the reference reader: the input
// (UTF-8, decoded as the export decodes text) inside an element that
// declares the prefix p must be accepted by one exactly when it is by the
// other, namespace errors included. libxml2 runs without network, DTD
// loading or entity substitution.
#include <libxml/parser.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vornet/exporter/xml_fragment.h"
#include "vornet/runtime/text.h"

namespace {

// libxml2's judgement of a namespace name as a URI is its own: the
// recommendation takes any URI reference and leaves it unchecked.
void CountError(void* context, xmlErrorPtr error) {
  if (error->code == XML_WAR_NS_URI || error->code == XML_WAR_NS_URI_RELATIVE) return;
  if (error->level >= XML_ERR_ERROR) ++*static_cast<int*>(context);
}

bool LibxmlAccepts(const std::string& fragment) {
  const std::string document = "<r xmlns:p=\"urn:p\">" + fragment + "</r>";
  int errors = 0;
  xmlSetStructuredErrorFunc(&errors, CountError);
  xmlDocPtr doc = xmlReadMemory(document.data(), static_cast<int>(document.size()), nullptr,
                                "UTF-8", XML_PARSE_NONET | XML_PARSE_HUGE);
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  const bool accepted = doc != nullptr && errors == 0;
  xmlFreeDoc(doc);
  return accepted;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const vornet::Text text =
      vornet::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  static vornet::XmlFragmentChecker checker({{u"p", u"urn:p"}});
  const vornet::FragmentCheck check = checker.Check(text);
  if (check.well_formed != LibxmlAccepts(vornet::ToUtf8(text))) std::abort();
  if (!check.well_formed && check.offset > text.size()) std::abort();
  return 0;
}
