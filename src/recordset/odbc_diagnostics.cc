#include "recordset/odbc_diagnostics.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <iterator>

#include "recordset/password_mask.h"

namespace vornet {
namespace {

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

ErrorCategory CategoryOfSqlstate(std::string_view sqlstate) {
  const std::string_view state_class = sqlstate.substr(0, 2);
  if (state_class == "08" || state_class == "28" || sqlstate == "HYT00" || sqlstate == "HYT01") {
    return ErrorCategory::kConnection;
  }
  // PostgreSQL reports a cancelled query as 57014, the MariaDB driver as
  // HY018 (native 1317), the MariaDB server as 70100.
  if (sqlstate == "HY008" || sqlstate == "HY018" || sqlstate == "57014" || sqlstate == "70100") {
    return ErrorCategory::kInterrupted;
  }
  if (state_class == "07" || state_class == "22" || state_class == "42") {
    return ErrorCategory::kUsage;
  }
  return ErrorCategory::kSource;
}

std::string OdbcNativeCode(std::string_view sqlstate, long native) {
  std::string code(sqlstate);
  if (native != 0) code += '/' + std::to_string(native);
  return code;
}

XmlError OdbcHandleError(short handle_type, void* handle,
                         const std::vector<std::string>& secrets) {
  // The driver manager may put a warning first; the first record that is an
  // error says what went wrong.
  std::string description;
  std::string state;
  SQLINTEGER number = 0;
  for (SQLSMALLINT record = 1; handle != nullptr; ++record) {
    SQLWCHAR state_units[6] = {};
    SQLINTEGER native = 0;
    SQLWCHAR message[1024] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetDiagRecW(handle_type, handle, record, state_units, &native, message,
                                      static_cast<SQLSMALLINT>(std::size(message)), &length))) {
      break;
    }
    const auto* state_text = reinterpret_cast<const char16_t*>(state_units);
    const std::size_t message_length = std::min<std::size_t>(
        static_cast<std::size_t>(std::max<SQLSMALLINT>(length, 0)), std::size(message) - 1);
    const bool warning = state_text[0] == u'0' && state_text[1] == u'1';
    if (!description.empty() && warning) continue;
    state = ToUtf8(Text(state_text, std::char_traits<char16_t>::length(state_text)));
    description = state + ": " +
                  OneLine(ToUtf8(Text(reinterpret_cast<const char16_t*>(message), message_length)));
    number = native;
    if (!warning) break;
  }
  if (description.empty()) {
    return XmlError(1, u"The ODBC driver reported an error without a description",
                    ErrorCategory::kSource);
  }
  return XmlError(number != 0 ? number : 1, FromUtf8(WithoutSecrets(std::move(description), secrets)),
                  CategoryOfSqlstate(state), OdbcNativeCode(state, number));
}

}  // namespace vornet
