// PostgresRecordset's timeouts: a listener on 127.0.0.1 that never answers
// for the connect timeout, and a proxy in front of the test server that
// stops passing the server's bytes on mid-stream for the read timeout. Each
// ends in a connection error that names the server and not the password,
// within a bounded time, and leaves the recordset closed.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/errors.h"
#include "postgres/postgres_server.h"
#include "vornet/recordset/postgres_recordset.h"

namespace vornet {
namespace {

using testing::ErrorOf;
using testing::PostgresServer;

// A socket listening on 127.0.0.1 at a port of the system's choice.
int ListenOnLoopback(int& port) {
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(listener, 8) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ADD_FAILURE() << "cannot listen on 127.0.0.1";
    return -1;
  }
  port = ntohs(address.sin_port);
  return listener;
}

// Passes one connection on to a port of 127.0.0.1, and the server's bytes
// back until `limit` of them have passed; after that the client hears
// nothing more, though every socket stays open.
class StallingProxy {
 public:
  StallingProxy(int target_port, std::size_t limit)
      : listener_(ListenOnLoopback(port_)),
        thread_([this, target_port, limit] { Run(target_port, limit); }) {}
  ~StallingProxy() {
    stop_.store(true);
    thread_.join();
    ::close(listener_);
  }
  int port() const { return port_; }

 private:
  static bool Pass(int from, int to, std::size_t most) {
    char buffer[16384];
    const ssize_t got = ::read(from, buffer, std::min(sizeof buffer, most));
    if (got <= 0) return false;
    return ::write(to, buffer, static_cast<std::size_t>(got)) == got;
  }

  void Run(int target_port, std::size_t limit) {
    int client = -1;
    int server = -1;
    std::size_t passed = 0;
    // Bounded: the test ends it long before.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!stop_.load() && std::chrono::steady_clock::now() < deadline) {
      if (client < 0) {
        pollfd watched{listener_, POLLIN, 0};
        if (::poll(&watched, 1, 50) <= 0) continue;
        client = ::accept(listener_, nullptr, nullptr);
        server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(target_port));
        if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) break;
        continue;
      }
      // Once the limit has passed, the server's side is no longer read.
      const short server_events = passed < limit ? POLLIN : 0;
      pollfd watched[2] = {{client, POLLIN, 0}, {server, server_events, 0}};
      if (::poll(watched, 2, 50) <= 0) continue;
      if ((watched[0].revents & (POLLIN | POLLHUP)) != 0 && !Pass(client, server, SIZE_MAX)) break;
      if ((watched[1].revents & (POLLIN | POLLHUP)) != 0) {
        const std::size_t before = passed;
        char buffer[16384];
        const ssize_t got = ::read(server, buffer, std::min(sizeof buffer, limit - before));
        if (got <= 0 || ::write(client, buffer, static_cast<std::size_t>(got)) != got) break;
        passed += static_cast<std::size_t>(got);
      }
    }
    // Held open until the test is done with it, so that the client sees
    // silence rather than an end.
    while (!stop_.load() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (client >= 0) ::close(client);
    if (server >= 0) ::close(server);
  }

  int port_ = -1;
  const int listener_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class PostgresTimeoutTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server_.ok()) << server_.problem(); }

  // The password role's URI over TCP to that port, without TLS so that the
  // proxy passes the protocol's own bytes.
  std::string UriAt(int port) const {
    return "postgresql://" + server_.Value("VORNET_PG_PASSWORD_USER") + ":" + Password() +
           "@127.0.0.1:" + std::to_string(port) + "/" + server_.Value("PGDATABASE") +
           "?sslmode=disable";
  }
  std::string Password() const { return server_.Value("VORNET_PG_PASSWORD"); }

  // Expects the timeout error for the server at that port.
  void ExpectTimeout(const XmlError& error, const char* sqlstate, const std::string& seconds,
                     int port) const {
    EXPECT_EQ(error.Number(), PostgresErrorNumber(sqlstate));
    EXPECT_EQ(error.Category(), ErrorCategory::kConnection);
    EXPECT_EQ(error.NativeCode(), sqlstate);
    EXPECT_EQ(ToUtf8(error.Description()),
              std::string(sqlstate) + ": timeout expired after " + seconds +
                  " s waiting for the server at 127.0.0.1:" + std::to_string(port));
    EXPECT_EQ(ToUtf8(error.Description()).find(Password()), std::string::npos);
  }

  const PostgresServer& server_ = PostgresServer::Get();
};

