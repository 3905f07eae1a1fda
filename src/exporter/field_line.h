// The field element line: "<name>content</name>" and CR LF, the content
// wrapped in a CDATA section on request. The name is written unchanged and
// the content unescaped; inside a CDATA section each "]]>" of the content is
// split across two sections, so the section cannot end early.
#ifndef VORNET_EXPORTER_FIELD_LINE_H_
#define VORNET_EXPORTER_FIELD_LINE_H_

#include "runtime/text.h"

namespace vornet {

// Appends one field line to body, in one step.
void AppendFieldLine(const Text& name, const Text& content, bool cdata, Text& body);

}  // namespace vornet

#endif  // VORNET_EXPORTER_FIELD_LINE_H_
