// OdbcRecordset is a recordset over one SQL query run through an ODBC
// driver manager (unixODBC) with any connection string. It never writes:
// autocommit is off before anything runs and the transaction is rolled back
// on every path; the engine's own read-only setting, chosen by the driver's
// DBMS name (PostgreSQL, MariaDB/MySQL, SQLite; SQL_ATTR_ACCESS_MODE, which
// drivers may ignore, for any other), refuses writes of statements that a
// driver runs beside the query; a statement without result columns is
// refused before it runs (NotAQueryError), and a text that gives a second
// result raises at the end of the first; through the PostgreSQL driver,
// which runs every statement of a text, a ';' may only end the query or
// stand in plain quotes. The SQLite driver's connections refuse
// load_extension and ATTACH (odbc_sqlite_guard.h).
//
// Parameters are positional (?), bound as text and never spliced; their
// count is checked where the driver can tell it. Text is read as UTF-16
// (SQLWCHAR), the builder's own, but through the SQLite driver, which has
// no wide functions, the query and the names go as UTF-8. A decimal's xsd
// form keeps the driver's digits. The cursor only moves forward; MoveFirst
// runs the query again.
//
// Errors of the driver manager and the driver are those of
// odbc_diagnostics.h; the passwords of the connection string never appear
// in an error. Used from one thread at a time, except Cancel.
#ifndef VORNET_RECORDSET_ODBC_RECORDSET_H_
#define VORNET_RECORDSET_ODBC_RECORDSET_H_

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vornet/recordset/cursor_source.h"
#include "vornet/recordset/source_options.h"
#include "vornet/runtime/decimal.h"
#include "vornet/runtime/text.h"
#include "vornet/vornet_export.h"

namespace vornet {

// The data type number (DataTypeEnum) for an ODBC SQL type as SQLDescribeCol
// reports it; unsigned_integer for integer columns without a sign.
VORNET_API std::int32_t DataTypeOfSqlType(int sql_type, bool unsigned_integer);

class VORNET_API OdbcRecordset final : public DecodingCursorSource<OdbcRecordset> {
 public:
  // A closed recordset; the connection string (UTF-8, without "odbc:") and
  // the statement are its own connection and source, used by Open.
  OdbcRecordset(std::string connection_string, Text sql, SourceOptions options = {});
  // The same with the statement in UTF-8.
  OdbcRecordset(std::string connection_string, std::string_view sql, SourceOptions options = {});
  ~OdbcRecordset() override;

  // Open (CursorSource) connects, runs the statement and moves to its first
  // row. It raises the driver's error when a step fails, NotAQueryError for
  // a statement without result columns, ParameterError for parameters that
  // do not fit it (each leaving the recordset closed). MoveFirst runs the
  // statement again; MoveNext raises the driver's error when fetching the
  // next row fails, and, past the last row of a text that gives a second
  // result, an error of category kUsage (each leaving the cursor at EOF).

  // Asks the driver to stop the running statement (SQLCancel); the reading
  // thread then sees the driver's error (HY008 and the like: kInterrupted;
  // the same stop by the query timeout is kConnection).
  // Callable from any thread, not from a signal handler; does nothing when
  // no statement runs.
  void Cancel() noexcept override;

  // The character that quotes identifiers in the driver's SQL
  // (SQL_IDENTIFIER_QUOTE_CHAR: '"', or '`' for MariaDB), read when the
  // connection opens; '"' before, or when the driver gives none.
  char IdentifierQuote() const { return identifier_quote_; }

