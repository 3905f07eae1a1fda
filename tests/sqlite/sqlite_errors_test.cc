// What the SQLite source's errors say beside their number and description:
// the kind of failure and the result code's name; and Cancel, which ends a
// running statement with an interrupt.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "common/errors.h"
#include "vornet/recordset/sqlite_recordset.h"
#include "recordset/sqlite_result_codes.h"
#include "sqlite/sqlite_fixture.h"
#include "vornet/vornet.h"

namespace vornet {
namespace {

using testing::CreateDatabase;
using testing::ErrorOf;
using testing::TempDir;

// A statement that runs for minutes before its one row: the recursion is
// bounded, so a Cancel that never arrives still ends the test.
constexpr const char* kLongStatement =
    "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 10000000000)"
    " SELECT max(i) FROM r";

class SqliteErrorsTest : public ::testing::Test {
 protected:
  void SetUp() override { CreateDatabase(path_, "CREATE TABLE t(id INTEGER);"); }

  TempDir dir_;
  std::filesystem::path path_ = dir_ / "test.db";
};

TEST(SqliteResultCodes, NamesAndCategories) {
  const struct {
    int code;
    const char* name;
    ErrorCategory category;
  } kCases[] = {
      {SQLITE_ERROR, "SQLITE_ERROR", ErrorCategory::kUsage},
      {SQLITE_READONLY, "SQLITE_READONLY", ErrorCategory::kUsage},
      {SQLITE_BUSY, "SQLITE_BUSY", ErrorCategory::kSource},
      {SQLITE_LOCKED_SHAREDCACHE, "SQLITE_LOCKED_SHAREDCACHE", ErrorCategory::kSource},
      {SQLITE_IOERR_READ, "SQLITE_IOERR_READ", ErrorCategory::kSource},
      {SQLITE_CORRUPT, "SQLITE_CORRUPT", ErrorCategory::kSource},
      {SQLITE_CANTOPEN_ISDIR, "SQLITE_CANTOPEN_ISDIR", ErrorCategory::kSource},
      {SQLITE_NOTADB, "SQLITE_NOTADB", ErrorCategory::kSource},
      {SQLITE_INTERRUPT, "SQLITE_INTERRUPT", ErrorCategory::kInterrupted},
      // An extended code the table lacks takes its primary code's name.
      {SQLITE_IOERR | (250 << 8), "SQLITE_IOERR", ErrorCategory::kSource},
      {99, "SQLITE_UNKNOWN", ErrorCategory::kUsage},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const XmlError error = SqliteError(c.code, u"text");
    EXPECT_EQ(error.Number(), c.code & 0xFF);
    EXPECT_EQ(error.NativeCode(), c.name);
    EXPECT_EQ(error.Category(), c.category);
  }
}

TEST_F(SqliteErrorsTest, EachFailureSaysWhatKindItIs) {
  const std::filesystem::path not_a_database = dir_ / "notes.txt";
  {
    std::FILE* file = std::fopen(not_a_database.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("these are not the pages of a database, but plain text of some length\n", file);
    std::fclose(file);
  }
  const struct {
    const char* label;
    std::filesystem::path path;
    std::string sql;
    const char* native_code;
    ErrorCategory category;
  } kCases[] = {
      {"missing table", path_, "SELECT * FROM nowhere", "SQLITE_ERROR", ErrorCategory::kUsage},
      {"writes", path_, "DELETE FROM t", "SQLITE_READONLY", ErrorCategory::kUsage},
      {"not a database", not_a_database, "SELECT 1 FROM sqlite_master", "SQLITE_NOTADB",
       ErrorCategory::kSource},
      {"missing file", dir_ / "missing.db", "SELECT 1", "SQLITE_CANTOPEN", ErrorCategory::kSource},
      {"folder", dir_.path(), "SELECT 1", "SQLITE_CANTOPEN", ErrorCategory::kSource},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    SqliteRecordset recordset(c.path.string(), c.sql);
    const XmlError error = ErrorOf([&] { recordset.Open(); });
    EXPECT_EQ(error.NativeCode(), c.native_code);
    EXPECT_EQ(error.Category(), c.category);
  }
}

TEST_F(SqliteErrorsTest, ALockHeldElsewhereIsBusyAtOnceWithoutATimeout) {
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &writer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  SourceOptions options;
  options.lock_timeout_ms = 0;
  SqliteRecordset recordset(path_.string(), "SELECT id FROM t", options);
  const XmlError error = ErrorOf([&] { recordset.Open(); });
  EXPECT_EQ(error, XmlError(SQLITE_BUSY, u"database is locked"));
  EXPECT_EQ(error.NativeCode(), "SQLITE_BUSY");
  EXPECT_EQ(error.Category(), ErrorCategory::kSource);

  // The options' lock timeout waits for the lock to go.
  options.lock_timeout_ms = 60000;
  SqliteRecordset waiting(path_.string(), "SELECT id FROM t", options);
  std::thread releaser([writer] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
  });
  EXPECT_NO_THROW(waiting.Open());
  releaser.join();
  sqlite3_close(writer);
}

TEST_F(SqliteErrorsTest, CancelFromAnotherThreadEndsTheRunningStatement) {
  SqliteRecordset recordset(path_.string(), kLongStatement);
  std::thread canceller([&recordset] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    recordset.Cancel();
  });
  const auto started = std::chrono::steady_clock::now();
  const XmlError error = ErrorOf([&] { recordset.Open(); });
  canceller.join();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  EXPECT_EQ(error, XmlError(SQLITE_INTERRUPT, u"interrupted"));
  EXPECT_EQ(error.Category(), ErrorCategory::kInterrupted);
  EXPECT_EQ(error.NativeCode(), "SQLITE_INTERRUPT");
  EXPECT_EQ(recordset.State(), adStateClosed);

