// Partitioned exports over the test PostgreSQL server: the single export's
// bytes for an integer key, and a cancel that stops every range.
#include <gtest/gtest.h>

#include "export/partition.h"
#include "export/partition_cases.h"
#include "export/server_export.h"
#include "postgres/postgres_server.h"

namespace vornet {
namespace {

using testing::PartitionCase;
using testing::PostgresServer;

// Keys 1..300, every tenth NULL; PostgreSQL sorts NULL last unless told.
#define ROWS                                                                      \
  "SELECT CASE WHEN g % 10 = 0 THEN NULL ELSE g END AS id, 'n & ' || g AS name, " \
  "g * 0.5 AS half, (g % 3 = 0) AS flag, DATE '2025-01-01' + g AS day "           \
  "FROM generate_series(1, 300) g"

const PartitionCase kCases[] = {
    {"bounds read", ROWS " ORDER BY id NULLS FIRST, g", 4, 4, {}, {}},
    {"bounds given, keys outside them", ROWS " ORDER BY id NULLS FIRST, g", 3, 3, "100", "200"},
    {"more ranges than keys", ROWS " WHERE g < 3 ORDER BY id NULLS FIRST, g", 6, 6, {}, {}},
    {"skewed keys",
     "SELECT * FROM (VALUES (1, 'a'), (2, 'b'), (5000000000, 'far'), (NULL, 'none')) AS v(id, "
     "name) ORDER BY id NULLS FIRST, name",
     4,
     2,
     {},
     {}},
    {"no rows", ROWS " WHERE false ORDER BY id", 3, 3, {}, {}},
};

TEST(PartitionedPostgres, DocumentIsTheSingleExportsForEveryCase) {
  ASSERT_TRUE(PostgresServer::Get().ok()) << PostgresServer::Get().problem();
  for (const PartitionCase& row : kCases) {
    testing::ExpectTheSingleExportsBytes(PostgresServer::Get().SocketUri(), row);
  }
}

TEST(PartitionedPostgres, CancelStopsEveryRange) {
  ASSERT_TRUE(PostgresServer::Get().ok()) << PostgresServer::Get().problem();
  testing::ExpectCancelStopsTheServer(
      PostgresServer::Get().SocketUri(),
      "SELECT g AS id, pg_sleep(60) AS slept FROM generate_series(1, 4) g",
      [](Session& session, const std::string& query, Destination& file) {
        ExportPartitioned(session, query, file, {}, testing::Split("id", 4, 4));
      });
}

}  // namespace
}  // namespace vornet
