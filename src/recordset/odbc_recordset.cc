#include "recordset/odbc_recordset.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include "recordset/data_type.h"
#include "recordset/password_mask.h"
#include "recordset/recordset_errors.h"
#include "runtime/conversion.h"
#include "runtime/ole_date.h"
#include "runtime/text_buffer.h"
#include "runtime/xml_error.h"
#include "runtime/xsd_conversion.h"

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager's wide text is UTF-16");

namespace vornet {
namespace {

constexpr std::size_t kChunkUnits = 8192;  // a piece of a long text value

bool Succeeded(SQLRETURN result) {
  return result == SQL_SUCCESS || result == SQL_SUCCESS_WITH_INFO;
}

SQLWCHAR* Wide(Text& text) { return reinterpret_cast<SQLWCHAR*>(text.data()); }

void AppendTwoDigits(int value, std::string& out) {
  out += static_cast<char>('0' + value / 10 % 10);
  out += static_cast<char>('0' + value % 10);
}

// The ISO text of a date or time that has no OLE date (year 0, 10000, ...).
Text IsoText(int year, int month, int day, bool has_date, int hour, int minute, int second,
             bool has_time) {
  std::string text;
  if (has_date) {
    char year_text[16];
    std::snprintf(year_text, sizeof year_text, "%04d", year);
    text += year_text;
    text += '-';
    AppendTwoDigits(month, text);
    text += '-';
    AppendTwoDigits(day, text);
  }
  if (has_date && has_time) text += ' ';
  if (has_time) {
    AppendTwoDigits(hour, text);
    text += ':';
    AppendTwoDigits(minute, text);
    text += ':';
    AppendTwoDigits(second, text);
  }
  return FromUtf8(text);
}

// A driver's message as one line: drivers break theirs into lines (the
// PostgreSQL driver puts the statement's failure on a line of its own, its
// connection errors end with a line break), and a description is one line.
std::string OneLine(std::string_view message) {
  std::string line;
  bool broken = false;
  for (const char c : message) {
    if (c == '\n' || c == '\r') {
      broken = true;
      continue;
    }
    if (broken && !line.empty() && line.back() != ' ') line += ' ';
    broken = false;
    line += c;
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace

std::int32_t DataTypeOfSqlType(int sql_type, bool unsigned_integer) {
  switch (sql_type) {
    case SQL_TINYINT:
      return unsigned_integer ? adUnsignedTinyInt : adTinyInt;
    case SQL_SMALLINT:
      return unsigned_integer ? adUnsignedSmallInt : adSmallInt;
    case SQL_INTEGER:
      return unsigned_integer ? adUnsignedInt : adInteger;
    case SQL_BIGINT:
      return unsigned_integer ? adUnsignedBigInt : adBigInt;
    case SQL_BIT:
      return adBoolean;
    case SQL_REAL:
      return adSingle;
    case SQL_FLOAT:
    case SQL_DOUBLE:
      return adDouble;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
      return adNumeric;
    case SQL_TYPE_DATE:
    case SQL_DATE:
      return adDBDate;
    case SQL_TYPE_TIME:
    case SQL_TIME:
      return adDBTime;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
      return adDBTimeStamp;
    case SQL_BINARY:
    case SQL_VARBINARY:
      // Not adBinary, which the builder does not write.
      return adVarBinary;
    case SQL_LONGVARBINARY:
      return adLongVarBinary;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
      return adLongVarWChar;
    default:
      // CHAR, VARCHAR, their wide forms, GUID, intervals and the types that
      // drivers add: text.
      return adVarWChar;
  }
}

OdbcRecordset::OdbcRecordset(std::string connection_string, Text sql, SourceOptions options)
    : connection_string_(std::move(connection_string)),
      sql_(std::move(sql)),
      options_(std::move(options)) {}

OdbcRecordset::~OdbcRecordset() { Close(); }

void OdbcRecordset::RaiseError(short handle_type, void* handle) const {
  // The first record that is an error rather than a warning (class 01)
  // says what went wrong; the driver manager may put a warning first.
  std::string description;
  SQLINTEGER number = 0;
  for (SQLSMALLINT record = 1; handle != nullptr; ++record) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLWCHAR message[1024] = {};
    SQLSMALLINT length = 0;
    if (!Succeeded(SQLGetDiagRecW(handle_type, handle, record, state, &native, message,
                                  static_cast<SQLSMALLINT>(std::size(message)), &length))) {
      break;
    }
    const auto* state_text = reinterpret_cast<const char16_t*>(state);
    const std::size_t message_length = std::min<std::size_t>(
        static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)), std::size(message) - 1);
    const bool warning = state_text[0] == u'0' && state_text[1] == u'1';
    if (!description.empty() && warning) continue;
    description = ToUtf8(Text(state_text, std::char_traits<char16_t>::length(state_text)));
    description += ": ";
    description +=
        OneLine(ToUtf8(Text(reinterpret_cast<const char16_t*>(message), message_length)));
    number = native;
    if (!warning) break;
  }
  if (description.empty()) {
    throw XmlError(1, u"The ODBC driver reported an error without a description");
  }
  throw XmlError(number != 0 ? number : 1,
                 FromUtf8(WithoutSecrets(std::move(description),
                                         PasswordsIn(connection_string_, ConnectionSyntax::kOdbc))));
}

void OdbcRecordset::Check(short result, short handle_type, void* handle) const {
  if (!Succeeded(result)) RaiseError(handle_type, handle);
}

void OdbcRecordset::Close() {
  {
    std::lock_guard<std::mutex> lock(statement_mutex_);
    if (statement_ != nullptr) SQLFreeHandle(SQL_HANDLE_STMT, statement_);
    statement_ = nullptr;
  }
  if (connection_ != nullptr) {
    // Whatever the statement wrote, where the driver let it, goes.
    SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_ROLLBACK);
    SQLDisconnect(connection_);
    SQLFreeHandle(SQL_HANDLE_DBC, connection_);
    connection_ = nullptr;
  }
  if (environment_ != nullptr) SQLFreeHandle(SQL_HANDLE_ENV, environment_);
  environment_ = nullptr;
  has_row_ = false;
  at_start_ = false;
  names_.Clear();
  columns_.clear();
  row_.clear();
}

