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
#include "recordset/odbc_diagnostics.h"
#include "recordset/odbc_sqlite_guard.h"
#include "recordset/password_mask.h"
#include "recordset/recordset_errors.h"
#include "runtime/conversion.h"
#include "runtime/ole_date.h"
#include "runtime/text_buffer.h"
#include "runtime/xml_error.h"
#include "runtime/xsd_conversion.h"
#include "recordset/value_sinks.h"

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

// A parameter's length as the driver reads it (SQLLEN), kept in the header
// as a fixed-width integer.
static_assert(sizeof(SQLLEN) == sizeof(std::int64_t), "SQLLEN is 64 bits");

std::string Plural(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

// Whether a connection string sets the attribute, whose name is compared
// without case; values in braces may hold ';' and '='.
bool SetsAttribute(std::string_view connection, std::string_view name) {
  std::size_t at = 0;
  while (at < connection.size()) {
    const std::size_t equals = connection.find('=', at);
    if (equals == std::string_view::npos) return false;
    std::string_view key = connection.substr(at, equals - at);
    while (!key.empty() && key.front() == ' ') key.remove_prefix(1);
    while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
    if (key.size() == name.size() &&
        std::equal(key.begin(), key.end(), name.begin(), [](char x, char y) {
          return (x | 0x20) == (y | 0x20);
        })) {
      return true;
    }
    std::size_t end = equals + 1;
    while (end < connection.size() && connection[end] == ' ') ++end;
    if (end < connection.size() && connection[end] == '{') {
      end = connection.find('}', end);
      if (end == std::string_view::npos) return false;
    }
    end = connection.find(';', end);
    if (end == std::string_view::npos) return false;
    at = end + 1;
  }
  return false;
}

// Whether a ';' outside quotes is followed by anything but blanks and ';'.
// Quotes are followed only in text without backslashes, dollar quotes and
// comments, where every lexer of the server reads them alike; in any other
// text every ';' counts.
bool HoldsSemicolonBeforeMore(std::u16string_view sql) {
  const bool plain = sql.find_first_of(u"\\$") == std::u16string_view::npos &&
                     sql.find(u"--") == std::u16string_view::npos &&
                     sql.find(u"/*") == std::u16string_view::npos;
  char16_t quote = 0;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    const char16_t c = sql[i];
    if (quote != 0) {
      if (c == quote) quote = 0;  // a doubled quote closes and opens again
    } else if (plain && (c == u'\'' || c == u'"')) {
      quote = c;
    } else if (c == u';') {
      return sql.find_first_not_of(u"; \t\r\n", i) != std::u16string_view::npos;
    }
  }
  return false;
}

// Whether the driver's text of a decimal is what both text forms may write
// as it stands: an optional "-", digits without a leading zero (but for a
// lone one), and an optional point with digits after it.
bool IsPlainDecimal(std::string_view text) {
  std::size_t at = text.starts_with('-') ? 1 : 0;
  const std::size_t first = at;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  const std::size_t whole = at - first;
  if (whole == 0 || (whole > 1 && text[first] == '0')) return false;
  if (at == text.size()) return true;
  if (text[at] != '.' || at + 1 == text.size()) return false;
  for (++at; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') return false;
  }
  return true;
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

OdbcRecordset::OdbcRecordset(std::string connection_string, std::string_view sql,
                             SourceOptions options)
    : OdbcRecordset(std::move(connection_string), FromUtf8(sql), std::move(options)) {}

OdbcRecordset::~OdbcRecordset() { Close(); }

void OdbcRecordset::RaiseError(short handle_type, void* handle) const {
  throw OdbcHandleError(handle_type, handle, PasswordsIn(connection_string_));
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
    if (connected_) {
      // Whatever a statement wrote, where the engine let it, goes.
      SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_ROLLBACK);
      SQLDisconnect(connection_);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, connection_);
    connection_ = nullptr;
  }
  connected_ = false;
  engine_ = Engine::kOther;
  parameter_text_.clear();
  parameter_lengths_.clear();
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
    Connect();
    Run();
  } catch (...) {
    Close();
    throw;
  }
}

