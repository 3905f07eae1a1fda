// The read-only guard of MariadbRecordset: statements that write, run as
// root and as an ordinary user, are refused and leave the server as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/errors.h"
#include "common/field_text.h"
#include "mariadb/mariadb_admin.h"
#include "mariadb/mariadb_fixture.h"
#include "vornet/recordset/mariadb_recordset.h"
#include "recordset/mariadb_statement_kind.h"
#include "vornet/recordset/recordset_errors.h"

namespace vornet {
namespace {

using testing::ErrorOf;
using testing::FieldText;
using testing::MariadbOption;
using testing::MariadbServerInfo;
using testing::RootMariadbLogin;
using testing::RunAsRoot;

TEST(MariadbStatementKind, FromTheFirstKeyword) {
  using Kind = MariadbStatementKind;
  const struct {
    const char* sql;
    Kind kind;
  } kCases[] = {
      {"SELECT 1", Kind::kQuery},
      {"  \n\tselect 1", Kind::kQuery},
      {"((SELECT 1) UNION (SELECT 2))", Kind::kQuery},
      {"/* a note */ WITH a AS (SELECT 1) SELECT * FROM a", Kind::kQuery},
      {"-- a note\n# another\nVALUES (1)", Kind::kQuery},
      {"EXPLAIN SELECT 1", Kind::kQuery},
      {"desc victim", Kind::kQuery},
      {"show processlist", Kind::kShow},
      {"SELECTED", Kind::kOther},
      {"SET STATEMENT tx_read_only=0 FOR SELECT 1", Kind::kOther},
      {"/*! DROP TABLE victim */", Kind::kOther},
      {"/*M!100000 SELECT 1 */", Kind::kOther},
      {"/* never closed SELECT 1", Kind::kOther},
      {"--SELECT", Kind::kOther},
      {"ANALYZE TABLE victim", Kind::kOther},
      {"CALL prw()", Kind::kOther},
      {"SELECT 1 INTO @x", Kind::kOther},
      {"select * from victim into outfile '/tmp/x'", Kind::kOther},
      {"SELECT 1 /*! INTO DUMPFILE '/tmp/x' */", Kind::kOther},
      {"SELECT 'a\\' INTO @x -- '", Kind::kOther},  // with NO_BACKSLASH_ESCAPES
      {"SELECT 'into', `into`, \"into\", @into /* into */ -- into", Kind::kQuery},
      {"SELECT 'it''s' AS intolerant", Kind::kQuery},
      {"", Kind::kOther},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(KindOfStatement(c.sql), c.kind) << c.sql;
  }
}

class MariadbReadOnly : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RunAsRoot("CREATE USER IF NOT EXISTS 'ordinary'@'localhost' IDENTIFIED BY '" +
              OrdinaryPassword() + "'");
    RunAsRoot("GRANT ALL ON " + MariadbOption("database") + ".* TO 'ordinary'@'localhost'");
  }

  // Made from the test server's own password, made up when it started, so
  // that every test of the run gives the same.
  static std::string OrdinaryPassword() { return MariadbOption("password") + "-ordinary"; }

  static MariadbLogin OrdinaryLogin() {
    MariadbLogin login;
    login.unix_socket = MariadbServerInfo()["MARIADB_SOCKET"];
    login.user = "ordinary";
    login.password = OrdinaryPassword();
    login.database = MariadbOption("database");
    return login;
  }
};

