// vornet export --partition-column and --partition K, and vornet assemble:
// the fragments of a split assemble to the bytes and the schema of the
// direct export, whatever their ranges hold; fragments that are missing,
// incomplete or made otherwise are refused, naming them; and the usage
// errors of the options.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "sqlite/sqlite_fixture.h"
#include "tools/tool_runner.h"

namespace vornet::testing {
namespace {

constexpr const char* kQuery = "SELECT * FROM t ORDER BY id";

class PartitionTool : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDatabase(dir_ / "data.db",
                   "CREATE TABLE t(id INTEGER, name TEXT, amount NUMERIC);"
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60)"
                   " INSERT INTO t SELECT CASE WHEN i % 9 = 0 THEN NULL ELSE i * i END,"
                   " CASE WHEN i = 40 THEN 'x' || char(2) ELSE '<' || i || '>' END,"
                   " CASE WHEN i % 2 = 0 THEN i ELSE 'text' END FROM n;");
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // Exports part k of n of the query (with extra options) to fragment-k.xml.
  ToolRun Fragment(int k, int n, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> arguments = {"export",
                                          Path("data.db"),
                                          kQuery,
                                          "--partition-column",
                                          "id",
                                          "--partitions",
                                          std::to_string(n),
                                          "--partition",
                                          std::to_string(k),
                                          "-o",
                                          Path("fragment-" + std::to_string(k) + ".xml")};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return RunTool(arguments, dir_);
  }

  ToolRun Assemble(const std::vector<int>& parts) {
    std::vector<std::string> arguments = {"assemble", "-o", Path("assembled.xml"), "--schema",
                                          Path("assembled.xsd")};
    for (int k : parts) arguments.push_back(Path("fragment-" + std::to_string(k) + ".xml"));
    return RunTool(arguments, dir_);
  }

  TempDir dir_;
};

TEST_F(PartitionTool, FragmentsAssembleToTheDirectExportsBytesAndSchema) {
  const struct {
    int partitions;
    std::vector<std::string> options;
  } kSplits[] = {
      {3, {}},
      {5, {"--attribute", "from=a&b", "--null", "nil"}},
      {8, {"--lower-bound", "100", "--upper-bound", "400", "--encoding", "windows-1252"}},
      {4,
       {"--group", "Key:id", "--attributes", "name", "--namespace", "s=urn:shop", "--prefix", "s",
        "--schema-location", "shop.xsd", "--newline", "lf", "--indent", "2"}},
      {3, {"--paths", "--skip-null-rows", "--encoding", "UTF-16", "--attribute", "n=1"}},
  };
  for (const auto& split : kSplits) {
    SCOPED_TRACE(split.partitions);
    std::vector<std::string> direct = {
        "export",   Path("data.db"),   kQuery, "-o", Path("direct.xml"),
        "--schema", Path("direct.xsd")};
    std::vector<std::string> shape;
    for (const std::string& option : split.options) {
      if (option != "--lower-bound" && option != "--upper-bound" && option != "100" &&
          option != "400") {
        shape.push_back(option);
      }
    }
    direct.insert(direct.end(), shape.begin(), shape.end());
    const ToolRun whole = RunTool(direct, dir_);
    ASSERT_EQ(whole.exit_code, 0) << whole.err;
    std::vector<int> parts;
    for (int k = 1; k <= split.partitions; ++k) {
      const ToolRun run = Fragment(k, split.partitions, split.options);
      ASSERT_EQ(run.exit_code, 0) << run.err;
      parts.push_back(k);
    }
    const ToolRun assembled = Assemble(parts);
    ASSERT_EQ(assembled.exit_code, 0) << assembled.err;
    EXPECT_EQ(ReadFile(dir_ / "assembled.xml"), ReadFile(dir_ / "direct.xml"));
    EXPECT_EQ(ReadFile(dir_ / "assembled.xsd"), ReadFile(dir_ / "direct.xsd"));
    // The replaced character is reported where the direct export reports it.
    EXPECT_EQ(assembled.err, whole.err);

    const ToolRun partitioned =
        RunTool({"export", Path("data.db"), kQuery, "--partition-column", "id", "--partitions",
                 std::to_string(split.partitions), "--jobs", "3", "-o", Path("partitioned.xml")},
                dir_);
    ASSERT_EQ(partitioned.exit_code, 0) << partitioned.err;
  }
}

