#include "recordset/mariadb_recordset.h"

#include <mysql.h>
#include <sys/socket.h>

#include <charconv>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "recordset/data_type.h"
#include "recordset/recordset_errors.h"
#include "recordset/value_sinks.h"
#include "runtime/conversion.h"
#include "runtime/decimal.h"
#include "runtime/number_text.h"
#include "runtime/ole_date.h"
#include "runtime/text_buffer.h"
#include "runtime/xml_error.h"
#include "runtime/xsd_conversion.h"

namespace vornet {
namespace {

// The character set number that marks binary strings: BLOB, BINARY,
// VARBINARY, and numbers and dates, which carry it too.
constexpr unsigned kBinaryCharset = 63;

XmlError ConnectionError(MYSQL* connection) {
  return XmlError(static_cast<std::int32_t>(mysql_errno(connection)),
                  FromUtf8(mysql_error(connection)));
}

const char* OrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

// Connects as the login says; the caller closes the connection. Raises the
// library's error, which names the user and the server but never the
// password.
MYSQL* Connect(const MariadbLogin& login) {
  MYSQL* connection = mysql_init(nullptr);
  if (connection == nullptr) throw XmlError(2008, u"MySQL client ran out of memory");
  mysql_optionsv(connection, MYSQL_READ_DEFAULT_GROUP, "client");
  if (!login.option_file.empty()) {
    mysql_optionsv(connection, MYSQL_READ_DEFAULT_FILE, login.option_file.c_str());
  }
  mysql_optionsv(connection, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  // An export never loads client files; without this a server could ask
  // for any file that the client can read.
  unsigned int local_infile = 0;
  mysql_optionsv(connection, MYSQL_OPT_LOCAL_INFILE, &local_infile);
  // Neither multiple statements nor multiple results: a second statement
  // in the query text is a syntax error rather than a statement left unrun.
  if (mysql_real_connect(connection, OrNull(login.host), OrNull(login.user),
                         login.password ? login.password->c_str() : nullptr, OrNull(login.database),
                         login.port, OrNull(login.unix_socket), 0) == nullptr) {
    XmlError error = ConnectionError(connection);
    mysql_close(connection);
    throw error;
  }
  // An option file's default-character-set is read during the connect and
  // wins over the option set before it, so the set is checked here.
  if (std::strcmp(mysql_character_set_name(connection), "utf8mb4") != 0 &&
      mysql_set_character_set(connection, "utf8mb4") != 0) {
    XmlError error = ConnectionError(connection);
    mysql_close(connection);
    throw error;
  }
  return connection;
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& value) {
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && at == end;
}

Decimal WholeDecimal(std::uint64_t value) { return Decimal{0, value, 0, false}; }

std::uint64_t BitsOf(std::string_view bytes) {
  std::uint64_t bits = 0;
  for (char c : bytes) bits = (bits << 8) | static_cast<unsigned char>(c);
  return bits;
}

// Out of line and cold, so that the checks of the field reads below, made on
// every field, compile to a compare and a branch each and leave those reads
// without a stack frame of their own.
[[noreturn, gnu::noinline, gnu::cold]] void RaiseOperationNotAllowed() {
  throw OperationNotAllowedError();
}
[[noreturn, gnu::noinline, gnu::cold]] void RaiseItemNotFound() { throw ItemNotFoundError(); }
[[noreturn, gnu::noinline, gnu::cold]] void RaiseNoCurrentRecord() {
  throw NoCurrentRecordError();
}

bool FitsInteger(std::uint64_t value) {
  return value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
}

}  // namespace

MariadbRecordset::MariadbRecordset(MariadbLogin login, Text sql)
    : login_(std::move(login)), sql_(std::move(sql)) {}

MariadbRecordset::~MariadbRecordset() { Close(); }

void MariadbRecordset::RaiseConnectionError() const { throw ConnectionError(connection_); }

void MariadbRecordset::FreeResult(bool abandon) {
  if (result_ == nullptr) return;
  if (abandon) {
    // Freeing a result that is still streaming reads it to its end; cutting
    // the connection first ends that read at once, and the server stops
    // the statement when it next writes.
    ::shutdown(mysql_get_socket(connection_), SHUT_RDWR);
  }
  mysql_free_result(result_);
  result_ = nullptr;
  row_ = nullptr;
  lengths_ = nullptr;
}

void MariadbRecordset::Close() {
  if (connection_ == nullptr) return;
  FreeResult(row_ != nullptr);
  thread_id_.store(0);
  // Closing ends the transaction, which has written nothing.
  mysql_close(connection_);
  connection_ = nullptr;
  at_start_ = false;
  names_.Clear();
  columns_.clear();
  field_count_ = 0;
}

std::int32_t MariadbRecordset::State() {
  return connection_ != nullptr ? adStateOpen : adStateClosed;
}

void MariadbRecordset::Open() {
  if (connection_ != nullptr) throw OperationNotAllowedError();
  connection_ = Connect(login_);
  try {
    thread_id_.store(mysql_thread_id(connection_));
    // The transaction alone is not enough: a statement that commits
    // implicitly (CREATE, DROP, ...) ends it and would then run in a new
    // one. With the session read-only too, every transaction is.
    for (std::string_view setup : {std::string_view("SET SESSION TRANSACTION READ ONLY"),
                                   std::string_view("START TRANSACTION READ ONLY")}) {
      if (mysql_real_query(connection_, setup.data(), setup.size()) != 0) {
        RaiseConnectionError();
      }
    }
    Run();
  } catch (...) {
    Close();
    throw;
  }
}

void MariadbRecordset::Run() {
  const std::string sql = ToUtf8(sql_);
  at_start_ = true;
  if (mysql_real_query(connection_, sql.data(), sql.size()) != 0) RaiseConnectionError();
  result_ = mysql_use_result(connection_);
  if (result_ == nullptr) {
    // A statement without a result set (SET, DO) has no fields and no rows.
    if (mysql_field_count(connection_) != 0) RaiseConnectionError();
    names_.Clear();
    columns_.clear();
    field_count_ = 0;
    return;
  }
  const unsigned count = mysql_num_fields(result_);
  const MYSQL_FIELD* fields = mysql_fetch_fields(result_);
  std::vector<Text> names;
  names.reserve(count);
  columns_.clear();
  columns_.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    const MYSQL_FIELD& field = fields[i];
    names.push_back(FromUtf8(std::string_view(field.name, field.name_length)));
    const bool is_unsigned = (field.flags & UNSIGNED_FLAG) != 0;
    const bool binary = field.charsetnr == kBinaryCharset;
    Column column{adVarWChar, Reading::kText};
    switch (field.type) {
      case MYSQL_TYPE_TINY:
        // BOOLEAN is stored as TINYINT(1).
        if (field.length == 1 && !is_unsigned) {
          column = {adBoolean, Reading::kBoolean};
        } else {
          column = {is_unsigned ? adUnsignedTinyInt : adTinyInt, Reading::kInteger};
        }
        break;
      case MYSQL_TYPE_SHORT:
        column = {is_unsigned ? adUnsignedSmallInt : adSmallInt, Reading::kInteger};
        break;
      case MYSQL_TYPE_YEAR:
        column = {adSmallInt, Reading::kInteger};
        break;
      case MYSQL_TYPE_INT24:
      case MYSQL_TYPE_LONG:
        column = {is_unsigned ? adUnsignedInt : adInteger, Reading::kInteger};
        break;
      case MYSQL_TYPE_LONGLONG:
        column = is_unsigned ? Column{adUnsignedBigInt, Reading::kUnsigned}
                             : Column{adBigInt, Reading::kInteger};
        break;
      case MYSQL_TYPE_FLOAT:
        column = {adSingle, Reading::kSingle};
        break;
      case MYSQL_TYPE_DOUBLE:
        column = {adDouble, Reading::kDouble};
        break;
      case MYSQL_TYPE_DECIMAL:
      case MYSQL_TYPE_NEWDECIMAL:
        column = {adNumeric, Reading::kDecimal};
        break;
      case MYSQL_TYPE_DATE:
      case MYSQL_TYPE_NEWDATE:
        column = {adDBDate, Reading::kDate};
        break;
      case MYSQL_TYPE_DATETIME:
      case MYSQL_TYPE_DATETIME2:
      case MYSQL_TYPE_TIMESTAMP:
      case MYSQL_TYPE_TIMESTAMP2:
        column = {adDBTimeStamp, Reading::kTimestamp};
        break;
      case MYSQL_TYPE_TIME:
      case MYSQL_TYPE_TIME2:
        column = {adDBTime, Reading::kTime};
        break;
      case MYSQL_TYPE_BIT:
        column = {field.length == 1 ? adBoolean : adBigInt, Reading::kBit};
        break;
      case MYSQL_TYPE_NULL:
        column = {adVariant, Reading::kNull};
        break;
      case MYSQL_TYPE_TINY_BLOB:
      case MYSQL_TYPE_MEDIUM_BLOB:
      case MYSQL_TYPE_LONG_BLOB:
      case MYSQL_TYPE_BLOB:
      case MYSQL_TYPE_GEOMETRY:
        column = binary || field.type == MYSQL_TYPE_GEOMETRY
                     ? Column{adLongVarBinary, Reading::kBytes}
                     : Column{adLongVarWChar, Reading::kText};
        break;
      default:
        // CHAR, VARCHAR, ENUM, SET, JSON and anything newer: text, or bytes
        // in the binary character set (BINARY, VARBINARY).
        if (binary) column = {adVarBinary, Reading::kBytes};
        break;
    }
    columns_.push_back(column);
  }
  names_.Assign(std::move(names));
  field_count_ = count;
  Fetch();
}

void MariadbRecordset::Fetch() {
  row_ = mysql_fetch_row(result_);
  if (row_ == nullptr) {
    lengths_ = nullptr;
    if (mysql_errno(connection_) != 0) RaiseConnectionError();
    return;
  }
  lengths_ = mysql_fetch_lengths(result_);
}

void MariadbRecordset::RequireOpen() const {
  if (connection_ == nullptr) [[unlikely]] RaiseOperationNotAllowed();
}

bool MariadbRecordset::Eof() {
  RequireOpen();
  return row_ == nullptr;
}

bool MariadbRecordset::Bof() {
  RequireOpen();
  // The cursor never stands before its first row, so only a statement
  // without rows is at BOF.
  return at_start_ && row_ == nullptr;
}

void MariadbRecordset::MoveFirst() {
  RequireOpen();
  if (at_start_) return;
  FreeResult(false);
  Run();
}

void MariadbRecordset::MoveNext() {
  RequireOpen();
  if (row_ == nullptr) throw NoCurrentRecordError();
  at_start_ = false;
  Fetch();
}

std::int32_t MariadbRecordset::FieldCount() {
  RequireOpen();
  return names_.size();
}

void MariadbRecordset::RequireField(std::int32_t index) const {
  RequireOpen();
  // One unsigned comparison takes both ends of the range.
  if (static_cast<std::uint32_t>(index) >= field_count_) [[unlikely]] RaiseItemNotFound();
}

void MariadbRecordset::RequireValue(std::int32_t index) const {
  RequireField(index);
  if (row_ == nullptr) [[unlikely]] RaiseNoCurrentRecord();
}

std::int32_t MariadbRecordset::FieldIndex(std::u16string_view name) {
  RequireOpen();
  const std::int32_t found = names_.Find(name);
  if (found < 0) throw ItemNotFoundError();
  return found;
}

Text MariadbRecordset::FieldName(std::int32_t index) {
  RequireField(index);
  return names_[index];
}

std::int32_t MariadbRecordset::FieldType(std::int32_t index) {
  RequireField(index);
  return columns_[static_cast<std::size_t>(index)].type;
}

void MariadbRecordset::AppendFieldName(std::int32_t index, TextBuffer& out) {
  RequireField(index);
  out.Append(names_[index]);
}

bool MariadbRecordset::FieldHoldsObject(std::int32_t index) {
  RequireValue(index);
  return false;
}

template <typename Sink>
auto MariadbRecordset::Read(std::int32_t index, Sink& sink) const {
  const auto at = static_cast<std::size_t>(index);
  const std::string_view text(row_[at], lengths_[at]);
  switch (columns_[at].reading) {
    case Reading::kNull:  // its values are all NULL, which never get here
      break;
    case Reading::kBoolean: {
      std::int64_t value = 0;
      if (!ParseNumber(text, value)) break;
      if (value == 0 || value == 1) return sink.Boolean(value == 1);
      return sink.Integer(value);
    }
    case Reading::kInteger: {
      std::int64_t value = 0;
      // The server's digits are mostly AppendInteger's own (not ZEROFILL's).
      if (ReadPlainInteger(text, value)) return sink.Integer(value, text);
      if (ParseNumber(text, value)) return sink.Integer(value);
      break;
    }
    case Reading::kUnsigned: {
      if (std::int64_t plain = 0; ReadPlainInteger(text, plain)) return sink.Integer(plain, text);
      std::uint64_t value = 0;
      if (!ParseNumber(text, value)) break;
      if (FitsInteger(value)) return sink.Integer(static_cast<std::int64_t>(value));
      return sink.Decimal(WholeDecimal(value));
    }
    case Reading::kSingle: {
      float value = 0;
      if (ParseNumber(text, value)) return sink.Single(value);
      break;
    }
    case Reading::kDouble: {
      // The server's shortest digits are mostly both forms' own already.
      if (IsWrittenDoubleText(text)) return sink.Double(text);
      double value = 0;
      if (ParseNumber(text, value)) return sink.Double(value);
      break;
    }
    case Reading::kDecimal: {
      if (const std::string_view written = DecimalAsWritten(text); !written.empty()) {
        return sink.Decimal(written);
      }
      Decimal value;
      if (ParseDecimal(text, value)) return sink.Decimal(value);
      break;
    }
    case Reading::kDate:
    case Reading::kTimestamp:
    case Reading::kTime: {
      double value = 0;
      const Reading reading = columns_[at].reading;
      const bool parsed = reading == Reading::kDate        ? ParseSqlDate(text, value)
                          : reading == Reading::kTimestamp ? ParseSqlTimestamp(text, value)
                                                           : ParseSqlTime(text, value);
      if (parsed) return sink.Date(value, text);
      break;
    }
    case Reading::kBit: {
      const std::uint64_t bits = BitsOf(text);
      if (columns_[at].type == adBoolean) return sink.Boolean(bits != 0);
      if (FitsInteger(bits)) return sink.Integer(static_cast<std::int64_t>(bits));
      return sink.Decimal(WholeDecimal(bits));
    }
    case Reading::kText:
      break;
    case Reading::kBytes: {
      std::vector<std::uint8_t>& bytes = sink.bytes();
      bytes.assign(text.begin(), text.end());
      return sink.Bytes();
    }
  }
  // Text, and what the server wrote that its type cannot hold here (a zero
  // date, a time past 24 hours, a decimal of more digits than a Decimal):
  // the server's own text.
  return sink.Utf8(text);
}

Value MariadbRecordset::FieldValue(std::int32_t index) {
  RequireValue(index);
  if (row_[static_cast<std::size_t>(index)] == nullptr) return Value::Null();
  ValueSink sink;
  Read(index, sink);
  return sink.Take();
}

void MariadbRecordset::AppendFieldText(std::int32_t index, TextBuffer& out) {
  RequireValue(index);
  if (row_[static_cast<std::size_t>(index)] == nullptr) return;
  TextSink sink(out, scratch_);
  Read(index, sink);
}

XsdContent MariadbRecordset::AppendFieldXsdText(std::int32_t index, std::int32_t field_type,
                                                TextBuffer& out) {
  RequireValue(index);
  if (row_[static_cast<std::size_t>(index)] == nullptr) return XsdContent::Null();
  XsdSink sink(field_type, out, scratch_);
  return Read(index, sink);
}

void MariadbRecordset::Cancel() {
  const unsigned long thread_id = thread_id_.load();
  if (thread_id == 0) return;
  MYSQL* killer = Connect(login_);
  const std::string kill = "KILL QUERY " + std::to_string(thread_id);
  const int result = mysql_real_query(killer, kill.data(), kill.size());
  // 1094 "Unknown thread id": the connection ended meanwhile.
  if (result != 0 && mysql_errno(killer) != 1094) {
    XmlError error = ConnectionError(killer);
    mysql_close(killer);
    throw error;
  }
  mysql_close(killer);
}

}  // namespace vornet
