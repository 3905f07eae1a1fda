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
#include "vornet/vornet.h"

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

// MariaDB quotes an identifier with backquotes, the others with double
// quotes; the queries are written with double quotes.
std::string ForMariadb(std::string query) {
  std::replace(query.begin(), query.end(), '"', '`');
  return query;
}

// The rows of Rows() in a SQLite file, a table of the test PostgreSQL server
// and one of the test MariaDB server (dropped again at the end), and each
// way of reading them with one select list, ordered by k.
class LoadedTable {
 public:
  explicit LoadedTable(const TempDir& dir)
      : server_(PostgresServer::Get()),
        dir_(dir),
        table_("differential_" + std::to_string(::getpid())) {
    if (!server_.ok()) {
      problem_ = server_.problem();
      return;
    }
    testing::UseTestDrivers();
    ::setenv("MYSQL_PWD", MariadbOption("password").c_str(), 1);
    admin_ = testing::ConnectToTestServer();
    if (admin_ == nullptr) {
      problem_ = "no connection to the test PostgreSQL server";
      return;
    }
    LoadPostgres(admin_.get(), table_);
    LoadMariadb(table_);
    LoadSqlite(dir / "t.db");
  }
  LoadedTable(const LoadedTable&) = delete;
  LoadedTable& operator=(const LoadedTable&) = delete;
  ~LoadedTable() {
    if (admin_ == nullptr) return;
    testing::Execute(admin_.get(), "DROP TABLE " + table_);
    DropMariadbTable(table_);
  }

  bool ok() const { return admin_ != nullptr; }
  // Why the table could not be loaded.
  const std::string& problem() const { return problem_; }

