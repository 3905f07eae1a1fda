#include "vornet/recordset/mariadb_connection.h"

#include <errmsg.h>
#include <mysql.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "vornet/runtime/conversion.h"

namespace vornet {
namespace {

const char* OrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

// A variable of the environment, null when unset or empty.
const char* Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : nullptr;
}

// Where to connect: what the login says, else the client's environment
// variable, else (null, 0) what the option files or the library say. The
// variables stand above the option files, which on many systems name a
// socket of their own; MYSQL_PWD the library reads itself, below them.
struct Address {
  const char* host;
  unsigned int port;
  const char* socket;  // taken only for a local server
};

Address AddressOf(const MariadbLogin& login) {
  Address address{OrNull(login.host), login.port, OrNull(login.unix_socket)};
  // A login that names a socket names a local server.
  if (address.host == nullptr && address.socket == nullptr) {
    address.host = Environment("MYSQL_HOST");
  }
  if (const char* port = Environment("MYSQL_TCP_PORT"); port != nullptr && address.port == 0) {
    // As the client reads it: what is not a number is the default port.
    address.port = static_cast<unsigned int>(std::strtoul(port, nullptr, 10));
  }
  if (address.socket == nullptr) address.socket = Environment("MYSQL_UNIX_PORT");
  return address;
}

// The server that a connect tried, for errors whose text does not name it.
std::string ServerName(MYSQL* connection, const Address& address) {
  const char* host = address.host != nullptr ? address.host : connection->options.host;
  if (host == nullptr || std::strcmp(host, "localhost") == 0) {
    const char* socket =
        address.socket != nullptr ? address.socket : connection->options.unix_socket;
    return socket != nullptr ? std::string("localhost via ") + socket : "localhost";
  }
  const unsigned int port = address.port != 0 ? address.port : connection->options.port;
  return std::string(host) + ":" + std::to_string(port != 0 ? port : MYSQL_PORT);
}

void SetTimeouts(MYSQL* connection, const SourceOptions& options) {
  if (options.connect_timeout_seconds > 0) {
    const auto seconds = static_cast<unsigned int>(options.connect_timeout_seconds);
    mysql_optionsv(connection, MYSQL_OPT_CONNECT_TIMEOUT, &seconds);
  }
  if (options.read_timeout_seconds > 0) {
    const auto seconds = static_cast<unsigned int>(options.read_timeout_seconds);
    mysql_optionsv(connection, MYSQL_OPT_READ_TIMEOUT, &seconds);
    mysql_optionsv(connection, MYSQL_OPT_WRITE_TIMEOUT, &seconds);
  }
}

// Keepalive on a TCP connection, so that a server that vanished (a host
// down, a link cut) ends an export that waits without a read timeout: after
// 60 s of silence a probe every 10 s, and after 6 unanswered the connection
// fails. Best effort: where the system refuses one of these, the export runs
// as it would without them.
void EnableKeepalive(MYSQL* connection) {
  const int socket = static_cast<int>(mysql_get_socket(connection));
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) return;
  if (address.ss_family != AF_INET && address.ss_family != AF_INET6) return;
  const int on = 1, idle = 60, interval = 10, count = 6;
  ::setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  ::setsockopt(socket, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
  ::setsockopt(socket, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
  ::setsockopt(socket, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
}

// The library's texts of these say that the connection ended but not to
// which server.
bool IsLostConnection(unsigned number) {
  return number == CR_SERVER_GONE_ERROR || number == CR_SERVER_LOST ||
         number == CR_SERVER_LOST_EXTENDED;
}

}  // namespace

ErrorCategory MariadbErrorCategory(unsigned number) {
  switch (number) {
    case 1044:  // access denied to the database
    case 1045:  // access denied for the user
    case CR_CONNECTION_ERROR:
    case CR_CONN_HOST_ERROR:
    case CR_UNKNOWN_HOST:
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
    case CR_SSL_CONNECTION_ERROR:
    case CR_SERVER_LOST_EXTENDED:
      return ErrorCategory::kConnection;
    case 1317:  // query execution was interrupted
      return ErrorCategory::kInterrupted;
    case 1054:  // unknown column
    case 1064:  // syntax
    case 1142:  // no privilege on the table
    case 1143:  // no privilege on the column
    case 1146:  // no such table
    case 1227:  // the statement needs a privilege the account lacks
    case 1295:  // not a statement the server can prepare
    case 1305:  // no such function or procedure
    case 1792:  // a write in the read-only transaction
      return ErrorCategory::kUsage;
    default:
      return ErrorCategory::kSource;
  }
}

XmlError MariadbError(unsigned number, const char* message) {
  return XmlError(static_cast<std::int32_t>(number), FromUtf8(message),
                  MariadbErrorCategory(number), std::to_string(number));
}

namespace {

XmlError ErrorNamingServer(MYSQL* connection, const std::string& server) {
  const std::string message = std::string(mysql_error(connection)) + " (" + server + ")";
  return MariadbError(mysql_errno(connection), message.c_str());
}

}  // namespace

XmlError MariadbConnectionError(MYSQL* connection) {
  const char* server = mysql_get_host_info(connection);
  if (!IsLostConnection(mysql_errno(connection)) || server == nullptr) {
    return MariadbError(mysql_errno(connection), mysql_error(connection));
  }
  return ErrorNamingServer(connection, server);
}

MYSQL* ConnectMariadb(const MariadbLogin& login, const SourceOptions& options) {
  MYSQL* connection = mysql_init(nullptr);
  if (connection == nullptr) throw MariadbError(CR_OUT_OF_MEMORY, "MySQL client ran out of memory");
  mysql_optionsv(connection, MYSQL_READ_DEFAULT_GROUP, "client");
  if (!login.option_file.empty()) {
    mysql_optionsv(connection, MYSQL_READ_DEFAULT_FILE, login.option_file.c_str());
  }
  mysql_optionsv(connection, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  // An export never loads client files; without this a server could ask
  // for any file that the client can read.
  unsigned int local_infile = 0;
  mysql_optionsv(connection, MYSQL_OPT_LOCAL_INFILE, &local_infile);
  SetTimeouts(connection, options);
  // Neither multiple statements nor multiple results: a second statement
  // in the query text is a syntax error rather than a statement left unrun.
  const Address address = AddressOf(login);
  if (mysql_real_connect(connection, address.host, OrNull(login.user),
                         login.password ? login.password->c_str() : nullptr, OrNull(login.database),
                         address.port, address.socket, 0) == nullptr) {
    // A connect timeout ends as a connection lost in the handshake.
    XmlError error = IsLostConnection(mysql_errno(connection))
                         ? ErrorNamingServer(connection, ServerName(connection, address))
                         : MariadbConnectionError(connection);
    mysql_close(connection);
    throw error;
  }
  // An option file's default-character-set is read during the connect and
  // wins over the option set before it, so the set is checked here.
  if (std::strcmp(mysql_character_set_name(connection), "utf8mb4") != 0 &&
      mysql_set_character_set(connection, "utf8mb4") != 0) {
    XmlError error = MariadbConnectionError(connection);
    mysql_close(connection);
    throw error;
  }
  EnableKeepalive(connection);
  return connection;
}

bool HoldsSuperPrivilege(MYSQL* connection) {
  // GRANTEE reads 'user'@'host', the parts as they are, without escapes;
  // CURRENT_USER() is the account the server matched, user@host, whose
  // host part holds no "@".
  static constexpr std::string_view kQuery =
      "SELECT COUNT(*) FROM information_schema.USER_PRIVILEGES "
      "WHERE PRIVILEGE_TYPE IN ('SUPER', 'READ_ONLY ADMIN', 'SYSTEM_VARIABLES_ADMIN') "
      "AND GRANTEE = CONCAT('''', SUBSTRING(CURRENT_USER(), 1, "
      "CHAR_LENGTH(CURRENT_USER()) - CHAR_LENGTH(SUBSTRING_INDEX(CURRENT_USER(), '@', -1)) - 1), "
      "'''@''', SUBSTRING_INDEX(CURRENT_USER(), '@', -1), '''')";
  if (mysql_real_query(connection, kQuery.data(), kQuery.size()) != 0) {
    throw MariadbConnectionError(connection);
  }
  MYSQL_RES* result = mysql_store_result(connection);
  if (result == nullptr) throw MariadbConnectionError(connection);
  const MYSQL_ROW row = mysql_fetch_row(result);
  const bool holds = row != nullptr && row[0] != nullptr && std::strcmp(row[0], "0") != 0;
  mysql_free_result(result);
  return holds;
}

}  // namespace vornet