void OdbcRecordset::Connect() {
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment_))) {
    throw XmlError(1, u"The ODBC driver manager could not be set up", ErrorCategory::kSource);
  }
  Check(SQLSetEnvAttr(environment_, SQL_ATTR_ODBC_VERSION,
                      reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
        SQL_HANDLE_ENV, environment_);
  SQLHDBC connection = nullptr;
  Check(SQLAllocHandle(SQL_HANDLE_DBC, environment_, &connection), SQL_HANDLE_ENV, environment_);
  connection_ = connection;
  const auto set = [&](SQLINTEGER attribute, SQLULEN value) {
    return SQLSetConnectAttrW(connection_, attribute, reinterpret_cast<SQLPOINTER>(value), 0);
  };
  // Set before connecting, so that nothing the driver or the statement runs
  // is ever committed by itself; set again below for drivers that take it
  // only once connected.
  Check(set(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF), SQL_HANDLE_DBC, connection_);
  // Drivers that do not support these say so, and go on without them.
  set(SQL_ATTR_ACCESS_MODE, SQL_MODE_READ_ONLY);
  // The MariaDB driver ignores the login timeout and reads its timeouts
  // from the connection string; drivers ignore attributes they lack, and an
  // attribute the user set stays as it is.
  std::string connection_string = connection_string_;
  const auto add_default = [&](std::string_view name, std::int32_t value) {
    if (SetsAttribute(connection_string, name)) return;
    if (!connection_string.empty() && connection_string.back() != ';') connection_string += ';';
    connection_string += std::string(name) + '=' + std::to_string(value);
  };
  if (options_.connect_timeout_seconds > 0) {
    set(SQL_ATTR_LOGIN_TIMEOUT, static_cast<SQLULEN>(options_.connect_timeout_seconds));
    add_default("CONN_TIMEOUT", options_.connect_timeout_seconds);
  }
  if (options_.read_timeout_seconds > 0) {
    // Every request but a query's own waits this long (the query's wait is
    // SQL_ATTR_QUERY_TIMEOUT).
    set(SQL_ATTR_CONNECTION_TIMEOUT, static_cast<SQLULEN>(options_.read_timeout_seconds));
    add_default("READ_TIMEOUT", options_.read_timeout_seconds);
  }
  Text wide = FromUtf8(connection_string);
  SqliteDriverGuard guard;
  Check(SQLDriverConnectW(connection_, nullptr, Wide(wide), static_cast<SQLSMALLINT>(wide.size()),
                          nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
        SQL_HANDLE_DBC, connection_);
  connected_ = true;

  SQLWCHAR name[64] = {};
  SQLSMALLINT name_bytes = 0;
  if (SQL_SUCCEEDED(SQLGetInfoW(connection_, SQL_DBMS_NAME, name, sizeof name, &name_bytes))) {
    const std::string dbms = ToUtf8(reinterpret_cast<const char16_t*>(name));
    engine_ = dbms == "PostgreSQL"                    ? Engine::kPostgres
              : dbms == "MariaDB" || dbms == "MySQL" ? Engine::kMariadb
              : dbms == "SQLite"                      ? Engine::kSqlite
                                                      : Engine::kOther;
  }
  if (engine_ == Engine::kSqlite && !guard.Guarded()) {
    // The driver brings a SQLite library of its own, which could load
    // extensions and attach files unguarded.
    throw XmlError(1,
                   u"The SQLite ODBC driver uses a SQLite library that cannot be kept from "
                   u"loading extensions; read the database through the sqlite: source",
                   ErrorCategory::kUsage);
  }
  Check(set(SQL_ATTR_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF), SQL_HANDLE_DBC, connection_);
  set(SQL_ATTR_ACCESS_MODE, SQL_MODE_READ_ONLY);
  MakeSessionReadOnly();
}

void OdbcRecordset::MakeSessionReadOnly() {
  switch (engine_) {
    case Engine::kPostgres:
      RunOwnStatement(u"SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY");
      break;
    case Engine::kMariadb:
      RunOwnStatement(u"SET SESSION TRANSACTION READ ONLY");
      break;
    case Engine::kSqlite:
      RunOwnStatement(u"PRAGMA query_only=1");
      break;
    case Engine::kOther:
      // SQL_ATTR_ACCESS_MODE, set above, is all there is.
      return;
  }
  // The setting holds from the next transaction on, and PostgreSQL undoes a
  // SET with its transaction: committing ends the one that ran the setting
  // (nothing else has run yet), so the query runs in a read-only one.
  Check(SQLEndTran(SQL_HANDLE_DBC, connection_, SQL_COMMIT), SQL_HANDLE_DBC, connection_);
}

void OdbcRecordset::RunOwnStatement(std::u16string_view sql) {
  SQLHSTMT statement = nullptr;
  Check(SQLAllocHandle(SQL_HANDLE_STMT, connection_, &statement), SQL_HANDLE_DBC, connection_);
  Text text(sql);
  const SQLRETURN result =
      SQLExecDirectW(statement, Wide(text), static_cast<SQLINTEGER>(text.size()));
  if (!SQL_SUCCEEDED(result) && result != SQL_NO_DATA) {
    try {
      RaiseError(SQL_HANDLE_STMT, statement);
    } catch (...) {
      SQLFreeHandle(SQL_HANDLE_STMT, statement);
      throw;
    }
  }
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
}

void OdbcRecordset::Run() {
  if (sql_.find(u'\0') != Text::npos) {
    // A driver would end the statement at the NUL, and whatever follows it
    // would go unseen.
    throw XmlError(1, u"The query holds a NUL character", ErrorCategory::kUsage);
  }
  if (engine_ == Engine::kPostgres && HoldsSemicolonBeforeMore(sql_)) {
    // The PostgreSQL driver runs every statement of a text, so one could
    // turn the session's read-only setting off, commit and write. Telling
    // a ';' in a literal from one between statements takes the server's own
    // lexer; refusing every ';' but those at the end is the sure rule.
    throw XmlError(1,
                   u"Through the PostgreSQL ODBC driver a ';' may only end the query, which "
                   u"must be one statement; pass a value holding ';' as a parameter",
                   ErrorCategory::kUsage);
  }
  SQLHSTMT statement = nullptr;
  Check(SQLAllocHandle(SQL_HANDLE_STMT, connection_, &statement), SQL_HANDLE_DBC, connection_);
  {
    std::lock_guard<std::mutex> lock(statement_mutex_);
    statement_ = statement;
  }
  at_start_ = true;
  has_row_ = false;
  if (options_.read_timeout_seconds > 0) {
    // Drivers without a query timeout say so; the connection's timeouts
    // still hold.
    SQLSetStmtAttrW(statement_, SQL_ATTR_QUERY_TIMEOUT,
                    reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(options_.read_timeout_seconds)),
                    0);
  }
  if (engine_ == Engine::kSqlite) {
    // The SQLite driver has no wide functions, and the driver manager
    // narrows wide text to the low byte of each unit ("Ω" to 0xA9); the
    // driver hands narrow text to SQLite as it stands, which takes UTF-8.
    std::string sql = ToUtf8(sql_);
    Check(SQLPrepare(statement_, reinterpret_cast<SQLCHAR*>(sql.data()),
                     static_cast<SQLINTEGER>(sql.size())),
          SQL_HANDLE_STMT, statement_);
  } else {
    Text sql = sql_;
    Check(SQLPrepareW(statement_, Wide(sql), static_cast<SQLINTEGER>(sql.size())),
          SQL_HANDLE_STMT, statement_);
  }
  SQLSMALLINT count = 0;
  Check(SQLNumResultCols(statement_, &count), SQL_HANDLE_STMT, statement_);
  if (count <= 0) throw NotAQueryError();
  BindParameters();
  const SQLRETURN executed = SQLExecute(statement_);
  // SQL_NO_DATA: a query that found no rows, for some drivers.
  if (executed != SQL_NO_DATA) Check(executed, SQL_HANDLE_STMT, statement_);
  // Drivers may learn the columns only once the query has run.
  Check(SQLNumResultCols(statement_, &count), SQL_HANDLE_STMT, statement_);
  if (count <= 0) throw NotAQueryError();
  DescribeColumns(static_cast<std::size_t>(count));
  Fetch();
}

