// Runs `vornet export` with --schema in each mode that a schema describes and
// checks every document against the schema written beside it.
#ifndef VORNET_TESTS_TOOLS_SCHEMA_EXPORT_H_
#define VORNET_TESTS_TOOLS_SCHEMA_EXPORT_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "schema_validation.h"
#include "tools/tool_runner.h"

namespace vornet::testing {

// The export of the arguments ("export", SOURCE, QUERY, options), with Nulls
// empty, nil and left out, in CDATA and in windows-1252, each validated
// against its own schema; returns the document of the tool's default mode.
inline std::string ExpectEachModeValidates(const std::vector<std::string>& arguments,
                                           const TempDir& dir) {
  const std::vector<std::vector<std::string>> kModes = {
      {}, {"--null", "nil"}, {"--null", "omit"}, {"--cdata"}, {"--encoding", "windows-1252"}};
  std::string default_document;
  for (const auto& mode : kModes) {
    std::string mode_name = "default";
    for (const std::string& word : mode) mode_name += " " + word;
    SCOPED_TRACE(mode_name);
    std::vector<std::string> run = arguments;
    run.insert(run.end(),
               {"-o", (dir / "out.xml").string(), "--schema", (dir / "out.xsd").string()});
    run.insert(run.end(), mode.begin(), mode.end());
    const ToolRun result = RunTool(run, dir);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    if (result.exit_code != 0) continue;
    const std::string document = ReadFile(dir / "out.xml");
    const std::string schema = ReadFile(dir / "out.xsd");
    const Validation validation = ValidateAgainstSchema(schema, document);
    EXPECT_TRUE(validation.schema_ok && validation.valid)
        << validation.messages << schema << document;
    if (mode.empty()) default_document = document;
  }
  return default_document;
}

}  // namespace vornet::testing

#endif  // VORNET_TESTS_TOOLS_SCHEMA_EXPORT_H_
