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

// A row longer than the COPY reader copies, between two short ones, gives
// the document SQLite gives for the same rows, on one thread and on several.
TEST(ExportPostgres, ALongRowIsSqlitesToo) {
  ASSERT_TRUE(PostgresServer::Get().ok()) << PostgresServer::Get().problem();
  testing::TempDir dir;
  std::ofstream(dir / "empty.db");
  for (const unsigned jobs : {1u, 3u}) {
    SCOPED_TRACE(jobs);
    ExportOptions options;
    options.jobs = jobs;
    std::string postgres;
    MemoryDestination to_postgres(postgres);
    Session(PostgresServer::Get().SocketUri())
        .Export("SELECT * FROM (VALUES (1, 'a', '\\x01'::bytea), (2, repeat('ab&<', 800000), "
                "decode(repeat('00', 1500000), 'hex')), (3, 'c', '\\x02'::bytea)) "
                "AS t(id, text, bytes) ORDER BY id",
                to_postgres, options);
    std::string sqlite;
    MemoryDestination to_sqlite(sqlite);
    Session((dir / "empty.db").string())
        .Export("WITH t(id, text, bytes) AS (VALUES (1, 'a', x'01'), (2, "
                "replace(hex(zeroblob(800000)), '00', 'ab&<'), zeroblob(1500000)), "
                "(3, 'c', x'02')) SELECT * FROM t ORDER BY id",
                to_sqlite, options);
    EXPECT_GT(postgres.size(), std::size_t{5} << 20);
    EXPECT_TRUE(postgres == sqlite);
  }
}

TEST(ExportPostgres, CancelStopsTheStatement) {
  ASSERT_TRUE(PostgresServer::Get().ok()) << PostgresServer::Get().problem();
  testing::ExpectCancelStopsTheServer(PostgresServer::Get().SocketUri(),
                                      "SELECT pg_sleep(60) AS slept");
}

}  // namespace
}  // namespace vornet
