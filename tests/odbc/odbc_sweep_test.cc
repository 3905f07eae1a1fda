// The cursor's misuse rules and the fault sweep over the ODBC source through
// the SQLite and the MariaDB drivers (the PostgreSQL driver's sweep stands
// with its own tests).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "common/source_sweep.h"
#include "common/temp_dir.h"
#include "odbc/odbc_fixture.h"
#include "vornet/recordset/odbc_recordset.h"
#include "sqlite/sqlite_fixture.h"

namespace vornet::testing {
namespace {

TEST(SourceSweep, OdbcRecordsetThroughTheSqliteAndMariadbDrivers) {
  UseTestDrivers();
  TempDir dir;
  CreateDatabase(dir / "empty.db", "CREATE TABLE unused(x);");
  const std::string drivers[] = {"DRIVER={VornetSQLite};Database=" + (dir / "empty.db").string(),
                                 MariadbOdbcConnection()};
  for (const std::string& connection : drivers) {
    SCOPED_TRACE(connection.substr(0, connection.find(';')));
    SweepSource([&connection](const std::string& sql) {
      return std::make_shared<OdbcRecordset>(connection, std::string_view(sql));
    });
  }
}

}  // namespace
}  // namespace vornet::testing
