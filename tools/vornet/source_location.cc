#include "source_location.h"

#include "command_line.h"
#include "mariadb_uri.h"
#include "recordset/mariadb_recordset.h"
#include "recordset/odbc_recordset.h"
#include "recordset/password_mask.h"
#include "recordset/postgres_recordset.h"
#include "recordset/sqlite_recordset.h"
#include "runtime/ascii_case.h"
#include "runtime/text.h"

namespace vornet::tool {
namespace {

constexpr std::string_view kSqlitePrefix = "sqlite:";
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
         "  postgresql://[USER@][HOST][:PORT][/DATABASE][?PARAM=VALUE&...]\n"
         "  postgres://...                 a PostgreSQL server (libpq's URI)\n"
         "  mysql://[USER@][HOST][:PORT][/DATABASE][?socket=PATH]\n"
         "  mariadb://...                  a MariaDB or MySQL server\n"
         "  odbc:CONNECTION-STRING         any ODBC data source ('odbc:DSN=sales;UID=app')\n";
}

SourceLocation ParseSourceLocation(const std::string& argument) {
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
    return {SourceLocation::Kind::kMariadb, argument};
  }
  if (StartsWithFolded(argument, kOdbcPrefix)) {
    std::string connection = argument.substr(kOdbcPrefix.size());
    if (connection.empty()) throw UsageError("SOURCE 'odbc:' names no connection string");
    return {SourceLocation::Kind::kOdbc, std::move(connection)};
  }
  if (StartsWithUriScheme(argument)) {
    throw UsageError("unknown kind of SOURCE '" + DisplayedSource(argument) +
                     "'; SOURCE is one of\n" + std::string(SourceForms()));
  }
  std::string path =
      StartsWithFolded(argument, kSqlitePrefix) ? argument.substr(kSqlitePrefix.size()) : argument;
  if (path.empty()) throw UsageError("SOURCE is empty");
  return {SourceLocation::Kind::kSqlite, std::move(path)};
}

std::string DisplayedSource(std::string_view argument) {
  const ConnectionPart part = ConnectionIn(argument);
  return std::string(argument.substr(0, part.start)) +
         MaskPasswords(argument.substr(part.start), part.syntax);
}

bool HidePasswordsInPlace(char* argument) {
  const ConnectionPart part = ConnectionIn(argument);
  char* const connection = argument + part.start;
  if (PasswordSpans(connection, part.syntax).empty()) return false;
  OverwritePasswords(connection, part.syntax);
  return true;
}

Source MakeSource(const SourceLocation& location, const std::string& query,
                  std::int32_t busy_timeout_ms) {
  switch (location.kind) {
    case SourceLocation::Kind::kPostgres: {
      // PQcancel is safe in a signal handler but waits for the server
      // without a limit; on the cancel thread, the handler's wait has one.
      auto recordset =
          std::make_shared<PostgresRecordset>(FromUtf8(location.target), FromUtf8(query));
      return {recordset, CancelThread::Wake,
              std::make_shared<CancelThread>([recordset] { recordset->CancelQuery(); })};
    }
    case SourceLocation::Kind::kMariadb: {
      auto recordset =
          std::make_shared<MariadbRecordset>(ParseMariadbUri(location.target), FromUtf8(query));
      return {recordset, CancelThread::Wake,
              std::make_shared<CancelThread>([recordset] { recordset->Cancel(); })};
    }
    case SourceLocation::Kind::kOdbc: {
      auto recordset = std::make_shared<OdbcRecordset>(location.target, FromUtf8(query));
      return {recordset, CancelThread::Wake,
              std::make_shared<CancelThread>([recordset] { recordset->Cancel(); })};
    }
    case SourceLocation::Kind::kSqlite:
      break;
  }
  // The path goes to the file system as the bytes it was given.
  auto recordset = std::make_shared<SqliteRecordset>(location.target, FromUtf8(query));
  recordset->SetBusyTimeout(busy_timeout_ms);
  return {recordset, nullptr, nullptr};
}

}  // namespace vornet::tool
