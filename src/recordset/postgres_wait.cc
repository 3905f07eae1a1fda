#include "recordset/postgres_wait.h"

#include <libpq-fe.h>

#include <cerrno>
#include <chrono>

#if defined(_WIN32)
#include <winsock2.h>
#else
#include <poll.h>
#endif

namespace vornet {
namespace {

// Whether the socket became readable (or failed) before the time ran out;
// a timeout of 0 or less has no end.
bool AwaitReadable(int socket, std::int32_t timeout_seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
  while (true) {
    auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (timeout_seconds <= 0) {
      left = std::chrono::milliseconds(-1);
    } else if (left.count() <= 0) {
      return false;
    }
#if defined(_WIN32)
    WSAPOLLFD watched{static_cast<SOCKET>(socket), POLLRDNORM, 0};
    const int ready = WSAPoll(&watched, 1, static_cast<int>(left.count()));
#else
    pollfd watched{socket, POLLIN, 0};
    const int ready = poll(&watched, 1, static_cast<int>(left.count()));
#endif
    if (ready > 0) return true;
    // A signal handler ran (the tool's interrupt, which cancels): the wait
    // goes on for what is left of it.
    if (ready < 0 && errno != EINTR) return true;  // libpq's read tells the failure
  }
}

}  // namespace

bool AwaitServerInput(pg_conn* connection, std::int32_t timeout_seconds) {
  const int socket = PQsocket(connection);
  if (socket >= 0 && !AwaitReadable(socket, timeout_seconds)) return false;
  // A failed read leaves the connection bad, which the caller's next libpq
  // call reports.
  PQconsumeInput(connection);
  return true;
}

bool AwaitServerResult(pg_conn* connection, std::int32_t timeout_seconds) {
  if (timeout_seconds <= 0) return true;
  while (PQisBusy(connection) != 0) {
    if (PQstatus(connection) == CONNECTION_BAD) return true;
    if (!AwaitServerInput(connection, timeout_seconds)) return false;
  }
  return true;
}

int AwaitCopyData(pg_conn* connection, char** data, std::int32_t timeout_seconds) {
  if (timeout_seconds <= 0) return PQgetCopyData(connection, data, 0);
  while (true) {
    const int size = PQgetCopyData(connection, data, 1);
    if (size != 0) return size;
    if (!AwaitServerInput(connection, timeout_seconds)) return kCopyTimedOut;
  }
}

}  // namespace vornet
