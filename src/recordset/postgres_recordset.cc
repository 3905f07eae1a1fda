#include "vornet/recordset/postgres_recordset.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "recordset/password_mask.h"
#include "recordset/postgres_copy_stream.h"
#include "recordset/postgres_types.h"
#include "recordset/postgres_wait.h"
#include "vornet/recordset/recordset_errors.h"
#include "vornet/runtime/xml_error.h"

namespace vornet {
namespace {

// The session settings that the text forms of postgres_types.h rely on, for
// this transaction only: ROLLBACK puts back what the session had.
constexpr char kBeginTransaction[] =
    "BEGIN READ ONLY;"
    "SET LOCAL client_encoding = 'UTF8';"
    "SET LOCAL DateStyle = 'ISO, MDY';"
    "SET LOCAL extra_float_digits = 3;"
    "SET LOCAL bytea_output = 'hex';"
    "SET LOCAL lc_monetary = 'C'";

// libpq's messages end with a line break and continue lines with a tab;
// a description is one line. A connection that is tried again (sslmode
// prefer or allow, several hosts) gives a part for each try, which starts
// a line; a part that says again what an earlier one said goes.
std::string OneLine(const char* message) {
  std::string_view rest = message == nullptr ? "" : message;
  std::vector<std::string_view> parts;
  while (!rest.empty()) {
    std::size_t end = rest.find('\n');
    while (end != std::string_view::npos && end + 1 < rest.size() && rest[end + 1] == '\t') {
      end = rest.find('\n', end + 1);
    }
    const std::string_view part = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (std::find(parts.begin(), parts.end(), part) == parts.end()) parts.push_back(part);
  }
  std::string line;
  for (const std::string_view part : parts) {
    for (const char c : part) {
      if (c == '\n' || c == '\r' || c == '\t') {
        if (!line.empty() && line.back() != ' ') line += ' ';
      } else {
        line += c;
      }
    }
    if (!line.empty() && line.back() != ' ') line += ' ';
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

XmlError ServerError(std::string_view sqlstate, const std::string& message,
                     const std::vector<std::string>& secrets) {
  std::string description(sqlstate);
  description += ": ";
  description += WithoutSecrets(message, secrets);
  return XmlError(PostgresErrorNumber(sqlstate), FromUtf8(description),
                  PostgresErrorCategory(sqlstate), std::string(sqlstate));
}

// libpq keeps the SQLSTATE of a connection that the server refused to
// itself, and gives the server's message only; the commonest refusals are
// told by the server's words for them. Anything else is 08001.
const char* ConnectFailureSqlstate(std::string_view message) {
  static constexpr struct {
    std::string_view words;
    const char* sqlstate;
  } kRefusals[] = {
      {"FATAL:  password authentication failed", "28P01"},
      {"FATAL:  no pg_hba.conf entry", "28000"},
      {"FATAL:  role \"", "28000"},
      {"authentication failed for user", "28000"},
      {"FATAL:  database \"", "3D000"},
      {"FATAL:  sorry, too many clients", "53300"},
      {"FATAL:  the database system is", "57P03"},
  };
  for (const auto& refusal : kRefusals) {
    if (message.find(refusal.words) != std::string_view::npos) return refusal.sqlstate;
  }
  return "08001";
}

// Where the connection goes, for a message: "127.0.0.1:5432", "[::1]:5432",
// or the socket's folder with the port.
std::string ServerAddress(const PGconn* connection) {
  const char* host = PQhost(connection);
  const char* port = PQport(connection);
  std::string address = host == nullptr ? "" : host;
  if (address.find(':') != std::string::npos) address = "[" + address + "]";
  if (port != nullptr && *port != '\0') address += std::string(":") + port;
  return address;
}

XmlError TimeoutError(const char* sqlstate, std::string_view seconds, const std::string& address) {
  return ServerError(
      sqlstate,
      "timeout expired after " + std::string(seconds) + " s waiting for the server at " + address,
      {});
}

// The connect_timeout that libpq applied, from the connection's options:
// its own rule makes any timeout below 2 seconds 2.
std::string ConnectTimeoutOf(PGconn* connection) {
  int seconds = 0;
  if (PQconninfoOption* options = PQconninfo(connection)) {
    for (const PQconninfoOption* option = options; option->keyword != nullptr; ++option) {
      if (std::strcmp(option->keyword, "connect_timeout") == 0 && option->val != nullptr) {
        seconds = std::atoi(option->val);
      }
    }
    PQconninfoFree(options);
  }
  return std::to_string(seconds > 0 && seconds < 2 ? 2 : seconds);
}

// "the statement takes 2 parameters; 1 was given".
std::string ParameterCountText(int taken, std::size_t given) {
  std::string text = "the statement takes " + std::to_string(taken) +
                     (taken == 1 ? " parameter; " : " parameters; ") + std::to_string(given);
  return text + (given == 1 ? " was given" : " were given");
}

// libpq would take a piece of a password with an unencoded '@' for the host
// and name it in its error, and its parse errors quote the text they stop
// at: a text with a password that libpq cannot read is refused here, with
// nothing of it quoted.
void RefuseEchoedPassword(const std::string& text, bool holds_password) {
  if (HasUnencodedAt(text)) throw ServerError("08001", UnencodedAtDescription(), {});
  if (!holds_password) return;
  char* problem = nullptr;
  PQconninfoOption* options = PQconninfoParse(text.c_str(), &problem);
  if (options != nullptr) {
    PQconninfoFree(options);
    return;
  }
  const std::string message = problem != nullptr ? OneLine(problem) : "out of memory";
  PQfreemem(problem);
  throw ServerError("08001", WithoutQuotedText(message), {});
}

// The statement without the semicolons and blanks that may end it, which
// cannot stand inside parentheses.
std::string_view StatementBody(std::string_view sql) {
  while (!sql.empty() &&
         (sql.back() == ';' || sql.back() == ' ' || sql.back() == '\t' || sql.back() == '\n' ||
          sql.back() == '\r' || sql.back() == '\f' || sql.back() == '\v')) {
    sql.remove_suffix(1);
  }
  return sql;
}

// The library writes nothing to standard error of its own accord; notices
// (a warning from ROLLBACK, a RAISE NOTICE in a function) are dropped.
void DropNotice(void*, const char*) {}

}  // namespace

ErrorCategory PostgresErrorCategory(std::string_view sqlstate) {
  const std::string_view sqlclass = sqlstate.substr(0, 2);
  if (sqlstate == "57014") return ErrorCategory::kInterrupted;
  if (sqlclass == "08" || sqlclass == "28" || sqlstate == "57P01" || sqlstate == "57P02" ||
      sqlstate == "57P03") {
    return ErrorCategory::kConnection;
  }
  if (sqlclass == "42" || sqlclass == "22" || sqlstate == "0A000" || sqlstate == "25001" ||
      sqlstate == "25006") {
    return ErrorCategory::kUsage;
  }
  return ErrorCategory::kSource;
}

std::int32_t PostgresErrorNumber(std::string_view sqlstate) {
  std::uint32_t number = 0;
  for (std::size_t i = 0; i < 5 && i < sqlstate.size(); ++i) {
    number |= ((static_cast<unsigned char>(sqlstate[i]) - '0') & 0x3Fu) << (6 * i);
  }
  return static_cast<std::int32_t>(number);
}

PostgresRecordset::PostgresRecordset(Text connection, Text sql, SourceOptions options)
    : connection_text_(ToUtf8(connection)),
      secrets_(PasswordsIn(connection_text_)),
      sql_utf8_(ToUtf8(sql)),
      sql_(std::move(sql)),
      options_(std::move(options)),
      owns_connection_(true) {}

PostgresRecordset::PostgresRecordset(std::string_view connection, std::string_view sql,
                                     SourceOptions options)
    : connection_text_(connection),
      secrets_(PasswordsIn(connection_text_)),
      sql_utf8_(sql),
      sql_(FromUtf8(sql)),
      options_(std::move(options)),
      owns_connection_(true) {}

PostgresRecordset::PostgresRecordset(pg_conn* connection, Text sql, SourceOptions options)
    : sql_utf8_(ToUtf8(sql)),
      sql_(std::move(sql)),
      options_(std::move(options)),
      connection_(connection),
      owns_connection_(false) {}

PostgresRecordset::PostgresRecordset(pg_conn* connection, std::string_view sql,
                                     SourceOptions options)
    : sql_utf8_(sql),
      sql_(FromUtf8(sql)),
      options_(std::move(options)),
      connection_(connection),
      owns_connection_(false) {}

PostgresRecordset::~PostgresRecordset() { Close(); }

void PostgresRecordset::CancelQuery() noexcept {
  cancel_users_.fetch_add(1);
  if (PGcancel* cancel = cancel_.load()) {
    char message[256];
    PQcancel(cancel, message, sizeof message);
  }
  cancel_users_.fetch_sub(1);
}

void PostgresRecordset::Close() {
  if (stream_ != nullptr && owns_connection_) {
    // The thread may wait for rows the server has yet to make; cancelled,
    // the statement ends at once.
    CancelQuery();
  }
  StopStream();
  if (PGcancel* cancel = cancel_.exchange(nullptr)) {
    // A cancel from another thread may still be using it.
    while (cancel_users_.load() != 0) std::this_thread::yield();
    PQfreeCancel(cancel);
  }
  PQclear(row_);
  row_ = nullptr;
  copy_row_ = false;
  copying_ = false;
  if (owns_connection_) {
    // The server rolls the transaction back when the connection goes.
    PQfinish(connection_);
    connection_ = nullptr;
  } else if (connection_ != nullptr && open_ && !broken_) {
    try {
      Drain();
      PQclear(Execute("ROLLBACK"));
    } catch (const XmlError&) {
      // The server stopped answering (RaiseTimeout, which closed the
      // recordset already); closing has no one to tell, and the header
      // says the caller's connection is then left as it stands.
    }
  }
  done_ = true;
  open_ = false;
  types_.clear();
  CloseCursor();
}

void PostgresRecordset::RaiseConnectionError(const char* sqlstate) {
  throw ServerError(sqlstate, OneLine(PQerrorMessage(connection_)), secrets_);
}

void PostgresRecordset::RaiseSendError() {
  RaiseConnectionError(PQstatus(connection_) == CONNECTION_BAD ? "08006" : "XX000");
}

void PostgresRecordset::RaiseTimeout() {
  const XmlError error = TimeoutError("08006", std::to_string(options_.read_timeout_seconds),
                                      ServerAddress(connection_));
  broken_ = true;
  Close();
  throw error;
}

pg_result* PostgresRecordset::NextResult() {
  if (!AwaitServerResult(connection_, options_.read_timeout_seconds)) RaiseTimeout();
  return PQgetResult(connection_);
}

pg_result* PostgresRecordset::LastResult() {
  PGresult* kept = nullptr;
  while (PGresult* result = NextResult()) {
    if (kept != nullptr && PQresultStatus(kept) == PGRES_FATAL_ERROR) {
      PQclear(result);
      continue;
    }
    PQclear(kept);
    kept = result;
  }
  return kept;
}

pg_result* PostgresRecordset::Execute(const char* sql) {
  if (PQsendQuery(connection_, sql) == 0) return nullptr;
  return LastResult();
}

void PostgresRecordset::RaiseResultError(pg_result* result) {
  const char* sqlstate = PQresultErrorField(result, PG_DIAG_SQLSTATE);
  const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
  std::string message = OneLine(primary != nullptr ? primary : PQresultErrorMessage(result));
  std::string state;
  if (sqlstate != nullptr) {
    state = sqlstate;
  } else {
    // An error of libpq's own, such as a connection that broke.
    state = PQstatus(connection_) == CONNECTION_BAD ? "08006" : "XX000";
    if (message.empty()) message = OneLine(PQerrorMessage(connection_));
  }
  PQclear(result);
  Drain();
  throw ServerError(state, message, secrets_);
}

void PostgresRecordset::Connect() {
  if (!owns_connection_) {
    if (connection_ == nullptr || PQstatus(connection_) != CONNECTION_OK) {
      throw ServerError("08003", "the connection is not open", {});
    }
    if (PQtransactionStatus(connection_) != PQTRANS_IDLE) {
      throw ServerError("25001", "the connection is busy or inside a transaction", {});
    }
  } else {
    RefuseEchoedPassword(connection_text_, !secrets_.empty());
    // Later keywords win over what the text (dbname, expanded) says: the
    // timeout and the keepalives go before it, so that the text's own win,
    // and the encoding after it, whatever the text says. The keepalives
    // find a server gone silent in about a minute; libpq ignores them on a
    // Unix socket.
    const char* keywords[] = {"connect_timeout",
                              "keepalives",
                              "keepalives_idle",
                              "keepalives_interval",
                              "keepalives_count",
                              "dbname",
                              "client_encoding",
                              "fallback_application_name",
                              nullptr};
    const std::string timeout = std::to_string(options_.connect_timeout_seconds);
    // An empty value counts as none given.
    const char* values[] = {options_.connect_timeout_seconds > 0 ? timeout.c_str() : "",
                            "1",
                            "30",
                            "10",
                            "3",
                            connection_text_.c_str(),
                            "UTF8",
                            "vornet",
                            nullptr};
    connection_ = PQconnectdbParams(keywords, values, 1);
    if (connection_ == nullptr) throw ServerError("08001", "out of memory", {});
    if (PQstatus(connection_) != CONNECTION_OK) {
      const char* message = PQerrorMessage(connection_);
      if (std::strstr(message, "timeout expired") != nullptr) {
        throw TimeoutError("08001", ConnectTimeoutOf(connection_), ServerAddress(connection_));
      }
      // The number and text stay those of 08001, whatever the refusal.
      const XmlError error = ServerError("08001", OneLine(message), secrets_);
      throw XmlError(error.Number(), error.Description(), ErrorCategory::kConnection,
                     ConnectFailureSqlstate(message));
    }
    PQsetNoticeProcessor(connection_, DropNotice, nullptr);
  }
  // Reported by every server since 8.1, and again when the session's
  // authorization changes, which a read-only statement cannot do.
  const char* superuser = PQparameterStatus(connection_, "is_superuser");
  superuser_ = superuser != nullptr && std::strcmp(superuser, "on") == 0;
  cancel_.store(PQgetCancel(connection_));
}

CursorSource::Row PostgresRecordset::Start() {
  for (const QueryParameter& parameter : options_.parameters) {
    if (parameter.name) {
      throw ParameterError("PostgreSQL takes positional parameters only ($1, $2, ...); \"" +
                           *parameter.name + "\" has a name");
    }
  }
  broken_ = false;
  try {
    Connect();
    open_ = true;
    Run();
  } catch (...) {
    Close();
    throw;
  }
  return RowAfterMove();
}

CursorSource::Row PostgresRecordset::RowAfterMove() const {
  return HasRow() ? Row::kOn : Row::kPastLast;
}

void PostgresRecordset::Begin() {
  // The server's own lock_timeout of 0 waits for ever; 0 here fails at
  // once, as on every other engine, so it becomes the server's least wait.
  const std::string begin_sql = std::string(kBeginTransaction) + ";SET LOCAL lock_timeout = " +
                                std::to_string(std::max(options_.lock_timeout_ms, 1));
  PGresult* begin = Execute(begin_sql.c_str());
  if (PQresultStatus(begin) != PGRES_COMMAND_OK) RaiseResultError(begin);
  PQclear(begin);
}

void PostgresRecordset::Run() {
  PQclear(row_);
  row_ = nullptr;
  copy_row_ = false;
  copying_ = false;
  Begin();
  Describe();
  // A bytea's text is hex, twice its bytes, which libpq holds twice over:
  // when every column reads alike in binary form, a result with a bytea
  // comes as single rows in that form instead of COPY's text. COPY takes no
  // parameters, and splicing them into the text is what parameters are
  // there to avoid.
  binary_rows_ =
      std::any_of(types_.begin(), types_.end(),
                  [](const PostgresColumnType& type) {
                    return type.reading == PostgresReading::kBytes;
                  }) &&
      std::all_of(types_.begin(), types_.end(),
                  [](const PostgresColumnType& type) { return type.binary; });
  if (!options_.parameters.empty() || binary_rows_ || !StartCopy()) StartSingleRows();
  // Only the COPY stream's thread writes text ahead.
  PrewritesText(copying_);
}

void PostgresRecordset::AssignColumns(const pg_result* result) {
  const int count = PQnfields(result);
  std::vector<Text> names;
  names.reserve(static_cast<std::size_t>(count));
  types_.clear();
  types_.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    names.push_back(FromUtf8(PQfname(result, i)));
    types_.push_back(ColumnTypeOfOid(PQftype(result, i)));
  }
  std::vector<std::int32_t> data_types;
  data_types.reserve(types_.size());
  for (const PostgresColumnType& type : types_) data_types.push_back(type.data_type);
  SetColumns(std::move(names), std::move(data_types));
}

void PostgresRecordset::Describe() {
  // Parsed on its own first: the statement must be one statement, which
  // the extended protocol ensures, and whole, so that inside "COPY (...)"
  // it is the same statement. Preparing runs nothing, so a statement that
  // does not parse fails here with the error it would give when run, and
  // one that gives no rows never runs: COPY ... TO PROGRAM and the other
  // statements that act beyond the read-only transaction have no columns.
  if (PQsendPrepare(connection_, "", sql_utf8_.c_str(), 0, nullptr) == 0) RaiseSendError();
  PGresult* prepared = LastResult();
  if (PQresultStatus(prepared) != PGRES_COMMAND_OK) RaiseResultError(prepared);
  PQclear(prepared);
  if (PQsendDescribePrepared(connection_, "") == 0) RaiseSendError();
  PGresult* described = LastResult();
  if (PQresultStatus(described) != PGRES_COMMAND_OK) RaiseResultError(described);
  const int columns = PQnfields(described);
  const int parameters = PQnparams(described);
  if (columns == 0) {
    PQclear(described);
    throw NotAQueryError();
  }
  if (parameters < 0 || static_cast<std::size_t>(parameters) != options_.parameters.size()) {
    PQclear(described);
    throw ParameterError(ParameterCountText(parameters, options_.parameters.size()));
  }
  AssignColumns(described);
  PQclear(described);
}

bool PostgresRecordset::StartCopy() {
  // The line break ends a comment on the statement's last line.
  std::string copy = "COPY (";
  copy += StatementBody(sql_utf8_);
  copy += "\n) TO STDOUT";
  if (PQsendQueryParams(connection_, copy.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 0) {
    RaiseSendError();
  }
  done_ = false;
  PGresult* started = NextResult();
  if (PQresultStatus(started) == PGRES_COPY_OUT) {
    PQclear(started);
    try {
      stream_ = std::make_unique<CopyStream>(connection_, types_, options_.read_timeout_seconds);
    } catch (const std::system_error&) {
      // No thread to read ahead with: the statement runs as itself instead,
      // and stops at once here.
      CancelQuery();
      Drain();
      PQclear(Execute("ROLLBACK"));
      Begin();
      return false;
    }
    copying_ = true;
    StepCopy();
    return true;
  }
  // Statements that COPY does not take (SHOW, EXPLAIN, FETCH, ...) fail to
  // parse inside it; they run as themselves, in a fresh transaction since
  // the failure ended this one.
  const char* sqlstate = PQresultErrorField(started, PG_DIAG_SQLSTATE);
  if (sqlstate != nullptr &&
      (std::string_view(sqlstate) == "42601" || std::string_view(sqlstate) == "0A000")) {
    PQclear(started);
    Drain();
    PQclear(Execute("ROLLBACK"));
    Begin();
    return false;
  }
  Take(started);
  return false;
}

void PostgresRecordset::StartSingleRows() {
  // The extended protocol takes one statement only, so the text cannot end
  // the read-only transaction and go on with a second statement.
  int sent;
  if (options_.parameters.empty()) {
    sent = PQsendQueryParams(connection_, sql_utf8_.c_str(), 0, nullptr, nullptr, nullptr,
                             nullptr, binary_rows_ ? 1 : 0);
  } else {
    // The statement that Describe prepared, which nothing replaced since.
    std::vector<const char*> values;
    values.reserve(options_.parameters.size());
    for (const QueryParameter& parameter : options_.parameters) {
      values.push_back(parameter.value ? parameter.value->c_str() : nullptr);
    }
    sent = PQsendQueryPrepared(connection_, "", static_cast<int>(values.size()), values.data(),
                               nullptr, nullptr, binary_rows_ ? 1 : 0);
  }
  if (sent == 0) RaiseSendError();
  done_ = false;
  PQsetSingleRowMode(connection_);
  Take(NextResult());
}

void PostgresRecordset::Step() {
  PQclear(row_);
  row_ = nullptr;
  if (done_) return;
  Take(NextResult());
}

void PostgresRecordset::StepCopy() {
  copy_row_ = false;
  if (stream_ == nullptr) return;
  if (stream_->Next()) {
    copy_row_ = true;
    return;
  }
  const CopyStream::End end = stream_->TakeEnd();
  stream_.reset();
  switch (end.outcome) {
    case CopyStream::Outcome::kEnded:
      return Take(end.result);
    case CopyStream::Outcome::kBroken:
      // libpq could not go on reading: the connection is lost or out of step.
      done_ = true;
      RaiseSendError();
    case CopyStream::Outcome::kTimedOut:
      RaiseTimeout();
    case CopyStream::Outcome::kMalformedRow:
      Drain();
      throw ServerError("08P01", "a row of the COPY stream does not hold the statement's columns",
                        {});
  }
}

void PostgresRecordset::StopStream() {
  if (stream_ == nullptr) return;
  stream_->Stop();
  stream_.reset();
}

void PostgresRecordset::Take(pg_result* result) {
  if (result == nullptr) {
    done_ = true;
    return;
  }
  switch (PQresultStatus(result)) {
    case PGRES_SINGLE_TUPLE:
      row_ = result;
      return;
    case PGRES_TUPLES_OK:   // the end of the rows
    case PGRES_COMMAND_OK:  // a statement that gives no rows
      PQclear(result);
      Drain();
      return;
    case PGRES_EMPTY_QUERY:
      PQclear(result);
      Drain();
      throw ServerError("42601", "the query holds no SQL statement", {});
    case PGRES_COPY_OUT:
    case PGRES_COPY_IN:
    case PGRES_COPY_BOTH:
      PQclear(result);
      Drain();
      throw ServerError("0A000", "COPY gives no rows to export; use the query inside it", {});
    default:
      RaiseResultError(result);
  }
}

void PostgresRecordset::Drain() {
  StopStream();
  if (connection_ == nullptr) return;
  while (PGresult* result = NextResult()) {
    const ExecStatusType status = PQresultStatus(result);
    PQclear(result);
    if (status == PGRES_COPY_OUT || status == PGRES_COPY_BOTH) {
      char* data = nullptr;
      int size;
      while ((size = AwaitCopyData(connection_, &data, options_.read_timeout_seconds)) > 0) {
        PQfreemem(data);
      }
      if (size == kCopyTimedOut) RaiseTimeout();
    }
    if (status == PGRES_COPY_IN || status == PGRES_COPY_BOTH) {
      if (PQputCopyEnd(connection_, "refused by the export") < 0) break;
    }
    if (PQstatus(connection_) == CONNECTION_BAD) break;
  }
  done_ = true;
}

std::optional<CursorSource::Row> PostgresRecordset::Rewind() {
  PQclear(row_);
  row_ = nullptr;
  copy_row_ = false;
  Drain();
  PQclear(Execute("ROLLBACK"));
  Run();
  return RowAfterMove();
}

CursorSource::Row PostgresRecordset::Next() {
  if (copying_) {
    StepCopy();
  } else {
    Step();
  }
  return RowAfterMove();
}

bool PostgresRecordset::ColumnHoldsXml(std::int32_t index) {
  return types_[static_cast<std::size_t>(index)].xml;
}

bool PostgresRecordset::ReadField(std::int32_t index, std::string_view& text) const {
  if (copy_row_) {
    const auto at = static_cast<std::size_t>(index);
    if (stream_->IsNull(at)) return false;
    text = stream_->Text(at);
    return true;
  }
  const int length = PQgetlength(row_, 0, index);
  // libpq gives a NULL an empty text, so only an empty one is asked about.
  if (length == 0 && PQgetisnull(row_, 0, index) != 0) return false;
  text = {PQgetvalue(row_, 0, index), static_cast<std::size_t>(length)};
  return true;
}

void PostgresRecordset::Decode(std::int32_t index, ValueVisitor& visitor) {
  std::string_view text;
  if (!ReadField(index, text)) return visitor.Null();
  const PostgresReading reading = types_[static_cast<std::size_t>(index)].reading;
  if (binary_rows_) return DecodeBinaryPostgresValue(reading, text, visitor);
  DecodePostgresValue(reading, text, scratch_, visitor);
}

bool PostgresRecordset::AppendPrewritten(std::int32_t index, bool xsd, TextBuffer& out,
                                         XsdContent& content) {
  if (!copy_row_) return false;
  const CopyStream::Form form = xsd ? CopyStream::Form::kXsd : CopyStream::Form::kText;
  const CopyStream::PreparedField* prepared =
      stream_->Prepared(static_cast<std::size_t>(index), form);
  if (prepared == nullptr) {
    stream_->Want(form);
    return false;
  }
  out.Append(stream_->PreparedText(*prepared));
  content = prepared->content;
  return true;
}

}  // namespace vornet
