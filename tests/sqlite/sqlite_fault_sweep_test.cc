// Every recordset call of an export failed in turn, over the SQLite source,
// whose cursor only moves forward and whose MoveFirst runs the query again;
// and the cursor's misuse rules on it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "common/fault_sweep.h"
#include "common/source_sweep.h"
#include "vornet/recordset/sqlite_recordset.h"
#include "sqlite/sqlite_fixture.h"
#include "vornet/vornet.h"

namespace vornet::testing {
namespace {

TEST(FaultSweep, SqliteRecordset) {
  TempDir dir;
  const auto path = dir / "sweep.db";
  CreateDatabase(path,
                 "CREATE TABLE t(id INTEGER, name TEXT, price REAL);"
                 "INSERT INTO t VALUES(1, 'Ann', 2.5), (2, NULL, NULL), (3, 'Cy', -1);");
  const auto make = [&path] {
    return std::make_shared<SqliteRecordset>(FromUtf8(path.string()),
                                             u"SELECT id, name, price FROM t ORDER BY id");
  };
  const SweptExport exports[] = {
      {"AddRecordset", [](clsVornet& b) { b.AddRecordset(u"S", u"R"); }},
      {"AddField of every record", [](clsVornet& b) { b.AddField(u"name", True); }},
  };
  for (const SweptExport& swept : exports) SweepFaults(make, swept);
}

TEST(SourceSweep, SqliteRecordset) {
  TempDir dir;
  const auto path = dir / "empty.db";
  CreateDatabase(path, "CREATE TABLE unused(x);");
  SweepSource([&path](const std::string& sql) {
    return std::make_shared<SqliteRecordset>(path.string(), std::string_view(sql));
  });
}

}  // namespace
}  // namespace vornet::testing
