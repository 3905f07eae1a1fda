// odbc_fetch_modes CONNECTION QUERY [ROWS_PER_BLOCK]: reads a query's result
// through an ODBC driver in the two ways a client can, and prints the wall
// and processor time of each: SQLFetch of one row then SQLGetData of each
// column (what OdbcRecordset does, which takes values of any length), and a
// block cursor of bound column arrays (SQL_ATTR_ROW_ARRAY_SIZE), which needs
// a bound on each value's length. Both read each value as the C type that
// OdbcRecordset reads it as (text as UTF-16), so that they do the same work
// apart from the fetching.
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vornet/runtime/text.h"

namespace {

bool Succeeded(SQLRETURN result) {
  return result == SQL_SUCCESS || result == SQL_SUCCESS_WITH_INFO;
}

void Check(SQLRETURN result, SQLSMALLINT type, SQLHANDLE handle, const char* what) {
  if (Succeeded(result)) return;
  SQLCHAR state[6] = {}, message[512] = {};
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &length);
  std::fprintf(stderr, "odbc_fetch_modes: %s: %s: %s\n", what, state, message);
  std::exit(1);
}

// The process's processor time, user and system, in seconds.
double ProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The C type that each column of a statement's result is read as: the one
// that OdbcRecordset reads its SQL type as, a timestamp for every date type.
std::vector<SQLSMALLINT> ReadTypes(SQLHSTMT statement) {
  SQLSMALLINT columns = 0;
  SQLNumResultCols(statement, &columns);
  std::vector<SQLSMALLINT> types;
  for (SQLUSMALLINT c = 1; c <= columns; ++c) {
    SQLSMALLINT sql_type = 0;
    SQLDescribeColW(statement, c, nullptr, 0, nullptr, &sql_type, nullptr, nullptr, nullptr);
    switch (sql_type) {
      case SQL_TINYINT:
      case SQL_SMALLINT:
      case SQL_INTEGER:
      case SQL_BIGINT:
        types.push_back(SQL_C_SBIGINT);
        break;
      case SQL_BIT:
        types.push_back(SQL_C_BIT);
        break;
      case SQL_REAL:
      case SQL_FLOAT:
      case SQL_DOUBLE:
        types.push_back(SQL_C_DOUBLE);
        break;
      case SQL_DECIMAL:
      case SQL_NUMERIC:
        types.push_back(SQL_C_CHAR);
        break;
      case SQL_TYPE_DATE:
      case SQL_TYPE_TIME:
      case SQL_TYPE_TIMESTAMP:
        types.push_back(SQL_C_TYPE_TIMESTAMP);
        break;
      case SQL_BINARY:
      case SQL_VARBINARY:
      case SQL_LONGVARBINARY:
        types.push_back(SQL_C_BINARY);
        break;
      default:
        types.push_back(SQL_C_WCHAR);
        break;
    }
  }
  return types;
}

struct Run {
  double seconds;
  double processor_seconds;
  long rows;
};

// Times a read from just before the statement runs to the end of its rows.
class Timer {
 public:
  Timer() : start_(std::chrono::steady_clock::now()), processor_start_(ProcessorSeconds()) {}
  Run Stop(long rows) const {
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count(),
            ProcessorSeconds() - processor_start_, rows};
  }

 private:
  std::chrono::steady_clock::time_point start_;
  double processor_start_;
};

