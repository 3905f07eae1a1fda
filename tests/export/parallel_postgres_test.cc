// Exports with formatter threads over the test PostgreSQL server: the serial
// export's bytes for every option and shape.
#include <gtest/gtest.h>

#include <optional>

#include "export/parallel_cases.h"
#include "postgres/postgres_server.h"
#include "vornet/recordset/source_options.h"

namespace vornet {
namespace {

using testing::PostgresServer;

void ExpectEverySessionExportGivesTheSerialRun(Session& session, const char* query) {
  testing::ExpectEveryJobsCountGivesTheSerialRun(
      [&](Destination& destination, const ExportOptions& options) {
        return session.Export(query, destination, options);
      });
}

TEST(ParallelPostgres, EveryOptionGivesTheSerialBytes) {
  ASSERT_TRUE(PostgresServer::Get().ok()) << PostgresServer::Get().problem();
  Session session(PostgresServer::Get().SocketUri());
  const char* query =
      "SELECT g AS id, 'g' || (g / 5) AS grp, 'n & <' || g AS name, g * 0.25 AS v, g % 3 = 0 AS "
      "flag, CASE WHEN g % 4 = 0 THEN NULL WHEN g = 12 THEN 'a]]>b' WHEN g = 31 THEN 'bad' || "
      "chr(1) ELSE 'note ' || g END AS note, '<b>' || g || '</b>' AS x, "
      "DATE '2025-01-01' + g AS day, g::numeric(10, 3) / 7 AS d FROM generate_series(1, 53) g "
      "ORDER BY g";
  ExpectEverySessionExportGivesTheSerialRun(session, query);
}

// A statement with a parameter runs in single-row mode, where no thread
// writes the text ahead, so the batches keep the decoded values: integers
// and doubles with the server's text, numerics, dates and timestamps with
// their ISO text, bytes.
TEST(ParallelPostgres, DecodedValuesGiveTheSerialBytes) {
  ASSERT_TRUE(PostgresServer::Get().ok()) << PostgresServer::Get().problem();
  SourceOptions source;
  source.parameters = {{std::nullopt, "53"}};
  Session session(PostgresServer::Get().SocketUri(), source);
  const char* query =
      "SELECT g AS id, 'g' || (g / 5) AS grp, 'n & <' || g AS name, g * 0.25::float8 AS v, "
      "g % 3 = 0 AS flag, CASE WHEN g % 4 = 0 THEN NULL WHEN g = 12 THEN 'a]]>b' WHEN g = 31 "
      "THEN 'bad' || chr(1) ELSE 'note ' || g END AS note, '<b>' || g || '</b>' AS x, "
      "DATE '2025-01-01' + g AS day, g::numeric(10, 3) / 7 AS d, "
      "(10::numeric ^ 40) + g AS big, TIMESTAMP '2025-01-01 10:30:00.25' + g * INTERVAL "
      "'1 hour' AS at, TIME '10:00:00' + g * INTERVAL '1 minute' AS t, "
      "decode(lpad(to_hex(g), 4, '0'), 'hex') AS b, g::real / 3 AS r "
      "FROM generate_series(1, $1::int) g ORDER BY g";
  ExpectEverySessionExportGivesTheSerialRun(session, query);
}

}  // namespace
}  // namespace vornet
