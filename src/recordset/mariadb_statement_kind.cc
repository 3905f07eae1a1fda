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

// The length of the comment that starts at `at`: "-- " and "#" to the end
// of their line, /* */ to its end; 0 for none, and for a comment that the
// server runs (/*! ... */, /*M! ... */).
std::size_t CommentLength(std::string_view sql, std::size_t at) {
  const std::string_view rest = sql.substr(at);
  std::size_t end = std::string_view::npos;
  if (rest[0] == '#' || (rest.size() >= 2 && rest[0] == '-' && rest[1] == '-' &&
                         (rest.size() == 2 || IsSpace(rest[2])))) {
    end = rest.find('\n');
    if (end != std::string_view::npos) ++end;
  } else if (rest.size() >= 2 && rest[0] == '/' && rest[1] == '*') {
    if (rest.size() >= 3 && (rest[2] == '!' || rest[2] == 'M')) return 0;
    end = rest.find("*/", 2);
    if (end != std::string_view::npos) end += 2;
  } else {
    return 0;
  }
  return end == std::string_view::npos ? rest.size() : end;
}

// Where the first keyword starts: past white space, "(" and the comments of
// CommentLength. size() when the text holds none.
std::size_t FirstKeyword(std::string_view sql) {
  std::size_t at = 0;
  while (at < sql.size()) {
    if (IsSpace(sql[at]) || sql[at] == '(') {
      ++at;
    } else if (const std::size_t comment = CommentLength(sql, at); comment != 0) {
      at += comment;
    } else {
      return at;
    }
  }
  return at;
}

// Just past the string or quoted name that opens at `at`, its quote doubled
// inside it; backslashes escape unless the session says they do not
// (NO_BACKSLASH_ESCAPES), which the caller does not know, so it asks both.
std::size_t QuotedEnd(std::string_view sql, std::size_t at, bool backslash_escapes) {
  const char quote = sql[at];
  for (std::size_t i = at + 1; i < sql.size(); ++i) {
    if (sql[i] == '\\' && backslash_escapes && quote != '`') {
      ++i;
    } else if (sql[i] == quote) {
      if (i + 1 < sql.size() && sql[i + 1] == quote) {
        ++i;
      } else {
        return i + 1;
      }
    }
  }
  return sql.size();
}

// Whether the keyword INTO stands in the text outside strings, quoted names
// and the comments that the server skips. INTO is reserved, so nothing else
// is spelt so unquoted.
bool HoldsInto(std::string_view sql, bool backslash_escapes) {
  std::size_t at = 0;
  while (at < sql.size()) {
    const char c = sql[at];
    if (c == '\'' || c == '"' || c == '`') {
      at = QuotedEnd(sql, at, backslash_escapes);
    } else if (const std::size_t comment = CommentLength(sql, at); comment != 0) {
      at += comment;
    } else if (IsWordCharacter(c) || c == '@') {
      std::size_t end = at + 1;
      while (end < sql.size() && (IsWordCharacter(sql[end]) || sql[end] == '@')) ++end;
      if (EqualsUpper(sql.substr(at, end - at), "INTO")) return true;
      at = end;
    } else {
      ++at;
    }
  }
  return false;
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
    if (EqualsUpper(word, query)) {
      // SELECT ... INTO writes: a file or variables.
      if (HoldsInto(sql, true) || HoldsInto(sql, false)) return MariadbStatementKind::kOther;
      return MariadbStatementKind::kQuery;
    }
  }
  return MariadbStatementKind::kOther;
}

}  // namespace vornet