 private:
  // How a column's values are read, and how the current row holds them.
  enum class Reading : std::uint8_t {
    kInteger,
    kUnsigned,
    kBoolean,
    kSingle,
    kDouble,
    kDecimal,  // read as text: the driver's digits, a Decimal where it fits
    kDate,
    kTimestamp,
    kTime,
    kText,
    kBytes,
  };
  struct Cell {
    // The kind the value has on this row: a date out of range, or a decimal
    // that a Decimal cannot hold, is text.
    enum class Kind : std::uint8_t {
      kNull,
      kInteger,
      kBoolean,
      kSingle,
      kDouble,
      kDecimal,
      kDate,
      kText,
      kBytes
    };
    Kind kind = Kind::kNull;
    std::int64_t integer = 0;
    double number = 0;  // a double, a single or an OLE date
    // A decimal's value, and the driver's text of it when that is a plain
    // decimal (digits, a point, a sign), which the xsd form writes as it
    // stands, scale and all; empty for any other cell. A decimal too long
    // for a Decimal is kText.
    Decimal decimal;
    std::string digits;
    Text text;  // keeps its capacity from row to row
    std::vector<std::uint8_t> bytes;
    // A timestamp whose fraction of a second may hold more than the OLE
    // date's milliseconds: its ISO text, for the xsd form; empty for any
    // other.
    std::string exact_stamp;
  };
  struct Column {
    std::int32_t type;
    Reading reading;
  };

  Row Start() override;
  Row Next() override;
  std::optional<Row> Rewind() override;
  friend class DecodingCursorSource<OdbcRecordset>;
  // The value of the row's cell; defined, and instantiated for the base's
  // visitors, in the source's own file.
  template <typename Visitor>
  void DecodeWith(std::int32_t index, Visitor& visitor);

  // Connects with autocommit off and makes the session read-only.
  void Connect();
  void MakeSessionReadOnly();
  // Runs a statement of the source's own on the connection.
  void RunOwnStatement(std::u16string_view sql);
  // Prepares, checks and binds the statement, runs it, describes its
  // columns and fetches its first row.
  Row Run();
  void BindParameters();
  void DescribeColumns(std::size_t count);
  // Fetches the next row and reads all of its values, in column order as
  // every driver allows; kOn, or kPastLast after the last.
  Row Fetch();
  void ReadCell(std::size_t column);
  void ReadDateCell(std::size_t column);
  // Reads a text value whole; false for NULL.
  bool ReadText(std::size_t column, Text& out);
  // Reads the driver's narrow text of a value whole (SQL_C_CHAR, for values
  // whose text is ASCII); false for NULL.
  bool ReadNarrowText(std::size_t column, std::string& out);
  void ReadDecimalCell(std::size_t column);
  // A date, time or timestamp from the driver's text, as the server wrote it.
  void ReadDateText(std::size_t column);
  void Close();
  // Raises the diagnostics of a handle as one error (odbc_diagnostics.h).
  [[noreturn]] void RaiseError(short handle_type, void* handle) const;
  void Check(short result, short handle_type, void* handle) const;

  std::string connection_string_;
  Text sql_;
  SourceOptions options_;
  void* environment_ = nullptr;
  void* connection_ = nullptr;  // non-null exactly while open
  bool connected_ = false;      // SQLDriverConnect succeeded on connection_
  // How the driver is told apart: its DBMS name (SQL_DBMS_NAME).
  enum class Engine : std::uint8_t { kOther, kPostgres, kMariadb, kSqlite };
  Engine engine_ = Engine::kOther;
  char identifier_quote_ = '"';
  void* statement_ = nullptr;
  // Guards statement_ against Cancel from another thread while it is freed.
  mutable std::mutex statement_mutex_;
  // Whether Cancel was called since Open: a cancelled statement without it
  // was stopped by the query timeout.
  std::atomic<bool> cancel_requested_{false};
  std::vector<Column> columns_;
  std::vector<Cell> row_;
  // Room for the pieces of a long value, reused from row to row.
  std::vector<char16_t> text_chunk_;
  // The bound parameters' text and lengths (SQLLEN), alive while the
  // statement may read them.
  std::vector<Text> parameter_text_;
  std::vector<std::int64_t> parameter_lengths_;
};

}  // namespace vornet

#endif  // VORNET_RECORDSET_ODBC_RECORDSET_H_
