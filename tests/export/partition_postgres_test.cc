// Partitioned exports over the test PostgreSQL server, natively and through
// its ODBC driver: the single export's bytes for integer, numeric, date and
// timestamp keys, the keys that cannot be split, a connection lost in one
// range, and a cancel that stops every range.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "export/partition.h"
#include "export/partition_cases.h"
#include "export/server_export.h"
#include "postgres/postgres_server.h"

namespace vornet {
namespace {

using testing::PartitionCase;
using testing::PostgresServer;

// Keys 1..300, every tenth NULL; PostgreSQL sorts NULL last unless told.
#define ROWS                                                                         \
  "SELECT CASE WHEN g % 10 = 0 THEN NULL ELSE g END AS id, 'n & ' || g AS name, "    \
  "CASE WHEN g % 7 = 0 THEN NULL ELSE g * 0.5 - 20 END AS half, g / 3.0::float8 AS " \
  "third, (g % 3 = 0) AS flag, CASE WHEN g % 11 = 0 THEN NULL ELSE DATE "            \
  "'2025-01-01' + g END AS day, TIMESTAMP '2025-01-01' + g * g * interval '7 "       \
  "minutes' AS at, TIME '10:00' AS clock FROM generate_series(1, 300) g"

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
    {"numeric key", ROWS " ORDER BY half NULLS FIRST, g", 4, 4, {}, {}, "half"},
    {"numeric key, bounds given", ROWS " ORDER BY half NULLS FIRST, g", 3, 2, "10.25", "90",
     "half"},
    {"double key", ROWS " ORDER BY third", 5, 3, {}, {}, "third"},
    {"date key", ROWS " ORDER BY day NULLS FIRST, g", 5, 5, {}, {}, "day"},
    {"date key, bounds given", ROWS " ORDER BY day NULLS FIRST, g", 4, 4, "2025-03-01",
     "2025-06-01", "day"},
    {"date key, no rows", ROWS " WHERE false ORDER BY day", 3, 3, {}, {}, "day"},
    {"skewed timestamp key", ROWS " ORDER BY at", 4, 4, {}, {}, "at"},
    {"timestamp key, bounds given", ROWS " ORDER BY at", 3, 3, "2025-01-02 10:00:00",
     "2025-01-20 00:00:00.5", "at"},
};

// The sources that each test runs over: the native one, and the ODBC
// driver's when the build has the ODBC source.
std::vector<std::string> Sources() {
  std::vector<std::string> sources = {PostgresServer::Get().SocketUri()};
#ifdef VORNET_ODBC_DIR
  ::setenv("ODBCSYSINI", VORNET_ODBC_DIR, 1);
  ::setenv("ODBCINI", VORNET_ODBC_DIR "/odbc.ini", 1);
  const PostgresServer& server = PostgresServer::Get();
  // The rows streamed through a cursor.
  sources.push_back("odbc:DRIVER={VornetPostgreSQL};Servername=" + server.Value("PGHOST") +
                    ";Port=" + server.Value("PGPORT") + ";Database=" + server.Value("PGDATABASE") +
                    ";Username=" + server.Value("PGUSER") + ";UseDeclareFetch=1;Fetch=100");
#endif
  return sources;
}

TEST(PartitionedPostgres, DocumentIsTheSingleExportsForEveryCase) {
  ASSERT_TRUE(PostgresServer::Get().ok()) << PostgresServer::Get().problem();
  for (const std::string& source : Sources()) {
    SCOPED_TRACE(source.substr(0, 5));
    for (const PartitionCase& row : kCases) testing::ExpectTheSingleExportsBytes(source, row);
  }
}

TEST(PartitionedPostgres, KeysThatCannotBeSplitAreNamed) {
  ASSERT_TRUE(PostgresServer::Get().ok()) << PostgresServer::Get().problem();
  Session session(PostgresServer::Get().SocketUri());
  const struct {
    const char* column;
    const char* message;
  } kKeys[] = {
      {"name", "the key column 'name' holds text or bytes"},
      {"flag", "the key column 'flag' holds a Boolean"},
      {"clock", "the key column 'clock' holds a time of day"},
      {"nope", "the key column 'nope' is not a column of the query's result (id, name, half"},
  };
  for (const auto& key : kKeys) {
    SCOPED_TRACE(key.column);
    std::string text = "old";
    MemoryDestination memory(text);
    try {
      ExportPartitioned(session, ROWS, memory, {}, testing::Split(key.column, 2, 2));
      ADD_FAILURE() << "the export ran";
    } catch (const XmlError& error) {
      EXPECT_EQ(error.Category(), ErrorCategory::kUsage);
      EXPECT_NE(std::string(error.what()).find(key.message), std::string::npos) << error.what();
    }
    EXPECT_EQ(text, "old");
  }
}

TEST(PartitionedPostgres, ConnectionLostInOneRangeFailsTheExport) {
  ASSERT_TRUE(PostgresServer::Get().ok()) << PostgresServer::Get().problem();
  // The backend of the range that holds g = 280 (day 2025-10-08) ends its
  // own connection there; the bounds are given, since reading them would
  // reach it first.
  const char* query =
      "SELECT r.*, CASE WHEN day >= DATE '2025-10-08' THEN "
      "pg_terminate_backend(pg_backend_pid()) END AS ended FROM (" ROWS
      ") AS r ORDER BY day NULLS FIRST";
  PartitionOptions split = testing::Split("day", 4, 4);
  split.lower_bound = "2025-01-01";
  split.upper_bound = "2025-12-31";
  for (const std::string& source : Sources()) {
    SCOPED_TRACE(source);
    testing::ExpectTheRangeToFail(source, query, split, "range 4 of 4 (day >= 2025-10-01): ");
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
