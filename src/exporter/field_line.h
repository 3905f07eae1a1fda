// The field element line: "<name>content</name>" and CR LF, the content
// wrapped in a CDATA section on request. The name is written unchanged and
// the content unescaped; inside a CDATA section each "]]>" of the content is
// split across two sections, so the section cannot end early.
#ifndef VORNET_EXPORTER_FIELD_LINE_H_
#define VORNET_EXPORTER_FIELD_LINE_H_

#include "runtime/text.h"

namespace vornet {

// Opens a field line at the end of body: "<", the name, ">" and, when cdata
// is set, the start of the section. Returns where the content starts.
std::size_t OpenFieldLine(const Text& name, bool cdata, Text& body);

// Ends the line opened at content_start: splits any "]]>" of the content
// (cdata only), then writes the end of the section, "</", the name, ">" and
// CR LF.
void CloseFieldLine(const Text& name, bool cdata, std::size_t content_start, Text& body);

// Appends a whole field line whose content write_content appends to the body
// it is given. If write_content raises, the body is restored and the error
// passes on.
template <typename WriteContent>
void AppendFieldLine(const Text& name, bool cdata, Text& body, WriteContent&& write_content) {
  const std::size_t line_start = body.size();
  try {
    const std::size_t content_start = OpenFieldLine(name, cdata, body);
    write_content(body);
    CloseFieldLine(name, cdata, content_start, body);
  } catch (...) {
    body.resize(line_start);
    throw;
  }
}

}  // namespace vornet

#endif  // VORNET_EXPORTER_FIELD_LINE_H_
