// The reads that an export makes per field of a PostgreSQL row allocate
// nothing of the recordset's own once the first row has grown the buffers,
// in either value form. libpq's own allocations for each row (through malloc)
// are not counted: the global allocation functions, which
// common/allocation_count.h replaces in this test binary, see only ours.
#include <gtest/gtest.h>

#include "common/allocation_count.h"
#include "postgres/postgres_server.h"
#include "vornet/recordset/postgres_recordset.h"
#include "vornet/vornet.h"

namespace vornet {
namespace {

TEST(PostgresHotPath, FieldReadsAllocateNothingPerRow) {
  const testing::PostgresServer& server = testing::PostgresServer::Get();
  ASSERT_TRUE(server.ok()) << server.problem();
  PostgresRecordset recordset(
      FromUtf8(server.SocketUri()),
      u"SELECT i::int2 AS a, i AS b, i::int8 * 1000000 AS c, i / 4.0::float4 AS d, "
      "i / 3.0::float8 AS e, (i / 7.0)::numeric(12, 2) AS f, (i / 8.0)::money AS g, "
      "i % 2 = 0 AS h, 'name number ' || i AS j, 'café € 中 😀 ' || i AS k, "
      "'\\x0102030405'::bytea AS l, date '2024-01-01' + i AS m, "
      "timestamp '2024-01-01 12:00' + i * interval '1 minute' AS n, "
      "timestamptz '2024-01-01 12:00+00' AS o, time '13:45:00' AS p, "
      "NULL::text AS q, '{1,2}'::int[] AS r, i AS \"B\" FROM generate_series(1, 2000) AS i");
  recordset.Open();

  TextBuffer name;
  TextBuffer text;
  name.reserve(64);
  text.reserve(256);
  const auto read_row = [&] {
    for (std::int32_t i = 0; i < recordset.FieldCount(); ++i) {
      name.clear();
      recordset.AppendFieldName(i, name);
      const std::int32_t field = recordset.FieldIndex(name.view());
      if (recordset.FieldHoldsObject(field)) continue;
      const std::int32_t type = recordset.FieldType(field);
      text.clear();
      recordset.AppendFieldText(field, text);
      text.clear();
      recordset.AppendFieldXsdText(field, type, text);
    }
  };
  // The first row grows the recordset's own buffers (the decoded bytes);
  // the rows after it must reuse them.
  ASSERT_FALSE(recordset.Eof());
  read_row();
  recordset.MoveNext();
  long rows = 1;
  const long before = testing::AllocationCount();
  for (; !recordset.Eof(); recordset.MoveNext(), ++rows) read_row();
  EXPECT_EQ(rows, 2000);
  EXPECT_EQ(testing::AllocationCount() - before, 0);
}

}  // namespace
}  // namespace vornet
