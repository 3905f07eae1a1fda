// SqliteRecordset's value reads: a table of rows decoded from the input
// (integers, reals, text that need not be UTF-8, BLOBs and NULLs, in
// columns of several declared types) is written with SQLite's own API and
// read back. Every value is what was stored (a Boolean for 0 and 1 in a
// BOOLEAN column, text decoded exactly as FromUtf8MarkingFaults does), and the text that
// AppendFieldText writes straight from the row equals the standard
// conversion of FieldValue.
#include <sqlite3.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "vornet/recordset/sqlite_recordset.h"
#include "sqlite_table.h"
#include "vornet/vornet.h"

namespace {

using vornet::fuzz::FuzzInput;
using vornet::fuzz::StoredValue;

constexpr const char* kDeclaredTypes[] = {"INTEGER", "TEXT", "REAL",    "BLOB",
                                          "BOOLEAN", "DATE", "NUMERIC", ""};
constexpr int kColumns = 4;

// The database file, made once per process in memory-backed storage.
const std::string& DatabasePath() {
  static const std::string path = vornet::fuzz::DatabasePathFor("sqlite");
  return path;
}

void Fail() { std::abort(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  int types[kColumns];
  for (int& type : types) type = static_cast<int>(input.Below(8));
  std::vector<std::vector<StoredValue>> rows;
  const unsigned row_count = input.Below(6);
  for (unsigned r = 0; r < row_count; ++r) {
    std::vector<StoredValue> row;
    for (int c = 0; c < kColumns; ++c) {
      StoredValue value;
      switch (input.Below(5)) {
        case 0:
          value.type = SQLITE_INTEGER;
          value.integer = input.Below(3) == 0 ? input.Below(3) : input.Raw<std::int64_t>();
          break;
        case 1:
          value.type = SQLITE_FLOAT;
          value.real = input.Raw<double>();
          // SQLite stores a NaN as NULL.
          if (value.real != value.real) value.type = SQLITE_NULL;
          break;
        case 2:
          value.type = SQLITE_TEXT;
          value.bytes = input.Bytes(40);
          break;
        case 3:
          value.type = SQLITE_BLOB;
          value.bytes = input.Bytes(40);
          break;
        default:
          value.type = SQLITE_NULL;
          break;
      }
      row.push_back(value);
    }
    rows.push_back(row);
  }

  // Values are bound as they are: the table's affinities would convert
  // them, so the row keeps exactly the bound storage class only in a column
  // without affinity; the reads below compare with what SQLite kept.
  std::vector<std::string> declared;
  for (const int type : types) declared.emplace_back(kDeclaredTypes[type]);
  sqlite3* database = vornet::fuzz::WriteTable(DatabasePath(), declared, rows);

  // What SQLite kept, read with its own API, is the reference.
  sqlite3_stmt* reference = nullptr;
  if (sqlite3_prepare_v2(database, "SELECT * FROM t", -1, &reference, nullptr) != SQLITE_OK) {
    Fail();
  }
  vornet::SqliteRecordset recordset(DatabasePath(), u"SELECT * FROM t");
  recordset.Open();
  while (sqlite3_step(reference) == SQLITE_ROW) {
    if (recordset.Eof()) Fail();
    for (int c = 0; c < kColumns; ++c) {
      const vornet::Value value = recordset.FieldValue(c);
      const bool boolean_column = types[c] == 4;
      switch (sqlite3_column_type(reference, c)) {
        case SQLITE_INTEGER: {
          const std::int64_t kept = sqlite3_column_int64(reference, c);
          if (boolean_column && (kept == 0 || kept == 1)) {
            if (value.kind() != vornet::Value::Kind::kBoolean || value.boolean() != (kept == 1)) {
              Fail();
            }
          } else if (value.kind() != vornet::Value::Kind::kInteger || value.integer() != kept) {
            Fail();
          }
          break;
        }
        case SQLITE_FLOAT:
          if (value.kind() != vornet::Value::Kind::kDouble ||
              std::bit_cast<std::uint64_t>(value.floating()) !=
                  std::bit_cast<std::uint64_t>(sqlite3_column_double(reference, c))) {
            Fail();
          }
          break;
        case SQLITE_TEXT: {
          const auto* text = sqlite3_column_text(reference, c);
          const std::string kept(reinterpret_cast<const char*>(text),
                                 static_cast<std::size_t>(sqlite3_column_bytes(reference, c)));
          if (value.kind() != vornet::Value::Kind::kText ||
              value.text() != vornet::FromUtf8MarkingFaults(kept)) {
            Fail();
          }
          break;
        }
        case SQLITE_BLOB: {
          const auto* blob = static_cast<const std::uint8_t*>(sqlite3_column_blob(reference, c));
          const std::vector<std::uint8_t> kept(blob, blob + sqlite3_column_bytes(reference, c));
          if (value.kind() != vornet::Value::Kind::kBytes || value.bytes() != kept) Fail();
          break;
        }
        default:
          if (!value.IsNull()) Fail();
          break;
      }
      vornet::TextBuffer appended;
      recordset.AppendFieldText(c, appended);
      vornet::Text converted;
      if (!value.IsNull()) vornet::AppendText(value, converted);
      if (appended.view() != std::u16string_view(converted)) Fail();
    }
    recordset.MoveNext();
  }
  if (!recordset.Eof()) Fail();
  sqlite3_finalize(reference);
  sqlite3_close(database);
  return 0;
}
