// Runs the built vornet tool for end-to-end tests: to completion through the
// shell (optionally as the unprivileged user nobody, with standard input
// from a file), or started in the background so that a test can signal it.
#ifndef VORNET_TESTS_TOOLS_TOOL_RUNNER_H_
#define VORNET_TESTS_TOOLS_TOOL_RUNNER_H_

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "sqlite/sqlite_fixture.h"

namespace vornet::testing {

struct ToolRun {
  int exit_code;  // -1 when the tool did not exit normally
  std::string out;
  std::string err;
};

struct RunSettings {
  std::string input = "/dev/null";  // standard input
  bool as_nobody = false;           // run as uid and gid 65534, without groups
  std::string out;                  // standard output; "" for a file the run reads back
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

// Runs the tool with the arguments; its standard error is a file, so it
// shows no progress.
inline ToolRun RunTool(const std::vector<std::string>& arguments, const TempDir& dir,
                       const RunSettings& settings = {}) {
  std::string command =
      settings.as_nobody ? "setpriv --reuid=65534 --regid=65534 --clear-groups -- " : "";
  command += ShellQuote(VORNET_TOOL_PATH);
  for (const std::string& argument : arguments) {
    command += ' ';
    command += ShellQuote(argument);
  }
  const std::filesystem::path out =
      settings.out.empty() ? dir / "stdout" : std::filesystem::path(settings.out);
  const std::filesystem::path err = dir / "stderr";
  command += " <" + ShellQuote(settings.input) + " >" + ShellQuote(out.string()) + " 2>" +
             ShellQuote(err.string());
  const int status = std::system(command.c_str());
  ToolRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
              settings.out.empty() ? ReadFile(out) : std::string(), ReadFile(err)};
  if (settings.out.empty()) std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}

// Starts the tool in the background with its output streams on /dev/null
// and the given signals ignored, as a shell's nohup or "&" leaves them.
inline pid_t StartTool(const std::vector<std::string>& arguments,
                       const std::vector<int>& ignored_signals = {}) {
  std::vector<std::string> argv_storage = {VORNET_TOOL_PATH};
  argv_storage.insert(argv_storage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : argv_storage) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    for (int signal_number : ignored_signals) ::signal(signal_number, SIG_IGN);
    std::freopen("/dev/null", "r", stdin);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

// Waits for the process and returns its wait status.
inline int WaitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

// Waits for the process for the time given at most, then kills it; returns
// its wait status (SIGKILL's when it had to be killed).
inline int WaitAtMost(pid_t pid, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      return WaitFor(pid);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return status;
}

// Waits, twenty seconds at most, until the export's temporary file for
// out.xml in the folder holds more than the bytes given; returns its size
// then (at least 1 once it exists), or 0 when it never appeared.
inline std::uintmax_t AwaitTemporaryFile(const std::filesystem::path& dir, std::uintmax_t bytes) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::uintmax_t size = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    size = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      if (entry.path().filename().string().rfind(".out.xml.vornet-", 0) == 0) {
        std::error_code ignored;
        size = std::max<std::uintmax_t>(entry.file_size(ignored), 1);
      }
    }
    if (size > bytes) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return size;
}

}  // namespace vornet::testing

#endif  // VORNET_TESTS_TOOLS_TOOL_RUNNER_H_
