// PostgresRecordset is a recordset over one SQL statement run on a
// PostgreSQL server through libpq. Each run of the statement happens inside
// a read-only transaction that is rolled back afterwards, so an export never
// writes and leaves no session setting behind. Rows stream as the COPY text
// of the statement, read ahead in bounded batches on a thread of the
// stream's own (postgres_copy_stream.h); a statement that COPY does not
// take (SHOW, EXPLAIN, ...) streams in single-row mode, one row at a time.
// Either way the client's memory and the server's do not grow with the
// result. The cursor only moves forward; MoveFirst runs the statement again.
//
// Server errors carry the SQLSTATE packed into a number the way the server
// packs it (PostgresErrorNumber) and "SQLSTATE: message" as the description.
// Failures to connect are 08001, a connection lost later 08006, with libpq's
// message. No message holds a password from the connection text. Cursor and
// field misuse raise the errors of recordset_errors.h.
//
// Field names are those the server reports (aliases included); the lookup
// by name finds the first field whose name matches without regard to ASCII
// case. Types come from each column's type OID (postgres_types.h). A
// recordset is used from one thread at a time; only CancelQuery may be
// called from elsewhere.
#ifndef VORNET_RECORDSET_POSTGRES_RECORDSET_H_
#define VORNET_RECORDSET_POSTGRES_RECORDSET_H_

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "recordset/field_names.h"
#include "recordset/postgres_copy_stream.h"
#include "recordset/postgres_types.h"
#include "recordset/recordset_source.h"
#include "recordset/source_options.h"
#include "runtime/text.h"

struct pg_conn;
struct pg_result;
struct pg_cancel;

namespace vornet {

// The number of a server error: the five characters c1..c5 of its SQLSTATE,
// each as (c - '0') & 63, in six-bit groups from the lowest (c1) up;
// "42P01" gives 16908420.
std::int32_t PostgresErrorNumber(std::string_view sqlstate);

class PostgresRecordset : public RecordsetSource {
 public:
  // A closed recordset that connects with libpq's connection text (a
  // postgresql:// URI or keyword=value pairs; libpq's environment variables,
  // service file and password file fill in what it leaves out).
  PostgresRecordset(Text connection, Text sql, SourceOptions options = {});
  // A closed recordset on the caller's connection, which must stay open
  // while the recordset is and be idle, outside any transaction, at Open.
  // The recordset never closes it and leaves it idle again.
  PostgresRecordset(pg_conn* connection, Text sql, SourceOptions options = {});
  ~PostgresRecordset() override;

  const Text& Sql() const { return sql_; }

  // Asks the server to cancel the statement that is running, if any; the
  // read under way then raises 57014. Safe to call from a signal handler or
  // another thread while the recordset is in use.
  void CancelQuery() noexcept;
  void Cancel() noexcept override { CancelQuery(); }

  // 0 until Open succeeds, 1 after.
  std::int32_t State() override;

  // Connects (unless given a connection), starts the read-only transaction,
  // runs the statement and moves to its first row. Raises the server's or
  // libpq's error (leaving the recordset closed), and
  // OperationNotAllowedError when the recordset is already open.
  void Open() override;

  // Both true for a statement without rows.
  bool Eof() override;
  bool Bof() override;

  // Runs the statement again in a new transaction; free when the cursor has
  // not moved since the statement last started. Rows not read yet are read
  // and dropped first.
  void MoveFirst() override;

  // Raises NoCurrentRecordError at EOF, the server's error when the next row
  // fails (leaving the cursor at EOF).
  void MoveNext() override;

  std::int32_t FieldCount() override;
  std::int32_t FieldIndex(std::u16string_view name) override;
  Text FieldName(std::int32_t index) override;
  std::int32_t FieldType(std::int32_t index) override;
  Value FieldValue(std::int32_t index) override;
  bool FieldHoldsObject(std::int32_t index) override;
  void AppendFieldText(std::int32_t index, TextBuffer& out) override;
  XsdContent AppendFieldXsdText(std::int32_t index, std::int32_t field_type,
                                TextBuffer& out) override;
  void AppendFieldName(std::int32_t index, TextBuffer& out) override;

 private:
  void Connect();
  // Starts the read-only transaction with the session settings.
  void Begin();
  // Starts the transaction and the statement, and reads its first row.
  void Run();
  // Runs the statement inside COPY and reads its first row; false, with the
  // transaction fresh, for a statement that is to run as itself. Raises the
  // statement's error.
  bool StartCopy();
  // Runs the statement in single-row mode and reads its first row.
  void StartSingleRows();
  // The names and types of a result's columns.
  void AssignColumns(const pg_result* result);
  // Moves to the statement's next row (single-row results, or the COPY
  // stream); on failure the cursor is left at EOF and the error raised.
  void Step();
  void StepCopy();
  // Stops the COPY stream's thread, if one reads, leaving the rest of the
  // stream on the connection.
  void StopStream();
  bool HasRow() const { return row_ != nullptr || copy_row_; }
  // Takes a result of the statement: a row, the end, or an error to raise.
  void Take(pg_result* result);
  // Reads what the statement still sends, so that the connection is idle.
  void Drain();
  void Close();

  void RequireOpen() const;
  void RequireField(std::int32_t index) const;
  void RequireValue(std::int32_t index) const;
  // The field of the current row as the COPY stream's thread prepared it in
  // that form, or null, and then the thread is asked for the form; raises
  // as the reads of a value do.
  const CopyStream::PreparedField* Prepared(std::int32_t index, CopyStream::Form form);
  // The current row's text of a field; false for a NULL.
  bool ReadField(std::int32_t index, std::string_view& text) const;

  [[noreturn]] void RaiseResultError(pg_result* result);
  [[noreturn]] void RaiseConnectionError(const char* sqlstate);

  Text connection_text_;
  std::vector<std::string> secrets_;  // the passwords in connection_text_
  std::string sql_utf8_;
  Text sql_;
  SourceOptions options_;
  pg_conn* connection_ = nullptr;
  bool owns_connection_;
  std::atomic<pg_cancel*> cancel_{nullptr};
  std::atomic<int> cancel_users_{0};  // CancelQuery calls under way
  bool open_ = false;
  // The result that holds the current row (single-row mode: one row each).
  pg_result* row_ = nullptr;
  // Whether the statement streams as COPY text, the stream while it is read,
  // and whether it stands on a row.
  bool copying_ = false;
  std::unique_ptr<CopyStream> stream_;
  bool copy_row_ = false;
  // Whether the statement has sent everything; the connection is then idle
  // inside the transaction.
  bool done_ = true;
  bool at_start_ = false;
  FieldNames names_;
  std::vector<PostgresColumnType> types_;
  std::vector<std::uint8_t> scratch_;  // decoded bytea, reused between fields
};

}  // namespace vornet

#endif  // VORNET_RECORDSET_POSTGRES_RECORDSET_H_
