// Reads a query's rows through libpq alone, every value touched once, in the
// ways a client can stream a result: single-row mode (one result per row),
// the query's COPY text (one buffer per row, split into its fields), and a
// cursor fetched n rows at a time with the next fetch already sent
// (pipeline mode) while a batch is read. Prints the wall and processor time
// of each, so that a run shows which the recordset should use.
//
// Usage: postgres_fetch_modes CONNECTION QUERY [BATCH...]   (default 1000)
#include <libpq-fe.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "recordset/postgres_copy_row.h"

namespace {

// The counts of one way of reading. Only rows is printed; bytes is there so that the values are
// really read.
struct Reading {
  long rows = 0;
  long bytes = 0;
};

// Adds each value's length and its first byte, so that the text itself is loaded. libpq ends every
// value with a zero byte and gives a null as an empty string, so index 0 is readable for both and
// adds 0. The caller still has to clear the result.
void Touch(PGresult* result, Reading& reading) {
  const int rows = PQntuples(result);
  const int fields = PQnfields(result);
  for (int row = 0; row < rows; ++row) {
    for (int field = 0; field < fields; ++field) {
      reading.bytes += PQgetlength(result, row, field) + PQgetvalue(result, row, field)[0];
    }
  }
  reading.rows += rows;
}

bool Check(PGresult* result, ExecStatusType wanted, PGconn* connection) {
  if (PQresultStatus(result) == wanted) return true;
  std::fprintf(stderr, "%s", PQerrorMessage(connection));
  return false;
}

bool SingleRow(PGconn* connection, const std::string& query, Reading& reading) {
  if (PQsendQueryParams(connection, query.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 0) {
    return false;
  }
  // libpq accepts this only right after the send, before the first PQgetResult.
  PQsetSingleRowMode(connection);
  bool ok = true;
  while (PGresult* result = PQgetResult(connection)) {
    const ExecStatusType status = PQresultStatus(result);
    // A row comes as its own SINGLE_TUPLE result, and a TUPLES_OK result without rows closes the
    // set: three rows take four results, and Touch counts 1, 1, 1 and 0.
    if (status == PGRES_SINGLE_TUPLE || status == PGRES_TUPLES_OK) {
      Touch(result, reading);
    } else {
      ok = Check(result, PGRES_TUPLES_OK, connection);
    }
    PQclear(result);
  }
  return ok;
}

// Has to run inside a transaction, since a cursor declared without WITH HOLD lives only there;
// main opens it.
bool Cursor(PGconn* connection, const std::string& query, int batch, Reading& reading) {
  const std::string declare = "DECLARE bench_cursor NO SCROLL CURSOR FOR " + query;
  PGresult* declared =
      PQexecParams(connection, declare.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
  const bool ok = Check(declared, PGRES_COMMAND_OK, connection);
  PQclear(declared);
  if (!ok) return false;
  const std::string fetch = "FETCH " + std::to_string(batch) + " FROM bench_cursor";
  PQenterPipelineMode(connection);
  const auto send = [&] {
    PQsendQueryParams(connection, fetch.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    // In pipeline mode the server may hold its output back until a sync or a flush request, so
    // without this PQgetResult could wait forever.
    PQsendFlushRequest(connection);
    PQflush(connection);
  };
  send();
  int in_flight = 1;
  bool more = true;
  while (in_flight > 0) {
    PGresult* result = PQgetResult(connection);
    if (result == nullptr) continue;  // the end of one fetch's results
    if (!Check(result, PGRES_TUPLES_OK, connection)) return false;
    --in_flight;
    // A short batch means that the cursor has run out. With batches of 1000, 2500 rows come as
    // 1000, 1000 and 500, and the third stops the sending; 2000 rows take a third fetch that
    // returns none.
    more = more && PQntuples(result) == batch;
    if (more) {
      // Sent before Touch, so that the server works on the next batch while this one is read.
      send();
      ++in_flight;
    }
    Touch(result, reading);
    PQclear(result);
  }
  PQclear(PQgetResult(connection));  // the end of the last fetch's results
  // libpq refuses to leave pipeline mode while results are pending and refuses PQexec inside it,
  // so the drain, the exit and the CLOSE keep this order.
  PQexitPipelineMode(connection);
  PGresult* closed = PQexec(connection, "CLOSE bench_cursor");
  PQclear(closed);
  return true;
}

bool CopyText(PGconn* connection, const std::string& query, Reading& reading) {
  // Preparing and describing gives the column count without running the query. Their time is part
  // of the measurement.
  PGresult* described = PQprepare(connection, "", query.c_str(), 0, nullptr);
  PQclear(described);
  described = PQdescribePrepared(connection, "");
  const auto fields = static_cast<std::size_t>(PQnfields(described));
  PQclear(described);
  // The line break keeps the closing parenthesis out of a line comment that ends the query.
  const std::string copy = "COPY (" + query + "\n) TO STDOUT";
  PGresult* started = PQexec(connection, copy.c_str());
  const bool copying = Check(started, PGRES_COPY_OUT, connection);
  PQclear(started);
  if (!copying) return false;
  std::vector<vornet::CopyField> row;
  char* data = nullptr;
  int size;
  // Blocks until a whole row is there. The size is -1 at the end and -2 on an error; both leave
  // the loop, and the status of the final result tells them apart.
  while ((size = PQgetCopyData(connection, &data, 0)) > 0) {
    row.clear();
    if (!vornet::SplitCopyTextRow(data, static_cast<std::size_t>(size), fields, data, row)) {
      std::fprintf(stderr, "a row that does not hold the columns\n");
      return false;
    }
    ++reading.rows;
    for (const vornet::CopyField& field : row) {
      if (!field.IsNull()) reading.bytes += static_cast<long>(field.TextIn(data).size());
    }
    // The fields' text is read out of this buffer, so it is freed only after the loop above.
    PQfreemem(data);
  }
  PGresult* finished = PQgetResult(connection);
  const bool ok = Check(finished, PGRES_COMMAND_OK, connection);
  PQclear(finished);
  PQclear(PQgetResult(connection));
  return ok;
}

double ProcessorSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s CONNECTION QUERY [BATCH...]\n", argv[0]);
    return 2;
  }
  PGconn* connection = PQconnectdb(argv[1]);
  if (PQstatus(connection) != CONNECTION_OK) {
    std::fprintf(stderr, "%s", PQerrorMessage(connection));
    return 1;
  }
  const std::string query = argv[2];
  std::vector<int> batches;
  for (int i = 3; i < argc; ++i) batches.push_back(std::atoi(argv[i]));
  if (batches.empty()) batches.push_back(1000);

  // 0 is single-row mode, -1 COPY text; every other entry a cursor's batch
  // size.
  std::vector<int> modes = {0, -1};
  modes.insert(modes.end(), batches.begin(), batches.end());
  for (int mode : modes) {
    // A transaction for each mode, opened and rolled back outside the measured time. The ROLLBACK
    // also ends a transaction that an error has aborted.
    PQclear(PQexec(connection, "BEGIN READ ONLY"));
    Reading reading;
    const auto start = std::chrono::steady_clock::now();
    const double start_cpu = ProcessorSeconds();
    const bool ok = mode == 0  ? SingleRow(connection, query, reading)
                    : mode < 0 ? CopyText(connection, query, reading)
                               : Cursor(connection, query, mode, reading);
    const double cpu = ProcessorSeconds() - start_cpu;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    PQclear(PQexec(connection, "ROLLBACK"));
    if (!ok) return 1;
    const std::string name = mode == 0  ? "single-row mode"
                             : mode < 0 ? "COPY text, split into fields"
                                        : "cursor, FETCH " + std::to_string(mode) + " pipelined";
    std::printf("%-32s %8.3f s wall %8.3f s client CPU  %ld rows\n", name.c_str(), wall, cpu,
                reading.rows);
  }
  PQfinish(connection);
  return 0;
}
