/*
 * Composes messages as strings and prints nothing itself; its functions share no state between
 * calls. An error's text passes from ErrorReport through WithoutCodePrefix, when there is a native
 * code, and then to HintFor, which may append a second line. The two warnings instead question the
 * recordset source directly and return an empty string when there is nothing to say.
 */
#include "tool_report.h"

#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/ascii_case.h"
#include "vornet/runtime/text.h"

namespace vornet::tool {
namespace {

// Lower-case letters fail, and so does any other length: "28P01" passes, "1045" does not.
bool IsSqlstate(std::string_view text) {
  if (text.size() != 5) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
  }
  return true;
}

// The leading "CODE: " of a description that repeats the native code; for
// ODBC's "SQLSTATE/native" code the SQLSTATE alone is repeated. A source
// whose code is a SQLSTATE may name a more general one in its description
// (08001 for a login that the server refused with 28P01); the line shows
// the code once, so that prefix goes too.
std::string_view WithoutCodePrefix(std::string_view description, std::string_view code) {
  // Without a slash, find gives npos and substr keeps the whole code, so sqlstate then equals
  // code.
  const std::string_view sqlstate = code.substr(0, code.find('/'));
  // The two SQLSTATEs need not match: code "28P01" with "08001: login failed" leaves "login
  // failed".
  if (IsSqlstate(sqlstate) && description.size() > 7 && IsSqlstate(description.substr(0, 5)) &&
      description.substr(5, 2) == ": ") {
    return description.substr(7);
  }
  // Reached by codes that are not SQLSTATEs, such as "1045", where "1045: denied" becomes
  // "denied". The size test keeps both substr offsets within the description.
  for (const std::string_view repeated : {code, sqlstate}) {
    if (repeated.empty() || description.size() < repeated.size() + 2) continue;
    if (description.substr(0, repeated.size()) == repeated &&
        description.substr(repeated.size(), 2) == ": ") {
      return description.substr(repeated.size() + 2);
    }
  }
  return description;
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Where the fix of an error is known, the line that says it.
std::string HintFor(const XmlError& error, std::string_view description) {
  constexpr std::int32_t kMariadbAccessDenied = 1045;
  if (Contains(description, "fe_sendauth: no password supplied")) {
    return "vornet: hint: the server wants a password; put it in ~/.pgpass (HOST:PORT:DATABASE:"
           "USER:PASSWORD, mode 0600), in the PGPASSWORD environment variable, or in a service "
           "file (~/.pg_service.conf, then SOURCE postgresql:///?service=NAME)\n";
  }
  // The error number counts only when there is no native code; the last form matches a pair such
  // as "28000/1045".
  const bool mariadb_denied =
      error.NativeCode() == "1045" ||
      (error.NativeCode().empty() && error.Number() == kMariadbAccessDenied) ||
      Contains(error.NativeCode(), "/1045");
  if (mariadb_denied && Contains(description, "Access denied")) {
    return "vornet: hint: give the password in ~/.my.cnf (a [client] section with password=..., "
           "mode 0600) or in the MYSQL_PWD environment variable, not in SOURCE\n";
  }
  return std::string();
}

}  // namespace

std::string ErrorReport(const XmlError& error) {
  const std::string_view description = error.what();
  std::string line = "vornet: error ";
  if (error.NativeCode().empty()) {
    line += std::to_string(error.Number());
    line += ": ";
    line += description;
  } else {
    line += error.NativeCode();
    line += ": ";
    line += WithoutCodePrefix(description, error.NativeCode());
  }
  line += '\n';
  // The hint is chosen from the full description, not from the shortened text in the line.
  return line + HintFor(error, description);
}

std::string SuperuserWarning(RecordsetSource& source) {
  if (!source.ConnectedAsSuperuser()) return std::string();
  return "vornet: warning: connected as a superuser; the read-only guards do not stop every side "
         "effect (see the tool guide on read-only roles)\n";
}

std::string DuplicateNameWarning(RecordsetSource& source) {
  std::unordered_map<std::u16string, std::int32_t> first_by_name;
  std::string warning;
  const std::int32_t count = source.FieldCount();
  for (std::int32_t i = 0; i < count; ++i) {
    const Text name = source.FieldName(i);
    std::u16string folded(name);
    for (char16_t& c : folded) c = AsciiLower(c);
    // emplace leaves an existing entry alone, so each later duplicate is reported against the
    // first column: for ID, name, id, Id, columns 3 and 4 both point to column 1. Indexes are
    // stored from 0 and shown from 1.
    const auto [first, inserted] = first_by_name.emplace(std::move(folded), i);
    if (inserted) continue;
    warning += "vornet: warning: column " + std::to_string(i + 1) + " ('" + ToUtf8(name) +
               "') has the name of column " + std::to_string(first->second + 1) + " ('" +
               ToUtf8(source.FieldName(first->second)) +
               "'); with --raw it is written with that column's value\n";
  }
  return warning;
}

}  // namespace vornet::tool