TEST_F(PartitionTool, MissingOrMismatchedFragmentsAreRefusedByName) {
  for (int k = 1; k <= 3; ++k) ASSERT_EQ(Fragment(k, 3).exit_code, 0);
  std::ofstream(dir_ / "assembled.xml") << "old";
  const auto expect_refused = [&](const std::vector<int>& parts, const std::string& message) {
    SCOPED_TRACE(message);
    const ToolRun run = Assemble(parts);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(dir_ / "assembled.xml"), "old");
  };
  expect_refused({1, 3}, "part 2 of 3 of the split of '" + Path("fragment-1.xml") + "' is missing");
  expect_refused({1, 2, 2, 3}, "fragment '" + Path("fragment-2.xml") + "' is part 2 of the same");

  // Another option: the fragment made with it is named.
  const struct {
    std::vector<std::string> options;
    const char* differs;
  } kOthers[] = {
      {{"--row-tag", "Item"}, "row tag"},
      {{"--attributes", "name"}, "shape options"},
      {{"--namespace", "urn:x"}, "namespaces"},
      {{"--indent", "2"}, "layout (--newline, --indent)"},
      {{"--encoding", "ISO-8859-1"}, "encoding"},
  };
  for (const auto& other : kOthers) {
    ASSERT_EQ(Fragment(2, 3, other.options).exit_code, 0);
    expect_refused({1, 2, 3}, "fragment '" + Path("fragment-2.xml") + "' was made with other " +
                                  other.differs);
  }
  ASSERT_EQ(Fragment(2, 3).exit_code, 0);

  // A fragment cut short, one without its sidecar, one that is not there.
  std::ofstream(dir_ / "fragment-3.xml", std::ios::app) << "<Row>";
  expect_refused({1, 2, 3}, "fragment '" + Path("fragment-3.xml") + "' holds ");
  ASSERT_EQ(Fragment(3, 3).exit_code, 0);
  std::filesystem::remove(dir_ / "fragment-2.xml.fragment");
  expect_refused({1, 2, 3}, "fragment sidecar '" + Path("fragment-2.xml.fragment") + "'");
  std::filesystem::remove(dir_ / "fragment-2.xml");
  expect_refused({1, 2, 3}, "fragment '" + Path("fragment-2.xml") + "' is missing");
}

TEST_F(PartitionTool, UsageErrorsNameTheOption) {
  const struct {
    std::vector<std::string> options;
    const char* message;
  } kRefusals[] = {
      {{"--partitions", "4"}, "give --partition-column COLUMN"},
      {{"--partition-column", "id", "--partitions", "0"}, "--partitions needs 1 or more"},
      {{"--partition-column", "id", "--lower-bound", "1"}, "give both --lower-bound and"},
      {{"--partition-column", "id", "--number-rows"}, "--number-rows cannot go with"},
      {{"--partition-column", "id", "--partitions", "2", "--partition", "3", "-o", "f.xml"},
       "--partition 3 is not one of the 2"},
      {{"--partition-column", "id", "--partitions", "2", "--partition", "1"}, "give --output FILE"},
      {{"--partition-column", "nope"}, "the key column 'nope' is not a column"},
      {{"--partition-column", "name"}, "the key column 'name' holds text"},
  };
  for (const auto& row : kRefusals) {
    SCOPED_TRACE(row.message);
    std::vector<std::string> arguments = {"export", Path("data.db"), kQuery};
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    const ToolRun run = RunTool(arguments, dir_);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
  }
  const ToolRun none = RunTool({"assemble", "-o", Path("x.xml")}, dir_);
  EXPECT_EQ(none.exit_code, 2);
  EXPECT_NE(none.err.find("assemble needs one FRAGMENT or more"), std::string::npos) << none.err;
}

}  // namespace
}  // namespace vornet::testing
