// Which statements MariadbRecordset runs. The server's own description of a
// prepared statement says whether it gives rows; this says, from the words it
// begins with, whether it is one of the statements that only read, so that a
// statement that gives rows and writes (table maintenance, a statement with
// its own session settings) is refused as well, and a SELECT ... INTO
// whatever a server's description says of it.
#ifndef VORNET_RECORDSET_MARIADB_STATEMENT_KIND_H_
#define VORNET_RECORDSET_MARIADB_STATEMENT_KIND_H_

#include <string_view>

#include "vornet/vornet_export.h"

namespace vornet {

enum class MariadbStatementKind {
  kQuery,  // SELECT, WITH, VALUES, TABLE, EXPLAIN, DESCRIBE, DESC, HELP
  kShow,   // SHOW: a read, which some servers describe without columns
  kOther,  // anything else, which is never run
};

// The kind of statement from its first keyword, after white space, ordinary
// comments and opening parentheses, in any case. A comment that the server
// runs (/*! ... */, /*M! ... */) is not skipped, so such a statement is
// kOther; so is a query that holds the keyword INTO outside strings, quoted
// names and ordinary comments (SELECT ... INTO OUTFILE, DUMPFILE or @var).
VORNET_API MariadbStatementKind KindOfStatement(std::string_view sql);

}  // namespace vornet

#endif  // VORNET_RECORDSET_MARIADB_STATEMENT_KIND_H_
