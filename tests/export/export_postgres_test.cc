// The export API against the test PostgreSQL server.
#include <gtest/gtest.h>

#include "export/server_export.h"
#include "postgres/postgres_server.h"

namespace vornet {
namespace {

using testing::PostgresServer;

TEST(ExportPostgres, DocumentIsTheTools) {
  ASSERT_TRUE(PostgresServer::Get().ok()) << PostgresServer::Get().problem();
  testing::ExpectTheToolsBytes(PostgresServer::Get().SocketUri(),
                               "SELECT g AS id, 'n & ' || g AS name, g * 0.5 AS half, "
                               "NULL::text AS nothing FROM generate_series(1, 50) g");
}

TEST(ExportPostgres, CancelStopsTheStatement) {
  ASSERT_TRUE(PostgresServer::Get().ok()) << PostgresServer::Get().problem();
  testing::ExpectCancelStopsTheServer(PostgresServer::Get().SocketUri(),
                                      "SELECT pg_sleep(60) AS slept");
}

}  // namespace
}  // namespace vornet
