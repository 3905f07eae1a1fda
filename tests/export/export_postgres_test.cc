// The export API against the test PostgreSQL server.
#include <gtest/gtest.h>

#include <fstream>

#include "export/server_export.h"
#include "postgres/postgres_server.h"
#include "schema_validation.h"

namespace vornet {
namespace {

using testing::PostgresServer;

TEST(ExportPostgres, DocumentIsTheTools) {
  ASSERT_TRUE(PostgresServer::Get().ok()) << PostgresServer::Get().problem();
  testing::ExpectTheToolsBytes(PostgresServer::Get().SocketUri(),
                               "SELECT g AS id, 'n & ' || g AS name, g * 0.5 AS half, "
                               "NULL::text AS nothing FROM generate_series(1, 50) g");
}

// The same rows give the same shaped document from PostgreSQL as from
// SQLite, and PostgreSQL's validates against its own schema.
TEST(ExportPostgres, ShapedDocumentIsSqlitesForTheSameRows) {
  ASSERT_TRUE(PostgresServer::Get().ok()) << PostgresServer::Get().problem();
  const std::string rows =
      "(VALUES (1, 'Ann', 10, 'paid'), (1, 'Ann', 11, NULL), (2, 'Bo & <Co>', NULL, NULL), "
      "(3, NULL, 30, 'new'), (3, NULL, 31, 'sent'))";
  const std::string order = " ORDER BY cid, oid NULLS LAST";
  testing::TempDir dir;
  ExportOptions options;
  options.shape.attributes = {"cid", "oid"};
  options.shape.groups = {{"Customer", {"cid", "name"}}};
  options.shape.skip_null_rows = true;
  options.schema = (dir / "pg.xsd").string();
  std::string postgres;
  MemoryDestination to_postgres(postgres);
  Session(PostgresServer::Get().SocketUri())
      .Export("SELECT * FROM " + rows + " AS t(cid, name, oid, status)" + order, to_postgres,
              options);
  const testing::Validation validation =
      testing::ValidateAgainstSchema(testing::ReadFile(dir / "pg.xsd"), postgres);
  EXPECT_TRUE(validation.schema_ok && validation.valid) << validation.messages << postgres;

  options.schema.reset();
  std::ofstream(dir / "empty.db");  // an empty file is an empty database
  std::string sqlite;
  MemoryDestination to_sqlite(sqlite);
  Session((dir / "empty.db").string())
      .Export("WITH t(cid, name, oid, status) AS " + rows + " SELECT * FROM t" + order, to_sqlite,
              options);
  EXPECT_EQ(postgres, sqlite);
}

TEST(ExportPostgres, CancelStopsTheStatement) {
  ASSERT_TRUE(PostgresServer::Get().ok()) << PostgresServer::Get().problem();
  testing::ExpectCancelStopsTheServer(PostgresServer::Get().SocketUri(),
                                      "SELECT pg_sleep(60) AS slept");
}

}  // namespace
}  // namespace vornet