void OdbcRecordset::BindParameters() {
  const std::vector<QueryParameter>& parameters = options_.parameters;
  for (const QueryParameter& parameter : parameters) {
    if (parameter.name) {
      throw ParameterError("ODBC statements take positional parameters (?) only; the parameter \"" +
                           *parameter.name + "\" has a name");
    }
  }
  SQLSMALLINT expected = 0;
  // Drivers that cannot count the markers fail here, and the driver then
  // reports a count that does not fit when the statement runs.
  if (SQL_SUCCEEDED(SQLNumParams(statement_, &expected)) &&
      static_cast<std::size_t>(expected) != parameters.size()) {
    throw ParameterError("the statement takes " + Plural(static_cast<std::size_t>(expected),
                                                          "parameter", "parameters") +
                         "; " + std::to_string(parameters.size()) +
                         (parameters.size() == 1 ? " was given" : " were given"));
  }
  parameter_text_.resize(parameters.size());
  parameter_lengths_.resize(parameters.size());
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    Text& text = parameter_text_[i];
    text = parameters[i].value ? FromUtf8(*parameters[i].value) : Text();
    parameter_lengths_[i] = parameters[i].value
                                ? static_cast<std::int64_t>(text.size() * sizeof(char16_t))
                                : SQL_NULL_DATA;
    // A buffer of at least one unit, so that empty text is not taken for
    // a missing buffer.
    text.reserve(1);
    Check(SQLBindParameter(statement_, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT,
                           SQL_C_WCHAR, SQL_WVARCHAR, std::max<SQLULEN>(text.size(), 1), 0,
                           Wide(text), static_cast<SQLLEN>(text.size() * sizeof(char16_t)),
                           reinterpret_cast<SQLLEN*>(&parameter_lengths_[i])),
          SQL_HANDLE_STMT, statement_);
  }
}

