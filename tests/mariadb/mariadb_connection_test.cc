// How MariadbRecordset reaches its server: the client's environment
// variables below the login, and the connect and read timeouts, against a
// listener that never answers and a proxy that stops forwarding.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "common/errors.h"
#include "common/field_text.h"
#include "common/temp_dir.h"
#include "mariadb/mariadb_admin.h"
#include "mariadb/mariadb_fixture.h"
#include "vornet/recordset/mariadb_recordset.h"

namespace vornet {
namespace {

using testing::ErrorOf;
using testing::FieldText;
using testing::MariadbOption;
using testing::MariadbServerInfo;
using testing::TempDir;

// A socket listening on 127.0.0.1 at a port of the kernel's choice.
int Listen(std::uint16_t& port) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), size), 0);
  EXPECT_EQ(::listen(listener, 8), 0);
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  port = ntohs(address.sin_port);
  return listener;
}

std::uint16_t ServerPort() {
  return static_cast<std::uint16_t>(std::stoi(MariadbServerInfo()["MARIADB_PORT"]));
}

// The test user's login over TCP to 127.0.0.1 at port, its name and
// password read from the server's option file, no option file itself.
MariadbLogin TcpLogin(std::uint16_t port) {
  MariadbLogin login;
  login.host = "127.0.0.1";
  login.port = port;
  login.user = MariadbOption("user");
  login.password = MariadbOption("password");
  login.database = MariadbOption("database");
  return login;
}

