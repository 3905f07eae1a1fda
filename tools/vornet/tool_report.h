// What the tool says on standard error beside the document: the line of an
// error, the hint that goes with it where the fix is known, and the warnings
// about the source. Each returns the text to print, lines ending in "\n".
#ifndef VORNET_TOOLS_VORNET_TOOL_REPORT_H_
#define VORNET_TOOLS_VORNET_TOOL_REPORT_H_

#include <string>

#include "vornet/recordset/recordset_source.h"
#include "vornet/runtime/xml_error.h"

namespace vornet::tool {

// "vornet: error CODE: description": CODE is the engine's native code when
// the error has one, and then a description that starts with that code and
// ": " (PostgreSQL's and ODBC's do) loses the repeated prefix; otherwise CODE
// is the number. A hint line follows where the fix is known: a server that
// wants a password (PostgreSQL's "no password supplied", MariaDB's 1045)
// says where one goes.
std::string ErrorReport(const XmlError& error);

// The warning for a login with superuser rights, or "" for another.
std::string SuperuserWarning(RecordsetSource& source);

// With --raw the builder finds a field by its name, ignoring ASCII case, so
// of two fields whose names match that way both write the first one's value:
// a warning naming each such field, or "" when there is none.
std::string DuplicateNameWarning(RecordsetSource& source);

}  // namespace vornet::tool

#endif  // VORNET_TOOLS_VORNET_TOOL_REPORT_H_
