// The tool's command-line parser: arguments split from the input at NUL
// bytes. Parsing never fails other than with UsageError, and an export's
// options survive their canonical form: parsing CanonicalArguments gives the
// same options back, and the canonical form of those is the same again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments;
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  if (!current.empty()) arguments.push_back(current);
  using vornet::tool::CanonicalArguments;
  using vornet::tool::ParseCommandLine;
  vornet::tool::CommandLine line;
  try {
    line = ParseCommandLine(arguments);
  } catch (const vornet::tool::UsageError&) {
    return 0;
  }
  if (line.command == vornet::tool::Command::kAssemble) {
    const auto again = ParseCommandLine(CanonicalArguments(line.assemble));
    if (!(again.assemble == line.assemble)) std::abort();
    return 0;
  }
  if (line.command != vornet::tool::Command::kExport) return 0;
  const std::vector<std::string> canonical = CanonicalArguments(line.options);
  vornet::tool::CommandLine again;
  try {
    again = ParseCommandLine(canonical);
  } catch (const vornet::tool::UsageError&) {
    std::abort();  // a canonical form that does not parse
  }
  if (again.command != vornet::tool::Command::kExport) std::abort();
  if (!(again.options == line.options)) std::abort();
  if (CanonicalArguments(again.options) != canonical) std::abort();
  return 0;
}