std::int32_t OdbcRecordset::State() { return connection_ != nullptr ? adStateOpen : adStateClosed; }

void OdbcRecordset::Open() {
  if (connection_ != nullptr) throw OperationNotAllowedError();
  try {
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment_))) {
      throw XmlError(1, u"The ODBC driver manager could not be set up");
    }
    Check(SQLSetEnvAttr(environment_, SQL_ATTR_ODBC_VERSION,
                        reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
          SQL_HANDLE_ENV, environment_);
    SQLHDBC connection = nullptr;
    Check(SQLAllocHandle(SQL_HANDLE_DBC, environment_, &connection), SQL_HANDLE_ENV, environment_);
    connection_ = connection;
    try {
      // Drivers that do not support these say so; the rollback at close
      // covers those that ignore read-only access.
      SQLSetConnectAttrW(connection_, SQL_ATTR_ACCESS_MODE,
                         reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
      Text wide = FromUtf8(connection_string_);
      Check(
          SQLDriverConnectW(connection_, nullptr, Wide(wide), static_cast<SQLSMALLINT>(wide.size()),
                            nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
          SQL_HANDLE_DBC, connection_);
    } catch (...) {
      SQLFreeHandle(SQL_HANDLE_DBC, connection_);
      connection_ = nullptr;
      throw;
    }
    SQLSetConnectAttrW(connection_, SQL_ATTR_ACCESS_MODE,
                       reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
    Check(SQLSetConnectAttrW(connection_, SQL_ATTR_AUTOCOMMIT,
                             reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
          SQL_HANDLE_DBC, connection_);
    Run();
  } catch (...) {
    Close();
    throw;
  }
}

void OdbcRecordset::Run() {
  SQLHSTMT statement = nullptr;
  Check(SQLAllocHandle(SQL_HANDLE_STMT, connection_, &statement), SQL_HANDLE_DBC, connection_);
  {
    std::lock_guard<std::mutex> lock(statement_mutex_);
    statement_ = statement;
  }
  at_start_ = true;
  has_row_ = false;
  Text sql = sql_;
  const SQLRETURN executed =
      SQLExecDirectW(statement_, Wide(sql), static_cast<SQLINTEGER>(sql.size()));
  // SQL_NO_DATA: a statement that touched no rows and returns none.
  if (executed != SQL_NO_DATA) Check(executed, SQL_HANDLE_STMT, statement_);
  SQLSMALLINT count = 0;
  Check(SQLNumResultCols(statement_, &count), SQL_HANDLE_STMT, statement_);
  std::vector<Text> names;
  columns_.clear();
  for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(count); ++i) {
    SQLWCHAR name[512];
    SQLSMALLINT name_length = 0, sql_type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    Check(SQLDescribeColW(statement_, i, name, static_cast<SQLSMALLINT>(std::size(name)),
                          &name_length, &sql_type, &size, &digits, &nullable),
          SQL_HANDLE_STMT, statement_);
    SQLLEN is_unsigned = SQL_FALSE;
    SQLColAttributeW(statement_, i, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &is_unsigned);
    const std::size_t length = std::min<std::size_t>(
        static_cast<std::size_t>(std::max<SQLSMALLINT>(name_length, 0)), std::size(name) - 1);
    names.emplace_back(reinterpret_cast<const char16_t*>(name), length);
    const std::int32_t type = DataTypeOfSqlType(sql_type, is_unsigned == SQL_TRUE);
    Reading reading = Reading::kText;
    switch (type) {
      case adTinyInt:
      case adSmallInt:
      case adInteger:
      case adBigInt:
      case adUnsignedTinyInt:
      case adUnsignedSmallInt:
      case adUnsignedInt:
        reading = Reading::kInteger;
        break;
      case adUnsignedBigInt:
        reading = Reading::kUnsigned;
        break;
      case adBoolean:
        reading = Reading::kBoolean;
        break;
      case adSingle:
        reading = Reading::kSingle;
        break;
      case adDouble:
        reading = Reading::kDouble;
        break;
      case adNumeric:
        reading = Reading::kDecimal;
        break;
      case adDBDate:
        reading = Reading::kDate;
        break;
      case adDBTimeStamp:
        reading = Reading::kTimestamp;
        break;
      case adDBTime:
        reading = Reading::kTime;
        break;
      case adVarBinary:
      case adLongVarBinary:
        reading = Reading::kBytes;
        break;
      default:
        break;
    }
    columns_.push_back({type, reading});
  }
  names_.Assign(std::move(names));
  row_.resize(columns_.size());
  if (!columns_.empty()) Fetch();
}

void OdbcRecordset::Fetch() {
  const SQLRETURN result = SQLFetch(statement_);
  has_row_ = false;
  if (result == SQL_NO_DATA) return;
  Check(result, SQL_HANDLE_STMT, statement_);
  for (std::size_t i = 0; i < columns_.size(); ++i) ReadCell(i);
  has_row_ = true;
}

bool OdbcRecordset::ReadText(std::size_t column, Text& out) {
  out.clear();
  text_chunk_.resize(kChunkUnits + 1);
  const auto number = static_cast<SQLUSMALLINT>(column + 1);
  for (;;) {
    SQLLEN indicator = 0;
    const SQLRETURN result =
        SQLGetData(statement_, number, SQL_C_WCHAR, text_chunk_.data(),
                   static_cast<SQLLEN>(text_chunk_.size() * sizeof(char16_t)), &indicator);
    if (result == SQL_NO_DATA) return true;
    Check(result, SQL_HANDLE_STMT, statement_);
    if (indicator == SQL_NULL_DATA) return false;
    // A piece fills the room but for its terminator while more follows.
    const std::size_t units =
        indicator == SQL_NO_TOTAL ||
                static_cast<std::size_t>(indicator) / sizeof(char16_t) > kChunkUnits
            ? kChunkUnits
            : static_cast<std::size_t>(indicator) / sizeof(char16_t);
    out.append(text_chunk_.data(), units);
    if (result == SQL_SUCCESS) return true;
  }
}

void OdbcRecordset::ReadCell(std::size_t column) {
  Cell& cell = row_[column];
  const auto number = static_cast<SQLUSMALLINT>(column + 1);
  SQLLEN indicator = 0;
  const auto get = [&](SQLSMALLINT c_type, void* target, SQLLEN size) {
    Check(SQLGetData(statement_, number, c_type, target, size, &indicator), SQL_HANDLE_STMT,
          statement_);
    return indicator != SQL_NULL_DATA;
  };
  cell.kind = Cell::Kind::kNull;
  cell.exact_stamp.clear();
  switch (columns_[column].reading) {
    case Reading::kInteger: {
      SQLBIGINT value = 0;
      if (get(SQL_C_SBIGINT, &value, 0)) {
        cell.kind = Cell::Kind::kInteger;
        cell.integer = value;
      }
      return;
    }
    case Reading::kUnsigned: {
      SQLUBIGINT value = 0;
      if (!get(SQL_C_UBIGINT, &value, 0)) return;
      if (value <= static_cast<SQLUBIGINT>(std::numeric_limits<std::int64_t>::max())) {
        cell.kind = Cell::Kind::kInteger;
        cell.integer = static_cast<std::int64_t>(value);
      } else {
        cell.kind = Cell::Kind::kDecimal;
        cell.decimal = Decimal{0, value, 0, false};
      }
      return;
    }
    case Reading::kBoolean: {
      unsigned char value = 0;
      if (get(SQL_C_BIT, &value, 0)) {
        cell.kind = Cell::Kind::kBoolean;
        cell.integer = value != 0;
      }
      return;
    }
    case Reading::kSingle: {
      SQLREAL value = 0;
      if (get(SQL_C_FLOAT, &value, 0)) {
        cell.kind = Cell::Kind::kSingle;
        cell.number = value;
      }
      return;
    }
    case Reading::kDouble: {
      SQLDOUBLE value = 0;
      if (get(SQL_C_DOUBLE, &value, 0)) {
        cell.kind = Cell::Kind::kDouble;
        cell.number = value;
      }
      return;
    }
    case Reading::kDecimal: {
      char text[160];
      if (!get(SQL_C_CHAR, text, sizeof text)) return;
      if (ParseDecimal(text, cell.decimal)) {
        cell.kind = Cell::Kind::kDecimal;
      } else {
        cell.kind = Cell::Kind::kText;
        cell.text = FromUtf8(text);
      }
      return;
    }
    case Reading::kDate:
    case Reading::kTimestamp:
    case Reading::kTime:
      return ReadDateCell(column);
    case Reading::kBytes: {
      cell.bytes.clear();
      for (;;) {
        std::uint8_t chunk[16384];
        const SQLRETURN result =
            SQLGetData(statement_, number, SQL_C_BINARY, chunk, sizeof chunk, &indicator);
        if (result == SQL_NO_DATA) break;
        Check(result, SQL_HANDLE_STMT, statement_);
        if (indicator == SQL_NULL_DATA) return;
        const std::size_t count =
            indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) > sizeof chunk
                ? sizeof chunk
                : static_cast<std::size_t>(indicator);
        cell.bytes.insert(cell.bytes.end(), chunk, chunk + count);
        if (result == SQL_SUCCESS) break;
      }
      cell.kind = Cell::Kind::kBytes;
      return;
    }
    case Reading::kText: {
      if (ReadText(column, cell.text)) cell.kind = Cell::Kind::kText;
      return;
    }
  }
}

void OdbcRecordset::ReadDateCell(std::size_t column) {
  Cell& cell = row_[column];
  const auto number = static_cast<SQLUSMALLINT>(column + 1);
  const Reading reading = columns_[column].reading;
  SQLLEN indicator = 0;
  SQL_TIMESTAMP_STRUCT stamp{};
  SQLRETURN result;
  int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
  double fraction = 0;
  if (reading == Reading::kDate) {
    SQL_DATE_STRUCT date{};
    result = SQLGetData(statement_, number, SQL_C_TYPE_DATE, &date, sizeof date, &indicator);
    year = date.year, month = date.month, day = date.day;
  } else if (reading == Reading::kTime) {
    SQL_TIME_STRUCT time{};
    result = SQLGetData(statement_, number, SQL_C_TYPE_TIME, &time, sizeof time, &indicator);
    hour = time.hour, minute = time.minute, second = time.second;
  } else {
    result = SQLGetData(statement_, number, SQL_C_TYPE_TIMESTAMP, &stamp, sizeof stamp, &indicator);
    year = stamp.year, month = stamp.month, day = stamp.day;
    hour = stamp.hour, minute = stamp.minute, second = stamp.second;
    fraction = stamp.fraction / 1e9;
  }
  if (!Succeeded(result)) {
    // A value that the driver cannot put in the structure (a zero date, a
    // time past 24 hours) is read again as the driver's text.
    if (!ReadText(column, cell.text)) return;
    cell.kind = Cell::Kind::kText;
    const std::string text = ToUtf8(cell.text);
    const bool parsed = reading == Reading::kDate        ? ParseSqlDate(text, cell.number)
                        : reading == Reading::kTimestamp ? ParseSqlTimestamp(text, cell.number)
                                                         : ParseSqlTime(text, cell.number);
    if (parsed) cell.kind = Cell::Kind::kDate;
    return;
  }
  if (indicator == SQL_NULL_DATA) return;
  const bool in_range = reading == Reading::kTime ? OleTimeOf(hour, minute, second, cell.number)
                                                  : OleDateOf(year, month, day, hour, minute,
                                                              second + fraction, cell.number);
  if (in_range) {
    cell.kind = Cell::Kind::kDate;
    if (stamp.fraction % 1000000 != 0) {
      char text[80];  // ample for any int the format can print
      std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%09u", year, month, day, hour,
                    minute, second, static_cast<unsigned>(stamp.fraction));
      cell.exact_stamp = text;
    }
    return;
  }
  cell.kind = Cell::Kind::kText;
  cell.text = IsoText(year, month, day, reading != Reading::kTime, hour, minute, second,
                      reading != Reading::kDate);
}

