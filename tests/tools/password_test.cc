// What a password given to `vornet export` leaves for others to see: its
// usage errors, and the command line and memory of a running export.
#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/tool_runner.h"

namespace vornet {
namespace {

using testing::ReadFile;
using testing::RunTool;
using testing::TempDir;
using testing::ToolRun;

TEST(ToolPasswords, UsageErrorsShowNoPieceOfThePassword) {
  const TempDir dir;
  const struct {
    std::string source;
    std::string shown;  // what the error shows of SOURCE, if anything
    std::vector<std::string> hidden;
  } kCases[] = {
      {"pgsql://app:x@db/shop", "'pgsql://app:***@db/shop'", {":x@"}},
      {"pgsql://app@db/shop?pass%77ord=PW", "?pass%77ord=***'", {"PW"}},
      {"postgresql://app:Wrong@s3cr3t@db/shop", "as %40", {"Wrong", "s3cr3t"}},
      {"mysql://app:Wrong@s3cr3t@db/shop", "as %40", {"Wrong", "s3cr3t"}},
      // The '@' forgotten: what stands in the port's place is not shown.
      {"mysql://app:s3cret/shop", "PORT is a number", {"s3cret"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.source);
    const ToolRun run = RunTool({"export", c.source, "SELECT 1"}, dir);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find(c.shown), std::string::npos) << run.err;
    for (const std::string& piece : c.hidden) {
      EXPECT_EQ(run.err.find(piece), std::string::npos) << piece << " in " << run.err;
    }
  }
}

// A TCP port on 127.0.0.1 that takes connections and never answers them,
// so that a client waits there for as long as the test needs.
class SilentPort {
 public:
  SilentPort() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    auto* any = reinterpret_cast<sockaddr*>(&address);
    if (listener_ >= 0 && ::bind(listener_, any, sizeof address) == 0 &&
        ::listen(listener_, 4) == 0 && ::getsockname(listener_, any, &length) == 0) {
      port_ = ntohs(address.sin_port);
    }
  }
  ~SilentPort() {
    if (listener_ >= 0) ::close(listener_);
  }
  std::uint16_t port() const { return port_; }
  // Whether a client has connected within ten seconds.
  bool AwaitClient() const {
    pollfd wait{listener_, POLLIN, 0};
    return ::poll(&wait, 1, 10000) == 1;
  }

 private:
  int listener_ = -1;
  std::uint16_t port_ = 0;
};

// Starts the tool as the unprivileged user nobody, its output on /dev/null.
pid_t StartAsNobody(const std::vector<std::string>& arguments) {
  std::vector<std::string> storage = {VORNET_TOOL_PATH};
  storage.insert(storage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : storage) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(126);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid;
}

// While an export waits on its server, ps shows none of its passwords, and
// the process is not dumpable: no core, and no other process of its user
// may read its memory or environment (the kernel gives the files in its
// /proc folder to root then, which is how the test sees it).
TEST(ToolPasswords, ARunningExportShowsNoPasswordAndIsNotDumpable) {
  const std::string kSecret = "Run-Secret-7";
  const std::string kShort = "q";
  std::vector<std::string> schemes;
  if (VORNET_TEST_HAVE_POSTGRES) schemes.emplace_back("postgresql");
  if (VORNET_TEST_HAVE_MARIADB) schemes.emplace_back("mysql");
  for (const std::string& scheme : schemes) {
    SCOPED_TRACE(scheme);
    const SilentPort server;
    ASSERT_NE(server.port(), 0);
    const std::string source = scheme + "://app:" + kSecret + "@127.0.0.1:" +
                               std::to_string(server.port()) + "/shop" +
                               (scheme == "postgresql" ? "?pass%77ord=" + kShort : "");
    const pid_t pid = StartAsNobody({"export", source, "SELECT 1"});
    ASSERT_GT(pid, 0);
    // Connected: main has long since hidden the arguments.
    EXPECT_TRUE(server.AwaitClient());
    const std::string proc = "/proc/" + std::to_string(pid);
    const std::string command_line = ReadFile(proc + "/cmdline");
    std::string status_text = ReadFile(proc + "/status");
    struct stat owner {};
    const int stat_result = ::stat((proc + "/environ").c_str(), &owner);
    ::kill(pid, SIGTERM);
    const int status = testing::WaitFor(pid);

    EXPECT_NE(command_line.find("SELECT 1"), std::string::npos) << command_line;
    EXPECT_EQ(command_line.find(kSecret), std::string::npos) << command_line;
    EXPECT_NE(command_line.find("app:" + std::string(kSecret.size(), '*') + "@"),
              std::string::npos)
        << command_line;
    if (scheme == "postgresql") {
      EXPECT_NE(command_line.find("pass%77ord=*"), std::string::npos) << command_line;
    }
    EXPECT_NE(status_text.find("\nUid:\t65534\t"), std::string::npos) << status_text;
    ASSERT_EQ(stat_result, 0);
    EXPECT_EQ(owner.st_uid, 0u);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  }
}

}  // namespace
}  // namespace vornet
