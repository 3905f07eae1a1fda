// The same table loaded into SQLite and into the test PostgreSQL server gives
// the same document from `vornet export`, in every mode, but for the one exception that the
// README's type table names: a SQLite date column holds text, which is written as it stands, while
// the server's dates are dates, written in the conversion's date form.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "postgres/postgres_server.h"
#include "schema_validation.h"
#include "sqlite/sqlite_fixture.h"
#include "vornet.h"

namespace vornet {
namespace {

using testing::PostgresServer;
using testing::ReadFile;
using testing::TempDir;

// One row, each value as text (bytes in hex); nullopt is NULL.
using Row = std::vector<std::optional<std::string>>;

constexpr const char* kColumns = "id, big, dbl, amount, label, day, at, flag, data";

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"1", "9007199254740993", "2.5", "12.34", "Zoë <b>&amp;</b> € 😀 \"q\" 'a'", "2024-02-29",
       "2024-02-29 13:45:00", "1", "00ff10"},
      {"2", "-9223372036854775807", "-1.0000000000000002e-300", "-0.5", "plain", "1999-12-31",
       "1999-12-31 23:59:59", "0", ""},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
       std::nullopt, std::nullopt, std::nullopt},
      {"4", "0", "0.1", "100.00", "", "2000-01-01", "2000-01-01 00:00:00", "1", "010203"},
  };
  return rows;
}

// The exception: each SQLite date text and the server's date in the
// conversion's form, the timestamps before the days they start with.
const std::vector<std::pair<std::string, std::string>>& DateForms() {
  static const std::vector<std::pair<std::string, std::string>> forms = {
      {"2024-02-29 13:45:00", "2/29/2024 1:45:00 PM"},
      {"1999-12-31 23:59:59", "12/31/1999 11:59:59 PM"},
      {"2000-01-01 00:00:00", "1/1/2000"},
      {"2024-02-29", "2/29/2024"},
      {"1999-12-31", "12/31/1999"},
      {"2000-01-01", "1/1/2000"},
  };
  return forms;
}

std::string WithServerDateForms(std::string document) {
  for (const auto& [sqlite_form, server_form] : DateForms()) {
    for (std::size_t at = document.find(sqlite_form); at != std::string::npos;
         at = document.find(sqlite_form, at + server_form.size())) {
      document.replace(at, sqlite_form.size(), server_form);
    }
  }
  return document;
}

