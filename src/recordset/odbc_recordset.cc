#include "vornet/recordset/odbc_recordset.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <iterator>
#include <mutex>
#include <string>
#include <utility>

#include "vornet/recordset/data_type.h"
#include "recordset/cursor_reads.h"
#include "recordset/odbc_connection_string.h"
#include "recordset/odbc_diagnostics.h"
#include "recordset/odbc_sqlite_guard.h"
#include "recordset/password_mask.h"
#include "vornet/recordset/recordset_errors.h"
#include "vornet/runtime/xml_error.h"

// Wide and the name and message reads below reinterpret SQLWCHAR as char16_t, which holds only
// while both are two bytes wide. With a driver manager whose wide character has four bytes, the
// build stops here.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager's wide text is UTF-16");

namespace vornet {
namespace {

// Takes a Text that can be changed because ODBC's text parameters are not const; callers therefore
// pass a local copy rather than a member.
SQLWCHAR* Wide(Text& text) { return reinterpret_cast<SQLWCHAR*>(text.data()); }

// A parameter's length as the driver reads it (SQLLEN), kept in the header
// as a fixed-width integer.
static_assert(sizeof(SQLLEN) == sizeof(std::int64_t), "SQLLEN is 64 bits");

std::string Plural(std::size_t count, const char* one, const char* many) {
  return std::to_string(count) + ' ' + (count == 1 ? one : many);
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

}  // namespace

// The unsigned flag matters for the four integer types only. Both the older and the newer ODBC
// codes for dates and times are accepted, as drivers may report either.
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
    // In ODBC, SQL_FLOAT is a double-precision type; SQL_REAL is the single-precision one.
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
  const XmlError error = OdbcHandleError(handle_type, handle,
                                         PasswordsIn(connection_string_, ConnectionSyntax::kOdbc));
  if (error.Category() == ErrorCategory::kInterrupted && !cancel_requested_) {
    // Nobody called Cancel: the query timeout (read_timeout_seconds)
    // stopped the statement, which engines report as a cancel.
    throw XmlError(error.Number(), error.Description(), ErrorCategory::kConnection,
                   error.NativeCode());
  }
  throw error;
}

void OdbcRecordset::Check(short result, short handle_type, void* handle) const {
  if (!SQL_SUCCEEDED(result)) RaiseError(handle_type, handle);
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
  columns_.clear();
  row_.clear();
  CloseCursor();
}

CursorSource::Row OdbcRecordset::Start() {
  cancel_requested_ = false;
  try {
    Connect();
    return Run();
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
  if (options_.connect_timeout_seconds > 0) {
    set(SQL_ATTR_LOGIN_TIMEOUT, static_cast<SQLULEN>(options_.connect_timeout_seconds));
    connection_string = WithOdbcDefault(std::move(connection_string), "CONN_TIMEOUT",
                                        std::to_string(options_.connect_timeout_seconds));
  }
  if (options_.read_timeout_seconds > 0) {
    // Every request but a query's own waits this long (the query's wait is
    // SQL_ATTR_QUERY_TIMEOUT).
    set(SQL_ATTR_CONNECTION_TIMEOUT, static_cast<SQLULEN>(options_.read_timeout_seconds));
    connection_string = WithOdbcDefault(std::move(connection_string), "READ_TIMEOUT",
                                        std::to_string(options_.read_timeout_seconds));
  }
  Text wide = FromUtf8(connection_string);
  SqliteDriverGuard guard;
  {
    // A driver may set the process's locale while it connects (the
    // PostgreSQL driver does), which is not safe on two threads at once:
    // connections made on several threads, as a partitioned export's
    // ranges make them, connect in turn.
    static std::mutex connecting;
    const std::lock_guard<std::mutex> turn(connecting);
    Check(SQLDriverConnectW(connection_, nullptr, Wide(wide),
                            static_cast<SQLSMALLINT>(wide.size()), nullptr, 0, nullptr,
                            SQL_DRIVER_NOPROMPT),
          SQL_HANDLE_DBC, connection_);
  }
  connected_ = true;

  SQLWCHAR name[64] = {};
  SQLSMALLINT name_bytes = 0;
  if (SQL_SUCCEEDED(SQLGetInfoW(connection_, SQL_DBMS_NAME, name, sizeof name, &name_bytes))) {
    const std::string dbms = ToUtf8(reinterpret_cast<const char16_t*>(name));
    engine_ = dbms == "PostgreSQL"                   ? Engine::kPostgres
              : dbms == "MariaDB" || dbms == "MySQL" ? Engine::kMariadb
              : dbms == "SQLite"                     ? Engine::kSqlite
                                                     : Engine::kOther;
  }
  SQLWCHAR quote[4] = {};
  SQLSMALLINT quote_bytes = 0;
  // A quote of one ASCII character is used; a blank means none.
  if (SQL_SUCCEEDED(
          SQLGetInfoW(connection_, SQL_IDENTIFIER_QUOTE_CHAR, quote, sizeof quote, &quote_bytes)) &&
      quote_bytes == sizeof(SQLWCHAR) && quote[0] > u' ' && quote[0] < 0x7f) {
    identifier_quote_ = static_cast<char>(quote[0]);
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

CursorSource::Row OdbcRecordset::Run() {
  if (sql_.find(u'\0') != Text::npos) {
    // A driver would end the statement at the NUL, and whatever follows it
    // would go unseen.
    throw XmlError(1, u"The query holds a NUL character", ErrorCategory::kUsage);
  }
  if (engine_ == Engine::kPostgres && HoldsSemicolonBeforeMore(sql_)) {
    // The PostgreSQL driver runs every statement of a text, so one could
    // turn the session's read-only setting off, commit and write. Telling
    // every ';' in a literal from one between statements takes the server's
    // own lexer; the rule above errs on the side of refusing.
    throw XmlError(1,
                   u"Through the PostgreSQL ODBC driver the query must be one statement: a ';' "
                   u"may end it, or stand in quotes in a query without '\\', '$', '--' or "
                   u"'/*'; pass a value holding ';' as a parameter",
                   ErrorCategory::kUsage);
  }
  SQLHSTMT statement = nullptr;
  Check(SQLAllocHandle(SQL_HANDLE_STMT, connection_, &statement), SQL_HANDLE_DBC, connection_);
  {
    std::lock_guard<std::mutex> lock(statement_mutex_);
    statement_ = statement;
  }
  if (options_.read_timeout_seconds > 0) {
    // Drivers without a query timeout say so; the connection's timeouts
    // still hold.
    SQLSetStmtAttrW(
        statement_, SQL_ATTR_QUERY_TIMEOUT,
        reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(options_.read_timeout_seconds)), 0);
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
    Check(SQLPrepareW(statement_, Wide(sql), static_cast<SQLINTEGER>(sql.size())), SQL_HANDLE_STMT,
          statement_);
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
  return Fetch();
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
    throw ParameterError("the statement takes " +
                         Plural(static_cast<std::size_t>(expected), "parameter", "parameters") +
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
  std::vector<std::int32_t> types;
  types.reserve(columns_.size());
  for (const Column& column : columns_) types.push_back(column.type);
  SetColumns(std::move(names), std::move(types));
  row_.resize(columns_.size());
}

CursorSource::Row OdbcRecordset::Fetch() {
  const SQLRETURN result = SQLFetch(statement_);
  if (result == SQL_NO_DATA) {
    // Drivers that run every statement of a text give the next one's
    // result only now; the rollback at close undoes what it did.
    const SQLRETURN more = SQLMoreResults(statement_);
    if (more == SQL_NO_DATA) return Row::kPastLast;
    Check(more, SQL_HANDLE_STMT, statement_);
    throw XmlError(1, u"The query holds more than one SQL statement", ErrorCategory::kUsage);
  }
  Check(result, SQL_HANDLE_STMT, statement_);
  for (std::size_t i = 0; i < columns_.size(); ++i) ReadCell(i);
  return Row::kOn;
}

std::optional<CursorSource::Row> OdbcRecordset::Rewind() {
  {
    std::lock_guard<std::mutex> lock(statement_mutex_);
    SQLFreeHandle(SQL_HANDLE_STMT, statement_);
    statement_ = nullptr;
  }
  return Run();
}

CursorSource::Row OdbcRecordset::Next() { return Fetch(); }

template <typename Visitor>
void OdbcRecordset::DecodeWith(std::int32_t index, Visitor& visitor) {
  const Cell& cell = row_[static_cast<std::size_t>(index)];
  switch (cell.kind) {
    case Cell::Kind::kNull:
      return visitor.Null();
    case Cell::Kind::kInteger:
      return visitor.Integer(cell.integer);
    case Cell::Kind::kBoolean:
      return visitor.Boolean(cell.integer != 0);
    case Cell::Kind::kSingle:
      return visitor.Single(static_cast<float>(cell.number));
    case Cell::Kind::kDouble:
      return visitor.Double(cell.number);
    case Cell::Kind::kDecimal:
      // The xsd form keeps the driver's digits, scale and all.
      if (!cell.digits.empty()) return visitor.Decimal(cell.decimal, cell.digits);
      return visitor.Decimal(cell.decimal);
    case Cell::Kind::kDate:
      if (!cell.exact_stamp.empty()) return visitor.Date(cell.number, cell.exact_stamp);
      return visitor.Date(cell.number);
    case Cell::Kind::kText:
      // A decimal too long for a Decimal, in plain digits.
      if (!cell.digits.empty()) return visitor.ExactDecimal(cell.digits);
      return visitor.Utf16(cell.text);
    case Cell::Kind::kBytes:
      return visitor.Bytes(cell.bytes.data(), cell.bytes.size());
  }
}

void OdbcRecordset::Cancel() noexcept {
  cancel_requested_ = true;
  std::lock_guard<std::mutex> lock(statement_mutex_);
  if (statement_ != nullptr) SQLCancel(statement_);
}

template class DecodingCursorSource<OdbcRecordset>;

}  // namespace vornet
