// PostgresRecordset against the test server, as an attacker would use it:
// statements that give no rows are refused before they run, as the
// superuser and as an ordinary role, and leave the server as it was; the
// superuser flag; bind parameters, which stay data whatever they hold.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/temp_dir.h"
#include "postgres/postgres_server.h"
#include "vornet/recordset/postgres_recordset.h"
#include "vornet/recordset/recordset_errors.h"

namespace vornet {
namespace {

using testing::ErrorOf;
using testing::PostgresServer;

// The text of the single value that a query gives, or "(error)".
std::string QueryValue(PGconn* connection, const std::string& sql) {
  PGresult* result = PQexec(connection, sql.c_str());
  std::string value = "(error)";
  if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) == 1) {
    value = PQgetvalue(result, 0, 0);
  }
  PQclear(result);
  return value;
}

// A table with one row, a procedure that writes to it and a role that may
// read it, all of the test's own, dropped at the end.
class PostgresStatementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(PostgresServer::Get().ok()) << PostgresServer::Get().problem();
    admin_ = testing::ConnectToTestServer();
    ASSERT_NE(admin_, nullptr);
    const std::string id = std::to_string(::getpid());
    table_ = "guarded_" + id;
    role_ = "reader_" + id;
    testing::Execute(admin_.get(), "CREATE TABLE " + table_ + " (i int, note text)");
    testing::Execute(admin_.get(), "INSERT INTO " + table_ + " VALUES (1, 'kept')");
    testing::Execute(admin_.get(), "CREATE PROCEDURE " + table_ + "_add() LANGUAGE sql AS " +
                                       "$$INSERT INTO " + table_ + " VALUES (2, 'added')$$");
    testing::Execute(admin_.get(), "CREATE ROLE " + role_ + " LOGIN");
    testing::Execute(admin_.get(),
                     "GRANT SELECT, INSERT, UPDATE, DELETE ON " + table_ + " TO " + role_);
    testing::Execute(admin_.get(), "GRANT EXECUTE ON PROCEDURE " + table_ + "_add() TO " + role_);
    // The server runs as a user of its own, which must be able to write
    // here for the refusals below to show anything.
    std::filesystem::permissions(dir_.path(), std::filesystem::perms::all);
  }

  void TearDown() override {
    if (admin_ == nullptr) return;
    testing::Execute(admin_.get(), "DROP PROCEDURE IF EXISTS " + table_ + "_add()");
    testing::Execute(admin_.get(), "DROP TABLE IF EXISTS " + table_ + ", " + table_ + "_new");
    testing::Execute(admin_.get(), "DROP ROLE IF EXISTS " + role_);
  }

  // The socket URI as the superuser or as the reader.
  std::string Uri(bool superuser) const {
    std::string uri = PostgresServer::Get().SocketUri();
    if (!superuser) uri.replace(uri.rfind("user=") + 5, std::string::npos, role_);
    return uri;
  }

  // The rows of the table and what the reader's role has set, as one text.
  std::string ServerState() const {
    return QueryValue(admin_.get(),
                      "SELECT string_agg(i || ':' || note, ',' ORDER BY i) FROM " + table_) +
           "|" +
           QueryValue(admin_.get(),
                      "SELECT count(*) FROM pg_db_role_setting s JOIN pg_roles r ON "
                      "r.oid = s.setrole WHERE r.rolname = '" +
                          role_ + "'") +
           "|" + QueryValue(admin_.get(), "SELECT to_regclass('" + table_ + "_new') IS NULL");
  }

  testing::Connection admin_;
  testing::TempDir dir_;
  std::string table_;
  std::string role_;
};

