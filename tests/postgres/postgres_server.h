// The test PostgreSQL server that the CTest fixture "postgres" starts
// (tests/servers/postgres-server): its connection details, read from the
// file that VORNET_POSTGRES_ENV names. Without the file, or without the
// server, a test fails; it is never skipped.
#ifndef VORNET_TESTS_POSTGRES_POSTGRES_SERVER_H_
#define VORNET_TESTS_POSTGRES_POSTGRES_SERVER_H_

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace vornet::testing {

class PostgresServer {
 public:
  // The details of the running test server; a test asserts ok() first.
  static const PostgresServer& Get() {
    static const PostgresServer server;
    return server;
  }

  bool ok() const { return !values_.empty(); }
  const std::string& problem() const { return problem_; }

  // A value of the state file (PGHOST, PGPORT, VORNET_PG_PASSWORD, ...).
  std::string Value(const std::string& key) const {
    const auto found = values_.find(key);
    return found == values_.end() ? std::string() : found->second;
  }

  // The test database through the socket, as the superuser (trust).
  std::string SocketUri() const {
    return "postgresql:///" + Value("PGDATABASE") + "?host=" + Value("PGHOST") +
           "&port=" + Value("PGPORT") + "&user=" + Value("PGUSER");
  }

  // The test database over TCP as the role that needs a password; the
  // password given is put in the URI as it stands.
  std::string PasswordUri(const std::string& password) const {
    return "postgresql://" + Value("VORNET_PG_PASSWORD_USER") + ":" + password + "@" +
           Value("VORNET_PG_TCP_HOST") + ":" + Value("PGPORT") + "/" + Value("PGDATABASE");
  }

 private:
  PostgresServer() {
    const char* path = std::getenv("VORNET_POSTGRES_ENV");
    if (path == nullptr) {
      problem_ =
          "VORNET_POSTGRES_ENV is not set; run the test through ctest, whose fixture "
          "starts the server";
      return;
    }
    std::ifstream in(path);
    if (!in) {
      problem_ = std::string("no server state in ") + path + " (did postgres_server_start fail?)";
      return;
    }
    std::string line;
    while (std::getline(in, line)) {
      const std::size_t equals = line.find('=');
      if (equals != std::string::npos) values_[line.substr(0, equals)] = line.substr(equals + 1);
    }
    if (values_.empty()) problem_ = std::string("empty server state in ") + path;
  }

  std::map<std::string, std::string> values_;
  std::string problem_;
};

struct ConnectionCloser {
  void operator()(PGconn* connection) const { PQfinish(connection); }
};
using Connection = std::unique_ptr<PGconn, ConnectionCloser>;

// A connection of the test's own to the test database, for setting up data;
// null (with a failure) when it cannot connect.
inline Connection ConnectToTestServer() {
  const PostgresServer& server = PostgresServer::Get();
  if (!server.ok()) {
    ADD_FAILURE() << server.problem();
    return nullptr;
  }
  Connection connection(PQconnectdb(server.SocketUri().c_str()));
  if (PQstatus(connection.get()) != CONNECTION_OK) {
    ADD_FAILURE() << PQerrorMessage(connection.get());
    return nullptr;
  }
  return connection;
}

// Runs SQL on the connection; fails the test on an error.
inline void Execute(PGconn* connection, const std::string& sql) {
  PGresult* result = PQexec(connection, sql.c_str());
  const ExecStatusType status = PQresultStatus(result);
  EXPECT_TRUE(status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
      << sql << ": " << PQresultErrorMessage(result);
  PQclear(result);
}

}  // namespace vornet::testing

#endif  // VORNET_TESTS_POSTGRES_POSTGRES_SERVER_H_