void OdbcRecordset::RequireOpen() const {
  if (connection_ == nullptr) throw OperationNotAllowedError();
}

bool OdbcRecordset::Eof() {
  RequireOpen();
  return !has_row_;
}

bool OdbcRecordset::Bof() {
  RequireOpen();
  return at_start_ && !has_row_;
}

void OdbcRecordset::MoveFirst() {
  RequireOpen();
  if (at_start_) return;
  {
    std::lock_guard<std::mutex> lock(statement_mutex_);
    SQLFreeHandle(SQL_HANDLE_STMT, statement_);
    statement_ = nullptr;
  }
  Run();
}

void OdbcRecordset::MoveNext() {
  RequireOpen();
  if (!has_row_) throw NoCurrentRecordError();
  at_start_ = false;
  Fetch();
}

std::int32_t OdbcRecordset::FieldCount() {
  RequireOpen();
  return names_.size();
}

void OdbcRecordset::RequireField(std::int32_t index) const {
  RequireOpen();
  if (index < 0 || index >= names_.size()) throw ItemNotFoundError();
}

void OdbcRecordset::RequireValue(std::int32_t index) const {
  RequireField(index);
  if (!has_row_) throw NoCurrentRecordError();
}

std::int32_t OdbcRecordset::FieldIndex(std::u16string_view name) {
  RequireOpen();
  const std::int32_t found = names_.Find(name);
  if (found < 0) throw ItemNotFoundError();
  return found;
}

