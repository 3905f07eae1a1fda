// Waiting for a PostgreSQL server with a limit. libpq reads its socket for
// as long as the server stays silent, and has no limit of its own once
// connected, so wherever the PostgreSQL source would block inside libpq it
// waits on the socket first, here, with poll and a deadline. The limit
// counts silence: every read that brings data starts it again, so a long
// result that keeps arriving never runs out of time.
#ifndef VORNET_RECORDSET_POSTGRES_WAIT_H_
#define VORNET_RECORDSET_POSTGRES_WAIT_H_

#include <cstdint>

struct pg_conn;

namespace vornet {

// Waits until the connection's socket has data (or has failed) and hands
// what arrived to libpq (PQconsumeInput). False when the server sent nothing
// for timeout_seconds; a timeout of 0 or less waits as long as it takes.
bool AwaitServerInput(pg_conn* connection, std::int32_t timeout_seconds);

// PQgetCopyData that waits for the next row of a COPY OUT stream for at most
// timeout_seconds of silence (0 or less: as long as it takes). Returns what
// PQgetCopyData returns, or kCopyTimedOut when the time ran out.
inline constexpr int kCopyTimedOut = -3;
int AwaitCopyData(pg_conn* connection, char** data, std::int32_t timeout_seconds);

// Waits until PQgetResult can return without blocking: libpq holds a whole
// result, or the connection failed (PQgetResult then says so). False when
// the server was silent for timeout_seconds; 0 or less returns at once,
// leaving the wait to PQgetResult.
bool AwaitServerResult(pg_conn* connection, std::int32_t timeout_seconds);

}  // namespace vornet

#endif  // VORNET_RECORDSET_POSTGRES_WAIT_H_
