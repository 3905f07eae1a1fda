// Text that is not UTF-8 in MariaDB never reaches the source's decoder: the
// server converts a latin1 value to the connection's utf8mb4, and refuses
// or replaces bytes that are no utf8mb4 itself. The source has nothing to
// mark; these cases hold the server to that.
#include <gtest/gtest.h>

#include "common/errors.h"
#include "mariadb/mariadb_fixture.h"
#include "vornet/recordset/mariadb_recordset.h"
#include "vornet/vornet.h"

namespace vornet {
namespace {

TEST(MariadbInvalidText, TheServerConvertsOrRefusesBytesThatAreNotUtf8) {
  const struct {
    const char* sql;
    const char16_t* text;  // null: the error below
    std::int32_t error_number;
  } kCases[] = {
      // "café" in latin1, and 0x81, which latin1 keeps as U+0081.
      {"SELECT CONVERT(x'636166E981' USING latin1)", u"caf\u00E9\u0081", 0},
      // The server's own replacement, with a warning.
      {"SELECT CONVERT(x'636166E9' USING utf8mb4)", u"caf?", 0},
      {"SELECT _utf8mb4 x'636166E9'", nullptr, 1300},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.sql);
    MariadbRecordset recordset(testing::TestMariadbLogin(), FromUtf8(c.sql));
    if (c.text == nullptr) {
      EXPECT_EQ(testing::ErrorOf([&] { recordset.Open(); }).Number(), c.error_number);
      continue;
    }
    recordset.Open();
    EXPECT_EQ(recordset.FieldValue(0).text(), c.text);
  }
}

}  // namespace
}  // namespace vornet
