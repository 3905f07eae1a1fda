/*
 * Splits a span of key steps into adjoining ranges and writes the SQL that reads them. Each
 * statement wraps the query once as a subquery, so the given parameters are passed along
 * unchanged. SplitKeyRange makes the ranges; RangeStatement turns one into a WHERE clause and
 * DescribeRange turns it into readable text. Ranges hold bare steps, so both need the KeyScale
 * that the bounds were counted in.
 */
#include "export/partition_query.h"

#include <string_view>

namespace vornet {
namespace {

// The query as a subquery: without the semicolons and blanks that may end a
// statement, and with its own line, so that a comment on its last line ends
// before the parenthesis.
std::string Subquery(const std::string& query) {
  std::size_t end = query.size();
  while (end > 0 && (query[end - 1] == ';' || query[end - 1] == ' ' || query[end - 1] == '\t' ||
                     query[end - 1] == '\r' || query[end - 1] == '\n')) {
    --end;
  }
  // RangeStatement and BoundsStatement qualify the key with this alias, so the name has to change
  // in all three places together.
  return "(\n" + query.substr(0, end) + "\n) AS vornet_part";
}

}  // namespace

std::vector<KeyRange> SplitKeyRange(std::int64_t lower, std::int64_t upper, std::int32_t n) {
  // The keys number span + 1 = q * n + r + 1, which may not fit in 64 bits;
  // boundary i lies (span + 1) * i / n keys above lower, q * i + (r + 1) * i / n,
  // each term of which does.
  const std::uint64_t span = static_cast<std::uint64_t>(upper) - static_cast<std::uint64_t>(lower);
  // Needs n of at least 1 and lower not above upper; a negative n or a reversed span would turn
  // into a huge unsigned number.
  const auto count = static_cast<std::uint64_t>(n);
  const std::uint64_t q = span / count;
  const std::uint64_t r = span % count;
  std::vector<KeyRange> ranges(static_cast<std::size_t>(n));
  // The first range has no start and the last no end, so keys outside the bounds still fall into
  // one; the bounds only decide how evenly the rows spread.
  ranges.front().nulls = true;
  // Bounds 0 to 9 in four ranges give span 9, q 2 and r 1, so the boundaries are 2, 5 and 7. With
  // fewer keys than ranges some boundaries repeat: 0 to 1 in four gives 0, 1, 1, and the range
  // from 1 to 1 is empty.
  for (std::int32_t i = 1; i < n; ++i) {
    const auto at = static_cast<std::uint64_t>(i);
    const auto boundary = static_cast<std::int64_t>(static_cast<std::uint64_t>(lower) + q * at +
                                                    (r + 1) * at / count);
    ranges[static_cast<std::size_t>(i) - 1].to = boundary;
    ranges[static_cast<std::size_t>(i)].from = boundary;
  }
  return ranges;
}

std::string QuotedIdentifier(char quote, const std::string& column) {
  std::string quoted(1, quote);
  for (char c : column) {
    // A quote inside the name is doubled so that it does not end the identifier: a"b becomes
    // "a""b".
    if (c == quote) quoted += quote;
    quoted += c;
  }
  return quoted + quote;
}

PartitionStatement RangeStatement(const SqlDialect& dialect, const std::string& query,
                                  const std::string& column, const KeyScale& scale,
                                  const KeyRange& range, const std::vector<QueryParameter>& given) {
  PartitionStatement statement{"SELECT * FROM " + Subquery(query), given};
  const std::string key = "vornet_part." + QuotedIdentifier(dialect.quote, column);
  const auto literal = [&](std::int64_t steps) { return KeyLiteral(dialect.kind, scale, steps); };
  std::string condition;
  // The start is included and the end is not, so a key equal to a boundary is read by one range
  // and not by two.
  if (range.from.has_value()) condition = key + " >= " + literal(*range.from);
  if (range.to.has_value()) {
    const std::string below = key + " < " + literal(*range.to);
    condition += condition.empty() ? below : " AND " + below;
  }
  // A comparison with NULL is not true, so NULL keys need this test of their own. AND binds
  // tighter than OR, so no parentheses are needed. A range without ends gets no WHERE and reads
  // NULL keys anyway.
  if (range.nulls && !condition.empty()) condition = key + " IS NULL OR " + condition;
  if (!condition.empty()) statement.sql += " WHERE " + condition;
  return statement;
}

PartitionStatement ProbeStatement(const std::string& query,
                                  const std::vector<QueryParameter>& given) {
  // The condition is false for each row, so the result has the query's columns and no rows.
  return {"SELECT * FROM " + Subquery(query) + " WHERE 1 = 0", given};
}

PartitionStatement BoundsStatement(const SqlDialect& dialect, const std::string& query,
                                   const std::string& column,
                                   const std::vector<QueryParameter>& given) {
  const std::string key = "vornet_part." + QuotedIdentifier(dialect.quote, column);
  // PlanPartitions reads the two fields by position, least first. Both are NULL when no row has a
  // key.
  return {"SELECT min(" + key + "), max(" + key + ") FROM " + Subquery(query), given};
}

// Follows the conditions of RangeStatement, but with the bare column name and KeyText in place of
// literals, as in "id >= 2 AND id < 5".
std::string DescribeRange(const std::string& column, const KeyScale& key, const KeyRange& range) {
  std::string text;
  if (range.from.has_value()) text = column + " >= " + KeyText(key, *range.from);
  if (range.to.has_value()) {
    const std::string below = column + " < " + KeyText(key, *range.to);
    text += text.empty() ? below : " AND " + below;
  }
  if (range.nulls) text = text.empty() ? "every row" : column + " IS NULL OR " + text;
  return text.empty() ? "every row" : text;
}

}  // namespace vornet
