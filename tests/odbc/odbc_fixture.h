// ODBC tests find their drivers through the odbcinst.ini of the build tree;
// UseTestDrivers points the driver manager there before its first call.
#ifndef VORNET_TESTS_ODBC_ODBC_FIXTURE_H_
#define VORNET_TESTS_ODBC_ODBC_FIXTURE_H_

#include <stdlib.h>

#include <string>

#include "mariadb/mariadb_fixture.h"

namespace vornet::testing {

inline void UseTestDrivers() {
  ::setenv("ODBCSYSINI", VORNET_ODBC_DIR, 1);
  ::setenv("ODBCINI", VORNET_ODBC_DIR "/odbc.ini", 1);
}

// A connection string for the test MariaDB server through its ODBC driver.
inline std::string MariadbOdbcConnection() {
  return "DRIVER={VornetMariaDB};SOCKET=" + MariadbServerInfo()["MARIADB_SOCKET"] +
         ";UID=" + MariadbOption("user") + ";PWD=" + MariadbOption("password") +
         ";DATABASE=" + MariadbOption("database");
}

}  // namespace vornet::testing

#endif  // VORNET_TESTS_ODBC_ODBC_FIXTURE_H_
