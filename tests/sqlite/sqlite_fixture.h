// Helpers for tests that need real SQLite files: a database built from a SQL
// script, in a TempDir.
#ifndef VORNET_TESTS_SQLITE_SQLITE_FIXTURE_H_
#define VORNET_TESTS_SQLITE_SQLITE_FIXTURE_H_

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "common/temp_dir.h"

namespace vornet::testing {

// Creates the database at path and runs the script in it; fails the test on
// any error.
inline void CreateDatabase(const std::filesystem::path& path, const std::string& script) {
  sqlite3* database = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &database), SQLITE_OK);
  char* message = nullptr;
  const int result = sqlite3_exec(database, script.c_str(), nullptr, nullptr, &message);
  EXPECT_EQ(result, SQLITE_OK) << (message != nullptr ? message : "");
  sqlite3_free(message);
  sqlite3_close(database);
}

// Creates a table t(id, text, bytes) at path whose row 2 holds a text of
// text_bytes (three million by default), with characters of two, three and four bytes
// and markup around every boundary where a reader could cut it, and a BLOB
// of a million bytes; rows 1 and 3 are short.
inline void CreateLongValueTable(const std::filesystem::path& path,
                                 std::size_t text_bytes = 3u << 20) {
  std::string text(text_bytes, 'x');
  const std::string specials[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "&<]]>", "\r", "\x01"};
  std::size_t kind = 0;
  for (std::size_t cut = 1u << 16; cut + 8 < text.size(); cut += 1u << 16) {
    for (std::size_t before = 1; before <= 3; ++before, ++kind) {
      const std::string& special = specials[kind % std::size(specials)];
      text.replace(cut - before, special.size(), special);
    }
  }
  std::string bytes(1u << 20, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7919 % 251);
  CreateDatabase(path, "CREATE TABLE t(id INTEGER, text TEXT, bytes BLOB);"
                       "INSERT INTO t VALUES (1, 'a & b', x'00ff'), (3, 'c', x'');");
  sqlite3* database = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &database), SQLITE_OK);
  sqlite3_stmt* insert = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(database, "INSERT INTO t VALUES (2, ?, ?)", -1, &insert, nullptr),
            SQLITE_OK);
  sqlite3_bind_text(insert, 1, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  sqlite3_bind_blob(insert, 2, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
  EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
  sqlite3_finalize(insert);
  sqlite3_close(database);
}

}  // namespace vornet::testing

#endif  // VORNET_TESTS_SQLITE_SQLITE_FIXTURE_H_
