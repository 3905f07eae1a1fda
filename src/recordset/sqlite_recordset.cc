#include "vornet/recordset/sqlite_recordset.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "recordset/cursor_reads.h"
#include "vornet/recordset/data_type.h"
#include "vornet/recordset/recordset_errors.h"
#include "recordset/sqlite_parameters.h"
#include "recordset/sqlite_result_codes.h"
#include "recordset/sqlite_uri.h"
#include "vornet/runtime/xml_error.h"

namespace vornet {
namespace {

// The first word of a declared type in upper case: "varchar(20)" gives
// "VARCHAR", "timestamp with time zone" gives "TIMESTAMP".
std::string FirstWord(const std::string& upper) {
  const std::size_t start = upper.find_first_not_of(' ');
  if (start == std::string::npos) return std::string();
  // For "DECIMAL(10,2)" end is 7, the parenthesis, which gives "DECIMAL"; without a space or
  // parenthesis the rest of the string is the word.
  const std::size_t end = upper.find_first_of(" (", start);
  return upper.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

std::int32_t DataTypeOfDeclaredType(const char* declared_type) {
  // SQLite reports no declared type for a result column that is an expression, such as count(*).
  if (declared_type == nullptr) return adVariant;
  std::string upper(declared_type);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
  }
  const std::string name = FirstWord(upper);
  if (name.empty()) return adVariant;
  // These names are compared as whole words ahead of the affinity tests, which on their own would
  // turn BOOLEAN and DATE into adNumeric.
  if (name == "BOOLEAN" || name == "BOOL") return adBoolean;
  if (name == "DATE" || name == "DATETIME" || name == "TIMESTAMP") return adDBTimeStamp;
  if (name == "NUMERIC" || name == "DECIMAL") return adNumeric;
  // The rest follows the database's own affinity rules, in their order.
  const auto has = [&upper](const char* part) { return upper.find(part) != std::string::npos; };
  // The search covers the whole declaration and the first hit wins: "FLOATING POINT" holds INT
  // inside POINT, so it gives adBigInt, not adDouble.
  if (has("INT")) return adBigInt;
  if (has("CHAR") || has("CLOB") || has("TEXT")) return adVarWChar;
  if (has("BLOB")) return adLongVarBinary;
  if (has("REAL") || has("FLOA") || has("DOUB")) return adDouble;
  return adNumeric;
}

SqliteRecordset::SqliteRecordset(Text database_path, Text sql, SourceOptions options)
    : SqliteRecordset(ToUtf8(database_path), std::move(sql), std::move(options)) {}

SqliteRecordset::SqliteRecordset(std::string database_path, Text sql, SourceOptions options)
    : database_path_(std::move(database_path)),
      sql_(std::move(sql)),
      sql_utf8_(ToUtf8(sql_)),
      busy_timeout_ms_(options.lock_timeout_ms),
      options_(std::move(options)) {}

SqliteRecordset::SqliteRecordset(std::string database_path, std::string_view sql,
                                 SourceOptions options)
    : database_path_(std::move(database_path)),
      sql_(FromUtf8(sql)),
      sql_utf8_(sql),
      busy_timeout_ms_(options.lock_timeout_ms),
      options_(std::move(options)) {}

Text SqliteRecordset::DatabasePath() const { return FromUtf8(database_path_); }

SqliteRecordset::~SqliteRecordset() { Close(); }

void SqliteRecordset::Close() {
  // No Cancel reads the pointer from here on; one that read it before may
  // still be interrupting, and the connection must outlive it.
  interruptible_.store(nullptr);
  while (cancels_running_.load() != 0) std::this_thread::yield();
  sqlite3_finalize(statement_);
  statement_ = nullptr;
  sqlite3_close_v2(database_);
  database_ = nullptr;
  types_.clear();
}

void SqliteRecordset::RaiseDatabaseError(int result_code) const {
  // The connection's extended code names the failure more closely (an I/O
  // error's read or lock) where there is a connection to ask.
  const int code = database_ != nullptr ? sqlite3_extended_errcode(database_) : result_code;
  throw SqliteError((code & 0xFF) == result_code ? code : result_code,
                    FromUtf8(sqlite3_errmsg(database_)));
}

void SqliteRecordset::Cancel() noexcept {
  cancels_running_.fetch_add(1);
  cancel_requested_.store(true);
  if (sqlite3* database = interruptible_.load()) sqlite3_interrupt(database);
  cancels_running_.fetch_sub(1);
}

CursorSource::Row SqliteRecordset::Start() {
  const std::string& path = database_path_;
  // A path cut short at a NUL would name another file than the one asked.
  if (path.find('\0') != std::string::npos) {
    throw SqliteError(SQLITE_CANTOPEN, FromUtf8(sqlite3_errstr(SQLITE_CANTOPEN)),
                      ErrorCategory::kUsage);
  }
  const bool uri = IsSqliteUri(path);
  if (uri) {
    // SQLite would refuse these too, with "access mode not allowed"; this
    // says why.
    for (const std::string& mode : SqliteUriModes(path)) {
      if (mode == "ro") continue;
      throw SqliteError(SQLITE_CANTOPEN,
                        u"The database URI asks for mode=" + FromUtf8(mode) +
                            u"; databases are only opened read-only (mode=ro)",
                        ErrorCategory::kUsage);
    }
  }
  // Opening a FIFO would wait for a writer, and a device is no database.
  const std::string file = uri ? SqliteUriFile(path) : path;
  struct stat status;
  if (!file.empty() && ::stat(file.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    throw SqliteError(SQLITE_CANTOPEN, u"The database is not a regular file");
  }
  if (sql_utf8_.find('\0') != std::string::npos) {
    // The statement would end at the NUL, and whatever follows it would go
    // unseen, a second statement included.
    throw SqliteError(SQLITE_ERROR, u"The query holds a NUL character");
  }
  try {
    // A recordset is used from one thread at a time, so the connection
    // needs no mutex of its own; every column read would otherwise take it.
    // Read-only holds for a URI too: a mode asking for more is refused.
    const int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | (uri ? SQLITE_OPEN_URI : 0);
    int result = sqlite3_open_v2(path.c_str(), &database_, flags, nullptr);
    if (result != SQLITE_OK) RaiseDatabaseError(result);
    interruptible_.store(database_);
    sqlite3_busy_timeout(database_, busy_timeout_ms_);

    const std::string& sql = sql_utf8_;
    const char* tail = nullptr;
    result =
        sqlite3_prepare_v2(database_, sql.data(), static_cast<int>(sql.size()), &statement_, &tail);
    if (result != SQLITE_OK) RaiseDatabaseError(result);
    if (statement_ == nullptr) throw SqliteError(SQLITE_ERROR, u"The query holds no SQL statement");
    // What follows the statement may be blanks, semicolons and comments,
    // which prepare to nothing; a second statement would be left unrun.
    sqlite3_stmt* next = nullptr;
    const int tail_length = static_cast<int>(sql.data() + sql.size() - tail);
    result = sqlite3_prepare_v2(database_, tail, tail_length, &next, nullptr);
    sqlite3_finalize(next);
    if (result != SQLITE_OK) RaiseDatabaseError(result);
    if (next != nullptr) {
      throw SqliteError(SQLITE_ERROR, u"The query holds more than one SQL statement");
    }
    // A read-only connection still lets VACUUM INTO write a new file.
    if (sqlite3_stmt_readonly(statement_) == 0) {
      throw SqliteError(SQLITE_READONLY,
                        u"The query would write; only statements that read are run");
    }
    // BEGIN, SAVEPOINT and pragmas that only set are read-only too, but
    // give no rows: running one would change the connection, not read.
    const int count = sqlite3_column_count(statement_);
    if (count == 0) throw NotAQueryError();
    // The values live in options_, as long as the statement.
    result = BindSqliteParameters(statement_, options_.parameters);
    if (result != SQLITE_OK) RaiseDatabaseError(result);

    std::vector<Text> names;
    names.reserve(static_cast<std::size_t>(count));
    types_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      const char* name = sqlite3_column_name(statement_, i);
      names.push_back(FromUtf8(name == nullptr ? "" : name));
      types_.push_back(DataTypeOfDeclaredType(sqlite3_column_decltype(statement_, i)));
    }
    SetColumns(std::move(names), types_);
    return Step();
  } catch (...) {
    Close();
    throw;
  }
}

CursorSource::Row SqliteRecordset::Step() {
  if (cancel_requested_.load(std::memory_order_relaxed)) [[unlikely]] {
    if (cancel_requested_.exchange(false)) {
      throw SqliteError(SQLITE_INTERRUPT, FromUtf8(sqlite3_errstr(SQLITE_INTERRUPT)));
    }
  }
  const int result = sqlite3_step(statement_);
  if (result == SQLITE_ROW) return Row::kOn;
  if (result == SQLITE_DONE) return Row::kPastLast;
  // The Cancel that interrupted this step is spent.
  if (result == SQLITE_INTERRUPT) cancel_requested_.store(false);
  RaiseDatabaseError(result);
}

CursorSource::Row SqliteRecordset::Next() { return Step(); }

std::optional<CursorSource::Row> SqliteRecordset::Rewind() {
  // reset repeats the error of a failed last step, which was raised then.
  sqlite3_reset(statement_);
  return Step();
}

// SQLite stores booleans as integers and does not hold a column to its declared type: a 2 in a
// BOOLEAN column stays the integer 2.
bool SqliteRecordset::ReadsAsBoolean(std::int32_t index, std::int64_t value) const {
  return types_[static_cast<std::size_t>(index)] == adBoolean && (value == 0 || value == 1);
}

template <typename Visitor>
void SqliteRecordset::DecodeWith(std::int32_t index, Visitor& visitor) {
  // One sqlite3_column_value and reads of the value, where each
  // sqlite3_column_* call would find the column and check the connection
  // again. The value is unprotected, which the sqlite3_value_* reads accept
  // on a connection without a mutex (SQLITE_OPEN_NOMUTEX, above).
  sqlite3_value* const value = sqlite3_column_value(statement_, static_cast<int>(index));
  switch (sqlite3_value_type(value)) {
    case SQLITE_NULL:
      return visitor.Null();
    case SQLITE_INTEGER: {
      const sqlite3_int64 integer = sqlite3_value_int64(value);
      if (ReadsAsBoolean(index, integer)) return visitor.Boolean(integer == 1);
      return visitor.Integer(integer);
    }
    case SQLITE_FLOAT:
      return visitor.Double(sqlite3_value_double(value));
    case SQLITE_TEXT: {
      // The text before its length, so that the length is the UTF-8 one.
      const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
      const int length = sqlite3_value_bytes(value);
      return visitor.Utf8(
          std::string_view(text == nullptr ? "" : text, static_cast<std::size_t>(length)));
    }
    default: {
      const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_value_blob(value));
      const int length = sqlite3_value_bytes(value);
      return visitor.Bytes(bytes, static_cast<std::size_t>(length));
    }
  }
}

template class DecodingCursorSource<SqliteRecordset>;

}  // namespace vornet
