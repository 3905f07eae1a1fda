// Statements that the tests run on their MariaDB server as root, outside
// the read-only recordset: making users, reading what a refused statement
// would have changed. Root logs in through the server's socket as the
// system's root, as the tests run.
#ifndef VORNET_TESTS_MARIADB_MARIADB_ADMIN_H_
#define VORNET_TESTS_MARIADB_MARIADB_ADMIN_H_

#include <gtest/gtest.h>
#include <mysql.h>

#include <string>

#include "mariadb/mariadb_fixture.h"

namespace vornet::testing {

// Root's login through the test server's socket.
inline MariadbLogin RootMariadbLogin() {
  MariadbLogin login;
  login.unix_socket = MariadbServerInfo()["MARIADB_SOCKET"];
  login.user = "root";
  login.database = MariadbOption("database");
  return login;
}

// Runs the statement as root; returns the first field of its first row
// ("" for none, "NULL" for a null). Fails the test on an error.
inline std::string RunAsRoot(const std::string& sql) {
  const MariadbLogin login = RootMariadbLogin();
  MYSQL* connection = mysql_init(nullptr);
  std::string first;
  if (mysql_real_connect(connection, nullptr, "root", nullptr, login.database.c_str(), 0,
                         login.unix_socket.c_str(), 0) == nullptr ||
      mysql_real_query(connection, sql.data(), sql.size()) != 0) {
    ADD_FAILURE() << sql << ": " << mysql_error(connection);
  } else if (MYSQL_RES* result = mysql_store_result(connection)) {
    if (MYSQL_ROW row = mysql_fetch_row(result)) first = row[0] != nullptr ? row[0] : "NULL";
    mysql_free_result(result);
  }
  mysql_close(connection);
  return first;
}

}  // namespace vornet::testing

#endif  // VORNET_TESTS_MARIADB_MARIADB_ADMIN_H_
