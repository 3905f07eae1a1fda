// MariadbRecordset is a recordset over one SQL statement run on a MariaDB or
// MySQL server through MariaDB Connector/C. The statement runs inside a
// read-only transaction, so an export never writes, and its rows stream from
// the server one at a time (mysql_use_result): client memory stays flat
// whatever the size of the result. The cursor only moves forward; MoveFirst
// runs the statement again in the same transaction.
//
// Errors of the server or the client library carry its error number
// (1146, 2002, ...) and its message; cursor and field misuse raise the
// errors of recordset_errors.h. A password never appears in an error.
// Field names are those the server reports, aliases included; the lookup by
// name ignores ASCII case. Used from one thread at a time, except Cancel.
#ifndef VORNET_RECORDSET_MARIADB_RECORDSET_H_
#define VORNET_RECORDSET_MARIADB_RECORDSET_H_

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "recordset/field_names.h"
#include "recordset/mariadb_values.h"
#include "recordset/recordset_source.h"
#include "recordset/source_options.h"
#include "runtime/text.h"

struct st_mysql;
struct st_mysql_res;

namespace vornet {

// Where and as whom to connect, in UTF-8. Whatever is left empty comes from
// the [client] group of the option files (/etc/mysql/my.cnf, ~/.my.cnf and
// the others that the client library reads, or option_file) or from the
// library's defaults: the local server's Unix socket, the user's login name.
struct MariadbLogin {
  std::string host;         // "" or "localhost": a Unix socket
  std::uint32_t port = 0;   // 0: the default, 3306
  std::string unix_socket;  // the socket's path, for a local server
  std::string user;
  // None: the option files' password, else the MYSQL_PWD variable, else none.
  std::optional<std::string> password;
  std::string database;
  std::string option_file;  // an option file of the caller's choice
};

class MariadbRecordset : public RecordsetSource {
 public:
  // A closed recordset; the login and the statement are its own source and
  // connection, used by Open.
  MariadbRecordset(MariadbLogin login, Text sql, SourceOptions options = {});
  ~MariadbRecordset() override;

  const Text& Sql() const { return sql_; }

  // 0 until Open succeeds, 1 after.
  std::int32_t State() override;

  // Connects, starts a read-only transaction, runs the statement and moves
  // to its first row. Raises the server's or the library's error when a step
  // fails (leaving the recordset closed), OperationNotAllowedError when the
  // recordset is already open.
  void Open() override;

  // Both true for a statement without rows.
  bool Eof() override;
  bool Bof() override;

  // Runs the statement again from its first row; free when the cursor has
  // not moved since it last started. Rows not yet read are read and dropped.
  void MoveFirst() override;

  // Raises NoCurrentRecordError at EOF, the server's error when reading the
  // next row fails (leaving the cursor at EOF).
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

  // Asks the server to stop the statement that runs for this recordset
  // (KILL QUERY through a connection of its own); the reading thread then
  // sees the server's error 1317. Callable from any thread, not from a
  // signal handler; does nothing when the recordset is closed or the second
  // connection fails, as a cancel never throws.
  void Cancel() noexcept override;

 private:
  void RequireOpen() const;
  void RequireField(std::int32_t index) const;
  void RequireValue(std::int32_t index) const;
  // Sends the statement and starts reading its result.
  void Run();
  // Reads the next row; at the end of the result the cursor is at EOF.
  void Fetch();
  // Drops the result; rows not yet read are read and thrown away, unless
  // abandon is set, when the connection is cut first so nothing is read.
  void FreeResult(bool abandon);
  void Close();
  [[noreturn]] void RaiseConnectionError() const;
  // Reads a non-null field of the current row through ReadMariadbValue.
  template <typename Sink>
  auto Read(std::int32_t index, Sink& sink) const;

  MariadbLogin login_;
  Text sql_;
  SourceOptions options_;
  st_mysql* connection_ = nullptr;  // non-null exactly while open
  st_mysql_res* result_ = nullptr;  // null for a statement without a result
  char** row_ = nullptr;            // the current row, null at EOF
  unsigned long* lengths_ = nullptr;
  // Whether the cursor stands where the statement last started.
  bool at_start_ = false;
  FieldNames names_;
  std::vector<MariadbColumnType> columns_;
  std::uint32_t field_count_ = 0;  // of names_ and columns_, for the checks of every field
  std::vector<std::uint8_t> scratch_;  // room for bytes, reused between fields
  // The server's id of the open connection, for Cancel; 0 while closed.
  std::atomic<unsigned long> thread_id_{0};
};

}  // namespace vornet

#endif  // VORNET_RECORDSET_MARIADB_RECORDSET_H_
