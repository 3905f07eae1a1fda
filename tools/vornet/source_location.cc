#include "source_location.h"

#include <algorithm>

#include "command_line.h"
#include "mariadb_uri.h"
#include "recordset/password_mask.h"
#include "runtime/ascii_case.h"
#include "runtime/text.h"

// VORNET_HAVE_<SOURCE> (0 or 1, set by the build) says whether the source's
// library is linked in; the headers of one that is not may need a client
// library that this machine lacks.
#if VORNET_HAVE_MARIADB
#include "recordset/mariadb_recordset.h"
#endif
#if VORNET_HAVE_ODBC
#include "recordset/odbc_recordset.h"
#endif
#if VORNET_HAVE_POSTGRES
#include "recordset/postgres_recordset.h"
#endif
#if VORNET_HAVE_SQLITE
#include "recordset/sqlite_recordset.h"
#endif

namespace vornet::tool {
namespace {

constexpr std::string_view kSqlitePrefix = "sqlite:";
constexpr std::string_view kOdbcPrefix = "odbc:";
constexpr std::string_view kPostgresSchemes[] = {"postgresql://", "postgres://"};

// Whether the text starts "scheme://" with a scheme of RFC 3986's form.
bool HasUriScheme(std::string_view text) {
  const std::size_t end = text.find("://");
  if (end == std::string_view::npos || end == 0) return false;
  const auto is_alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  if (!is_alpha(text[0])) return false;
  for (std::size_t i = 1; i < end; ++i) {
    const char c = text[i];
    if (!is_alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

#if VORNET_HAVE_POSTGRES
void CancelPostgres(RecordsetSource& recordset) noexcept {
  static_cast<PostgresRecordset&>(recordset).CancelQuery();
}
#endif

// Each source as the tool was built: whether it is in, its name, and the
// Debian package whose client library building it needs.
struct BuiltSource {
  SourceLocation::Kind kind;
  bool built;
  std::string_view title;
  std::string_view package;
};
constexpr BuiltSource kBuiltSources[] = {
    {SourceLocation::Kind::kSqlite, VORNET_HAVE_SQLITE != 0, "SQLite", "libsqlite3-dev"},
    {SourceLocation::Kind::kPostgres, VORNET_HAVE_POSTGRES != 0, "PostgreSQL", "libpq-dev"},
    {SourceLocation::Kind::kMariadb, VORNET_HAVE_MARIADB != 0, "MariaDB", "libmariadb-dev"},
    {SourceLocation::Kind::kOdbc, VORNET_HAVE_ODBC != 0, "ODBC", "unixodbc-dev"},
};

}  // namespace

// ParseSourceLocation appends this text right after a line break in its own message, so it starts
// with the first form and carries no heading.
std::string_view SourceForms() {
  return "  FILE, sqlite:FILE              a SQLite database file, opened read-only\n"
         "  postgresql://[USER@][HOST][:PORT][/DATABASE][?PARAM=VALUE&...]\n"
         "  postgres://...                 a PostgreSQL server (libpq's URI)\n"
         "  mysql://[USER@][HOST][:PORT][/DATABASE][?socket=PATH]\n"
         "  mariadb://...                  a MariaDB or MySQL server\n"
         "  odbc:CONNECTION-STRING         any ODBC data source ('odbc:DSN=sales;UID=app')\n";
}

SourceLocation ParseSourceLocation(const std::string& argument) {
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
  if (HasUriScheme(argument)) {
    throw UsageError("unknown kind of SOURCE '" + DisplayedSource(argument) +
                     "'; SOURCE is one of\n" + std::string(SourceForms()));
  }
  std::string path =
      StartsWithFolded(argument, kSqlitePrefix) ? argument.substr(kSqlitePrefix.size()) : argument;
  // A bare "sqlite:" ends here too, since nothing is left after its prefix.
  if (path.empty()) throw UsageError("SOURCE is empty");
  return {SourceLocation::Kind::kSqlite, std::move(path)};
}

void RequireBuiltIn(const SourceLocation& location) {
  for (const BuiltSource& source : kBuiltSources) {
    if (source.kind == location.kind && !source.built) {
      throw UsageError("this vornet was built without the " + std::string(source.title) +
                       " source (install " + std::string(source.package) + " and rebuild)");
    }
  }
}

std::string DisplayedSource(std::string_view argument) { return MaskPasswords(argument); }

void HidePasswordsInPlace(char* argument) {
  const std::string_view text(argument);
  for (const std::string& secret : PasswordsIn(text)) {
    // An empty secret would be found at the same position again and again, and the loop below
    // would never end.
    if (secret.empty()) continue;
    for (std::size_t at = text.find(secret); at != std::string_view::npos;
         at = text.find(secret, at + secret.size())) {
      // As many asterisks as the secret has bytes, so the argument keeps its length and text, a
      // view of these same bytes, stays valid. Each occurrence is covered: with the password
      // "app", a user name "app" is hidden as well.
      std::fill_n(argument + at, secret.size(), '*');
    }
  }
}

Source MakeSource(const SourceLocation& location, const std::string& query,
                  std::int32_t busy_timeout_ms) {
  RequireBuiltIn(location);
  switch (location.kind) {
    case SourceLocation::Kind::kPostgres:
#if VORNET_HAVE_POSTGRES
      return {std::make_shared<PostgresRecordset>(FromUtf8(location.target), FromUtf8(query)),
              CancelPostgres, nullptr};
#else
      break;
#endif
    case SourceLocation::Kind::kMariadb: {
#if VORNET_HAVE_MARIADB
      auto recordset =
          std::make_shared<MariadbRecordset>(ParseMariadbUri(location.target), FromUtf8(query));
      return {recordset, CancelThread::Wake,
              std::make_shared<CancelThread>([recordset] { recordset->Cancel(); })};
#else
      break;
#endif
    }
    case SourceLocation::Kind::kOdbc: {
#if VORNET_HAVE_ODBC
      auto recordset = std::make_shared<OdbcRecordset>(location.target, FromUtf8(query));
      return {recordset, CancelThread::Wake,
              std::make_shared<CancelThread>([recordset] { recordset->Cancel(); })};
#else
      break;
#endif
    }
    case SourceLocation::Kind::kSqlite:
#if VORNET_HAVE_SQLITE
    {
      // The path goes to the file system as the bytes it was given.
      auto recordset = std::make_shared<SqliteRecordset>(location.target, FromUtf8(query));
      recordset->SetBusyTimeout(busy_timeout_ms);
      return {recordset, nullptr, nullptr};
    }
#else
      static_cast<void>(busy_timeout_ms);
      break;
#endif
  }
  // RequireBuiltIn has refused every source that is not built in.
  throw UsageError("SOURCE names no kind of source that this vornet reads");
}

}  // namespace vornet::tool
