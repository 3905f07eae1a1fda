// PostgresRecordset is a recordset over one SQL statement run on a
// PostgreSQL server through libpq. Each run of the statement happens inside
// a read-only transaction that is rolled back afterwards, so an export never
// writes and leaves no session setting behind. The statement is prepared and
// described first: one whose description has no result columns (COPY, DDL,
// SET, DO, CALL, VACUUM, ..., and a SELECT of no columns, which the
// description cannot tell apart) is refused with NotAQueryError before it
// runs, and parameters that do not fit it with ParameterError. Rows stream
// as the COPY text of the statement, read ahead in bounded batches on a
// thread of the stream's own (postgres_copy_stream.h); a statement that COPY
// does not take (SHOW, EXPLAIN, ...) or that has parameters streams in
// single-row mode, one row at a time. Either way the client's memory and the
// server's do not grow with the result. The cursor only moves forward;
// MoveFirst runs the statement again.
//
// SourceOptions: parameters bind $1, $2, ... in order (PostgreSQL has no
// named ones), as text, NULL for a missing value, the server inferring each
// type; the connect timeout becomes libpq's connect_timeout and TCP
// keepalives go on, unless the connection text sets them; the read timeout
// limits every wait for the server once connected; the lock timeout
// becomes the transaction's lock_timeout, 0 its least, 1 ms (the server's
// own 0 would wait for ever: a read waits only for the lock of a change to
// a table's definition). A connect or read timeout closes the
// recordset; a connection of the caller's is then left as it stands,
// possibly in the middle of a result, for the caller to close.
//
// Server errors carry the SQLSTATE packed into a number the way the server
// packs it (PostgresErrorNumber), "SQLSTATE: message" as the description,
// the SQLSTATE as the native code and its category (PostgresErrorCategory).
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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vornet/recordset/cursor_source.h"
#include "vornet/recordset/source_options.h"
#include "vornet/runtime/text.h"
#include "vornet/runtime/xml_error.h"
#include "vornet/vornet_export.h"

struct pg_conn;
struct pg_result;
struct pg_cancel;

namespace vornet {

// The COPY stream (postgres_copy_stream.h) and the type table
// (postgres_types.h) are the recordset's own parts.
class CopyStream;
struct CopyPreparedField;
enum class CopyForm : std::uint8_t;
struct PostgresColumnType;

// The number of a server error: the five characters c1..c5 of its SQLSTATE,
// each as (c - '0') & 63, in six-bit groups from the lowest (c1) up;
// "42P01" gives 16908420.
VORNET_API std::int32_t PostgresErrorNumber(std::string_view sqlstate);

// The category of a server error by its SQLSTATE: connection exceptions
// (08), refused logins (28) and a server that shuts down (57P01 to 57P03)
// kConnection; a cancelled statement (57014) kInterrupted; syntax errors,
// missing objects and privileges (42), data exceptions (22), features the
// server lacks (0A000) and statements a read-only transaction refuses (25001,
// 25006) kUsage; every other kSource.
VORNET_API ErrorCategory PostgresErrorCategory(std::string_view sqlstate);

class VORNET_API PostgresRecordset final : public CursorSource {
 public:
  // A closed recordset that connects with libpq's connection text (a
  // postgresql:// URI or keyword=value pairs; libpq's environment variables,
  // service file and password file fill in what it leaves out).
  PostgresRecordset(Text connection, Text sql, SourceOptions options = {});
  // The same, with the connection text and the statement in UTF-8.
  PostgresRecordset(std::string_view connection, std::string_view sql, SourceOptions options = {});
  // A closed recordset on the caller's connection, which must stay open
  // while the recordset is and be idle, outside any transaction, at Open.
  // The recordset never closes it and leaves it idle again.
  PostgresRecordset(pg_conn* connection, Text sql, SourceOptions options = {});
  PostgresRecordset(pg_conn* connection, std::string_view sql, SourceOptions options = {});
  ~PostgresRecordset() override;

  const Text& Sql() const { return sql_; }

  // Asks the server to cancel the statement that is running, if any; the
  // read under way then raises 57014. Safe to call from a signal handler or
  // another thread while the recordset is in use.
  void CancelQuery() noexcept;
  void Cancel() noexcept override { CancelQuery(); }

  // Whether the login of the connection that the last Open made or was
  // given is a superuser (the server's is_superuser, read once per Open);
  // false before it.
  bool ConnectedAsSuperuser() override { return superuser_; }

