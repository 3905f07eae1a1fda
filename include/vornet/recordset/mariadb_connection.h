// A connection to a MariaDB or MySQL server through MariaDB Connector/C, as
// MariadbRecordset opens it: the login and its defaults (the option files,
// then the client's environment variables), the timeouts of SourceOptions,
// and the errors of the server and the library as XmlError with their
// category and their number as the native code.
#ifndef VORNET_RECORDSET_MARIADB_CONNECTION_H_
#define VORNET_RECORDSET_MARIADB_CONNECTION_H_

#include <cstdint>
#include <optional>
#include <string>

#include "vornet/recordset/source_options.h"
#include "vornet/runtime/xml_error.h"
#include "vornet/vornet_export.h"

struct st_mysql;

namespace vornet {

// Where and as whom to connect, in UTF-8. Where to connect, when left
// empty, comes from the client's environment variables (MYSQL_HOST,
// MYSQL_TCP_PORT, MYSQL_UNIX_PORT for a local server), else from the
// [client] group of the option files (/etc/mysql/my.cnf, ~/.my.cnf and the
// others that the client library reads, or option_file), else from the
// library's defaults: the local server's Unix socket. The user, the password
// and the database left empty come from the option files, the password else
// from MYSQL_PWD, the user else from the system's login name.
struct MariadbLogin {
  std::string host;         // "" or "localhost": a Unix socket
  std::uint32_t port = 0;   // 0: the default, 3306
  std::string unix_socket;  // the socket's path, for a local server
  std::string user;
  // None: the option files' password, else the MYSQL_PWD variable, else none.
  std::optional<std::string> password;
  std::string database;
  std::string option_file;  // an option file of the caller's choice
};

// The category of a server's or library's error number: lost or refused
// connections and logins kConnection, an interrupted statement kInterrupted,
// statements the server rejects (syntax, missing objects, privileges, the
// read-only transaction) kUsage, every other kSource.
VORNET_API ErrorCategory MariadbErrorCategory(unsigned number);

// The error of that number and message (the library's text, in UTF-8), its
// number also as the native code.
VORNET_API XmlError MariadbError(unsigned number, const char* message);

// The connection's last error; for a connection that was lost or timed out
// the description names the server too, as the library's text does not.
VORNET_API XmlError MariadbConnectionError(st_mysql* connection);

// Connects as the login says, a session in utf8mb4 that never loads client
// files, with the options' connect and read timeouts and, over TCP, with
// keepalive on its socket. The caller closes it. Raises the library's error,
// which names the user and the server but never the password.
VORNET_API st_mysql* ConnectMariadb(const MariadbLogin& login, const SourceOptions& options);

// Whether the connection's account holds SUPER, or on servers that split
// it, the privilege that passes the server's read-only guard (READ_ONLY
// ADMIN, SYSTEM_VARIABLES_ADMIN). Raises the server's error.
VORNET_API bool HoldsSuperPrivilege(st_mysql* connection);

}  // namespace vornet

#endif  // VORNET_RECORDSET_MARIADB_CONNECTION_H_
