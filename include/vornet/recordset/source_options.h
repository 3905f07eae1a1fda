// What a caller may ask of every database source beside its connection and
// its statement: the statement's parameters and how long to wait. A source
// applies what its engine offers and documents what it cannot.
#ifndef VORNET_RECORDSET_SOURCE_OPTIONS_H_
#define VORNET_RECORDSET_SOURCE_OPTIONS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vornet {

// One bind parameter of a statement. Values are text in UTF-8, sent as the
// engine's parameters and never spliced into the statement's text; a cast
// in the SQL gives a type. A parameter without a name takes the next
// position (?, ?NNN, $1 in order); a named one ties to the statement's name
// with its prefix as the statement writes it (":name", "@name", "$name").
struct QueryParameter {
  std::optional<std::string> name;
  std::optional<std::string> value;  // none: NULL

  friend bool operator==(const QueryParameter&, const QueryParameter&) = default;
};

struct SourceOptions {
  // Bound at each run of the statement. A statement whose parameters are
  // not all given, or that is given one it does not have, is refused before
  // it runs (ParameterError of recordset_errors.h).
  std::vector<QueryParameter> parameters;
  // How long connecting to a server may take, in seconds; 0 waits as long
  // as the engine's client does.
  std::int32_t connect_timeout_seconds = 30;
  // How long a read from a server may wait for data, in seconds, once
  // connected; 0 waits for ever.
  std::int32_t read_timeout_seconds = 0;
  // How long a lock that another connection holds is waited for, in
  // milliseconds, where the engine can wait for one; 0 fails at once on
  // every engine (SQLite, PostgreSQL, MariaDB).
  std::int32_t lock_timeout_ms = 0;

  friend bool operator==(const SourceOptions&, const SourceOptions&) = default;
};

}  // namespace vornet

#endif  // VORNET_RECORDSET_SOURCE_OPTIONS_H_
