// Partitioned exports over the test MariaDB server, natively and through
// its ODBC driver: the single export's bytes for integer, decimal, date and
// datetime keys, and a range that fails. MariaDB ignores an ORDER BY inside
// a subquery, so the rows are made in key order (NULL keys first) and each
// range reads them in that order too.
#include <gtest/gtest.h>

#include <string>

#include "export/partition.h"
#include "export/partition_cases.h"
#include "odbc/odbc_fixture.h"

namespace vornet {
namespace {

using testing::PartitionCase;

// Keys rising with i, NULL for i <= 3; the cube spreads them unevenly.
#define ROWS                                                                              \
  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) SELECT " \
  "CASE WHEN i <= 3 THEN NULL ELSE i END AS id, CONCAT('n & ', i) AS name, CASE WHEN i "  \
  "<= 3 THEN NULL ELSE CAST(i * 0.25 - 5 AS DECIMAL(10, 2)) END AS half, CASE WHEN i <= " \
  "3 THEN NULL ELSE DATE '2025-01-01' + INTERVAL i DAY END AS day, TIMESTAMP "            \
  "'2025-01-01 00:00:00' + INTERVAL i * i * i SECOND AS at, i * i * i AS cube FROM n"

const PartitionCase kCases[] = {
    {"integer key", ROWS " ORDER BY i", 4, 4, {}, {}},
    {"integer key, bounds given", ROWS " ORDER BY i", 3, 2, "50", "150"},
    {"skewed integer key", ROWS " ORDER BY i", 5, 5, {}, {}, "cube"},
    {"decimal key", ROWS " ORDER BY i", 4, 4, {}, {}, "half"},
    {"decimal key, bounds given", ROWS " ORDER BY i", 3, 3, "0.5", "12.75", "half"},
    {"date key", ROWS " ORDER BY i", 4, 2, {}, {}, "day"},
    {"date key, bounds given", ROWS " ORDER BY i", 4, 4, "2025-03-01", "2025-05-01", "day"},
    {"skewed datetime key", ROWS " ORDER BY i", 4, 4, {}, {}, "at"},
    {"datetime key, bounds given", ROWS " ORDER BY i", 3, 3, "2025-01-01 00:10:00",
     "2025-01-02 00:00:00", "at"},
    {"more ranges than keys", ROWS " ORDER BY i LIMIT 5", 8, 4, {}, {}, "day"},
    {"no rows", ROWS " WHERE i > 1000", 3, 3, {}, {}, "half"},
};

TEST(PartitionedMariadb, DocumentIsTheSingleExportsForEveryCase) {
  for (const PartitionCase& row : kCases) {
    testing::ExpectTheSingleExportsBytes(testing::MariadbSocketUri(), row);
  }
}

TEST(PartitionedMariadb, DocumentIsTheSingleExportsThroughOdbc) {
  testing::UseTestDrivers();
  for (const PartitionCase& row : {kCases[0], kCases[3], kCases[5], kCases[8]}) {
    testing::ExpectTheSingleExportsBytes("odbc:" + testing::MariadbOdbcConnection(), row);
  }
}

TEST(PartitionedMariadb, RangeThatFailsFailsTheExport) {
  testing::UseTestDrivers();
  // A subquery that gives two rows, in the last range's rows only.
  const char* query =
      "SELECT id, CASE WHEN id > 90 THEN (SELECT 1 UNION SELECT 2) END AS x FROM (" ROWS ") AS r";
  PartitionOptions split = testing::Split("id", 4, 4);
  split.lower_bound = "1";
  split.upper_bound = "100";
  for (const std::string& source :
       {testing::MariadbSocketUri(), "odbc:" + testing::MariadbOdbcConnection()}) {
    SCOPED_TRACE(source.substr(0, 5));
    testing::ExpectTheRangeToFail(source, query, split, "range 4 of 4 (id >= 76): ");
  }
}

}  // namespace
}  // namespace vornet
