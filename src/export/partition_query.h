// The SQL of a partitioned export: the user's query kept whole as a
// subquery, split by a key into ranges of its steps (partition_key.h). Range i of n holds the keys
// from boundary i up to boundary i + 1; the first range also holds the NULL
// keys and every key below the lower bound, the last every key above the
// upper bound, so that each row of the query is in exactly one range
// whatever the bounds. The column is quoted as an identifier in the
// engine's way; the boundaries are literals that partition_key.h writes
// from the steps, so that no text of the user's reaches the SQL and a range
// without parameters of its own reads as fast as the query alone.
#ifndef VORNET_EXPORT_PARTITION_QUERY_H_
#define VORNET_EXPORT_PARTITION_QUERY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "export/partition_key.h"
#include "vornet/export/source_location.h"
#include "vornet/recordset/source_options.h"

namespace vornet {

// One range of keys, in steps: from *from (included) to *to (excluded); none stands
// for no end on that side. nulls: the range holds the NULL keys.
struct KeyRange {
  std::optional<std::int64_t> from;
  std::optional<std::int64_t> to;
  bool nulls = false;

  friend bool operator==(const KeyRange&, const KeyRange&) = default;
};

// Splits [lower, upper] (lower <= upper) into n >= 1 ranges of as equal a
// width as integers allow; with fewer keys than ranges some are empty.
std::vector<KeyRange> SplitKeyRange(std::int64_t lower, std::int64_t upper, std::int32_t n);

// How an engine's SQL is written: its kind, which picks the literals of
// the boundaries, and the character that quotes its identifiers.
struct SqlDialect {
  SourceLocation::Kind kind = SourceLocation::Kind::kSqlite;
  char quote = '"';
};

// A statement and the parameters it is run with.
struct PartitionStatement {
  std::string sql;  // UTF-8
  std::vector<QueryParameter> parameters;
};

// The column as an identifier: quoted, with the quotes inside it doubled
// ("na""me", `na``me`).
std::string QuotedIdentifier(char quote, const std::string& column);

// The query's rows whose key is in range, with the query's own parameters
// (given).
PartitionStatement RangeStatement(const SqlDialect& dialect, const std::string& query,
                                  const std::string& column, const KeyScale& key,
                                  const KeyRange& range, const std::vector<QueryParameter>& given);

// The query's columns without its rows, to learn their names and types.
PartitionStatement ProbeStatement(const std::string& query,
                                  const std::vector<QueryParameter>& given);

// One row: the least and the greatest key of the query.
PartitionStatement BoundsStatement(const SqlDialect& dialect, const std::string& query,
                                   const std::string& column,
                                   const std::vector<QueryParameter>& given);

// "id >= 250 AND id < 500", "id IS NULL OR id < 250", "every row": the range
// in words, for messages.
std::string DescribeRange(const std::string& column, const KeyScale& key, const KeyRange& range);

}  // namespace vornet

#endif  // VORNET_EXPORT_PARTITION_QUERY_H_