// Where the server says the connection comes from: "localhost" through the
// socket, "localhost:PORT" or "127.0.0.1:PORT" over TCP.
std::string ConnectionOrigin(const MariadbLogin& login) {
  MariadbRecordset recordset(
      login, std::string_view(
                 "SELECT HOST FROM information_schema.PROCESSLIST WHERE ID = CONNECTION_ID()"));
  recordset.Open();
  return FieldText(recordset, 0);
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A listener that accepts nothing: the kernel completes the handshake, and
// the server's greeting never comes.
TEST(MariadbConnection, ConnectTimeoutEndsTheWaitForASilentServer) {
  std::uint16_t port = 0;
  const int listener = Listen(port);
  SourceOptions options;
  options.connect_timeout_seconds = 1;
  MariadbRecordset recordset(TcpLogin(port), std::string_view("SELECT 1"), options);
  const auto start = std::chrono::steady_clock::now();
  const XmlError error = ErrorOf([&] { recordset.Open(); });
  EXPECT_LT(SecondsSince(start), 10.0);
  EXPECT_EQ(error.Category(), ErrorCategory::kConnection) << error;
  EXPECT_NE(ToUtf8(error.Description()).find("127.0.0.1"), std::string::npos) << error;
  EXPECT_EQ(ToUtf8(error.Description()).find(MariadbOption("password")), std::string::npos);
  ::close(listener);
}

// Forwards one connection to the server, both ways, until the server has
// sent `budget` bytes; then forwards nothing more and holds both ends open
// until stopped.
class StallingProxy {
 public:
  explicit StallingProxy(std::size_t budget) : budget_(budget) {
    listener_ = Listen(port_);
    thread_ = std::thread([this] { Run(); });
  }
  ~StallingProxy() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  std::uint16_t port() const { return port_; }

 private:
  void Run() {
    pollfd accepting{listener_, POLLIN, 0};
    while (!stop_ && ::poll(&accepting, 1, 100) == 0) {
    }
    if (stop_) return;
    const int client = ::accept(listener_, nullptr, nullptr);
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(ServerPort());
    ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address);
    std::size_t from_server = 0;
    char buffer[4096];
    while (!stop_) {
      pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
      if (from_server >= budget_) ends[1].events = 0;
      if (::poll(ends, 2, 100) <= 0) continue;
      if ((ends[0].revents & (POLLIN | POLLHUP)) != 0) {
        const ssize_t n = ::read(client, buffer, sizeof buffer);
        if (n <= 0) break;
        ::write(server, buffer, static_cast<std::size_t>(n));
      }
      if ((ends[1].revents & (POLLIN | POLLHUP)) != 0) {
        const ssize_t n = ::read(server, buffer, sizeof buffer);
        if (n <= 0) break;
        ::write(client, buffer, static_cast<std::size_t>(n));
        from_server += static_cast<std::size_t>(n);
      }
    }
    ::close(client);
    ::close(server);
  }

  std::size_t budget_;
  std::uint16_t port_ = 0;
  int listener_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(MariadbConnection, ReadTimeoutEndsAStalledResult) {
  StallingProxy proxy(256 * 1024);
  SourceOptions options;
  options.read_timeout_seconds = 1;
  MariadbRecordset recordset(
      TcpLogin(proxy.port()),
      std::string_view("SELECT seq, REPEAT('x', 100) FROM seq_1_to_10000000"), options);
  recordset.Open();
  const auto start = std::chrono::steady_clock::now();
  const XmlError error = ErrorOf([&] {
    // Bounded: far fewer rows pass the proxy than the statement gives.
    for (int row = 0; row < 10000000 && !recordset.Eof(); ++row) recordset.MoveNext();
  });
  EXPECT_LT(SecondsSince(start), 15.0);
  EXPECT_EQ(error.Category(), ErrorCategory::kConnection) << error;
  EXPECT_NE(ToUtf8(error.Description()).find("127.0.0.1"), std::string::npos) << error;
}

// The client's variables stand in for what neither the login nor an option
// file gives, and never override either.
TEST(MariadbConnection, EnvironmentVariablesAreTheLastDefaults) {
  TempDir home;
  ::setenv("HOME", home.path().c_str(), 1);
  const std::string socket = MariadbServerInfo()["MARIADB_SOCKET"];
  const std::string port = MariadbServerInfo()["MARIADB_PORT"];
  MariadbLogin login = TcpLogin(0);
  login.host.clear();

  // The socket, for a local server.
  ::setenv("MYSQL_UNIX_PORT", socket.c_str(), 1);
  EXPECT_EQ(ConnectionOrigin(login), "localhost");
  login.host = "localhost";
  EXPECT_EQ(ConnectionOrigin(login), "localhost");
  login.unix_socket = "/nonexistent/mysqld.sock";
  EXPECT_EQ(ErrorOf([&] { ConnectionOrigin(login); }).Number(), 2002);
  login.unix_socket.clear();
  login.host.clear();
  ::unsetenv("MYSQL_UNIX_PORT");

  // The host and the port.
  ::setenv("MYSQL_HOST", "127.0.0.1", 1);
  ::setenv("MYSQL_TCP_PORT", port.c_str(), 1);
  EXPECT_NE(ConnectionOrigin(login), "localhost");
  login.port = 1;  // the login's port wins, and there is no server
  EXPECT_EQ(ErrorOf([&] { ConnectionOrigin(login); }).Category(), ErrorCategory::kConnection);
  login.port = 0;
  ::setenv("MYSQL_TCP_PORT", "1", 1);
  login.port = ServerPort();
  EXPECT_NE(ConnectionOrigin(login), "localhost");
  login.port = 0;
  ::unsetenv("MYSQL_HOST");
  ::unsetenv("MYSQL_TCP_PORT");

  // The password, below an option file's.
  login.unix_socket = socket;
  login.password.reset();
  ::setenv("MYSQL_PWD", MariadbOption("password").c_str(), 1);
  EXPECT_EQ(ConnectionOrigin(login), "localhost");
  login.option_file = (home / "client.cnf").string();
  {
    std::ofstream cnf(login.option_file);
    cnf << "[client]\npassword=not-the-password\n";
  }
  EXPECT_EQ(ErrorOf([&] { ConnectionOrigin(login); }).Number(), 1045);
  ::unsetenv("MYSQL_PWD");
}

// A table that another connection holds locked: 0 fails at once, a wait
// of 1.5 s waits whole seconds, 2, and fails.
TEST(MariadbConnection, LockTimeoutBoundsTheWaitForALock) {
  // A table of this test's own, as other tests read theirs meanwhile.
  testing::RunAsRoot("CREATE TABLE IF NOT EXISTS locked (id INT)");
  const MariadbLogin root = testing::RootMariadbLogin();
  MYSQL* holder = mysql_init(nullptr);
  ASSERT_NE(mysql_real_connect(holder, nullptr, "root", nullptr, root.database.c_str(), 0,
                               root.unix_socket.c_str(), 0),
            nullptr);
  const std::string lock = "LOCK TABLES locked WRITE";
  ASSERT_EQ(mysql_real_query(holder, lock.data(), lock.size()), 0) << mysql_error(holder);
  for (const std::int32_t ms : {0, 1500}) {
    SCOPED_TRACE(ms);
    SourceOptions options;
    options.lock_timeout_ms = ms;
    MariadbRecordset recordset(testing::TestMariadbLogin(),
                               std::string_view("SELECT * FROM locked"), options);
    const auto start = std::chrono::steady_clock::now();
    const XmlError error = ErrorOf([&] { recordset.Open(); });
    const double seconds = SecondsSince(start);
    EXPECT_EQ(error.Number(), 1205) << error;
    EXPECT_EQ(error.Category(), ErrorCategory::kSource);
    EXPECT_LT(seconds, ms == 0 ? 1.0 : 5.0);
    if (ms != 0) {
      EXPECT_GE(seconds, 1.5);
    }
  }
  mysql_close(holder);
}

}  // namespace
}  // namespace vornet