Text OdbcRecordset::FieldName(std::int32_t index) {
  RequireField(index);
  return names_[index];
}

std::int32_t OdbcRecordset::FieldType(std::int32_t index) {
  RequireField(index);
  return columns_[static_cast<std::size_t>(index)].type;
}

void OdbcRecordset::AppendFieldName(std::int32_t index, TextBuffer& out) {
  RequireField(index);
  out.Append(names_[index]);
}

bool OdbcRecordset::FieldHoldsObject(std::int32_t index) {
  RequireValue(index);
  return false;
}

Value OdbcRecordset::FieldValue(std::int32_t index) {
  RequireValue(index);
  const Cell& cell = row_[static_cast<std::size_t>(index)];
  switch (cell.kind) {
    case Cell::Kind::kNull:
      return Value::Null();
    case Cell::Kind::kInteger:
      return Value::FromInteger(cell.integer);
    case Cell::Kind::kBoolean:
      return Value::FromBoolean(cell.integer != 0);
    case Cell::Kind::kSingle:
      return Value::FromSingle(static_cast<float>(cell.number));
    case Cell::Kind::kDouble:
      return Value::FromDouble(cell.number);
    case Cell::Kind::kDecimal:
      return Value::FromDecimal(cell.decimal);
    case Cell::Kind::kDate:
      return Value::FromDate(cell.number);
    case Cell::Kind::kText:
      return Value::FromText(cell.text);
    case Cell::Kind::kBytes:
      return Value::FromBytes(cell.bytes);
  }
  return Value::Null();
}