  // Open (CursorSource) connects (unless given a connection), starts the
  // read-only transaction, prepares and describes the statement, runs it
  // and moves to its first row. It raises, leaving the recordset closed:
  // NotAQueryError for a statement without result columns and
  // ParameterError for parameters that do not fit it, both before it runs;
  // the server's or libpq's error. MoveFirst runs the statement again in a
  // new transaction, reading and dropping the rows not read yet first.
  // MoveNext raises the server's error when the next row fails (leaving the
  // cursor at EOF), and the timeout error when the server stays silent for
  // the read timeout (leaving the recordset closed).

 private:
  Row Start() override;
  Row Next() override;
  std::optional<Row> Rewind() override;
  void Decode(std::int32_t index, ValueVisitor& visitor) override;
  bool ColumnHoldsXml(std::int32_t index) override;
  // The field as the COPY stream's thread prepared it in that form, if it
  // did; otherwise the thread is asked for the form from the next batch.
  bool AppendPrewritten(std::int32_t index, bool xsd, TextBuffer& out,
                        XsdContent& content) override;

  void Connect();
  // Starts the read-only transaction with the session settings.
  void Begin();
  // Starts the transaction and the statement, and reads its first row.
  void Run();
  // Prepares the statement as the unnamed statement and takes its columns
  // from its description; raises NotAQueryError for a statement without
  // columns, ParameterError for a count of parameters it does not take, and
  // the server's error for one that does not parse.
  void Describe();
  // Runs the statement inside COPY and reads its first row; false, with the
  // transaction fresh, for a statement that is to run as itself. Raises the
  // statement's error.
  bool StartCopy();
  // Runs the statement in single-row mode and reads its first row: the
  // prepared statement with the parameters, when there are any.
  void StartSingleRows();
  // The next result of the connection, waiting for it no longer than the
  // read timeout (RaiseTimeout); null when the last one was taken.
  pg_result* NextResult();
  // The results of what was sent, to the last: the first error, or else
  // the last result; null when the sending failed.
  pg_result* LastResult();
  // Sends SQL of the recordset's own (BEGIN, ROLLBACK) and takes its
  // results as LastResult does.
  pg_result* Execute(const char* sql);
  // The names and types of a result's columns.
  void AssignColumns(const pg_result* result);
  // Moves to the statement's next row (single-row results, or the COPY
  // stream); raises the error of a row that fails.
  void Step();
  void StepCopy();
  // Where the cursor stands after a move: on a row, or past the last.
  Row RowAfterMove() const;
  // Stops the COPY stream's thread, if one reads, leaving the rest of the
  // stream on the connection.
  void StopStream();
  bool HasRow() const { return row_ != nullptr || copy_row_; }
  // Takes a result of the statement: a row, the end, or an error to raise.
  void Take(pg_result* result);
  // Reads what the statement still sends, so that the connection is idle.
  void Drain();
  void Close();

  // The current row's text of a field; false for a NULL.
  bool ReadField(std::int32_t index, std::string_view& text) const;

  [[noreturn]] void RaiseResultError(pg_result* result);
  [[noreturn]] void RaiseConnectionError(const char* sqlstate);
  // Raises the error of a sending that failed: the connection lost, or
  // libpq's own.
  [[noreturn]] void RaiseSendError();
  // Closes the recordset after the server stayed silent for the read
  // timeout and raises that.
  [[noreturn]] void RaiseTimeout();

  std::string connection_text_;       // UTF-8
  std::vector<std::string> secrets_;  // the passwords in connection_text_
  std::string sql_utf8_;
  Text sql_;
  SourceOptions options_;
  pg_conn* connection_ = nullptr;
  bool owns_connection_;
  bool superuser_ = false;
  // The server stopped answering: the connection is out of step, and the
  // caller's is left as it stands.
  bool broken_ = false;
  std::atomic<pg_cancel*> cancel_{nullptr};
  std::atomic<int> cancel_users_{0};  // CancelQuery calls under way
  // Whether the statement's transaction is under way, to be rolled back.
  bool open_ = false;
  // The result that holds the current row (single-row mode: one row each).
  pg_result* row_ = nullptr;
  // Whether the statement streams as COPY text, the stream while it is read,
  // and whether it stands on a row.
  bool copying_ = false;
  // The rows come in binary form (Run).
  bool binary_rows_ = false;
  std::unique_ptr<CopyStream> stream_;
  bool copy_row_ = false;
  // Whether the statement has sent everything; the connection is then idle
  // inside the transaction.
  bool done_ = true;
  std::vector<PostgresColumnType> types_;
  std::vector<std::uint8_t> scratch_;  // decoded bytea, reused between fields
};

}  // namespace vornet

#endif  // VORNET_RECORDSET_POSTGRES_RECORDSET_H_