  std::vector<Path> Paths(const std::string& columns) const {
    const std::string select = "SELECT " + columns + " FROM ";
    const std::string on_server = select + table_ + " ORDER BY k";
    const std::string in_file = select + "t ORDER BY k";
    return {
        // The reference: PostgreSQL read natively.
        {"postgresql", server_.SocketUri(), on_server, NoException},
        // SQLite's date columns hold text, written as it stands; the servers'
        // dates are dates, written in the conversion's date form.
        // In the xsd forms the date text of a date column is written as a date.
        {"sqlite", (dir_ / "t.db").string(), in_file,
         [](std::string document, bool classic) {
           return WithColumnScale(classic ? WithServerDateForms(std::move(document)) : document);
         }},
        // The native MariaDB source keeps a decimal's scale as the server
        // writes it, as the PostgreSQL source does.
        {"mariadb", MariadbSource(), ForMariadb(on_server), NoException},
        // The SQLite driver reports the declared types, so its dates are dates;
        // it hands doubles on to 15 significant digits, which the xsd forms'
        // shortest exact text shows for the double that needs 17.
        {"odbc sqlite", "odbc:DRIVER={VornetSQLite};Database=" + (dir_ / "t.db").string(), in_file,
         [](std::string document, bool classic) {
           return WithColumnScale(
               classic ? document
                       : Replaced(std::move(document), "-1E-300", "-1.0000000000000002E-300"));
         }},
        // The MariaDB driver reports BOOLEAN, which is TINYINT(1), as a
        // TINYINT, so the flags are the numbers 1 and 0; its decimals are as
        // the PostgreSQL driver's.
        {"odbc mariadb", "odbc:" + testing::MariadbOdbcConnection(), ForMariadb(on_server),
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
        {"odbc postgresql", PostgresOdbcSource(server_), on_server,
         // The driver's digits keep the scale in the xsd forms; the classic
         // forms write the Decimal's own conversion.
         [](std::string document, bool classic) {
           return classic ? WithColumnScale(std::move(document)) : document;
         }},
    };
  }

 private:
  const PostgresServer& server_;
  const TempDir& dir_;
  const std::string table_;
  testing::Connection admin_;
  std::string problem_;
};

// Runs the tool over every path with the options in each mode: each
// document, once its path's exceptions are applied, equal to the first
// path's, which holds the marker; and in a mode that a schema describes
// (the xsd forms), the same document again with --schema, valid against the
// schema of its own export.
void ExpectEveryPathAgrees(const std::vector<Path>& paths, const std::vector<std::string>& options,
                           const std::vector<std::vector<std::string>>& modes,
                           const std::string& marker, const TempDir& dir) {
  for (const auto& mode : modes) {
    std::string mode_name = "markup";
    for (const std::string& word : mode) mode_name += " " + word;
    SCOPED_TRACE(mode_name);
    const bool classic = std::find(mode.begin(), mode.end(), "--raw") != mode.end() ||
                         std::find(mode.begin(), mode.end(), "classic") != mode.end();
    std::string reference;
    for (const Path& path : paths) {
      SCOPED_TRACE(path.name);
      std::vector<std::string> run = {"export", path.source, path.query};
      run.insert(run.end(), options.begin(), options.end());
      run.insert(run.end(), mode.begin(), mode.end());
      const std::string document = path.exceptions(RunTool(run, dir), classic);
      if (reference.empty()) {
        reference = document;
        ASSERT_NE(reference.find(marker), std::string::npos) << reference;
      } else {
        EXPECT_EQ(document, reference);
      }
      if (classic) continue;
      const std::string schema_path = (dir / "doc.xsd").string();
      run.insert(run.end(), {"--schema", schema_path});
      const std::string schema_document = RunTool(run, dir);
      EXPECT_EQ(path.exceptions(schema_document, classic), reference);
      const std::string schema = ReadFile(schema_path);
      const auto result = testing::ValidateAgainstSchema(schema, schema_document);
      EXPECT_TRUE(result.schema_ok && result.valid) << result.messages << schema;
    }
  }
}

TEST(Differential, EveryBackendAndDriverGivesTheSameDocument) {
  TempDir dir;
  const LoadedTable table(dir);
  ASSERT_TRUE(table.ok()) << table.problem();
  // The tool's document, in each of its modes: markup with the xsd forms
  // (the default), with the classic forms, the builder's raw lines, CDATA.
  ExpectEveryPathAgrees(table.Paths(kColumns), {},
                        {{},
                         {"--null", "nil"},
                         {"--values", "classic"},
                         {"--raw"},
                         {"--cdata"},
                         {"--raw", "--cdata"}},
                        "<label>", dir);
}

// The shapes through every path: columns as attributes (the label's markup
// and quotes escaped for an attribute, a NULL leaving it out), paths that
// share a prefix, groups with keys, and rows of NULLs left out. The values
// that differ between sources (decimals' scale, doubles, flags) stay field
// elements, so that each path's exceptions apply as they stand.
TEST(Differential, EveryBackendAndDriverGivesTheSameShapedDocument) {
  TempDir dir;
  const LoadedTable table(dir);
  ASSERT_TRUE(table.ok()) << table.problem();
  constexpr const char* kPathColumns =
      "id AS \"@id\", label AS \"v/@label\", dbl AS \"v/dbl\", amount AS \"v/amount\", "
      "day AS \"when/day\", at AS \"when/at\", flag";
  const struct {
    const char* label;
    std::string columns;
    std::vector<std::string> shape;
    const char* marker;  // in the shape's document in every mode
  } kCases[] = {
      {"attributes",
       "id, big, label, day, at, amount, flag, data",
       {"--attributes", "id,big,label,day,at"},
       "<Row id='1' big='9007199254740993' label='Zoë &lt;b>&amp;amp;&lt;/b> € 😀 \"q\" "
       "&apos;a&apos;' day='2024-02-29' at='2024-02-29T13:45:00'>"},
      {"paths sharing a prefix",
       kPathColumns,
       {"--paths"},
       "<Row id='2'>\r\n<v label='plain'>\r\n<dbl>"},
      {"two levels of groups",
       "k - k % 2 AS pair, id, big, label, amount, dbl, flag",
       {"--group", "Pair:pair", "--group", "Item:id,big", "--attributes", "pair,id"},
       "<Pair pair='2'>\r\n<Item>\r\n<big"},
      {"a group of paths, rows of NULLs left out",
       std::string("k - k % 2 AS pair, ") + kPathColumns,
       {"--paths", "--group", "Pair:pair", "--attributes", "pair", "--skip-null-rows"},
       "<Pair pair='2'>\r\n<Row id='4'"},
      {"every column an attribute, rows of NULLs left out",
       "id, big, label, day",
       {"--attributes", "*", "--skip-null-rows"},
       "<Row id='2' big='-9223372036854775807'"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    ExpectEveryPathAgrees(table.Paths(c.columns), c.shape, {{}, {"--null", "nil"}, {"--cdata"}},
                          c.marker, dir);
  }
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
