// Runs the built vornet tool as a separate process, for end-to-end tests:
// its exit status and the bytes of its standard output and error.
#ifndef VORNET_TESTS_TOOLS_TOOL_RUNNER_H_
#define VORNET_TESTS_TOOLS_TOOL_RUNNER_H_

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "sqlite/sqlite_fixture.h"

namespace vornet::testing {

struct ToolRun {
  int exit_code;
  std::string out;
  std::string err;
};

inline std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Runs the tool with the arguments; its standard input is empty and its
// standard error a file, so it shows no progress.
inline ToolRun RunTool(const std::vector<std::string>& arguments, const TempDir& dir) {
  std::string command = ShellQuote(VORNET_TOOL_PATH);
  for (const std::string& argument : arguments) {
    command += ' ';
    command += ShellQuote(argument);
  }
  const std::filesystem::path out = dir / "stdout", err = dir / "stderr";
  command += " </dev/null >";
  command += ShellQuote(out.string());
  command += " 2>";
  command += ShellQuote(err.string());
  const int status = std::system(command.c_str());
  ToolRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}

}  // namespace vornet::testing

#endif  // VORNET_TESTS_TOOLS_TOOL_RUNNER_H_
