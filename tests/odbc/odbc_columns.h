// Checks of what an OdbcRecordset reads: each field's name, type and text,
// row by row, against a table of expected columns, and the errors of
// statements that cannot run.
#ifndef VORNET_TESTS_ODBC_ODBC_COLUMNS_H_
#define VORNET_TESTS_ODBC_ODBC_COLUMNS_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/field_text.h"
#include "vornet/recordset/odbc_recordset.h"
#include "vornet/vornet.h"

namespace vornet::testing {

struct ColumnCase {
  const char* name;
  std::int32_t type;
  std::vector<const char*> rows;  // each row's text; "" for NULL
};

// Reads every row from where the recordset stands and checks it, then
// that the recordset is at its end.
inline void ExpectColumns(OdbcRecordset& recordset, const std::vector<ColumnCase>& columns) {
  ASSERT_EQ(recordset.FieldCount(), static_cast<std::int32_t>(columns.size()));
  for (std::size_t row = 0; row < columns[0].rows.size(); ++row) {
    ASSERT_FALSE(recordset.Eof());
    for (std::int32_t i = 0; i < recordset.FieldCount(); ++i) {
      const ColumnCase& column = columns[static_cast<std::size_t>(i)];
      SCOPED_TRACE(std::string(column.name) + " row " + std::to_string(row + 1));
      EXPECT_EQ(ToUtf8(recordset.FieldName(i)), column.name);
      EXPECT_EQ(recordset.FieldType(i), column.type);
      EXPECT_EQ(FieldText(recordset, i), column.rows[row]);
    }
    recordset.MoveNext();
  }
  EXPECT_TRUE(recordset.Eof());
}

struct OpenErrorCase {
  std::string connection;
  const char* sql;
  std::int32_t number;
  std::string description;  // its start
};

// Opening each case's statement fails with its error, in one line, which
// never holds the secret; the recordset stays closed.
inline void ExpectOpenErrors(const std::vector<OpenErrorCase>& cases, const std::string& secret) {
  for (const OpenErrorCase& c : cases) {
    SCOPED_TRACE(c.sql);
    OdbcRecordset recordset(c.connection, FromUtf8(c.sql));
    const XmlError error = ErrorOf([&] { recordset.Open(); });
    const std::string description = ToUtf8(error.Description());
    EXPECT_EQ(error.Number(), c.number) << description;
    EXPECT_EQ(description.rfind(c.description, 0), 0u) << description;
    EXPECT_EQ(description.find_first_of("\r\n"), std::string::npos) << description;
    EXPECT_NE(description.back(), ' ') << description;
    EXPECT_EQ(description.find(secret), std::string::npos) << description;
    EXPECT_EQ(recordset.State(), adStateClosed);
  }
}

}  // namespace vornet::testing

#endif  // VORNET_TESTS_ODBC_ODBC_COLUMNS_H_