void LoadSqlite(const std::filesystem::path& path) {
  testing::CreateDatabase(path,
                          "CREATE TABLE t(k INTEGER, id INTEGER, big BIGINT, dbl DOUBLE, "
                          "amount NUMERIC(12,2), label TEXT, day DATE, at TIMESTAMP, "
                          "flag BOOLEAN, data BLOB)");
  sqlite3* database = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &database), SQLITE_OK);
  sqlite3_stmt* insert = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(database, "INSERT INTO t VALUES (?,?,?,?,?,?,?,?,?,?)", -1, &insert,
                               nullptr),
            SQLITE_OK);
  for (std::size_t k = 0; k < Rows().size(); ++k) {
    const Row& row = Rows()[k];
    sqlite3_bind_int64(insert, 1, static_cast<sqlite3_int64>(k));
    for (std::size_t i = 0; i < row.size(); ++i) {
      const int column = static_cast<int>(i) + 2;
      if (!row[i]) {
        sqlite3_bind_null(insert, column);
      } else if (i == 0 || i == 1 || i == 7) {
        sqlite3_bind_int64(insert, column, std::stoll(*row[i]));
      } else if (i == 2) {
        sqlite3_bind_double(insert, column, std::strtod(row[i]->c_str(), nullptr));
      } else if (i == 8) {
        std::vector<unsigned char> bytes;
        for (std::size_t h = 0; h + 1 < row[i]->size(); h += 2) {
          bytes.push_back(static_cast<unsigned char>(std::stoi(row[i]->substr(h, 2), nullptr, 16)));
        }
        // A null pointer would bind NULL rather than an empty BLOB.
        static const unsigned char kNone = 0;
        sqlite3_bind_blob(insert, column, bytes.empty() ? &kNone : bytes.data(),
                          static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
      } else {
        sqlite3_bind_text(insert, column, row[i]->c_str(), -1, SQLITE_TRANSIENT);
      }
    }
    EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_close(database);
}

void LoadPostgres(PGconn* connection, const std::string& table) {
  testing::Execute(connection, "DROP TABLE IF EXISTS " + table);
  testing::Execute(connection,
                   "CREATE TABLE " + table +
                       " (k integer, id integer, big bigint, dbl double precision, "
                       "amount numeric(12,2), label text, day date, at timestamp, flag boolean, "
                       "data bytea)");
  const std::string insert =
      "INSERT INTO " + table + " VALUES ($1,$2,$3,$4,$5,$6,$7,$8,$9::int::boolean,$10)";
  for (std::size_t k = 0; k < Rows().size(); ++k) {
    std::vector<std::string> texts = {std::to_string(k)};
    std::vector<const char*> values;
    for (const auto& value : Rows()[k]) texts.push_back(value.value_or(""));
    texts.back() = "\\x" + texts.back();
    for (std::size_t i = 0; i < texts.size(); ++i) {
      values.push_back(i == 0 || Rows()[k][i - 1] ? texts[i].c_str() : nullptr);
    }
    PGresult* result = PQexecParams(connection, insert.c_str(), static_cast<int>(values.size()),
                                    nullptr, values.data(), nullptr, nullptr, 0);
    EXPECT_EQ(PQresultStatus(result), PGRES_COMMAND_OK) << PQresultErrorMessage(result);
    PQclear(result);
  }
}

std::string RunTool(const std::vector<std::string>& arguments, const TempDir& dir) {
  std::string command = VORNET_TOOL_PATH;
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  const std::filesystem::path out = dir / "doc.xml";
  command += " -o '" + out.string() + "' </dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return ReadFile(out);
}

TEST(Differential, SqliteAndPostgresGiveTheSameDocument) {
  const PostgresServer& server = PostgresServer::Get();
  ASSERT_TRUE(server.ok()) << server.problem();
  const testing::Connection admin = testing::ConnectToTestServer();
  ASSERT_NE(admin, nullptr);
  const std::string table = "differential_" + std::to_string(::getpid());
  LoadPostgres(admin.get(), table);
  TempDir dir;
  LoadSqlite(dir / "t.db");
  const std::string sqlite_query = std::string("SELECT ") + kColumns + " FROM t ORDER BY k";
  const std::string postgres_query =
      std::string("SELECT ") + kColumns + " FROM " + table + " ORDER BY k";

  // The tool's document, in each of its modes: markup with the xsd forms
  // (the default), with the classic forms, the builder's raw lines, CDATA.
  // The xsd forms of the dates are the same from either source.
  const std::vector<std::vector<std::string>> kModes = {
      {}, {"--null", "nil"}, {"--values", "classic"}, {"--raw"}, {"--cdata"}, {"--raw", "--cdata"}};
  for (const auto& mode : kModes) {
    SCOPED_TRACE(mode.empty() ? "markup" : mode[0] + (mode.size() > 1 ? " " + mode[1] : ""));
    std::vector<std::string> sqlite_run = {"export", (dir / "t.db").string(), sqlite_query};
    std::vector<std::string> postgres_run = {"export", server.SocketUri(), postgres_query};
    sqlite_run.insert(sqlite_run.end(), mode.begin(), mode.end());
    postgres_run.insert(postgres_run.end(), mode.begin(), mode.end());
    const std::string from_sqlite = RunTool(sqlite_run, dir);
    const std::string from_postgres = RunTool(postgres_run, dir);
    ASSERT_NE(from_sqlite.find("<label>"), std::string::npos) << from_sqlite;
    const bool classic = std::find(mode.begin(), mode.end(), "--raw") != mode.end() ||
                         std::find(mode.begin(), mode.end(), "classic") != mode.end();
    EXPECT_EQ(from_postgres, classic ? WithServerDateForms(from_sqlite) : from_sqlite);
    if (classic) continue;
    // Each source's document validates against the schema of its own export.
    for (std::vector<std::string> run : {sqlite_run, postgres_run}) {
      SCOPED_TRACE(run[1]);
      const std::string schema_path = (dir / "doc.xsd").string();
      run.insert(run.end(), {"--schema", schema_path});
      const std::string document = RunTool(run, dir);
      const std::string schema = ReadFile(schema_path);
      const auto result = testing::ValidateAgainstSchema(schema, document);
      EXPECT_TRUE(result.schema_ok && result.valid) << result.messages << schema;
    }
  }

  testing::Execute(admin.get(), "DROP TABLE " + table);
}

}  // namespace
}  // namespace vornet
