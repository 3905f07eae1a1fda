// The "file:" URIs that SQLite opens, as far as the SQLite source reads one
// before SQLite does: to find the file it names (which must be a regular
// file) and the access modes its query asks for (which must be read-only).
#ifndef VORNET_RECORDSET_SQLITE_URI_H_
#define VORNET_RECORDSET_SQLITE_URI_H_

#include <string>
#include <string_view>
#include <vector>

namespace vornet {

// Whether the path is a URI: it starts with "file:". SQLite reads a URI
// only when asked (SQLITE_OPEN_URI) or built to read every name so; asking
// for exactly these paths keeps any other name, one with a "?" included, a
// file name on every build.
bool IsSqliteUri(std::string_view path);

// The file that a URI names, percent-decoded: what follows "file:" and an
// authority ("//" or "//localhost", the only ones SQLite takes), up to the
// query or the fragment. Empty for a URI that names none.
std::string SqliteUriFile(std::string_view uri);

// The value of each "mode" parameter of the URI's query, percent-decoded,
// in the order given.
std::vector<std::string> SqliteUriModes(std::string_view uri);

}  // namespace vornet

#endif  // VORNET_RECORDSET_SQLITE_URI_H_