void OdbcRecordset::DescribeColumns(std::size_t count) {
  std::vector<Text> names;
  columns_.clear();
  for (SQLUSMALLINT i = 1; i <= count; ++i) {
    SQLWCHAR name[512];
    SQLSMALLINT name_length = 0, sql_type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    Check(SQLDescribeColW(statement_, i, name, static_cast<SQLSMALLINT>(std::size(name)),
                          &name_length, &sql_type, &size, &digits, &nullable),
          SQL_HANDLE_STMT, statement_);
    const std::size_t length = std::min<std::size_t>(
        static_cast<std::size_t>(std::max<SQLSMALLINT>(name_length, 0)), std::size(name) - 1);
    if (engine_ == Engine::kSqlite) {
      // The narrow name is SQLite's UTF-8; the wide one widens each byte.
      SQLCHAR bytes[1024];
      SQLSMALLINT byte_length = 0;
      Check(SQLDescribeCol(statement_, i, bytes, static_cast<SQLSMALLINT>(std::size(bytes)),
                           &byte_length, nullptr, nullptr, nullptr, nullptr),
            SQL_HANDLE_STMT, statement_);
      names.push_back(FromUtf8(std::string_view(
          reinterpret_cast<const char*>(bytes),
          std::min<std::size_t>(static_cast<std::size_t>(std::max<SQLSMALLINT>(byte_length, 0)),
                                std::size(bytes) - 1))));
    } else {
      names.emplace_back(reinterpret_cast<const char16_t*>(name), length);
    }
    SQLLEN is_unsigned = SQL_FALSE;
    SQLColAttributeW(statement_, i, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &is_unsigned);
    if (engine_ == Engine::kPostgres) {
      // The PostgreSQL driver gives bool as text ("1", "0") unless told
      // otherwise by BoolsAsChar=0, and bit(n) as SQL_BIT; the type name
      // tells them apart.
      SQLWCHAR type_name[32] = {};
      SQLSMALLINT type_name_bytes = 0;
      const bool is_bool =
          SQL_SUCCEEDED(SQLColAttributeW(statement_, i, SQL_DESC_TYPE_NAME, type_name,
                                         sizeof type_name, &type_name_bytes, nullptr)) &&
          std::u16string_view(reinterpret_cast<const char16_t*>(type_name)) == u"bool";
      if (is_bool) {
        sql_type = SQL_BIT;
      } else if (sql_type == SQL_BIT) {
        sql_type = SQL_VARCHAR;
      }
    } else if (sql_type == SQL_BIT && size > 1) {
      // A bit string longer than one bit is no Boolean: its text is its
      // value.
      sql_type = SQL_VARCHAR;
    }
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
}

void OdbcRecordset::Fetch() {
  const SQLRETURN result = SQLFetch(statement_);
  has_row_ = false;
  if (result == SQL_NO_DATA) {
    // Drivers that run every statement of a text give the next one's
    // result only now; the rollback at close undoes what it did.
    const SQLRETURN more = SQLMoreResults(statement_);
    if (more == SQL_NO_DATA) return;
    Check(more, SQL_HANDLE_STMT, statement_);
    throw XmlError(1, u"The query holds more than one SQL statement", ErrorCategory::kUsage);
  }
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
  cell.digits.clear();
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
    case Reading::kDecimal:
      return ReadDecimalCell(column);
    case Reading::kDate:
    case Reading::kTimestamp:
    case Reading::kTime:
      // The MariaDB driver gives a zero date as NULL in the structures,
      // and as the server's text (0000-00-00) in text.
      if (engine_ == Engine::kMariadb) return ReadDateText(column);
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

bool OdbcRecordset::ReadNarrowText(std::size_t column, std::string& out) {
  out.clear();
  for (;;) {
    char piece[160];
    SQLLEN indicator = 0;
    const SQLRETURN result = SQLGetData(statement_, static_cast<SQLUSMALLINT>(column + 1),
                                        SQL_C_CHAR, piece, sizeof piece, &indicator);
    if (result == SQL_NO_DATA) return true;
    Check(result, SQL_HANDLE_STMT, statement_);
    if (indicator == SQL_NULL_DATA) return false;
    // A piece fills the room but for its terminator while more follows.
    const std::size_t count =
        indicator == SQL_NO_TOTAL || static_cast<std::size_t>(indicator) >= sizeof piece
            ? sizeof piece - 1
            : static_cast<std::size_t>(indicator);
    out.append(piece, count);
    if (result == SQL_SUCCESS) return true;
  }
}

void OdbcRecordset::ReadDecimalCell(std::size_t column) {
  Cell& cell = row_[column];
  std::string& digits = cell.digits;
  if (!ReadNarrowText(column, digits)) return;
  // A value that a Decimal cannot hold (more digits, NaN) is the driver's
  // text; with plain digits the xsd form still writes it as a decimal.
  if (ParseDecimal(digits, cell.decimal)) {
    cell.kind = Cell::Kind::kDecimal;
  } else {
    cell.kind = Cell::Kind::kText;
    cell.text = FromUtf8(digits);
  }
  if (!IsPlainDecimal(digits)) digits.clear();
}

void OdbcRecordset::ReadDateText(std::size_t column) {
  Cell& cell = row_[column];
  std::string& text = cell.exact_stamp;
  if (!ReadNarrowText(column, text)) {
    text.clear();
    return;
  }
  const Reading reading = columns_[column].reading;
  const bool parsed = reading == Reading::kDate        ? ParseSqlDate(text, cell.number)
                      : reading == Reading::kTimestamp ? ParseSqlTimestamp(text, cell.number)
                                                       : ParseSqlTime(text, cell.number);
  if (parsed) {
    cell.kind = Cell::Kind::kDate;
    // Only a fraction of a second is more than the OLE date holds.
    if (text.find('.') == std::string::npos) text.clear();
    return;
  }
  // A zero date, a time past 24 hours: the server's text.
  cell.kind = Cell::Kind::kText;
  cell.text = FromUtf8(text);
  text.clear();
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
  if (!cell.digits.empty()) {
    // XsdContent counts the digits, for a schema that fits long decimals.
    const std::size_t from = out.size();
    AppendWritten(cell.digits, out);
    return XsdContent::Decimal(WrittenSince(out, from));
  }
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
