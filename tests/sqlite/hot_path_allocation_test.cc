// The reads that an export makes per field allocate nothing once the
// caller's buffers have grown: no map rebuilt per lookup, no value built per
// read. Counted through the global allocation functions, which
// common/allocation_count.h replaces in this test binary.
#include <gtest/gtest.h>

#include <memory>

#include "common/allocation_count.h"
#include "recordset/sqlite_recordset.h"
#include "sqlite/sqlite_fixture.h"
#include "vornet.h"

namespace vornet {
namespace {

TEST(SqliteHotPath, FieldReadsAllocateNothingPerRow) {
  testing::TempDir dir;
  testing::CreateDatabase(
      dir / "rows.db",
      "CREATE TABLE t(id INTEGER, name TEXT, amount REAL, ok BOOLEAN, data BLOB, day DATE,"
      " note TEXT, extra, intl TEXT);"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
      "INSERT INTO t SELECT i, 'name number ' || i, i / 4.0, i % 2, x'0102030405',"
      " '2024-01-01', NULL, i, 'caf' || char(233, 32, 8364, 32, 20013, 128512) || i FROM n;");
  SqliteRecordset recordset(FromUtf8((dir / "rows.db").string()), u"SELECT *, name AS NAME FROM t");
  recordset.Open();

  TextBuffer name;
  TextBuffer text;
  name.reserve(64);
  text.reserve(256);
  const long before = testing::AllocationCount();
  long rows = 0;
  for (; !recordset.Eof(); recordset.MoveNext(), ++rows) {
    for (std::int32_t i = 0; i < recordset.FieldCount(); ++i) {
      name.clear();
      recordset.AppendFieldName(i, name);
      const std::int32_t field = recordset.FieldIndex(name.view());
      if (recordset.FieldHoldsObject(field)) continue;
      recordset.FieldType(field);
      text.clear();
      recordset.AppendFieldText(field, text);
    }
  }
  EXPECT_EQ(rows, 2000);
  EXPECT_EQ(testing::AllocationCount() - before, 0);
}

}  // namespace
}  // namespace vornet
