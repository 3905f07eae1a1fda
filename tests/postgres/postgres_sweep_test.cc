// The cursor's misuse rules and the fault sweep over the PostgreSQL source,
// both through its COPY stream and in single-row mode (a statement with a
// parameter).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "common/source_sweep.h"
#include "postgres/postgres_server.h"
#include "vornet/recordset/postgres_recordset.h"

namespace vornet::testing {
namespace {

TEST(SourceSweep, PostgresRecordset) {
  const PostgresServer& server = PostgresServer::Get();
  ASSERT_TRUE(server.ok()) << server.problem();
  const std::string uri = server.SocketUri();
  for (const bool single_rows : {false, true}) {
    SCOPED_TRACE(single_rows ? "single-row mode" : "COPY stream");
    SweepSource([&](const std::string& sql) {
      SourceOptions options;
      // A parameter that the statement takes keeps it out of COPY.
      if (single_rows) options.parameters.push_back({std::nullopt, "1"});
      const std::string statement =
          single_rows ? "SELECT * FROM (" + sql + ") q WHERE $1::int = 1" : sql;
      return std::make_shared<PostgresRecordset>(std::string_view(uri), std::string_view(statement),
                                                 options);
    });
  }
}

}  // namespace
}  // namespace vornet::testing
