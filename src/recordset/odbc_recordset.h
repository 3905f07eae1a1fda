// OdbcRecordset is a recordset over one SQL statement run through an ODBC
// driver manager (unixODBC) with any connection string. The connection asks
// for read-only access (SQL_ATTR_ACCESS_MODE, which drivers may ignore) and
// runs without autocommit; it is rolled back when the recordset closes, so
// a statement that writes through a driver that ignores read-only access
// still leaves nothing behind (unless the database commits by itself, as
// some do for DDL). Text is read as UTF-16 (SQLWCHAR), the builder's own.
// The cursor only moves forward; MoveFirst runs the statement again.
//
// Errors of the driver manager and the driver carry the native error
// number (1 where the driver gives none) and "SQLSTATE: message"; the
// value of PWD= in the connection string never appears in an error.
// Used from one thread at a time, except Cancel.
#ifndef VORNET_RECORDSET_ODBC_RECORDSET_H_
#define VORNET_RECORDSET_ODBC_RECORDSET_H_

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "recordset/field_names.h"
#include "recordset/recordset_source.h"
#include "recordset/source_options.h"
#include "runtime/decimal.h"
#include "runtime/text.h"
#include "vornet_export.h"

namespace vornet {

// The data type number (DataTypeEnum) for an ODBC SQL type as SQLDescribeCol
// reports it; unsigned_integer for integer columns without a sign.
VORNET_API std::int32_t DataTypeOfSqlType(int sql_type, bool unsigned_integer);

class VORNET_API OdbcRecordset : public RecordsetSource {
 public:
  // A closed recordset; the connection string (UTF-8, without "odbc:") and
  // the statement are its own connection and source, used by Open.
  OdbcRecordset(std::string connection_string, Text sql, SourceOptions options = {});
  ~OdbcRecordset() override;

  std::int32_t State() override;

  // Connects, runs the statement and moves to its first row. Raises the
  // driver's error when a step fails (leaving the recordset closed),
  // OperationNotAllowedError when the recordset is already open.
  void Open() override;

  bool Eof() override;
  bool Bof() override;

  // Runs the statement again from its first row; free when the cursor has
  // not moved since it last started.
  void MoveFirst() override;

  // Raises NoCurrentRecordError at EOF, the driver's error when fetching the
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

  // Asks the driver to stop the running statement (SQLCancel); the reading
  // thread then sees the driver's error. Callable from any thread; does
  // nothing when no statement runs.
  void Cancel() noexcept override;

 private:
  // How a column's values are read, and how the current row holds them.
  enum class Reading : std::uint8_t {
    kInteger,
    kUnsigned,
    kBoolean,
    kSingle,
    kDouble,
    kDecimal,  // read as text, a Decimal where it fits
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
    Decimal decimal;
    Text text;  // keeps its capacity from row to row
    std::vector<std::uint8_t> bytes;
    // A timestamp whose fraction of a second holds more than the OLE date's
    // milliseconds: its ISO text to the nanosecond, for the xsd form; empty
    // for any other.
    std::string exact_stamp;
  };
  struct Column {
    std::int32_t type;
    Reading reading;
  };

  void RequireOpen() const;
  void RequireField(std::int32_t index) const;
  void RequireValue(std::int32_t index) const;
  void Run();
  // Fetches the next row and reads all of its values, in column order as
  // every driver allows.
  void Fetch();
  void ReadCell(std::size_t column);
  void ReadDateCell(std::size_t column);
  // Reads a text value whole; false for NULL.
  bool ReadText(std::size_t column, Text& out);
  void Close();
  // Raises the diagnostics of a handle as one error.
  [[noreturn]] void RaiseError(short handle_type, void* handle) const;
  void Check(short result, short handle_type, void* handle) const;

  std::string connection_string_;
  Text sql_;
  SourceOptions options_;
  void* environment_ = nullptr;
  void* connection_ = nullptr;  // non-null exactly while open
  void* statement_ = nullptr;
  // Guards statement_ against Cancel from another thread while it is freed.
  mutable std::mutex statement_mutex_;
  bool has_row_ = false;
  bool at_start_ = false;
  FieldNames names_;
  std::vector<Column> columns_;
  std::vector<Cell> row_;
  // Room for the pieces of a long value, reused from row to row.
  std::vector<char16_t> text_chunk_;
};

}  // namespace vornet

#endif  // VORNET_RECORDSET_ODBC_RECORDSET_H_
