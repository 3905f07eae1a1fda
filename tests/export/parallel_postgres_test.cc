// Exports with formatter threads over the test PostgreSQL server: the serial
// export's bytes for every option and shape.
#include <gtest/gtest.h>

#include "export/parallel_cases.h"
#include "postgres/postgres_server.h"

namespace vornet {
namespace {

using testing::PostgresServer;

TEST(ParallelPostgres, EveryOptionGivesTheSerialBytes) {
  ASSERT_TRUE(PostgresServer::Get().ok()) << PostgresServer::Get().problem();
  Session session(PostgresServer::Get().SocketUri());
  const char* query =
      "SELECT g AS id, 'g' || (g / 5) AS grp, 'n & <' || g AS name, g * 0.25 AS v, g % 3 = 0 AS "
      "flag, CASE WHEN g % 4 = 0 THEN NULL WHEN g = 12 THEN 'a]]>b' WHEN g = 31 THEN 'bad' || "
      "chr(1) ELSE 'note ' || g END AS note, '<b>' || g || '</b>' AS x, "
      "DATE '2025-01-01' + g AS day, g::numeric(10, 3) / 7 AS d FROM generate_series(1, 53) g "
      "ORDER BY g";
  testing::ExpectEveryJobsCountGivesTheSerialRun(
      [&](Destination& destination, const ExportOptions& options) {
        return session.Export(query, destination, options);
      });
}

}  // namespace
}  // namespace vornet
