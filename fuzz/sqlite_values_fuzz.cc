// SqliteRecordset's value reads: a table of rows decoded from the input
// (integers, reals, text that need not be UTF-8, BLOBs and NULLs, in
// columns of several declared types) is written with SQLite's own API and
// read back. Every value is what was stored (a Boolean for 0 and 1 in a
// BOOLEAN column, text decoded exactly as FromUtf8 does), and the text that
// AppendFieldText writes straight from the row equals the standard
// conversion of FieldValue.
#include <sqlite3.h>
#include <unistd.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "recordset/sqlite_recordset.h"
#include "vornet.h"

namespace {

using vornet::fuzz::FuzzInput;

constexpr const char* kDeclaredTypes[] = {"INTEGER", "TEXT", "REAL",    "BLOB",
                                          "BOOLEAN", "DATE", "NUMERIC", ""};
constexpr int kColumns = 4;

struct Stored {
  int type;  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL
  std::int64_t integer = 0;
  double real = 0;
  std::string bytes;
};

// The database file, made once per process in memory-backed storage.
const std::string& DatabasePath() {
  static const std::string path =
      "/dev/shm/vornet-sqlite-fuzz-" + std::to_string(::getpid()) + ".db";
  return path;
}

void Fail() { std::abort(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  int types[kColumns];
  for (int& type : types) type = static_cast<int>(input.Below(8));
  std::vector<std::vector<Stored>> rows;
  const unsigned row_count = input.Below(6);
  for (unsigned r = 0; r < row_count; ++r) {
    std::vector<Stored> row;
    for (int c = 0; c < kColumns; ++c) {
      Stored value{};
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

  ::unlink(DatabasePath().c_str());
  sqlite3* database = nullptr;
  if (sqlite3_open(DatabasePath().c_str(), &database) != SQLITE_OK) Fail();
  std::string create = "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; CREATE TABLE t(";
  for (int c = 0; c < kColumns; ++c) {
    create += (c > 0 ? ", c" : "c") + std::to_string(c) + " " + kDeclaredTypes[types[c]];
  }
  create += ")";
  if (sqlite3_exec(database, create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) Fail();
  sqlite3_stmt* insert = nullptr;
  // Values are bound as they are: the table's affinities would convert
  // them, so the row keeps exactly the bound storage class only in a column
  // without affinity; the reads below compare with what SQLite kept.
  if (sqlite3_prepare_v2(database, "INSERT INTO t VALUES(?, ?, ?, ?)", -1, &insert, nullptr) !=
      SQLITE_OK) {
    Fail();
  }
  for (const auto& row : rows) {
    for (int c = 0; c < kColumns; ++c) {
      const Stored& value = row[static_cast<std::size_t>(c)];
      switch (value.type) {
        case SQLITE_INTEGER:
          sqlite3_bind_int64(insert, c + 1, value.integer);
          break;
        case SQLITE_FLOAT:
          sqlite3_bind_double(insert, c + 1, value.real);
          break;
        case SQLITE_TEXT:
          sqlite3_bind_text(insert, c + 1, value.bytes.data(), static_cast<int>(value.bytes.size()),
                            SQLITE_TRANSIENT);
          break;
        case SQLITE_BLOB:
          sqlite3_bind_blob(insert, c + 1, value.bytes.data(), static_cast<int>(value.bytes.size()),
                            SQLITE_TRANSIENT);
          break;
        default:
          sqlite3_bind_null(insert, c + 1);
          break;
      }
    }
    if (sqlite3_step(insert) != SQLITE_DONE) Fail();
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);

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
              value.text() != vornet::FromUtf8(kept)) {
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
