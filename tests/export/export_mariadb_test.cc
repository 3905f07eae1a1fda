// The export API against the test MariaDB server.
#include <gtest/gtest.h>

#include <string>

#include "export/server_export.h"
#include "mariadb/mariadb_fixture.h"

namespace vornet {
namespace {

TEST(ExportMariadb, DocumentIsTheTools) {
  testing::ExpectTheToolsBytes(testing::MariadbSocketUri(),
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                               "WHERE i < 50) SELECT i AS id, CONCAT('n & ', i) AS name, i * 0.5 "
                               "AS half, NULL AS nothing FROM n");
}

// SLEEP holds back the only row for 60 seconds, so a cancel within that time meets a statement
// that has returned nothing yet.
TEST(ExportMariadb, CancelStopsTheStatement) {
  testing::ExpectCancelStopsTheServer(testing::MariadbSocketUri(), "SELECT SLEEP(60) AS slept");
}

}  // namespace
}  // namespace vornet
