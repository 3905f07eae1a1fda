// The same table loaded into SQLite, the test PostgreSQL server and the test
// MariaDB server gives the same document from `vornet export`, read natively
// and through each database's ODBC driver, in every mode, but for the
// exceptions that the README's type tables name, each stated below where it
// applies.
#include <gtest/gtest.h>
#include <mysql.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mariadb/mariadb_fixture.h"
#include "odbc/odbc_fixture.h"
#include "postgres/postgres_server.h"
#include "schema_validation.h"
#include "sqlite/sqlite_fixture.h"
#include "vornet.h"

namespace vornet {
namespace {

using testing::MariadbOption;
using testing::MariadbServerInfo;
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

// Loads the rows into a new MariaDB table of the given name; BOOLEAN is
// TINYINT(1) there.
void LoadMariadb(const std::string& table) {
  MYSQL* connection = mysql_init(nullptr);
  const std::string option_file = MariadbServerInfo()["MARIADB_OPTION_FILE"];
  mysql_optionsv(connection, MYSQL_READ_DEFAULT_FILE, option_file.c_str());
  mysql_optionsv(connection, MYSQL_READ_DEFAULT_GROUP, "client");
  mysql_optionsv(connection, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  ASSERT_NE(mysql_real_connect(connection, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0),
            nullptr)
      << mysql_error(connection);
  const auto execute = [connection](const std::string& sql) {
    EXPECT_EQ(mysql_real_query(connection, sql.data(), sql.size()), 0)
        << sql << ": " << mysql_error(connection);
  };
  execute("DROP TABLE IF EXISTS " + table);
  execute("CREATE TABLE " + table +
          " (k INT, id INT, big BIGINT, dbl DOUBLE, amount DECIMAL(12,2), label TEXT, day DATE,"
          " at DATETIME, flag BOOLEAN, data BLOB) CHARACTER SET utf8mb4");
  for (std::size_t k = 0; k < Rows().size(); ++k) {
    std::string insert = "INSERT INTO " + table + " VALUES (" + std::to_string(k);
    const Row& row = Rows()[k];
    for (std::size_t i = 0; i < row.size(); ++i) {
      insert += ", ";
      if (!row[i]) {
        insert += "NULL";
      } else if (i == 8) {
        insert += "X'" + *row[i] + "'";
      } else {
        std::string escaped(row[i]->size() * 2 + 1, '\0');
        escaped.resize(
            mysql_real_escape_string(connection, escaped.data(), row[i]->data(), row[i]->size()));
        insert += "'" + escaped + "'";
      }
    }
    execute(insert + ")");
  }
  mysql_close(connection);
}

// Runs each statement on the test MariaDB server, each one expected to work.
void ExecuteOnMariadb(const std::vector<std::string>& statements) {
  MYSQL* connection = mysql_init(nullptr);
  const std::string option_file = MariadbServerInfo()["MARIADB_OPTION_FILE"];
  mysql_optionsv(connection, MYSQL_READ_DEFAULT_FILE, option_file.c_str());
  mysql_optionsv(connection, MYSQL_READ_DEFAULT_GROUP, "client");
  if (mysql_real_connect(connection, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0)) {
    for (const std::string& sql : statements) {
      EXPECT_EQ(mysql_real_query(connection, sql.data(), sql.size()), 0)
          << sql << ": " << mysql_error(connection);
    }
  } else {
    ADD_FAILURE() << mysql_error(connection);
  }
  mysql_close(connection);
}

void DropMariadbTable(const std::string& table) { ExecuteOnMariadb({"DROP TABLE " + table}); }

std::string RunTool(const std::vector<std::string>& arguments, const TempDir& dir) {
  std::string command = VORNET_TOOL_PATH;
  for (const std::string& argument : arguments) command += " '" + argument + "'";
  const std::filesystem::path out = dir / "doc.xml";
  command += " -o '" + out.string() + "' </dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return ReadFile(out);
}

// Replaces every occurrence of one text in a document by another.
std::string Replaced(std::string document, const std::string& from, const std::string& to) {
  for (std::size_t at = document.find(from); at != std::string::npos;
       at = document.find(from, at + to.size())) {
    document.replace(at, from.size(), to);
  }
  return document;
}

// One way of reading the data set: the tool's SOURCE and query, and how the
// document it gives differs from the one that every backend agrees on, in
// the classic value forms or the xsd ones.
struct Path {
  std::string name;
  std::string source;
  std::string query;
  std::function<std::string(std::string document, bool classic)> exceptions;
};

std::string NoException(std::string document, bool) { return document; }

// The tool's SOURCE for the test MariaDB server, read natively (the password
// comes from MYSQL_PWD), and for the test PostgreSQL server through its driver.
std::string MariadbSource() {
  return "mysql://" + MariadbOption("user") + "@localhost/" + MariadbOption("database") +
         "?socket=" + MariadbServerInfo()["MARIADB_SOCKET"];
}

std::string PostgresOdbcSource(const PostgresServer& server) {
  return "odbc:DRIVER={VornetPostgreSQL};Servername=" + server.Value("PGHOST") +
         ";Port=" + server.Value("PGPORT") + ";Database=" + server.Value("PGDATABASE") +
         ";Username=" + server.Value("PGUSER");
}

// The servers write a decimal with its column's scale. SQLite keeps no scale
// at all, and the ODBC classic forms write the Decimal's own conversion, so
// those paths write the amounts of numeric(12,2) without the fraction's
// trailing zeros.
std::string WithColumnScale(std::string document) {
  for (const auto& [open, close] :
       {std::pair{"<amount>", "</amount>"}, std::pair{"<amount><![CDATA[", "]]></amount>"}}) {
    for (const auto& [written, scaled] : {std::pair{"-0.5", "-0.50"}, std::pair{"100", "100.00"}}) {
      document = Replaced(document, std::string(open) + written + close,
                          std::string(open) + scaled + close);
    }
  }
  return document;
}

TEST(Differential, EveryBackendAndDriverGivesTheSameDocument) {
  const PostgresServer& server = PostgresServer::Get();
  ASSERT_TRUE(server.ok()) << server.problem();
  testing::UseTestDrivers();
  ::setenv("MYSQL_PWD", MariadbOption("password").c_str(), 1);
  const testing::Connection admin = testing::ConnectToTestServer();
  ASSERT_NE(admin, nullptr);
  const std::string table = "differential_" + std::to_string(::getpid());
  LoadPostgres(admin.get(), table);
  LoadMariadb(table);
  TempDir dir;
  LoadSqlite(dir / "t.db");
  const std::string select = std::string("SELECT ") + kColumns + " FROM ";

  const std::vector<Path> paths = {
      // The reference: PostgreSQL read natively.
      {"postgresql", server.SocketUri(), select + table + " ORDER BY k", NoException},
      // SQLite's date columns hold text, written as it stands; the servers'
      // dates are dates, written in the conversion's date form.
      // In the xsd forms the date text of a date column is written as a date.
      {"sqlite", (dir / "t.db").string(), select + "t ORDER BY k",
       [](std::string document, bool classic) {
         return WithColumnScale(classic ? WithServerDateForms(std::move(document)) : document);
       }},
      // The native MariaDB source keeps a decimal's scale as the server
      // writes it, as the PostgreSQL source does.
      {"mariadb", MariadbSource(), select + table + " ORDER BY k", NoException},
      // The SQLite driver reports the declared types, so its dates are dates;
      // it hands doubles on to 15 significant digits, which the xsd forms'
      // shortest exact text shows for the double that needs 17.
      {"odbc sqlite", "odbc:DRIVER={VornetSQLite};Database=" + (dir / "t.db").string(),
       select + "t ORDER BY k",
       [](std::string document, bool classic) {
         return WithColumnScale(
             classic ? document
                     : Replaced(std::move(document), "-1E-300", "-1.0000000000000002E-300"));
       }},
      // The MariaDB driver reports BOOLEAN, which is TINYINT(1), as a
      // TINYINT, so the flags are the numbers 1 and 0; its decimals are as
      // the PostgreSQL driver's.
      {"odbc mariadb", "odbc:" + testing::MariadbOdbcConnection(), select + table + " ORDER BY k",
       [](std::string document, bool classic) {
         const char* true_text = classic ? "True" : "true";
         const char* false_text = classic ? "False" : "false";
         for (const auto& [number, boolean] :
              {std::pair{"1", true_text}, std::pair{"0", false_text}}) {
           for (const auto& [open, close] :
                {std::pair{"<flag>", "</flag>"}, std::pair{"<flag><![CDATA[", "]]></flag>"}}) {
             document = Replaced(document, std::string(open) + number + close,
                                 std::string(open) + boolean + close);
           }
         }
         return classic ? WithColumnScale(std::move(document)) : document;
       }},
      {"odbc postgresql", PostgresOdbcSource(server), select + table + " ORDER BY k",
       // The driver's digits keep the scale in the xsd forms; the classic
       // forms write the Decimal's own conversion.
       [](std::string document, bool classic) {
         return classic ? WithColumnScale(std::move(document)) : document;
       }},
  };

  // The tool's document, in each of its modes: markup with the xsd forms
  // (the default), with the classic forms, the builder's raw lines, CDATA.
  const std::vector<std::vector<std::string>> kModes = {
      {}, {"--null", "nil"}, {"--values", "classic"}, {"--raw"}, {"--cdata"}, {"--raw", "--cdata"}};
  for (const auto& mode : kModes) {
    const std::string mode_name =
        mode.empty() ? "markup" : mode[0] + (mode.size() > 1 ? " " + mode[1] : "");
    SCOPED_TRACE(mode_name);
    const bool classic = std::find(mode.begin(), mode.end(), "--raw") != mode.end() ||
                         std::find(mode.begin(), mode.end(), "classic") != mode.end();
    std::string reference;
    for (const Path& path : paths) {
      SCOPED_TRACE(path.name);
      std::vector<std::string> run = {"export", path.source, path.query};
      run.insert(run.end(), mode.begin(), mode.end());
      const std::string document = path.exceptions(RunTool(run, dir), classic);
      if (reference.empty()) {
        reference = document;
        ASSERT_NE(reference.find("<label>"), std::string::npos) << reference;
      } else {
        EXPECT_EQ(document, reference);
      }
      if (classic) continue;
      // Each path's document validates against the schema of its own export.
      const std::string schema_path = (dir / "doc.xsd").string();
      run.insert(run.end(), {"--schema", schema_path});
      const std::string schema_document = RunTool(run, dir);
      const std::string schema = ReadFile(schema_path);
      const auto result = testing::ValidateAgainstSchema(schema, schema_document);
      EXPECT_TRUE(result.schema_ok && result.valid) << result.messages << schema;
    }
  }

  testing::Execute(admin.get(), "DROP TABLE " + table);
  DropMariadbTable(table);
}

// Decimals keep their digits and scale on every server path: a
// numeric(10,4) column, and a numeric(40,5) one whose values are too long for
// a Decimal, so they stay text and the schema types them with longDecimal.
constexpr const char* kDecimalColumns = "scaled, wide";

const std::vector<Row>& DecimalRows() {
  static const std::vector<Row> rows = {
      {"14.2300", "12345678901234567890123456789012345.12345"},
      {"65827.0000", "-12345678901234567890123456789012345.12345"},
      {"-0.5000", "0.00000"},
      {"0.0000", std::nullopt},
  };
  return rows;
}

// The VALUES list of the rows, each keyed by its position, for either server.
std::string DecimalValues() {
  std::string values;
  for (std::size_t k = 0; k < DecimalRows().size(); ++k) {
    values += (k == 0 ? "(" : ", (") + std::to_string(k);
    for (const auto& value : DecimalRows()[k]) values += ", " + value.value_or("NULL");
    values += ")";
  }
  return values;
}

// The ODBC classic forms write the Decimal's own conversion, which drops the
// fraction's trailing zeros; the 40-digit values are no Decimal and keep
// the driver's digits in both forms.
std::string WithDecimalScale(std::string document) {
  for (const auto& [converted, scaled] :
       {std::pair{"<scaled>14.23</scaled>", "<scaled>14.2300</scaled>"},
        std::pair{"<scaled>65827</scaled>", "<scaled>65827.0000</scaled>"},
        std::pair{"<scaled>-0.5</scaled>", "<scaled>-0.5000</scaled>"},
        std::pair{"<scaled>0</scaled>", "<scaled>0.0000</scaled>"},
        std::pair{"<wide>0</wide>", "<wide>0.00000</wide>"}}) {
    document = Replaced(std::move(document), converted, scaled);
  }
  return document;
}

TEST(Differential, DecimalsKeepTheirDigitsAndScaleOnEveryServerPath) {
  const PostgresServer& server = PostgresServer::Get();
  ASSERT_TRUE(server.ok()) << server.problem();
  testing::UseTestDrivers();
  ::setenv("MYSQL_PWD", MariadbOption("password").c_str(), 1);
  const testing::Connection admin = testing::ConnectToTestServer();
  ASSERT_NE(admin, nullptr);
  const std::string table = "decimals_" + std::to_string(::getpid());
  testing::Execute(admin.get(), "CREATE TABLE " + table +
                                    " (k integer, scaled numeric(10,4), wide numeric(40,5))");
  testing::Execute(admin.get(), "INSERT INTO " + table + " VALUES " + DecimalValues());
  ExecuteOnMariadb({"CREATE TABLE " + table + " (k INT, scaled DECIMAL(10,4), wide DECIMAL(40,5))",
                    "INSERT INTO " + table + " VALUES " + DecimalValues()});
  TempDir dir;
  const std::string query =
      std::string("SELECT ") + kDecimalColumns + " FROM " + table + " ORDER BY k";
  const auto odbc_classic = [](std::string document, bool classic) {
    return classic ? WithDecimalScale(std::move(document)) : document;
  };
  const std::vector<Path> paths = {
      {"postgresql", server.SocketUri(), query, NoException},
      {"mariadb", MariadbSource(), query, NoException},
      {"odbc postgresql", PostgresOdbcSource(server), query, odbc_classic},
      {"odbc mariadb", "odbc:" + testing::MariadbOdbcConnection(), query, odbc_classic},
  };

  const std::vector<std::vector<std::string>> kModes = {{}, {"--values", "classic"}, {"--raw"}};
  for (const auto& mode : kModes) {
    SCOPED_TRACE(mode.empty() ? "markup" : mode[0]);
    const bool classic = !mode.empty();
    std::string reference;
    std::string reference_schema;
    for (const Path& path : paths) {
      SCOPED_TRACE(path.name);
      std::vector<std::string> run = {"export", path.source, path.query};
      run.insert(run.end(), mode.begin(), mode.end());
      const std::string document = path.exceptions(RunTool(run, dir), classic);
      if (reference.empty()) {
        // Every value as the server wrote it, scale and all 40 digits kept.
        reference = document;
        for (const Row& row : DecimalRows()) {
          for (const auto& value : row) {
            if (!value) continue;
            EXPECT_NE(reference.find(">" + *value + "<"), std::string::npos) << *value;
          }
        }
      } else {
        EXPECT_EQ(document, reference);
      }
      if (classic) continue;
      // The schemas agree too, and each one validates its own document.
      const std::string schema_path = (dir / "doc.xsd").string();
      run.insert(run.end(), {"--schema", schema_path});
      const std::string schema_document = RunTool(run, dir);
      const std::string schema = ReadFile(schema_path);
      if (reference_schema.empty()) {
        reference_schema = schema;
        EXPECT_NE(schema.find("longDecimal"), std::string::npos) << schema;
      } else {
        EXPECT_EQ(schema, reference_schema);
      }
      EXPECT_EQ(schema_document, reference);
      const auto result = testing::ValidateAgainstSchema(schema, schema_document);
      EXPECT_TRUE(result.schema_ok && result.valid) << result.messages << schema;
    }
  }

  testing::Execute(admin.get(), "DROP TABLE " + table);
  DropMariadbTable(table);
}

}  // namespace
}  // namespace vornet
