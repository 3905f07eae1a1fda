#include "vornet/recordset/mariadb_recordset.h"

#include <mysql.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "vornet/recordset/data_type.h"
#include "recordset/cursor_reads.h"
#include "recordset/mariadb_statement_kind.h"
#include "recordset/mariadb_values.h"
#include "vornet/recordset/recordset_errors.h"
#include "vornet/runtime/xml_error.h"

namespace vornet {
namespace {

static_assert(std::is_same_v<my_bool, char>, "the buffers' flags are the library's my_bool");

// A column's first buffer: room for its display width, within bounds; a
// longer value makes it grow.
constexpr unsigned long kLeastBuffer = 64;
constexpr unsigned long kMostFirstBuffer = 16384;

}  // namespace

MariadbRecordset::MariadbRecordset(MariadbLogin login, std::string_view sql, SourceOptions options)
    : login_(std::move(login)), sql_(sql), options_(std::move(options)) {}

MariadbRecordset::MariadbRecordset(MariadbLogin login, const Text& sql, SourceOptions options)
    : MariadbRecordset(std::move(login), ToUtf8(sql), std::move(options)) {}

MariadbRecordset::~MariadbRecordset() { Close(); }

void MariadbRecordset::RaiseConnectionError() const { throw MariadbConnectionError(connection_); }

void MariadbRecordset::RaiseStatementError() const {
  // The library leaves some errors of a statement on its connection only (a
  // fetch that the server interrupts), and the connection's own (lost,
  // timed out) are the connection's too, with the server's name that its
  // text adds.
  const unsigned number = mysql_stmt_errno(statement_);
  if (number == 0 || number == mysql_errno(connection_)) RaiseConnectionError();
  throw MariadbError(number, mysql_stmt_error(statement_));
}

void MariadbRecordset::FreeResult(bool abandon) {
  if (result_ == nullptr && !reading_prepared_) return;
  if (abandon) {
    // Freeing a result that is still streaming reads it to its end; cutting
    // the connection first ends that read at once, and the server stops
    // the statement when it next writes.
    ::shutdown(mysql_get_socket(connection_), SHUT_RDWR);
  }
  if (result_ != nullptr) mysql_free_result(result_);
  if (reading_prepared_) mysql_stmt_free_result(statement_);
  result_ = nullptr;
  reading_prepared_ = false;
  row_ = nullptr;
  lengths_ = nullptr;
}

void MariadbRecordset::Close() {
  if (connection_ == nullptr) return;
  FreeResult(row_ != nullptr);
  thread_id_.store(0);
  if (statement_ != nullptr) mysql_stmt_close(statement_);
  statement_ = nullptr;
  // Closing ends the transaction, which has written nothing.
  mysql_close(connection_);
  connection_ = nullptr;
  superuser_ = false;
  columns_.clear();
  result_binds_.clear();
  CloseCursor();
}

CursorSource::Row MariadbRecordset::Start() {
  // Refusals that need no server come first.
  for (const QueryParameter& parameter : options_.parameters) {
    if (parameter.name) {
      throw ParameterError("the parameter \"" + *parameter.name +
                           "\" has a name; a MariaDB statement takes its parameters by "
                           "position (?) only");
    }
  }
  connection_ = ConnectMariadb(login_, options_);
  try {
    thread_id_.store(mysql_thread_id(connection_));
    superuser_ = HoldsSuperPrivilege(connection_);
    // Locks are waited for in whole seconds, the least wait above 0 one;
    // 0 fails at once. Both kinds: metadata locks (a table being altered)
    // and row locks (SELECT ... FOR UPDATE).
    const std::int32_t lock_ms = std::max(options_.lock_timeout_ms, 0);
    const std::string lock_seconds = std::to_string(lock_ms / 1000 + (lock_ms % 1000 != 0));
    const std::string lock_timeouts = "SET SESSION lock_wait_timeout = " + lock_seconds +
                                      ", innodb_lock_wait_timeout = " + lock_seconds;
    // The transaction alone is not enough: a statement that commits
    // implicitly (CREATE, DROP, ...) ends it and would then run in a new
    // one. With the session read-only too, every transaction is.
    for (std::string_view setup :
         {std::string_view("SET SESSION TRANSACTION READ ONLY"), std::string_view(lock_timeouts),
          std::string_view("START TRANSACTION READ ONLY")}) {
      if (mysql_real_query(connection_, setup.data(), setup.size()) != 0) {
        RaiseConnectionError();
      }
    }
    Prepare();
    Run();
  } catch (...) {
    Close();
    throw;
  }
  return RowAfterMove();
}

CursorSource::Row MariadbRecordset::RowAfterMove() const {
  return row_ != nullptr ? Row::kOn : Row::kPastLast;
}

void MariadbRecordset::Prepare() {
  statement_ = mysql_stmt_init(connection_);
  if (statement_ == nullptr) RaiseConnectionError();
  // Statements the server cannot prepare (PREPARE, EXECUTE IMMEDIATE, ...)
  // fail here with its error 1295, and run no more than the others.
  if (mysql_stmt_prepare(statement_, sql_.data(), sql_.size()) != 0) RaiseStatementError();
  // The server's description: a statement without result columns (DDL, SET,
  // CALL, SELECT ... INTO, SHUTDOWN) gives no rows and never runs. SHOW is
  // the one read that some servers describe only once it has run. Past the
  // description, only statements that begin as a read run.
  const MariadbStatementKind kind = KindOfStatement(sql_);
  if (kind == MariadbStatementKind::kOther ||
      (mysql_stmt_field_count(statement_) == 0 && kind != MariadbStatementKind::kShow)) {
    throw NotAQueryError();
  }
  const unsigned long wanted = mysql_stmt_param_count(statement_);
  const std::size_t given = options_.parameters.size();
  if (wanted != given) {
    throw ParameterError("the statement takes " + std::to_string(wanted) + " parameter" +
                         (wanted == 1 ? "" : "s") + "; " + std::to_string(given) +
                         (given == 1 ? " was" : " were") + " given");
  }
  if (given == 0) {
    // Without parameters the same text runs as such: the client reads the
    // text protocol's rows at half the processor time that converting the
    // binary protocol's values to text takes.
    mysql_stmt_close(statement_);
    statement_ = nullptr;
    return;
  }
  parameter_binds_.assign(given, MYSQL_BIND{});
  parameter_lengths_.assign(given, 0);
  parameter_nulls_.assign(given, 0);
  for (std::size_t i = 0; i < given; ++i) {
    const std::optional<std::string>& value = options_.parameters[i].value;
    MYSQL_BIND& bind = parameter_binds_[i];
    // Text, which the server converts as the statement's use of it says (a
    // CAST gives a type); never a part of the statement's text.
    bind.buffer_type = MYSQL_TYPE_STRING;
    bind.buffer = value ? const_cast<char*>(value->data()) : nullptr;
    parameter_lengths_[i] = value ? value->size() : 0;
    bind.buffer_length = parameter_lengths_[i];
    bind.length = &parameter_lengths_[i];
    parameter_nulls_[i] = value ? 0 : 1;
    bind.is_null = &parameter_nulls_[i];
  }
  if (mysql_stmt_bind_param(statement_, parameter_binds_.data()) != 0) RaiseStatementError();
}

void MariadbRecordset::Run() {
  if (statement_ != nullptr) {
    RunPrepared();
    return;
  }
  // The text that Prepare described, as one statement.
  if (mysql_real_query(connection_, sql_.data(), sql_.size()) != 0) RaiseConnectionError();
  result_ = mysql_use_result(connection_);
  if (result_ == nullptr) {
    if (mysql_field_count(connection_) != 0) RaiseConnectionError();
    throw NotAQueryError();  // a SHOW that gave no result after all
  }
  Describe(mysql_fetch_fields(result_), mysql_num_fields(result_));
  Fetch();
}

void MariadbRecordset::RunPrepared() {
  // Without a cursor and without mysql_stmt_store_result, rows come from
  // the connection as they are fetched.
  if (mysql_stmt_execute(statement_) != 0) RaiseStatementError();
  reading_prepared_ = true;
  BindResult();
  Fetch();
}

void MariadbRecordset::Describe(const MYSQL_FIELD* fields, unsigned count) {
  std::vector<Text> names;
  names.reserve(count);
  columns_.clear();
  columns_.reserve(count);
  for (unsigned i = 0; i < count; ++i) {
    const MYSQL_FIELD& field = fields[i];
    names.push_back(FromUtf8(std::string_view(field.name, field.name_length)));
    columns_.push_back(
        ColumnTypeOfField(MariadbField{field.type, field.flags, field.length, field.charsetnr}));
  }
  std::vector<std::int32_t> types;
  types.reserve(count);
  for (const MariadbColumnType& column : columns_) types.push_back(column.data_type);
  SetColumns(std::move(names), std::move(types));
}

void MariadbRecordset::BindResult() {
  const unsigned count = mysql_stmt_field_count(statement_);
  if (count == 0) throw NotAQueryError();  // a SHOW that gave no result after all
  MYSQL_RES* metadata = mysql_stmt_result_metadata(statement_);
  if (metadata == nullptr) RaiseStatementError();
  const MYSQL_FIELD* fields = mysql_fetch_fields(metadata);
  Describe(fields, count);
  texts_.resize(count);
  values_.assign(count, nullptr);
  value_lengths_.assign(count, 0);
  nulls_.assign(count, 0);
  result_binds_.assign(count, MYSQL_BIND{});
  for (unsigned i = 0; i < count; ++i) {
    std::vector<char>& text = texts_[i];
    if (text.empty()) text.resize(std::clamp(fields[i].length + 1, kLeastBuffer, kMostFirstBuffer));
    // Every value as text, as the client library converts the server's
    // binary form: the text that the text protocol carries, which the
    // readers of mariadb_values.h take.
    MYSQL_BIND& bind = result_binds_[i];
    bind.buffer_type = MYSQL_TYPE_STRING;
    bind.buffer = text.data();
    bind.buffer_length = text.size();
    bind.length = &value_lengths_[i];
    bind.is_null = &nulls_[i];
  }
  mysql_free_result(metadata);
  if (mysql_stmt_bind_result(statement_, result_binds_.data()) != 0) RaiseStatementError();
}

void MariadbRecordset::Fetch() {
  if (reading_prepared_) {
    FetchPrepared();
    return;
  }
  row_ = mysql_fetch_row(result_);
  if (row_ == nullptr) {
    lengths_ = nullptr;
    if (mysql_errno(connection_) != 0) RaiseConnectionError();
    return;
  }
  lengths_ = mysql_fetch_lengths(result_);
}

void MariadbRecordset::FetchPrepared() {
  row_ = nullptr;
  lengths_ = nullptr;
  const int status = mysql_stmt_fetch(statement_);
  if (status == MYSQL_NO_DATA) return;
  if (status == MYSQL_DATA_TRUNCATED) {
    FetchTruncated();
  } else if (status != 0) {
    RaiseStatementError();
  }
  for (std::size_t i = 0; i < values_.size(); ++i) {
    values_[i] = nulls_[i] != 0 ? nullptr : texts_[i].data();
  }
  row_ = values_.data();
  lengths_ = value_lengths_.data();
}

void MariadbRecordset::FetchTruncated() {
  bool grown = false;
  for (std::size_t i = 0; i < texts_.size(); ++i) {
    std::vector<char>& text = texts_[i];
    if (nulls_[i] != 0 || value_lengths_[i] <= text.size()) continue;
    text.resize(value_lengths_[i]);
    MYSQL_BIND& bind = result_binds_[i];
    bind.buffer = text.data();
    bind.buffer_length = text.size();
    if (mysql_stmt_fetch_column(statement_, &bind, static_cast<unsigned>(i), 0) != 0) {
      RaiseStatementError();
    }
    grown = true;
  }
  if (grown && mysql_stmt_bind_result(statement_, result_binds_.data()) != 0) {
    RaiseStatementError();
  }
}

std::optional<CursorSource::Row> MariadbRecordset::Rewind() {
  FreeResult(false);
  Run();
  return RowAfterMove();
}

CursorSource::Row MariadbRecordset::Next() {
  Fetch();
  return RowAfterMove();
}

template <typename Visitor>
void MariadbRecordset::DecodeWith(std::int32_t index, Visitor& visitor) {
  const auto at = static_cast<std::size_t>(index);
  if (row_[at] == nullptr) return visitor.Null();
  DecodeMariadbValue(columns_[at], std::string_view(row_[at], lengths_[at]), visitor);
}

bool MariadbRecordset::ConnectedAsSuperuser() { return superuser_; }

void MariadbRecordset::Cancel() noexcept {
  const unsigned long thread_id = thread_id_.load();
  if (thread_id == 0) return;
  MYSQL* killer = nullptr;
  try {
    killer = ConnectMariadb(login_, options_);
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

template class DecodingCursorSource<MariadbRecordset>;

}  // namespace vornet
