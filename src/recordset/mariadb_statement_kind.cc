#include "recordset/mariadb_statement_kind.h"

#include <cstddef>

namespace vornet {
namespace {

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool IsWordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '$' || static_cast<unsigned char>(c) >= 0x80;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsUpper(std::string_view word, std::string_view upper) {
  if (word.size() != upper.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (Upper(word[i]) != upper[i]) return false;
  }
  return true;
}

// Where the first keyword starts: past white space, "(", "-- " and "#"
// comments to the end of their line and /* */ comments that the server
// does not run. size() when the text holds none.
std::size_t FirstKeyword(std::string_view sql) {
  std::size_t at = 0;
  while (at < sql.size()) {
    const char c = sql[at];
    const std::string_view rest = sql.substr(at);
    if (IsSpace(c) || c == '(') {
      ++at;
    } else if (c == '#' || (rest.size() >= 2 && rest[0] == '-' && rest[1] == '-' &&
                            (rest.size() == 2 || IsSpace(rest[2])))) {
      const std::size_t end = sql.find('\n', at);
      at = end == std::string_view::npos ? sql.size() : end + 1;
    } else if (rest.size() >= 2 && rest[0] == '/' && rest[1] == '*') {
      if (rest.size() >= 3 && (rest[2] == '!' || rest[2] == 'M')) return at;
      const std::size_t end = sql.find("*/", at + 2);
      if (end == std::string_view::npos) return sql.size();
      at = end + 2;
    } else {
      return at;
    }
  }
  return at;
}

}  // namespace

MariadbStatementKind KindOfStatement(std::string_view sql) {
  const std::size_t from = FirstKeyword(sql);
  std::size_t to = from;
  while (to < sql.size() && IsWordCharacter(sql[to])) ++to;
  const std::string_view word = sql.substr(from, to - from);
  if (EqualsUpper(word, "SHOW")) return MariadbStatementKind::kShow;
  for (std::string_view query :
       {"SELECT", "WITH", "VALUES", "TABLE", "EXPLAIN", "DESCRIBE", "DESC", "HELP"}) {
    if (EqualsUpper(word, query)) return MariadbStatementKind::kQuery;
  }
  return MariadbStatementKind::kOther;
}

}  // namespace vornet
