/*
 * Takes a "file:" URI apart as text, cutting at its delimiters before percent-decoding each piece,
 * so that an encoded "%3F" or "%26" stays part of a file name or a value.
 */
#include "recordset/sqlite_uri.h"

#include "runtime/percent_decoding.h"

namespace vornet {

bool IsSqliteUri(std::string_view path) { return path.rfind("file:", 0) == 0; }

std::string SqliteUriFile(std::string_view uri) {
  // Needs a URI that IsSqliteUri accepts; substr throws for one shorter than five characters.
  std::string_view path = uri.substr(5);
  path = path.substr(0, path.find_first_of("?#"));
  if (path.rfind("//", 0) == 0) {
    const std::size_t slash = path.find('/', 2);
    // "//localhost/a.db" gives "/a.db"; an authority without a slash after it names no file.
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash);
  }
  std::string file;
  AppendPercentDecoded(path, file);
  return file;
}

std::vector<std::string> SqliteUriModes(std::string_view uri) {
  std::vector<std::string> modes;
  const std::size_t query = uri.find('?');
  if (query == std::string_view::npos) return modes;
  std::string_view rest = uri.substr(query + 1);
  rest = rest.substr(0, rest.find('#'));
  while (!rest.empty()) {
    const std::size_t amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    const std::size_t equals = pair.find('=');
    std::string key;
    AppendPercentDecoded(pair.substr(0, equals), key);
    if (key != "mode") continue;
    // A "mode" without "=" still adds an entry, an empty one.
    std::string& value = modes.emplace_back();
    if (equals != std::string_view::npos) AppendPercentDecoded(pair.substr(equals + 1), value);
  }
  return modes;
}

}  // namespace vornet
