// SqliteRecordset is a recordset over one SQL statement run against a SQLite
// database file, which it opens read-only: a missing file is an error, never
// a new database, and a statement that would write anything (VACUUM INTO
// writes a new file even so), or that gives no result columns (BEGIN,
// SAVEPOINT, a pragma that only sets), is refused before it runs. The path
// is a file name, or a "file:" URI with its query parameters, opened
// read-only too: a URI that asks for another mode than ro is refused.
// A locked database is waited for up to the busy timeout (none unless set).
// The statement's parameters are bound as text from the options, never
// spliced into it: unnamed ones in order onto ?, ?NNN by number, named ones
// onto :name, @name or $name as the statement writes them.
// The cursor only moves forward; MoveFirst runs the statement again with the
// same parameters. Errors of the database carry its primary result code as
// the number, its message as the description, and the code's name
// (sqlite_result_codes.h); cursor and field misuse raise the errors of
// recordset_errors.h.
//
// Field names are those the statement reports (aliases included); the lookup
// by name finds the first field whose name matches without regard to ASCII
// case. Types come from each column's declared type, values from each row's
// own storage class; text that is not UTF-8 is decoded with its bad bytes
// marked (AppendFromUtf8), for the document to report. Like the builder, a
// recordset is used from one thread at a time; only Cancel may come from
// another.
#ifndef VORNET_RECORDSET_SQLITE_RECORDSET_H_
#define VORNET_RECORDSET_SQLITE_RECORDSET_H_

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vornet/recordset/cursor_source.h"
#include "vornet/recordset/source_options.h"
#include "vornet/runtime/text.h"
#include "vornet/vornet_export.h"

struct sqlite3;
struct sqlite3_stmt;

namespace vornet {

// The data type number (DataTypeEnum) for a column's declared type, as
// sqlite3_column_decltype reports it; null for a column without one.
VORNET_API std::int32_t DataTypeOfDeclaredType(const char* declared_type);

class VORNET_API SqliteRecordset final : public DecodingCursorSource<SqliteRecordset> {
 public:
  // A closed recordset; the database and the statement are the recordset's
  // own source and connection, used by Open.
  SqliteRecordset(Text database_path, Text sql, SourceOptions options = {});
  // The same with the path as the file system's bytes, which need not be
  // UTF-8.
  SqliteRecordset(std::string database_path, Text sql, SourceOptions options = {});
  // The same with the statement in UTF-8.
  SqliteRecordset(std::string database_path, std::string_view sql, SourceOptions options = {});
  ~SqliteRecordset() override;

  Text DatabasePath() const;
  const Text& Sql() const { return sql_; }

  // How long Open and each step wait for a lock that another connection
  // holds before they fail with 5 "database is locked"; 0 fails at once.
  // The options' lock_timeout_ms sets it first. Takes effect at the next
  // Open.
  void SetBusyTimeout(std::int32_t milliseconds) { busy_timeout_ms_ = milliseconds; }

  // Open (CursorSource) opens the database, prepares the statement, binds
  // its parameters and moves to its first row. Raises the database's error
  // when any step fails (leaving the recordset closed); 14 when the path
  // names something other than a regular file (a FIFO would block the open)
  // or a URI asks for a mode other than ro; 1 when the text holds no
  // statement, more than one or a NUL character; 8 for a statement that
  // writes; NotAQueryError for one without result columns; ParameterError
  // when the parameters do not fit the statement. The refusals are kUsage;
  // none of them runs the statement. MoveFirst runs the statement again;
  // a step that fails raises the database's error, leaving the cursor at EOF.

  // Stops the statement that runs: its step, or the next one when none
  // runs, raises 9 "interrupted", category kInterrupted, and leaves the
  // cursor at EOF (a Cancel during Open fails the Open). Safe from any
  // thread while another uses the recordset, a Close included, and from a
  // signal handler: it only touches lock-free atomics and sets SQLite's
  // interrupt flag (sqlite3_interrupt takes no lock and allocates nothing).
  void Cancel() noexcept override;

 private:
  Row Start() override;
  Row Next() override;
  std::optional<Row> Rewind() override;
  friend class DecodingCursorSource<SqliteRecordset>;
  // The value in the column's storage class; defined, and instantiated for
  // the base's visitors, in the source's own file.
  template <typename Visitor>
  void DecodeWith(std::int32_t index, Visitor& visitor);

  // Whether an integer read from the field is a Boolean: 0 or 1 in a
  // BOOLEAN column; any other integer there stays an integer.
  bool ReadsAsBoolean(std::int32_t index, std::int64_t value) const;
  // Steps the statement: kOn or past the last row; raises the database's
  // error.
  Row Step();
  void Close();
  [[noreturn]] void RaiseDatabaseError(int result_code) const;

  std::string database_path_;  // bytes, as the file system takes them
  Text sql_;
  std::string sql_utf8_;  // what is prepared: sql_ in UTF-8, or as it was given
  std::int32_t busy_timeout_ms_ = 0;
  SourceOptions options_;  // the parameters are bound from here, without a copy
  sqlite3* database_ = nullptr;
  // Cancel's view of the connection: database_ while it is open, null
  // before Close finalizes anything. Close waits until no Cancel that may
  // have read the pointer is still running (cancels_running_), so a Cancel
  // never interrupts a connection that has been closed.
  std::atomic<sqlite3*> interruptible_{nullptr};
  std::atomic<int> cancels_running_{0};
  // Set by Cancel and taken by the next step, so that a Cancel while no
  // step runs (SQLite forgets an interrupt between statements) still stops
  // the statement.
  std::atomic<bool> cancel_requested_{false};
  sqlite3_stmt* statement_ = nullptr;  // non-null exactly while open
  std::vector<std::int32_t> types_;    // one per field, in field order
};

}  // namespace vornet

#endif  // VORNET_RECORDSET_SQLITE_RECORDSET_H_