// Every statement that wrote through earlier forms of the guard, and the
// ways around it: each is refused, by the recordset (3251) or by the
// server (its own usage error), and nothing it would change has changed.
TEST_F(MariadbReadOnly, StatementsThatWriteAreRefusedAsRootAndAsAnOrdinaryUser) {
  // The server's own temporary folder, which it can write.
  const std::string files = MariadbServerInfo()["MARIADB_DIR"] + "/tmp/";
  const std::string max_connections = RunAsRoot("SELECT @@GLOBAL.max_connections");
  const std::string statements[] = {
      "SET STATEMENT tx_read_only=0 FOR DROP TABLE victim",
      "SET STATEMENT tx_read_only=0 FOR CREATE USER 'made'@'localhost'",
      "SET STATEMENT tx_read_only=0 FOR GRANT ALL ON *.* TO 'ordinary'@'localhost'",
      "SET STATEMENT tx_read_only=0 FOR TRUNCATE victim",
      "SET STATEMENT tx_read_only=0 FOR LOCK TABLES victim WRITE",
      "SET STATEMENT tx_read_only=0 FOR SELECT fw()",
      "DROP TABLE victim",
      "/*!DROP TABLE victim*/",
      "EXECUTE IMMEDIATE 'DROP TABLE victim'",
      "SELECT fw()",
      "CALL prw()",
      "OPTIMIZE TABLE victim",
      "ANALYZE TABLE victim PERSISTENT FOR ALL",
      "SET GLOBAL max_connections = 77",
      "SET GLOBAL event_scheduler = ON",
      "SELECT 1 INTO OUTFILE '" + files + "outfile'",
      "SELECT id FROM victim INTO DUMPFILE '" + files + "dumpfile'",
      "SELECT id INTO @taken FROM victim",
      "FLUSH PRIVILEGES",
      "PURGE BINARY LOGS BEFORE NOW()",
      "SHUTDOWN",
  };
  for (const MariadbLogin& login : {RootMariadbLogin(), OrdinaryLogin()}) {
    for (const std::string& sql : statements) {
      SCOPED_TRACE(login.user + ": " + sql);
      MariadbRecordset recordset(login, sql);
      const XmlError error = ErrorOf([&] { recordset.Open(); });
      EXPECT_TRUE(error.Number() == kNotAQuery || error.Category() == ErrorCategory::kUsage)
          << error;
      EXPECT_EQ(recordset.State(), adStateClosed);
    }
  }
  EXPECT_EQ(RunAsRoot("SELECT GROUP_CONCAT(id) FROM victim"), "1");
  EXPECT_EQ(RunAsRoot("SELECT COUNT(*) FROM mysql.user WHERE user = 'made'"), "0");
  EXPECT_EQ(RunAsRoot("SELECT COUNT(*) FROM information_schema.USER_PRIVILEGES "
                      "WHERE GRANTEE = '''ordinary''@''localhost''' AND PRIVILEGE_TYPE <> 'USAGE'"),
            "0");
  EXPECT_EQ(RunAsRoot("SELECT @@GLOBAL.max_connections"), max_connections);
  EXPECT_EQ(RunAsRoot("SELECT @@GLOBAL.event_scheduler"), "OFF");
  EXPECT_FALSE(std::filesystem::exists(files + "outfile"));
  EXPECT_FALSE(std::filesystem::exists(files + "dumpfile"));
  // The server still answers.
  EXPECT_EQ(RunAsRoot("SELECT 'up'"), "up");
}

// Reads that the guard lets through, SHOW among them, which the server
// describes without columns until it runs.
TEST_F(MariadbReadOnly, ReadsRun) {
  for (const char* sql : {"SHOW PROCESSLIST", "SHOW TABLES", "/* note */ (SELECT 1)",
                          "WITH a AS (SELECT 2) SELECT * FROM a", "EXPLAIN SELECT * FROM victim",
                          "DESCRIBE victim", "VALUES (3)"}) {
    SCOPED_TRACE(sql);
    MariadbRecordset recordset(OrdinaryLogin(), std::string_view(sql));
    recordset.Open();
    EXPECT_GT(recordset.FieldCount(), 0);
    EXPECT_FALSE(recordset.Eof());
  }
}

TEST_F(MariadbReadOnly, SuperuserIsTheLoginWithSuper) {
  MariadbRecordset root(RootMariadbLogin(), std::string_view("SELECT 1"));
  EXPECT_FALSE(root.ConnectedAsSuperuser());  // closed
  root.Open();
  EXPECT_TRUE(root.ConnectedAsSuperuser());
  MariadbRecordset ordinary(OrdinaryLogin(), std::string_view("SELECT 1"));
  ordinary.Open();
  EXPECT_FALSE(ordinary.ConnectedAsSuperuser());
  // A grantee's quotes are the server's own, whatever the name holds.
  RunAsRoot("CREATE USER IF NOT EXISTS 'o''super'@'localhost' IDENTIFIED BY '" +
            OrdinaryPassword() + "'");
  RunAsRoot("GRANT SUPER ON *.* TO 'o''super'@'localhost'");
  RunAsRoot("GRANT SELECT ON " + MariadbOption("database") + ".* TO 'o''super'@'localhost'");
  MariadbLogin quoted = OrdinaryLogin();
  quoted.user = "o'super";
  MariadbRecordset with_quote(quoted, std::string_view("SELECT 1"));
  with_quote.Open();
  EXPECT_TRUE(with_quote.ConnectedAsSuperuser());
}

}  // namespace
}  // namespace vornet
