// The reads that an export makes per field allocate nothing once the
// caller's buffers have grown: no map rebuilt per lookup, no value built per
// read. Counted through the global allocation functions, which this test
// binary replaces.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "recordset/sqlite_recordset.h"
#include "sqlite/sqlite_fixture.h"
#include "vornet.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  ++g_allocations;
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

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
  const long before = g_allocations.load();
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
  EXPECT_EQ(g_allocations.load() - before, 0);
}

}  // namespace
}  // namespace vornet
