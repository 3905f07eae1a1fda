// The export API against the test MariaDB server.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "export/server_export.h"
#include "mariadb/mariadb_fixture.h"

namespace vornet {
namespace {

using testing::MariadbOption;
using testing::MariadbServerInfo;

// The test user's password reaches the client as the tool's users give it.
std::string MariadbUri() {
  ::setenv("MYSQL_PWD", MariadbOption("password").c_str(), 1);
  return "mysql://" + MariadbOption("user") + "@localhost/" + MariadbOption("database") +
         "?socket=" + MariadbServerInfo()["MARIADB_SOCKET"];
}

TEST(ExportMariadb, DocumentIsTheTools) {
  testing::ExpectTheToolsBytes(MariadbUri(),
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                               "WHERE i < 50) SELECT i AS id, CONCAT('n & ', i) AS name, i * 0.5 "
                               "AS half, NULL AS nothing FROM n");
}

TEST(ExportMariadb, CancelStopsTheStatement) {
  testing::ExpectCancelStopsTheServer(MariadbUri(), "SELECT SLEEP(60) AS slept");
}

}  // namespace
}  // namespace vornet
