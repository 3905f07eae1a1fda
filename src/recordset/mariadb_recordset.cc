#include "recordset/mariadb_recordset.h"

#include <mysql.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "recordset/data_type.h"
#include "recordset/mariadb_values.h"
#include "recordset/recordset_errors.h"
#include "recordset/value_sinks.h"
#include "runtime/conversion.h"
#include "runtime/text_buffer.h"
#include "runtime/xml_error.h"

namespace vornet {
namespace {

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

}  // namespace

MariadbRecordset::MariadbRecordset(MariadbLogin login, Text sql, SourceOptions options)
    : login_(std::move(login)), sql_(std::move(sql)), options_(std::move(options)) {}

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
    columns_.push_back(ColumnTypeOfField(
        MariadbField{field.type, field.flags, field.length, field.charsetnr}));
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
  return columns_[static_cast<std::size_t>(index)].data_type;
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
  return ReadMariadbValue(columns_[at], std::string_view(row_[at], lengths_[at]), sink);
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

void MariadbRecordset::Cancel() noexcept {
  const unsigned long thread_id = thread_id_.load();
  if (thread_id == 0) return;
  MYSQL* killer = nullptr;
  try {
    killer = Connect(login_);
  } catch (...) {
    // Nothing to stop it with: the statement runs on until it ends.
    return;
  }
  char kill[48];
  const int length = std::snprintf(kill, sizeof kill, "KILL QUERY %lu", thread_id);
  // A failure (1094 "Unknown thread id": the connection ended meanwhile)
  // leaves nothing to stop.
  mysql_real_query(killer, kill, static_cast<unsigned long>(length));
  mysql_close(killer);
}

}  // namespace vornet
