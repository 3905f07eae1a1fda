/*
 * Turns the SOURCE argument into a kind with a target, and later into the recordset that reads it.
 * Parsing tries the prefixes in a fixed order and takes what matches none of them for a SQLite
 * path, so the order of the tests matters. It accepts each kind whatever the build holds;
 * RequireSourceBuilt is the step that turns away a kind left out of the build. Where a message
 * quotes the argument, it does so through DisplayedSource, which masks passwords.
 */
#include "vornet/export/source_location.h"

#include <algorithm>
#include <utility>

#include "vornet/export/export_error.h"
#include "export/mariadb_uri.h"
#include "recordset/password_mask.h"
#if VORNET_HAVE_MARIADB
#include "vornet/recordset/mariadb_recordset.h"
#endif
#if VORNET_HAVE_ODBC
#include "vornet/recordset/odbc_recordset.h"
#endif
#if VORNET_HAVE_POSTGRES
#include "vornet/recordset/postgres_recordset.h"
#endif
#if VORNET_HAVE_SQLITE
#include "vornet/recordset/sqlite_recordset.h"
#endif
#include "runtime/ascii_case.h"
#include "vornet/runtime/text.h"

namespace vornet {
namespace {

constexpr std::string_view kSqlitePrefix = "sqlite:";
constexpr std::string_view kSqliteUriPrefix = "sqlite://";
constexpr std::string_view kOdbcPrefix = "odbc:";
constexpr std::string_view kPostgresSchemes[] = {"postgresql://", "postgres://"};

// Where the connection text starts in SOURCE, and its syntax: past
// "odbc:", an ODBC connection string.
struct ConnectionPart {
  std::size_t start;
  ConnectionSyntax syntax;
};
ConnectionPart ConnectionIn(std::string_view argument) {
  if (StartsWithFolded(argument, kOdbcPrefix)) {
    return {kOdbcPrefix.size(), ConnectionSyntax::kOdbc};
  }
  return {0, ConnectionSyntax::kLibpq};
}

}  // namespace

std::string_view SourceForms() {
  return "  FILE, sqlite:FILE              a SQLite database file, opened read-only\n"
         "  sqlite:///ABSOLUTE/PATH        the same, as a URI\n"
         "  postgresql://[USER@][HOST][:PORT][/DATABASE][?PARAM=VALUE&...]\n"
         "  postgres://...                 a PostgreSQL server (libpq's URI)\n"
         "  mysql://[USER@][HOST][:PORT][/DATABASE][?socket=PATH]\n"
         "  mariadb://...                  a MariaDB or MySQL server\n"
         "  odbc:CONNECTION-STRING         any ODBC data source ('odbc:DSN=sales;UID=app')\n";
}

SourceLocation ParseSourceLocation(const std::string& argument) {
  // Runs before any form is recognised, so it sees plain file names too. The message is built
  // without the argument, so no part of that text is repeated in it.
  if (HasUnencodedAt(argument)) throw UsageError("SOURCE: " + UnencodedAtDescription());
  for (std::string_view scheme : kPostgresSchemes) {
    // libpq knows a URI by its scheme in lower case only; with another case
    // it would take the whole text for a database name on the local socket.
    if (StartsWithFolded(argument, scheme)) {
      return {SourceLocation::Kind::kPostgres,
              std::string(scheme) + argument.substr(scheme.size())};
    }
  }
  if (IsMariadbUri(argument)) {
    ParseMariadbUri(argument);  // a bad form is a usage error now, not at export
    // The target keeps the whole URI, scheme included, because MakeSource parses it again when it
    // builds the recordset.
    return {SourceLocation::Kind::kMariadb, argument};
  }
  if (StartsWithFolded(argument, kOdbcPrefix)) {
    // The prefix only selects the kind and is no part of the connection string: "odbc:DSN=sales"
    // leaves "DSN=sales".
    std::string connection = argument.substr(kOdbcPrefix.size());
    if (connection.empty()) throw UsageError("SOURCE 'odbc:' names no connection string");
    return {SourceLocation::Kind::kOdbc, std::move(connection)};
  }
  // sqlite:///abs/path is the file /abs/path; a URI with a host names none.
  if (StartsWithFolded(argument, kSqliteUriPrefix)) {
    std::string path = argument.substr(kSqliteUriPrefix.size());
    if (path.empty() || path[0] != '/') {
      throw UsageError("SOURCE '" + DisplayedSource(argument) +
                       "' names a host; a SQLite file is sqlite:FILE or " +
                       "sqlite:///ABSOLUTE/PATH");
    }
    return {SourceLocation::Kind::kSqlite, std::move(path)};
  }
  if (StartsWithUriScheme(argument)) {
    throw UsageError("unknown kind of SOURCE '" + DisplayedSource(argument) +
                     "'; SOURCE is one of\n" + std::string(SourceForms()));
  }
  std::string path =
      StartsWithFolded(argument, kSqlitePrefix) ? argument.substr(kSqlitePrefix.size()) : argument;
  // Covers an empty argument as well as "sqlite:" with nothing after it.
  if (path.empty()) throw UsageError("SOURCE is empty");
  return {SourceLocation::Kind::kSqlite, std::move(path)};
}

std::string DisplayedSource(std::string_view argument) {
  const ConnectionPart part = ConnectionIn(argument);
  return std::string(argument.substr(0, part.start)) +
         MaskPasswords(argument.substr(part.start), part.syntax);
}

// The argument must be writable and end in a null character, since its length is found from there.
// False means that no password was found and the text is unchanged; true means that passwords were
// overwritten where they stand.
bool HidePasswordsInPlace(char* argument) {
  const ConnectionPart part = ConnectionIn(argument);
  char* const connection = argument + part.start;
  if (PasswordSpans(connection, part.syntax).empty()) return false;
  OverwritePasswords(connection, part.syntax);
  return true;
}

// Returns for a kind that is compiled in; for the others the switch only collects the names for
// the message. The VORNET_HAVE_ macros serve as ordinary expressions here, so each must be defined
// in every build, with 0 for a source left out.
void RequireSourceBuilt(SourceLocation::Kind kind) {
  const char* name = nullptr;
  const char* package = nullptr;
  switch (kind) {
    case SourceLocation::Kind::kSqlite:
      if (VORNET_HAVE_SQLITE) return;
      name = "SQLite";
      package = "libsqlite3-dev";
      break;
    case SourceLocation::Kind::kPostgres:
      if (VORNET_HAVE_POSTGRES) return;
      name = "PostgreSQL";
      package = "libpq-dev";
      break;
    case SourceLocation::Kind::kMariadb:
      if (VORNET_HAVE_MARIADB) return;
      name = "MariaDB";
      package = "libmariadb-dev";
      break;
    case SourceLocation::Kind::kOdbc:
      if (VORNET_HAVE_ODBC) return;
      name = "ODBC";
      package = "unixodbc-dev";
      break;
  }
  throw UsageError(std::string("this vornet was built without the ") + name + " source (install " +
                   package + " and rebuild)");
}

std::shared_ptr<RecordsetSource> MakeSource(const SourceLocation& location,
                                            [[maybe_unused]] Text query,
                                            [[maybe_unused]] SourceOptions options) {
  // Repeats the check of Session's constructor, because this function can also be called with a
  // location that never passed through a Session.
  RequireSourceBuilt(location.kind);
  switch (location.kind) {
    case SourceLocation::Kind::kPostgres:
#if VORNET_HAVE_POSTGRES
      // The URI is converted to Text here, whereas the ODBC string and the SQLite path are passed
      // on as the std::string they are.
      return std::make_shared<PostgresRecordset>(FromUtf8(location.target), std::move(query),
                                                 std::move(options));
#else
      break;
#endif
    case SourceLocation::Kind::kMariadb:
#if VORNET_HAVE_MARIADB
      return std::make_shared<MariadbRecordset>(ParseMariadbUri(location.target), std::move(query),
                                                std::move(options));
#else
      break;
#endif
    case SourceLocation::Kind::kOdbc:
#if VORNET_HAVE_ODBC
      return std::make_shared<OdbcRecordset>(location.target, std::move(query), std::move(options));
#else
      break;
#endif
    case SourceLocation::Kind::kSqlite:
#if VORNET_HAVE_SQLITE
      // The path goes to the file system as the bytes it was given.
      return std::make_shared<SqliteRecordset>(location.target, std::move(query),
                                               std::move(options));
#else
      break;
#endif
  }
  return nullptr;  // not reached: RequireSourceBuilt raised
}

}  // namespace vornet
