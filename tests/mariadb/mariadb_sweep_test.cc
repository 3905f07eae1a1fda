// The cursor's misuse rules and the fault sweep over the MariaDB source, as
// text and as a prepared statement (one with a parameter).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "common/source_sweep.h"
#include "mariadb/mariadb_fixture.h"
#include "vornet/recordset/mariadb_recordset.h"

namespace vornet::testing {
namespace {

TEST(SourceSweep, MariadbRecordset) {
  for (const bool prepared : {false, true}) {
    SCOPED_TRACE(prepared ? "prepared statement" : "text");
    SweepSource([prepared](const std::string& sql) {
      SourceOptions options;
      if (prepared) options.parameters.push_back({std::nullopt, "1"});
      const std::string statement = prepared ? "SELECT * FROM (" + sql + ") q WHERE ? = 1" : sql;
      return std::make_shared<MariadbRecordset>(TestMariadbLogin(), std::string_view(statement),
                                                options);
    });
  }
}

}  // namespace
}  // namespace vornet::testing
