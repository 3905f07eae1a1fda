// The SOURCE argument of vornet export: which kind of database it names and
// how to reach it, and the recordset that reads a query from it. Connection
// texts may hold a password, so wherever the tool shows one it shows
// DisplayedSource.
#ifndef VORNET_TOOLS_VORNET_SOURCE_LOCATION_H_
#define VORNET_TOOLS_VORNET_SOURCE_LOCATION_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "cancel_thread.h"
#include "recordset/recordset_source.h"

namespace vornet::tool {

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
// another "scheme://" form, and for a MariaDB URI of a bad form.
SourceLocation ParseSourceLocation(const std::string& argument);

// Raises UsageError, naming the Debian package to install, when this tool
// was built without the source of location's kind.
void RequireBuiltIn(const SourceLocation& location);

// SOURCE as it may be shown: every password replaced by "***".
std::string DisplayedSource(std::string_view argument);

// Overwrites with '*', in place, each password that stands in a program
// argument, so that the process list (ps, /proc/PID/cmdline) shows it no
// longer; the tool works from its own copy of the arguments.
void HidePasswordsInPlace(char* argument);

// The accepted forms of SOURCE, one per line, for the usage texts.
std::string_view SourceForms();

// A closed recordset over the query at the location, and how to cancel the
// query it runs: cancel is async-signal-safe, or null for a source without
// a server to tell. A source that cannot cancel inside a signal handler
// cancels through cancel_thread, which lives as long as the Source.
struct Source {
  std::shared_ptr<RecordsetSource> recordset;
  void (*cancel)(RecordsetSource& recordset) noexcept = nullptr;
  std::shared_ptr<CancelThread> cancel_thread;
};
// busy_timeout_ms is how long a SQLite file that another connection has
// locked is waited for. Raises RequireBuiltIn's UsageError for a source that
// this tool was built without.
Source MakeSource(const SourceLocation& location, const std::string& query,
                  std::int32_t busy_timeout_ms);

}  // namespace vornet::tool

#endif  // VORNET_TOOLS_VORNET_SOURCE_LOCATION_H_
