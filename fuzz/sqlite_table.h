// A table "t" of columns c0, c1, ... written with SQLite's own API, for the
// targets that read it back through a recordset: each value is bound as it
// is, so the column's affinity decides what SQLite keeps.
#ifndef VORNET_FUZZ_SQLITE_TABLE_H_
#define VORNET_FUZZ_SQLITE_TABLE_H_

#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace vornet::fuzz {

struct StoredValue {
  int type = SQLITE_NULL;  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL
  std::int64_t integer = 0;
  double real = 0;
  std::string bytes;  // text or BLOB
};

// A file in memory-backed storage, one per process and target, removed when
// the process exits (a crash leaves it, beside the crash's input). Called
// once per process.
inline std::string DatabasePathFor(const std::string& target) {
  static std::string path;
  path = "/dev/shm/vornet-" + target + "-fuzz-" + std::to_string(::getpid()) + ".db";
  std::atexit([] { ::unlink(path.c_str()); });
  return path;
}

// Replaces the file at path with the table of the declared column types and
// the rows (as wide as the types), and returns the open database. Aborts
// when SQLite fails, which no input should make it do.
inline sqlite3* WriteTable(const std::string& path, const std::vector<std::string>& declared_types,
                           const std::vector<std::vector<StoredValue>>& rows) {
  ::unlink(path.c_str());
  sqlite3* database = nullptr;
  if (sqlite3_open(path.c_str(), &database) != SQLITE_OK) std::abort();
  std::string create = "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; CREATE TABLE t(";
  std::string insert_sql = "INSERT INTO t VALUES(";
  for (std::size_t c = 0; c < declared_types.size(); ++c) {
    create += (c > 0 ? ", c" : "c") + std::to_string(c) + " " + declared_types[c];
    insert_sql += c > 0 ? ", ?" : "?";
  }
  create += ")";
  insert_sql += ")";
  if (sqlite3_exec(database, create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
  sqlite3_stmt* insert = nullptr;
  if (sqlite3_prepare_v2(database, insert_sql.c_str(), -1, &insert, nullptr) != SQLITE_OK) {
    std::abort();
  }
  for (const auto& row : rows) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      const StoredValue& value = row[c];
      const int place = static_cast<int>(c) + 1;
      const int size = static_cast<int>(value.bytes.size());
      switch (value.type) {
        case SQLITE_INTEGER:
          sqlite3_bind_int64(insert, place, value.integer);
          break;
        case SQLITE_FLOAT:
          sqlite3_bind_double(insert, place, value.real);
          break;
        case SQLITE_TEXT:
          sqlite3_bind_text(insert, place, value.bytes.data(), size, SQLITE_TRANSIENT);
          break;
        case SQLITE_BLOB:
          sqlite3_bind_blob(insert, place, value.bytes.data(), size, SQLITE_TRANSIENT);
          break;
        default:
          sqlite3_bind_null(insert, place);
          break;
      }
    }
    if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  return database;
}

}  // namespace vornet::fuzz

#endif  // VORNET_FUZZ_SQLITE_TABLE_H_