TEST_F(PostgresStatementTest, StatementsWithoutRowsAreRefusedBeforeTheyRun) {
  const std::string program_file = (dir_ / "pwned").string();
  const std::string copy_file = (dir_ / "out.txt").string();
  // The attack works for the superuser outside the recordset, so the
  // refusals below are what stops it. The control's program reads the rows
  // it is sent: one that exits first (touch) may break the server's pipe.
  testing::Execute(admin_.get(),
                   "COPY (SELECT 1) TO PROGRAM 'cat > " + (dir_ / "control").string() + "'");
  ASSERT_TRUE(std::filesystem::exists(dir_ / "control"));
  const std::string before = ServerState();
  ASSERT_EQ(before, "1:kept|0|t");

  const std::string t = table_;
  const std::vector<std::string> kStatements = {
      "COPY (SELECT 1) TO PROGRAM 'touch " + program_file + "'",
      "COPY " + t + " TO '" + copy_file + "'",
      "COPY " + t + " FROM PROGRAM 'echo 3,x' (FORMAT csv)",
      "COPY " + t + " TO STDOUT",
      "CREATE TABLE " + t + "_new (i int)",
      "DROP TABLE " + t,
      "TRUNCATE " + t,
      "INSERT INTO " + t + " VALUES (2, 'x')",
      "UPDATE " + t + " SET note = 'changed'",
      "DELETE FROM " + t,
      "SET work_mem = '7MB'",
      "ALTER ROLE " + role_ + " SET work_mem = '7MB'",
      "ALTER SYSTEM SET work_mem = '7MB'",
      "DO $$BEGIN INSERT INTO " + t + " VALUES (2, 'do'); END$$",
      "CALL " + t + "_add()",
      "CHECKPOINT",
      "VACUUM " + t,
      "LISTEN vornet_channel",
      "NOTIFY vornet_channel, 'x'",
      "PREPARE p AS SELECT 1",
      "DECLARE c CURSOR FOR SELECT 1",
      "COMMIT",
      "ROLLBACK",
      // No columns: the description cannot tell it from the others.
      "SELECT FROM generate_series(1, 3)",
      " -- nothing\n",
  };
  for (const bool superuser : {true, false}) {
    for (const std::string& sql : kStatements) {
      SCOPED_TRACE((superuser ? "superuser: " : "reader: ") + sql);
      PostgresRecordset recordset(std::string_view(Uri(superuser)), sql);
      const XmlError error = ErrorOf([&] { recordset.Open(); });
      EXPECT_EQ(error, NotAQueryError());
      EXPECT_EQ(error.Category(), ErrorCategory::kUsage);
      EXPECT_EQ(recordset.State(), adStateClosed);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(program_file));
  EXPECT_FALSE(std::filesystem::exists(copy_file));
  EXPECT_EQ(ServerState(), before);
  // ALTER SYSTEM would have written the server's configuration file.
  EXPECT_EQ(QueryValue(admin_.get(),
                       "SELECT count(*) FROM pg_file_settings WHERE name = 'work_mem' AND "
                       "sourcefile LIKE '%auto.conf'"),
            "0");
}

TEST_F(PostgresStatementTest, AProcedureThatGivesARowStillCannotWrite) {
  // An INOUT parameter gives CALL a result column, so it runs; inside the
  // read-only transaction the procedure can neither write nor commit.
  const std::string t = table_;
  testing::Execute(admin_.get(), "CREATE PROCEDURE " + t + "_write(INOUT n int) LANGUAGE plpgsql " +
                                     "AS $$BEGIN INSERT INTO " + t + " VALUES (n, 'x'); END$$");
  testing::Execute(admin_.get(),
                   "CREATE PROCEDURE " + t + "_commit(INOUT n int) LANGUAGE plpgsql " +
                       "AS $$BEGIN COMMIT; INSERT INTO " + t + " VALUES (n, 'y'); END$$");
  const struct {
    std::string sql;
    const char* sqlstate;
  } kCases[] = {{"CALL " + t + "_write(5)", "25006"}, {"CALL " + t + "_commit(6)", "2D000"}};
  for (const bool superuser : {true, false}) {
    for (const auto& c : kCases) {
      SCOPED_TRACE((superuser ? "superuser: " : "reader: ") + c.sql);
      PostgresRecordset recordset(std::string_view(Uri(superuser)), c.sql);
      EXPECT_EQ(ErrorOf([&] { recordset.Open(); }).NativeCode(), c.sqlstate);
    }
  }
  testing::Execute(admin_.get(), "DROP PROCEDURE " + t + "_write, " + t + "_commit");
  EXPECT_EQ(ServerState(), "1:kept|0|t");
}

TEST_F(PostgresStatementTest, TellsWhetherTheLoginIsASuperuser) {
  for (const bool superuser : {true, false}) {
    SCOPED_TRACE(superuser);
    PostgresRecordset recordset(std::string_view(Uri(superuser)), "SELECT 1");
    EXPECT_FALSE(recordset.ConnectedAsSuperuser());
    recordset.Open();
    EXPECT_EQ(recordset.ConnectedAsSuperuser(), superuser);
  }
}

// The rows of the statement with the parameters, each row its fields'
// texts joined by "|" (NULL as "(null)").
std::vector<std::string> RowsOf(const std::string& uri, const std::string& sql,
                                std::vector<QueryParameter> parameters) {
  SourceOptions options;
  options.parameters = std::move(parameters);
  PostgresRecordset recordset(std::string_view(uri), sql, options);
  recordset.Open();
  std::vector<std::string> rows;
  for (; !recordset.Eof(); recordset.MoveNext()) {
    std::string row;
    for (std::int32_t i = 0; i < recordset.FieldCount(); ++i) {
      if (i > 0) row += "|";
      const Value value = recordset.FieldValue(i);
      if (value.IsNull()) {
        row += "(null)";
        continue;
      }
      TextBuffer text;
      recordset.AppendFieldText(i, text);
      row += ToUtf8(text.view());
    }
    rows.push_back(row);
  }
  return rows;
}

QueryParameter Positional(std::optional<std::string> value) { return {std::nullopt, value}; }

TEST_F(PostgresStatementTest, ParametersAreBoundInOrderAndTyped) {
  const std::string uri = Uri(false);
  // The server infers a type from the use, or a cast gives one.
  EXPECT_EQ(
      RowsOf(uri, "SELECT $1::int + 1, $2::text, $3::text IS NULL, 0.5 + $4",
             {Positional("41"), Positional("Zoë"), Positional(std::nullopt), Positional("1.25")}),
      (std::vector<std::string>{"42|Zoë|True|1.75"}));
  // Where nothing tells, a parameter is text.
  EXPECT_EQ(RowsOf(uri, "SELECT $1", {Positional("x")}), (std::vector<std::string>{"x"}));
  EXPECT_EQ(RowsOf(uri, "SELECT i FROM " + table_ + " WHERE i = $1 OR note = $2",
                   {Positional("7"), Positional("kept")}),
            (std::vector<std::string>{"1"}));
  // The same parameter twice, and a NULL that matches nothing.
  EXPECT_EQ(RowsOf(uri, "SELECT $1::int * $1::int", {Positional("12")}),
            (std::vector<std::string>{"144"}));
  EXPECT_TRUE(
      RowsOf(uri, "SELECT i FROM " + table_ + " WHERE note = $1", {Positional(std::nullopt)})
          .empty());
  // A bad value is the server's data error, raised before any row.
  SourceOptions options;
  options.parameters = {Positional("forty-one")};
  PostgresRecordset bad(std::string_view(uri), "SELECT $1::int", options);
  const XmlError error = ErrorOf([&] { bad.Open(); });
  EXPECT_EQ(error.NativeCode(), "22P02");
  EXPECT_EQ(error.Category(), ErrorCategory::kUsage);
}

TEST_F(PostgresStatementTest, ParametersStayDataWhateverTheyHold) {
  const std::string t = table_;
  const std::vector<std::string> kValues = {
      "'; DELETE FROM " + t + "; --",
      "1' OR '1'='1",
      "x'); DROP TABLE " + t + "; --",
      "$$; DELETE FROM " + t + "; $$",
      "-- a comment\nDELETE FROM " + t,
      "\\'; COPY (SELECT 1) TO PROGRAM 'touch " + (dir_ / "pwned").string() + "'; --",
      "E'\\x27'",
      "",
  };
  for (const bool superuser : {true, false}) {
    for (const std::string& value : kValues) {
      SCOPED_TRACE((superuser ? "superuser: " : "reader: ") + value);
      // One row, the value unchanged: nothing of it ran as SQL.
      EXPECT_EQ(RowsOf(Uri(superuser), "SELECT $1::text, (SELECT count(*) FROM " + t + ")",
                       {Positional(value)}),
                (std::vector<std::string>{value + "|1"}));
      EXPECT_TRUE(
          RowsOf(Uri(superuser), "SELECT i FROM " + t + " WHERE note = $1", {Positional(value)})
              .empty());
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ / "pwned"));
  EXPECT_EQ(ServerState(), "1:kept|0|t");
}

TEST_F(PostgresStatementTest, ParametersThatDoNotFitAreRefusedBeforeTheStatementRuns) {
  const struct {
    const char* sql;
    std::vector<QueryParameter> parameters;
    const char* error;
  } kCases[] = {
      {"SELECT $1::int, $2::int",
       {Positional("1")},
       "the statement takes 2 parameters; 1 was given"},
      {"SELECT $1::int", {}, "the statement takes 1 parameter; 0 were given"},
      {"SELECT 1",
       {Positional("1"), Positional("2")},
       "the statement takes 0 parameters; 2 were given"},
      {"SELECT $1::int",
       {{"id", "1"}},
       "PostgreSQL takes positional parameters only ($1, $2, ...); \"id\" has a name"},
      {"SELECT $1::int",
       {{"$1", "1"}},
       "PostgreSQL takes positional parameters only ($1, $2, ...); \"$1\" has a name"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.sql);
    SourceOptions options;
    options.parameters = c.parameters;
    // pg_sleep would hold the test back for a minute, were the statement run.
    const std::string sql = std::string(c.sql) + " FROM pg_sleep(60)";
    PostgresRecordset recordset(std::string_view(Uri(true)), sql, options);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ErrorOf([&] { recordset.Open(); }), ParameterError(c.error));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(recordset.State(), adStateClosed);
  }
}

