/*
 * Walks an ODBC connection string pair by pair from the left, comparing each trimmed key with the
 * wanted name, and appends a default only when that walk finds no match.
 */
#include "recordset/odbc_connection_string.h"

#include "runtime/ascii_case.h"

namespace vornet {
namespace {

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool SameKey(std::string_view key, std::string_view name) {
  // Equal lengths also keep name[i] in range in the loop below.
  if (key.size() != name.size()) return false;
  for (std::size_t i = 0; i < key.size(); ++i) {
    if (AsciiLower(key[i]) != AsciiLower(name[i])) return false;
  }
  return true;
}

}  // namespace

bool SetsOdbcAttribute(std::string_view connection, std::string_view name) {
  std::size_t at = 0;
  while (at < connection.size()) {
    const std::size_t equals = connection.find('=', at);
    if (equals == std::string_view::npos) return false;
    if (SameKey(Trimmed(connection.substr(at, equals - at)), name)) return true;
    std::size_t end = equals + 1;
    while (end < connection.size() && connection[end] == ' ') ++end;
    // In "PWD={a;b};UID=x" the search for ';' resumes at the '}', so the ';' inside the braces
    // does not end the pair and UID is the next key.
    if (end < connection.size() && connection[end] == '{') {
      end = connection.find('}', end);
      if (end == std::string_view::npos) return false;
    }
    end = connection.find(';', end);
    if (end == std::string_view::npos) return false;
    at = end + 1;
  }
  return false;
}

std::string WithOdbcDefault(std::string connection, std::string_view name,
                            std::string_view value) {
  if (SetsOdbcAttribute(connection, name)) return connection;
  // "DSN=a" needs a ';' before the new pair; "DSN=a;" and an empty string do not.
  if (!connection.empty() && connection.back() != ';') connection += ';';
  connection.append(name).append("=").append(value);
  return connection;
}

}  // namespace vornet