TEST_F(PostgresTimeoutTest, ASilentListenerEndsTheConnectAtItsTimeout) {
  int port = -1;
  const int listener = ListenOnLoopback(port);
  ASSERT_GE(listener, 0);
  const struct {
    const char* name;
    std::string query;  // added to the URI
    std::int32_t option;
    const char* seconds;
  } kCases[] = {
      {"the option", "", 2, "2"},
      // libpq waits 2 s at the least.
      {"below libpq's least", "", 1, "2"},
      // The connection text's own timeout wins over the option.
      {"the text", "&connect_timeout=2", 30, "2"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    SourceOptions options;
    options.connect_timeout_seconds = c.option;
    PostgresRecordset recordset(std::string_view(UriAt(port) + c.query), "SELECT 1", options);
    const auto start = std::chrono::steady_clock::now();
    ExpectTimeout(ErrorOf([&] { recordset.Open(); }), "08001", c.seconds, port);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
    EXPECT_EQ(recordset.State(), adStateClosed);
  }
  ::close(listener);
}

TEST_F(PostgresTimeoutTest, AServerThatFallsSilentMidStreamEndsTheRead) {
  const struct {
    const char* name;
    const char* sql;
    std::vector<QueryParameter> parameters;
  } kCases[] = {
      // The series in the select list streams from its first row; in FROM
      // the server would make all of it first, which on a loaded machine
      // takes longer than the read timeout.
      {"COPY stream", "SELECT i, repeat('x', 100) FROM (SELECT generate_series(1, 5000000) AS i) s",
       {}},
      {"single rows",
       "SELECT i, repeat($1, 100) FROM (SELECT generate_series(1, 5000000) AS i) s",
       {{std::nullopt, "y"}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const StallingProxy proxy(std::stoi(server_.Value("PGPORT")), 512 * 1024);
    SourceOptions options;
    options.read_timeout_seconds = 1;
    options.parameters = c.parameters;
    PostgresRecordset recordset(std::string_view(UriAt(proxy.port())), c.sql, options);
    const auto start = std::chrono::steady_clock::now();
    std::int64_t rows = 0;
    const XmlError error = ErrorOf([&] {
      recordset.Open();
      for (; rows < 5000000 && !recordset.Eof(); ++rows) recordset.MoveNext();
    });
    ExpectTimeout(error, "08006", "1", proxy.port());
    EXPECT_GT(rows, 100);
    EXPECT_LT(rows, 5000000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(recordset.State(), adStateClosed);
  }
}

TEST_F(PostgresTimeoutTest, ACallersConnectionIsLeftAsItStandsAfterATimeout) {
  const StallingProxy proxy(std::stoi(server_.Value("PGPORT")), 512 * 1024);
  const testing::Connection connection(PQconnectdb(UriAt(proxy.port()).c_str()));
  ASSERT_EQ(PQstatus(connection.get()), CONNECTION_OK) << PQerrorMessage(connection.get());
  SourceOptions options;
  options.read_timeout_seconds = 1;
  const auto start = std::chrono::steady_clock::now();
  {
    PostgresRecordset recordset(connection.get(),
                                "SELECT i, repeat('x', 100) FROM generate_series(1, 5000000) AS i",
                                options);
    const XmlError error = ErrorOf([&] {
      recordset.Open();
      for (int rows = 0; rows < 5000000 && !recordset.Eof(); ++rows) recordset.MoveNext();
    });
    ExpectTimeout(error, "08006", "1", proxy.port());
    EXPECT_EQ(recordset.State(), adStateClosed);
  }
  // Closing it waited for nothing more, and the connection is the caller's
  // to close, still in the middle of the result.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_NE(PQtransactionStatus(connection.get()), PQTRANS_IDLE);
}

TEST_F(PostgresTimeoutTest, AStatementSlowerThanTheReadTimeoutEndsIt) {
  const int port = std::stoi(server_.Value("PGPORT"));
  SourceOptions options;
  options.read_timeout_seconds = 1;
  PostgresRecordset recordset(std::string_view(UriAt(port)), "SELECT pg_sleep(3)", options);
  const auto start = std::chrono::steady_clock::now();
  ExpectTimeout(ErrorOf([&] { recordset.Open(); }), "08006", "1", port);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_EQ(recordset.State(), adStateClosed);
  // Without the timeout the same statement has its row.
  PostgresRecordset patient(std::string_view(UriAt(port)), "SELECT pg_sleep(1.5)");
  patient.Open();
  EXPECT_FALSE(patient.Eof());
}

}  // namespace
}  // namespace vornet
