// The test MariaDB server that CTest's mariadb fixture starts: where it
// listens and the option file that holds the test user's login.
#ifndef VORNET_TESTS_MARIADB_MARIADB_FIXTURE_H_
#define VORNET_TESTS_MARIADB_MARIADB_FIXTURE_H_

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <map>
#include <string>

#include "vornet/recordset/mariadb_recordset.h"

namespace vornet::testing {

// The KEY=VALUE lines that tests/servers/mariadb-server wrote; a test that
// finds none fails, since its server did not start.
inline std::map<std::string, std::string> MariadbServerInfo() {
  std::map<std::string, std::string> info;
  std::ifstream in(VORNET_MARIADB_INFO);
  for (std::string line; std::getline(in, line);) {
    const std::size_t equals = line.find('=');
    if (equals != std::string::npos) info[line.substr(0, equals)] = line.substr(equals + 1);
  }
  if (info.count("MARIADB_SOCKET") == 0) {
    ADD_FAILURE() << "no test MariaDB server: " << VORNET_MARIADB_INFO
                  << " is missing (run the tests through ctest, which starts it)";
  }
  return info;
}

// A value of the test server's option file ("password", "user", ...).
inline std::string MariadbOption(const std::string& name) {
  std::ifstream in(MariadbServerInfo()["MARIADB_OPTION_FILE"]);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(name + "=", 0) == 0) return line.substr(name.size() + 1);
  }
  ADD_FAILURE() << "the test server's option file has no " << name;
  return std::string();
}

// A mysql:// SOURCE of the test database through the server's socket; the
// test user's password reaches the client as the tool's users give it.
inline std::string MariadbSocketUri() {
  ::setenv("MYSQL_PWD", MariadbOption("password").c_str(), 1);
  return "mysql://" + MariadbOption("user") + "@localhost/" + MariadbOption("database") +
         "?socket=" + MariadbServerInfo()["MARIADB_SOCKET"];
}

// The test user's login, read from the server's option file.
inline MariadbLogin TestMariadbLogin() {
  MariadbLogin login;
  login.option_file = MariadbServerInfo()["MARIADB_OPTION_FILE"];
  return login;
}

}  // namespace vornet::testing

#endif  // VORNET_TESTS_MARIADB_MARIADB_FIXTURE_H_
