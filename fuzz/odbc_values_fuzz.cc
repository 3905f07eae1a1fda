// OdbcRecordset's value reads, through the SQLite ODBC driver on a file that
// SQLite's own API writes: a table of integers, text (UTF-8 without NUL
// characters), BLOBs, reals and NULLs, each in a column whose declared type
// keeps it, some values long enough to come in several pieces. Every integer,
// text and BLOB is what was stored, a real is a double, and the text that
// AppendFieldText and AppendFieldXsdText write straight from the row equals
// the standard conversions of FieldValue.
#include <sqlite3.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "vornet/recordset/odbc_recordset.h"
#include "sqlite_table.h"
#include "vornet/vornet.h"

namespace {

using vornet::Value;
using vornet::fuzz::FuzzInput;
using vornet::fuzz::StoredValue;

constexpr int kColumns = 4;
// The storage class each column holds (the declared types of WriteTable below keep it).
constexpr int kStorage[kColumns] = {SQLITE_INTEGER, SQLITE_TEXT, SQLITE_BLOB, SQLITE_FLOAT};

const std::string& DatabasePath() {
  static const std::string path = vornet::fuzz::DatabasePathFor("odbc");
  return path;
}

void Fail() { std::abort(); }

// Bytes from the input, repeated up to 100 times so that a value may pass
// the driver's and the recordset's piece sizes (8,192 characters, 16 KiB).
std::string LongBytes(FuzzInput& input) {
  const std::string piece = input.Bytes(200);
  const unsigned repeat = 1 + input.Below(100);
  std::string bytes;
  for (unsigned i = 0; i < repeat; ++i) bytes += piece;
  return bytes;
}

// Text that SQLite and the driver keep as it is: well-formed UTF-8 (what
// FromUtf8 makes of the bytes) without NUL characters, which end a C string.
std::string UsableText(const std::string& bytes) {
  std::string text = vornet::ToUtf8(vornet::FromUtf8(bytes));
  for (char& c : text) {
    if (c == '\0') c = ' ';
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  std::vector<std::vector<StoredValue>> rows;
  const unsigned row_count = input.Below(5);
  for (unsigned r = 0; r < row_count; ++r) {
    std::vector<StoredValue> row(kColumns);
    for (int c = 0; c < kColumns; ++c) {
      StoredValue& value = row[static_cast<std::size_t>(c)];
      if (input.Below(6) == 0) continue;  // NULL
      value.type = kStorage[c];
      switch (value.type) {
        case SQLITE_INTEGER:
          value.integer = input.Below(2) == 0 ? input.Below(3) : input.Raw<std::int64_t>();
          break;
        case SQLITE_TEXT:
          value.bytes = UsableText(LongBytes(input));
          break;
        case SQLITE_BLOB:
          value.bytes = LongBytes(input);
          break;
        default:
          value.real = input.Raw<double>();
          // SQLite stores a NaN as NULL.
          if (value.real != value.real) value.type = SQLITE_NULL;
          break;
      }
    }
    rows.push_back(row);
  }
  sqlite3_close(
      vornet::fuzz::WriteTable(DatabasePath(), {"INTEGER", "TEXT", "BLOB", "REAL"}, rows));

  vornet::OdbcRecordset recordset("DRIVER=" VORNET_SQLITE_ODBC_DRIVER ";Database=" + DatabasePath(),
                                  u"SELECT * FROM t");
  recordset.Open();
  for (const auto& row : rows) {
    if (recordset.Eof()) Fail();
    for (int c = 0; c < kColumns; ++c) {
      const StoredValue& stored = row[static_cast<std::size_t>(c)];
      const Value value = recordset.FieldValue(c);
      if (stored.type == SQLITE_NULL) {
        if (!value.IsNull()) Fail();
      } else if (stored.type == SQLITE_INTEGER) {
        if (value.kind() != Value::Kind::kInteger || value.integer() != stored.integer) Fail();
      } else if (stored.type == SQLITE_TEXT) {
        if (value.kind() != Value::Kind::kText || value.text() != vornet::FromUtf8(stored.bytes)) {
          Fail();
        }
      } else if (stored.type == SQLITE_BLOB) {
        if (value.kind() != Value::Kind::kBytes ||
            value.bytes() != std::vector<std::uint8_t>(stored.bytes.begin(), stored.bytes.end())) {
          Fail();
        }
      } else if (value.kind() != Value::Kind::kDouble) {
        Fail();
      }
      vornet::TextBuffer appended;
      recordset.AppendFieldText(c, appended);
      vornet::Text converted;
      if (!value.IsNull()) vornet::AppendText(value, converted);
      if (appended.view() != std::u16string_view(converted)) Fail();
      const std::int32_t type = recordset.FieldType(c);
      vornet::TextBuffer appended_xsd;
      recordset.AppendFieldXsdText(c, type, appended_xsd);
      vornet::Text converted_xsd;
      vornet::AppendXsdText(value, type, converted_xsd);
      if (appended_xsd.view() != std::u16string_view(converted_xsd)) Fail();
    }
    recordset.MoveNext();
  }
  if (!recordset.Eof()) Fail();
  return 0;
}
