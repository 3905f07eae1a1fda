// Binding a source's parameters (source_options.h) to a prepared SQLite
// statement. Unnamed values take the positional parameters (?, ?NNN) in
// index order, so ?NNN takes value NNN in a statement without named ones;
// named values take the parameter of that name, prefix included (":a",
// "@a", "$a"). Values are bound as text, or NULL, and never spliced.
#ifndef VORNET_RECORDSET_SQLITE_PARAMETERS_H_
#define VORNET_RECORDSET_SQLITE_PARAMETERS_H_

#include <vector>

#include "vornet/recordset/source_options.h"

struct sqlite3_stmt;

namespace vornet {

// Binds every parameter of the statement. Raises ParameterError when the
// values do not fit it (too few or too many positional values, a name it
// lacks or one given twice, a parameter left without a value); returns
// SQLite's result code of a binding that failed, SQLITE_OK otherwise. The
// values must outlive the statement's runs: SQLite keeps pointers to them.
int BindSqliteParameters(sqlite3_stmt* statement, const std::vector<QueryParameter>& parameters);

}  // namespace vornet

#endif  // VORNET_RECORDSET_SQLITE_PARAMETERS_H_