void OdbcRecordset::AppendFieldText(std::int32_t index, TextBuffer& out) {
  RequireValue(index);
  const Cell& cell = row_[static_cast<std::size_t>(index)];
  switch (cell.kind) {
    case Cell::Kind::kNull:
      return;
    case Cell::Kind::kInteger:
      return AppendInteger(cell.integer, out);
    case Cell::Kind::kBoolean:
      return AppendBoolean(cell.integer != 0, out);
    case Cell::Kind::kSingle:
      return AppendSingle(static_cast<float>(cell.number), out);
    case Cell::Kind::kDouble:
      return AppendDouble(cell.number, out);
    case Cell::Kind::kDecimal:
      return AppendDecimal(cell.decimal, out);
    case Cell::Kind::kDate:
      return AppendDate(cell.number, out);
    case Cell::Kind::kText:
      return out.Append(cell.text);
    case Cell::Kind::kBytes:
      return AppendBase64(cell.bytes.data(), cell.bytes.size(), out);
  }
}

XsdContent OdbcRecordset::AppendFieldXsdText(std::int32_t index, std::int32_t field_type,
                                             TextBuffer& out) {
  RequireValue(index);
  const Cell& cell = row_[static_cast<std::size_t>(index)];
  if (cell.kind == Cell::Kind::kDate && !cell.exact_stamp.empty()) {
    const XsdType type = AppendXsdDateFromServerText(cell.exact_stamp, out);
    if (type != XsdType::kString) return XsdContent::Of(type);
  }
  return RecordsetSource::AppendFieldXsdText(index, field_type, out);
}

void OdbcRecordset::Cancel() noexcept {
  std::lock_guard<std::mutex> lock(statement_mutex_);
  if (statement_ != nullptr) SQLCancel(statement_);
}

}  // namespace vornet
