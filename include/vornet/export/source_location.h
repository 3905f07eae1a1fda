// The SOURCE text of an export: which kind of database it names and how to
// reach it, and the recordset that reads a query from it. Connection texts
// may hold a password, so wherever one is shown it is DisplayedSource.
#ifndef VORNET_EXPORT_SOURCE_LOCATION_H_
#define VORNET_EXPORT_SOURCE_LOCATION_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "vornet/recordset/recordset_source.h"
#include "vornet/recordset/source_options.h"
#include "vornet/runtime/text.h"
#include "vornet/vornet_export.h"

namespace vornet {

struct SourceLocation {
  enum class Kind { kSqlite, kPostgres, kMariadb, kOdbc };
  Kind kind = Kind::kSqlite;
  // A SQLite file path (without the "sqlite:" prefix), an ODBC connection
  // string (without "odbc:"), or the URI of a server as given, its scheme
  // in lower case.
  std::string target;

  friend bool operator==(const SourceLocation&, const SourceLocation&) = default;
};

// Reads SOURCE: "sqlite:PATH" or a path is a SQLite file; "postgresql://..."
// and "postgres://..." are libpq URIs; "mysql://..." and "mariadb://..."
// MariaDB URIs (mariadb_uri.h); "odbc:..." an ODBC connection string.
// Raises UsageError, naming the accepted forms, for an empty SOURCE or
// another "scheme://" form, for a MariaDB URI of a bad form, and for a URI
// with more than one '@' before its host (a password's unencoded '@'),
// showing no part of the password.
VORNET_API SourceLocation ParseSourceLocation(const std::string& argument);

// SOURCE as it may be shown: every password replaced by "***".
VORNET_API std::string DisplayedSource(std::string_view argument);

// Overwrites with '*', in place, each password that stands in a program
// argument, so that the process list (ps, /proc/PID/cmdline) shows it no
// longer; the tool works from its own copy of the arguments. Returns
// whether the argument held a password.
VORNET_API bool HidePasswordsInPlace(char* argument);

// The accepted forms of SOURCE, one per line, for the usage texts.
VORNET_API std::string_view SourceForms();

// Raises UsageError "this vornet was built without the PostgreSQL source
// (install libpq-dev and rebuild)" when the location's kind of source was
// not built; returns otherwise.
VORNET_API void RequireSourceBuilt(SourceLocation::Kind kind);

// A closed recordset over the query at the location, the options given to
// its constructor. Raises what RequireSourceBuilt raises.
VORNET_API std::shared_ptr<RecordsetSource> MakeSource(const SourceLocation& location, Text query,
                                                       SourceOptions options);

}  // namespace vornet

#endif  // VORNET_EXPORT_SOURCE_LOCATION_H_
