// Helpers for tests that need real SQLite files: a database built from a SQL
// script, in a TempDir.
#ifndef VORNET_TESTS_SQLITE_SQLITE_FIXTURE_H_
#define VORNET_TESTS_SQLITE_SQLITE_FIXTURE_H_

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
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

}  // namespace vornet::testing

#endif  // VORNET_TESTS_SQLITE_SQLITE_FIXTURE_H_
