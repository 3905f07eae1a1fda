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

// A long row between two short ones gives the document SQLite gives for
// the same rows, on one thread and on several: read in binary form (a
// bytea beside integers and text), and through COPY (a numeric beside them,
// which has no binary reading), where the row is longer than the COPY
// reader copies.
TEST(ExportPostgres, ALongRowIsSqlitesToo) {
  ASSERT_TRUE(PostgresServer::Get().ok()) << PostgresServer::Get().problem();
  testing::TempDir dir;
  std::ofstream(dir / "empty.db");
  for (const std::string half : {"", ", 0.5"}) {
    for (const unsigned jobs : {1u, 3u}) {
      SCOPED_TRACE(half + " jobs " + std::to_string(jobs));
      ExportOptions options;
      options.jobs = jobs;
      std::string postgres;
      MemoryDestination to_postgres(postgres);
      Session(PostgresServer::Get().SocketUri())
          .Export("SELECT * FROM (VALUES (1, 'a', '\\x01'::bytea" + half +
                      "), (2, repeat('ab&<', 800000), decode(repeat('00', 1500000), 'hex')" +
                      half + "), (3, 'c', '\\x02'::bytea" + half + ")) AS t(id, text, bytes" +
                      (half.empty() ? "" : ", half") + ") ORDER BY id",
                  to_postgres, options);
      std::string sqlite;
      MemoryDestination to_sqlite(sqlite);
      Session((dir / "empty.db").string())
          .Export("WITH t(id, text, bytes" + std::string(half.empty() ? "" : ", half") +
                      ") AS (VALUES (1, 'a', x'01'" + half +
                      "), (2, replace(hex(zeroblob(800000)), '00', 'ab&<'), zeroblob(1500000)" +
                      half + "), (3, 'c', x'02'" + half + ")) SELECT * FROM t ORDER BY id",
                  to_sqlite, options);
      EXPECT_GT(postgres.size(), std::size_t{5} << 20);
      EXPECT_TRUE(postgres == sqlite);
    }
  }
}

// A result with a bytea, whose columns all read alike in binary form, comes
// in that form: each value reads as its text would have it (the same
// columns beside a numeric come as text).
TEST(ExportPostgres, BinaryRowsReadAsTextRows) {
  ASSERT_TRUE(PostgresServer::Get().ok()) << PostgresServer::Get().problem();
  const std::string columns =
      "-5::int2 AS a, -9000000000::int8 AS b, 2147483647 AS c, true AS d, false AS e, "
      "'ab'::char(3) AS f, 'n'::name AS g, '{\"k\": \"<1>\"}'::json AS h, NULL::bytea AS i, "
      "'\\x00ff'::bytea AS j, NULL::int4 AS k, 'x & y'::varchar AS l";
  std::string binary;
  MemoryDestination to_binary(binary);
  Session(PostgresServer::Get().SocketUri())
      .Export("SELECT " + columns + " FROM generate_series(1, 3)", to_binary, ExportOptions());
  std::string text;
  MemoryDestination to_text(text);
  Session(PostgresServer::Get().SocketUri())
      .Export("SELECT " + columns + ", 0.5 AS z FROM generate_series(1, 3)", to_text,
              ExportOptions());
  for (std::size_t at; (at = text.find("<z>0.5</z>\r\n")) != std::string::npos;) {
    text.erase(at, std::string_view("<z>0.5</z>\r\n").size());
  }
  EXPECT_EQ(binary, text);
  EXPECT_NE(binary.find("<b>-9000000000</b>"), std::string::npos) << binary;
}

TEST(ExportPostgres, CancelStopsTheStatement) {
  ASSERT_TRUE(PostgresServer::Get().ok()) << PostgresServer::Get().problem();
  testing::ExpectCancelStopsTheServer(PostgresServer::Get().SocketUri(),
                                      "SELECT pg_sleep(60) AS slept");
}

}  // namespace
}  // namespace vornet