Run ReadRowByRow(SQLHDBC connection, const std::u16string& query) {
  SQLHSTMT statement;
  SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
  const Timer timer;
  std::u16string sql = query;
  Check(SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(sql.data()), SQL_NTS),
        SQL_HANDLE_STMT, statement, "SQLExecDirect");
  const std::vector<SQLSMALLINT> types = ReadTypes(statement);
  std::vector<char16_t> buffer(8193);
  long rows = 0;
  SQLRETURN fetched;
  while (Succeeded(fetched = SQLFetch(statement))) {
    for (SQLUSMALLINT c = 1; c <= types.size(); ++c) {
      SQLLEN indicator;
      SQLRETURN result;
      // A value longer than the buffer comes in pieces, each a warning.
      do {
        result = SQLGetData(statement, c, types[c - 1], buffer.data(),
                            static_cast<SQLLEN>(buffer.size() * 2), &indicator);
      } while (result == SQL_SUCCESS_WITH_INFO);
      if (result != SQL_NO_DATA) Check(result, SQL_HANDLE_STMT, statement, "SQLGetData");
    }
    ++rows;
  }
  if (fetched != SQL_NO_DATA) Check(fetched, SQL_HANDLE_STMT, statement, "SQLFetch");
  const Run run = timer.Stop(rows);
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  return run;
}

Run ReadInBlocks(SQLHDBC connection, const std::u16string& query, SQLULEN block) {
  constexpr SQLLEN kUnits = 256;  // the bound a block cursor needs on every value
  SQLHSTMT statement;
  SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement);
  SQLSetStmtAttr(statement, SQL_ATTR_ROW_BIND_TYPE, SQL_BIND_BY_COLUMN, 0);
  SQLSetStmtAttr(statement, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(block), 0);
  SQLULEN fetched = 0;
  SQLSetStmtAttr(statement, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
  const Timer timer;
  std::u16string sql = query;
  Check(SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(sql.data()), SQL_NTS),
        SQL_HANDLE_STMT, statement, "SQLExecDirect");
  const std::vector<SQLSMALLINT> types = ReadTypes(statement);
  std::vector<std::vector<char16_t>> values(types.size());
  std::vector<std::vector<SQLLEN>> indicators(types.size());
  for (SQLUSMALLINT c = 0; c < types.size(); ++c) {
    values[c].resize(block * kUnits);
    indicators[c].resize(block);
    Check(SQLBindCol(statement, c + 1, types[c], values[c].data(), kUnits * 2,
                     indicators[c].data()),
          SQL_HANDLE_STMT, statement, "SQLBindCol");
  }
  long rows = 0;
  SQLRETURN result;
  // A value longer than its room is cut short, with a warning.
  while (Succeeded(result = SQLFetch(statement))) rows += static_cast<long>(fetched);
  if (result != SQL_NO_DATA) Check(result, SQL_HANDLE_STMT, statement, "SQLFetch");
  const Run run = timer.Stop(rows);
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: odbc_fetch_modes CONNECTION QUERY [ROWS_PER_BLOCK]\n");
    return 2;
  }
  const SQLULEN block = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 1000;
  SQLHENV environment;
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
  SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLHDBC connection;
  SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection);
  Check(SQLDriverConnect(connection, nullptr, reinterpret_cast<SQLCHAR*>(argv[1]), SQL_NTS, nullptr,
                         0, nullptr, SQL_DRIVER_NOPROMPT),
        SQL_HANDLE_DBC, connection, "SQLDriverConnect");
  const std::u16string query = vornet::FromUtf8(argv[2]);
  // Each way twice, alternating, so that neither gains from a warm cache alone.
  for (int round = 0; round < 2; ++round) {
    const Run by_row = ReadRowByRow(connection, query);
    const Run in_blocks = ReadInBlocks(connection, query, block);
    std::printf("  SQLFetch + SQLGetData:    %ld rows, %.3f s, processor %.3f s\n", by_row.rows,
                by_row.seconds, by_row.processor_seconds);
    std::printf("  block cursor of %5lu rows: %ld rows, %.3f s, processor %.3f s\n",
                static_cast<unsigned long>(block), in_blocks.rows, in_blocks.seconds,
                in_blocks.processor_seconds);
  }
  SQLDisconnect(connection);
  SQLFreeHandle(SQL_HANDLE_DBC, connection);
  SQLFreeHandle(SQL_HANDLE_ENV, environment);
  return 0;
}
