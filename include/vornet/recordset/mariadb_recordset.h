// MariadbRecordset is a recordset over one query run on a MariaDB or MySQL
// server through MariaDB Connector/C. The query is prepared first: a
// statement that the server describes without result columns, or that does
// not begin as a query (KindOfStatement), is refused before it runs
// (NotAQueryError), and one the server cannot prepare with the server's
// error. A statement with parameters then runs as that prepared statement,
// its parameters bound as values; one without runs as the same text. Either
// runs in a session and a transaction that are both read-only, and its rows
// stream from the server one at a time: client memory stays flat whatever
// the size of the result. The cursor only moves forward; MoveFirst
// runs the statement again in the same transaction.
//
// Errors of the server or the client library carry its error number
// (1146, 2002, ...), as the native code too, its message and a category
// (MariadbErrorCategory); cursor and field misuse raise the errors of
// recordset_errors.h. A password never appears in an error. Field names are
// those the server reports, aliases included; the lookup by name ignores
// ASCII case. Used from one thread at a time, except Cancel.
#ifndef VORNET_RECORDSET_MARIADB_RECORDSET_H_
#define VORNET_RECORDSET_MARIADB_RECORDSET_H_

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vornet/recordset/cursor_source.h"
#include "vornet/recordset/mariadb_connection.h"
#include "vornet/recordset/source_options.h"
#include "vornet/runtime/text.h"
#include "vornet/vornet_export.h"

struct st_mysql;
struct st_mysql_bind;
struct st_mysql_field;
struct st_mysql_res;
struct st_mysql_stmt;

namespace vornet {

// The type table of the source's reading (mariadb_values.h).
struct MariadbColumnType;

class VORNET_API MariadbRecordset final : public DecodingCursorSource<MariadbRecordset> {
 public:
  // A closed recordset; the login and the statement are its own source and
  // connection, used by Open. The statement in UTF-8 or in UTF-16 alike.
  MariadbRecordset(MariadbLogin login, std::string_view sql, SourceOptions options = {});
  MariadbRecordset(MariadbLogin login, const Text& sql, SourceOptions options = {});
  ~MariadbRecordset() override;

  // The statement, in UTF-8.
  const std::string& Sql() const { return sql_; }

  // Open (CursorSource) connects, starts a read-only transaction, prepares
  // the statement, binds the options' parameters, runs it and moves to its
  // first row. It raises NotAQueryError for a statement that is not a
  // query, ParameterError when the parameters do not fit it (a named one,
  // too few or too many), the server's or the library's error when a step
  // fails (each leaving the recordset closed). MoveFirst runs the statement
  // again, reading and dropping the rows not yet read; MoveNext raises the
  // server's error when reading the next row fails (leaving the cursor at
  // EOF).

  // Whether the login holds SUPER (HoldsSuperPrivilege), as read when the
  // recordset opened; false while it is closed.
  bool ConnectedAsSuperuser() override;

  // Asks the server to stop the statement that runs for this recordset
  // (KILL QUERY through a connection of its own); the reading thread then
  // sees the server's error 1317. Callable from any thread, not from a
  // signal handler; does nothing when the recordset is closed or the second
  // connection fails, as a cancel never throws.
  void Cancel() noexcept override;

 private:
  Row Start() override;
  Row Next() override;
  std::optional<Row> Rewind() override;
  friend class DecodingCursorSource<MariadbRecordset>;
  // The value from the server's text as the column reads; defined, and
  // instantiated for the base's visitors, in the source's own file.
  template <typename Visitor>
  void DecodeWith(std::int32_t index, Visitor& visitor);

  // Prepares and describes the statement, and binds its parameters; raises
  // when it is not a query or its parameters do not fit. A statement
  // without parameters is closed again, to run as text.
  void Prepare();
  // Runs the statement and starts reading its result.
  void Run();
  void RunPrepared();
  // The names and readings of a result's columns.
  void Describe(const st_mysql_field* fields, unsigned count);
  // Binds a text buffer to each column of the prepared statement's result.
  void BindResult();
  // Reads the next row; at the end of the result row_ is null.
  void Fetch();
  // Where the cursor stands after a move: on a row, or past the last.
  Row RowAfterMove() const;
  void FetchPrepared();
  // Fetches again, whole, the prepared statement's values that were longer
  // than their buffers, which grow for the rows that follow.
  void FetchTruncated();
  // Drops the result; rows not yet read are read and thrown away, unless
  // abandon is set, when the connection is cut first so nothing is read.
  void FreeResult(bool abandon);
  void Close();
  [[noreturn]] void RaiseConnectionError() const;
  [[noreturn]] void RaiseStatementError() const;

  MariadbLogin login_;
  std::string sql_;
  SourceOptions options_;
  st_mysql* connection_ = nullptr;  // non-null exactly while open
  // The prepared statement of a statement with parameters, which runs as
  // such; one without runs as text, which the client reads faster.
  st_mysql_stmt* statement_ = nullptr;
  st_mysql_res* result_ = nullptr;  // the result of a statement run as text
  bool reading_prepared_ = false;   // whether the prepared statement's result is read
  bool superuser_ = false;
  // The current row, null at EOF: the text protocol's own, or the prepared
  // statement's buffers (null for a NULL).
  char** row_ = nullptr;
  unsigned long* lengths_ = nullptr;
  std::vector<MariadbColumnType> columns_;
  // The prepared statement's result, a buffer per column: every value as
  // text, as the client library converts the server's binary form.
  std::vector<std::vector<char>> texts_;
  std::vector<char*> values_;  // the current row's texts_, or null
  std::vector<unsigned long> value_lengths_;
  std::vector<char> nulls_;  // the library's my_bool
  std::vector<st_mysql_bind> result_binds_;
  std::vector<st_mysql_bind> parameter_binds_;
  std::vector<unsigned long> parameter_lengths_;
  std::vector<char> parameter_nulls_;  // the library's my_bool
  // The server's id of the open connection, for Cancel; 0 while closed.
  std::atomic<unsigned long> thread_id_{0};
};

}  // namespace vornet

#endif  // VORNET_RECORDSET_MARIADB_RECORDSET_H_
