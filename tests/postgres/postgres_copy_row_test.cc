// SplitCopyTextRow on rows of the COPY text format: fields, NULLs and every
// escape the format has, and rows that do not hold the columns.
#include "recordset/postgres_copy_row.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vornet {
namespace {

// The fields of a row, nullopt for NULL; nullopt for a row that Split refuses.
std::optional<std::vector<std::optional<std::string>>> Fields(std::string row, std::size_t count) {
  // After a field of an earlier row, which a refused row leaves alone.
  std::vector<CopyField> fields = {{0, 0}};
  row.insert(0, "earlier");
  if (!SplitCopyTextRow(row.data() + 7, row.size() - 7, count, row.data(), fields)) {
    EXPECT_EQ(fields.size(), 1u);
    return std::nullopt;
  }
  EXPECT_EQ(fields.size(), count + 1);
  std::vector<std::optional<std::string>> values;
  for (std::size_t i = 1; i < fields.size(); ++i) {
    if (fields[i].IsNull()) {
      values.emplace_back();
    } else {
      values.emplace_back(std::string(fields[i].TextIn(row.data())));
    }
  }
  return values;
}

TEST(SplitCopyTextRow, SplitsFieldsAndUndoesTheEscapes) {
  using Row = std::vector<std::optional<std::string>>;
  const struct {
    std::string row;
    std::size_t count;
    Row fields;
  } kCases[] = {
      {"1\tAnn\t2024-02-29\n", 3, {"1", "Ann", "2024-02-29"}},
      {"\\N\t\t\\N\n", 3, {std::nullopt, "", std::nullopt}},
      // "\N" is NULL only as the whole field.
      {"\\\\N\tx\\N\n", 2, {"\\N", "xN"}},
      {"a\\tb\\nc\\rd\\\\e\n", 1, {"a\tb\nc\rd\\e"}},
      {"\\b\\f\\v\n", 1, {"\b\f\v"}},
      // Octal and hex bytes of one to three and one or two digits, and a
      // backslash before another character.
      {"\\101\\0619\\7\\x41\\x4a1\\xg\\q\n", 1, {"A19\aAJ1xgq"}},
      // A bytea in hex output.
      {"\\\\x5c41\n", 1, {"\\x5c41"}},
      {"\n", 0, {}},
      {"\n", 1, {""}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.row);
    EXPECT_EQ(Fields(c.row, c.count), c.fields);
  }
}

TEST(SplitCopyTextRow, RefusesARowThatDoesNotHoldTheColumns) {
  for (const auto& [row, count] : std::vector<std::pair<std::string, std::size_t>>{
           {"1\t2\n", 1}, {"1\t2\n", 3}, {"1\t2", 2}, {"", 0}, {"x\n", 0}}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Fields(row, count), std::nullopt);
  }
}

}  // namespace
}  // namespace vornet