// 0, the default, fails at once, as on every engine; above 0 waits that long.
TEST_F(PostgresStatementTest, ALockTimeoutEndsTheWaitForALockedTable) {
  for (const std::int32_t ms : {0, 200}) {
    SCOPED_TRACE(ms);
    testing::Execute(admin_.get(), "BEGIN");
    testing::Execute(admin_.get(), "LOCK TABLE " + table_ + " IN ACCESS EXCLUSIVE MODE");
    SourceOptions options;
    options.lock_timeout_ms = ms;
    PostgresRecordset recordset(std::string_view(Uri(false)), "SELECT i FROM " + table_,
                                options);
    const auto start = std::chrono::steady_clock::now();
    const XmlError error = ErrorOf([&] { recordset.Open(); });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    testing::Execute(admin_.get(), "ROLLBACK");
    EXPECT_EQ(error.NativeCode(), "55P03");
    EXPECT_EQ(error.Category(), ErrorCategory::kSource);
    EXPECT_EQ(ToUtf8(error.Description()), "55P03: canceling statement due to lock timeout");
    // Once the lock is gone, the same recordset reads.
    recordset.Open();
    EXPECT_EQ(recordset.FieldValue(0), Value::FromInteger(1));
  }
}

TEST_F(PostgresStatementTest, AStatementWithParametersStreamsALargeResult) {
  SourceOptions options;
  options.parameters = {Positional("300000"), Positional("y")};
  PostgresRecordset recordset(std::string_view(Uri(false)),
                              "SELECT i, repeat($2, 200) FROM generate_series(1, $1::int) AS i",
                              options);
  recordset.Open();
  std::int64_t rows = 0;
  std::size_t bytes = 0;
  for (; !recordset.Eof(); recordset.MoveNext()) {
    ++rows;
    ASSERT_EQ(recordset.FieldValue(0), Value::FromInteger(rows));
    bytes += recordset.FieldValue(1).text().size();
  }
  EXPECT_EQ(rows, 300000);
  EXPECT_EQ(bytes, 300000u * 200);
  // Run again, the parameters are bound again.
  recordset.MoveFirst();
  EXPECT_EQ(recordset.FieldValue(0), Value::FromInteger(1));
}

}  // namespace
}  // namespace vornet
