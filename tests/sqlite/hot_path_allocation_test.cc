// The reads that an export makes per field allocate nothing once the
// caller's buffers have grown: no map rebuilt per lookup, no value built per
// read. Counted through the global allocation functions, which
// common/allocation_count.h replaces in this test binary.
#include <gtest/gtest.h>

// allocation_count.h replaces new and delete together, which g++ cannot see
// once it inlines a container's allocation into this file.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

#include <memory>

#include "common/allocation_count.h"
#include "vornet/exporter/row_shape.h"
#include "exporter/shaped_rows.h"
#include "vornet/recordset/sqlite_recordset.h"
#include "sqlite/sqlite_fixture.h"
#include "vornet/vornet.h"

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

// A shaped export (attributes, a path, two group levels) holds one row at a
// time in buffers the next row reuses: between row 1000 and row 2000 only
// the body's chunks are allocated, never something per row.
TEST(SqliteHotPath, ShapedRowsAllocateNothingPerRow) {
  testing::TempDir dir;
  testing::CreateDatabase(
      dir / "rows.db",
      "CREATE TABLE t(g INTEGER, h TEXT, id INTEGER, city TEXT, zip TEXT, note TEXT);"
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)"
      "INSERT INTO t SELECT i / 10, 'the group numbered ' || (i / 3), i, 'Leeds & ' || i, NULL, "
      "'caf' || "
      "char(233) FROM n;");
  auto recordset = std::make_shared<SqliteRecordset>(
      FromUtf8((dir / "rows.db").string()),
      u"SELECT g, h, id, city AS \"address/city\", zip AS \"address/zip\", note FROM t");
  recordset->Open();
  RowShape shape;
  shape.attributes = {u"id", u"g"};
  shape.paths = true;
  shape.groups = {{u"G", {u"g"}}, {u"H", {u"h"}}};
  const RowPlan plan = PlanRows(shape, u"Row", *recordset, MarkupCharset::kUnicode);

  clsVornet builder;
  builder.Markup({.well_formed = true});
  builder.SetValueForm(ValueForm::kXsd);
  builder.CurrentRecordset(recordset);
  long at_1000 = 0;
  long at_2000 = 0;
  builder.SetRowCallback([&](std::int64_t rows) {
    if (rows == 1000) at_1000 = testing::AllocationCount();
    if (rows == 2000) at_2000 = testing::AllocationCount();
  });
  ShapedRows(builder, plan).AddRecordset(u"Recordset");
  EXPECT_GT(at_2000, 0);
  EXPECT_LE(at_2000 - at_1000, 4);
}

}  // namespace
}  // namespace vornet
