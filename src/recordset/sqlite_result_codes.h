// The result codes of SQLite as the errors of the SQLite source carry them:
// the number is the primary code, as it always was, and beside it stand
// the code's name (the extended one where SQLite gives it, such as
// "SQLITE_IOERR_READ") and the kind of failure it is.
#ifndef VORNET_RECORDSET_SQLITE_RESULT_CODES_H_
#define VORNET_RECORDSET_SQLITE_RESULT_CODES_H_

#include "vornet/runtime/text.h"
#include "vornet/runtime/xml_error.h"
#include "vornet/vornet_export.h"

namespace vornet {

// The name of a result code, primary or extended, as sqlite3.h spells it;
// an extended code this table lacks takes its primary code's name, and a
// code SQLite does not define "SQLITE_UNKNOWN".
const char* SqliteResultCodeName(int code);

// What kind of failure a result code is: an interrupt kInterrupted; a
// failure to read the file or to get its locks (busy, locked, I/O,
// corrupt, cannot open, not a database, out of memory) kSource; everything
// else, a statement or a call the engine refuses, kUsage.
ErrorCategory SqliteErrorCategory(int code);

// The error for result code `code` (primary or extended): its primary code
// as the number, the description as given, and the category and name above.
VORNET_API XmlError SqliteError(int code, Text description);

// SqliteError with a category of the caller's choosing, for a refusal of
// the source's own that borrows a result code's number.
VORNET_API XmlError SqliteError(int code, Text description, ErrorCategory category);

}  // namespace vornet

#endif  // VORNET_RECORDSET_SQLITE_RESULT_CODES_H_