  // The Cancel is spent: the recordset opens again and runs to its end.
  SqliteRecordset short_run(path_.string(), "SELECT 1");
  short_run.Cancel();
  EXPECT_EQ(ErrorOf([&] { short_run.Open(); }).Category(), ErrorCategory::kInterrupted);
  short_run.Open();
  EXPECT_EQ(short_run.FieldValue(0).integer(), 1);
}

TEST_F(SqliteErrorsTest, CancelBetweenRowsStopsTheNextStep) {
  SqliteRecordset recordset(
      path_.string(),
      "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 5)"
      " SELECT i FROM r");
  recordset.Open();
  recordset.Cancel();
  EXPECT_EQ(ErrorOf([&] { recordset.MoveNext(); }).Category(), ErrorCategory::kInterrupted);
  EXPECT_TRUE(recordset.Eof());
  recordset.MoveFirst();
  EXPECT_EQ(recordset.FieldValue(0).integer(), 1);
}

// Cancel racing Close: a failed Open closes the connection it opened while
// another thread cancels over and over (run under the sanitizers, a Cancel
// that reached a closed connection would show).
TEST_F(SqliteErrorsTest, CancelRacingCloseIsSafe) {
  SqliteRecordset recordset(path_.string(), "SELECT * FROM nowhere");
  std::atomic<bool> done{false};
  std::thread canceller([&] {
    while (!done.load()) recordset.Cancel();
  });
  for (int i = 0; i < 300; ++i) {
    // The prepare that reads the schema may see the interrupt first.
    const XmlError error = ErrorOf([&] { recordset.Open(); });
    if (error.Category() != ErrorCategory::kInterrupted) {
      EXPECT_EQ(error, XmlError(SQLITE_ERROR, u"no such table: nowhere"));
    }
    EXPECT_EQ(recordset.State(), adStateClosed);
  }
  done.store(true);
  canceller.join();
}

}  // namespace
}  // namespace vornet
