// SqliteRecordset's bind parameters: values bound as text, never spliced,
// onto positional and named parameters, and every mismatch between the
// values given and the statement refused before the statement runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/errors.h"
#include "vornet/recordset/sqlite_recordset.h"
#include "sqlite/sqlite_fixture.h"
#include "vornet/vornet.h"

namespace vornet {
namespace {

using testing::CreateDatabase;
using testing::ErrorOf;
using testing::TempDir;

// A value without a name is positional. The value has its own optional: std::nullopt binds SQL
// NULL, while an empty string binds an empty text, a difference the "null" and "empty is not null"
// cases check.
QueryParameter At(std::optional<std::string> value) { return {std::nullopt, std::move(value)}; }
// The name carries its prefix character, as in ":v", "@v" or "$v"; a bare "a" does not match the
// statement's :a and is refused.
QueryParameter Named(std::string name, std::optional<std::string> value) {
  return {std::move(name), std::move(value)};
}

class SqliteParametersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The doubled quote in row 3 is SQL escaping, so the stored name is x');-- and the "quotes"
    // case can look it up by exactly that text.
    CreateDatabase(path_,
                   "CREATE TABLE t(id INTEGER, name TEXT);"
                   "INSERT INTO t VALUES(1, 'one'), (2, 'two'), (3, 'x'');--');");
  }

  // Only the parameters are set; every other option keeps its default.
  SourceOptions With(std::vector<QueryParameter> parameters) {
    SourceOptions options;
    options.parameters = std::move(parameters);
    return options;
  }

  // The values of the first column, one per row, "NULL" for a null.
  std::vector<std::string> Column(const std::string& sql, std::vector<QueryParameter> parameters) {
    SqliteRecordset recordset(path_.string(), sql, With(std::move(parameters)));
    recordset.Open();
    std::vector<std::string> values;
    // Open leaves the cursor on the first row, so each row is read before MoveNext. A query
    // without rows skips the loop and gives an empty vector, which the "no affinity" case expects.
    for (; !recordset.Eof(); recordset.MoveNext()) {
      const Value value = recordset.FieldValue(0);
      values.push_back(value.IsNull() ? "NULL" : ToUtf8(ToText(value)));
    }
    return values;
  }

  // dir_ must stay declared before path_, whose initializer uses it: members are initialized in
  // declaration order.
  TempDir dir_;
  std::filesystem::path path_ = dir_ / "test.db";
};

TEST_F(SqliteParametersTest, ValuesAreBoundAsData) {
  // Spliced into a quoted literal, this text would end the literal and drop the table. Bound, it
  // comes back unchanged as the row, and the count after the loop still finds three rows.
  const std::string hostile = "'); DROP TABLE t; --";
  // Column reads the first column only, so "text until cast" checks just typeof; the sum in its
  // second column is left to the "cast" case. In "named and positional" the value "p" is given
  // first, yet :a takes "n" by name and the ? takes "p", hence "np". In "no affinity" no column is
  // involved, so the integer 1 never equals the text '1'.
  const struct {
    const char* label;
    std::string sql;
    std::vector<QueryParameter> parameters;
    std::vector<std::string> rows;
  } kCases[] = {
      {"positional", "SELECT ? || '-' || ?", {At("a"), At("b")}, {"a-b"}},
      // ?NNN takes value NNN, whatever order the statement names them in.
      {"numbered", "SELECT ?2 || ?1 || ?2", {At("a"), At("b")}, {"bab"}},
      {"colon", "SELECT :v || :v", {Named(":v", "x")}, {"xx"}},
      {"at", "SELECT @v", {Named("@v", "x")}, {"x"}},
      {"dollar", "SELECT $v", {Named("$v", "x")}, {"x"}},
      {"named and positional", "SELECT :a || ?", {At("p"), Named(":a", "n")}, {"np"}},
      {"null", "SELECT ? IS NULL", {At(std::nullopt)}, {"1"}},
      {"empty is not null", "SELECT ? IS NULL", {At("")}, {"0"}},
      {"text until cast",
       "SELECT typeof(?), CAST(? AS INTEGER) + 1",
       {At("41"), At("41")},
       {"text"}},
      {"cast", "SELECT CAST(? AS INTEGER) + 1", {At("41")}, {"42"}},
      // A text parameter meets an INTEGER column through its affinity.
      {"affinity", "SELECT name FROM t WHERE id = ?", {At("2")}, {"two"}},
      {"no affinity", "SELECT 1 WHERE 1 = ?", {At("1")}, {}},
      {"quotes", "SELECT id FROM t WHERE name = ?", {At("x');--")}, {"3"}},
      {"semicolon and comment", "SELECT ?", {At("a; -- b")}, {"a; -- b"}},
      {"injection", "SELECT ?", {At(hostile)}, {hostile}},
      {"many rows", "SELECT id FROM t WHERE id >= ? ORDER BY id", {At("2")}, {"2", "3"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Column(c.sql, c.parameters), c.rows);
  }
  // The table is still there, all of it.
  EXPECT_EQ(Column("SELECT count(*) FROM t", {}), std::vector<std::string>{"3"});
}

TEST_F(SqliteParametersTest, ParametersThatDoNotFitAreRefusedBeforeTheStatementRuns) {
  // Named parameters are left out of a positional count: "SELECT :a, ?" has two parameters, but
  // once :a is given by name the message speaks of one positional parameter.
  const struct {
    const char* label;
    std::string sql;
    std::vector<QueryParameter> parameters;
    const char* what;
  } kCases[] = {
      {"none given",
       "SELECT id FROM t WHERE name = ?",
       {},
       "the statement takes 1 parameter; 0 were given"},
      {"too few", "SELECT ?, ?", {At("a")}, "the statement takes 2 parameters; 1 was given"},
      {"too many", "SELECT ?", {At("a"), At("b")}, "the statement takes 1 parameter; 2 were given"},
      // SQLite cannot tell a number that ?NNN skipped from a ?, so ?3 takes
      // three values.
      {"numbered with a gap",
       "SELECT ?1, ?3",
       {At("a"), At("b")},
       "the statement takes 3 parameters; 2 were given"},
      {"statement has none",
       "SELECT 1",
       {Named(":a", "x")},
       "the statement takes no parameters; 1 was given"},
      {"unknown name", "SELECT :a", {Named(":b", "x")}, "the statement has no parameter named :b"},
      {"name without its prefix",
       "SELECT :a",
       {Named("a", "x")},
       "the statement has no parameter named a"},
      {"name missing",
       "SELECT :a, :b",
       {Named(":a", "x")},
       "no value was given for the parameter :b"},
      {"name twice",
       "SELECT :a",
       {Named(":a", "x"), Named(":a", "y")},
       "the parameter :a is given twice"},
      {"positional besides names",
       "SELECT :a, ?",
       {Named(":a", "x")},
       "the statement takes 1 positional parameter; 0 were given"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    // Each case gets a fresh recordset, so a refused Open cannot influence the next case.
    SqliteRecordset recordset(path_.string(), c.sql, With(c.parameters));
    const XmlError error = ErrorOf([&] { recordset.Open(); });
    EXPECT_EQ(error, ParameterError(c.what));
    EXPECT_EQ(error.Category(), ErrorCategory::kUsage);
    // A refused Open must leave the recordset closed, not half open.
    EXPECT_EQ(recordset.State(), adStateClosed);
  }
}

// Running the query again must keep the bound values. SQLite treats an unbound parameter as NULL,
// and id >= NULL matches no row, so lost values would leave no row to read after MoveFirst.
TEST_F(SqliteParametersTest, MoveFirstRunsAgainWithTheSameValues) {
  SqliteRecordset recordset(path_.string(), "SELECT id FROM t WHERE id >= ? ORDER BY id",
                            With({At("2")}));
  recordset.Open();
  // The query matches ids 2 and 3: the first MoveNext reaches 3, the second passes the end, so
  // MoveFirst starts from an exhausted cursor.
  recordset.MoveNext();
  recordset.MoveNext();
  ASSERT_TRUE(recordset.Eof());
  recordset.MoveFirst();
  EXPECT_EQ(recordset.FieldValue(0).integer(), 2);
  // And so does the builder, which walks it twice.
  auto bound = std::make_shared<SqliteRecordset>(path_.string(), "SELECT name FROM t WHERE id = ?",
                                                 With({At("1")}));
  // The recordset is handed over without an Open call here, and both AddRecordset calls must yield
  // the same single row.
  clsVornet builder;
  builder.CurrentRecordset(bound);
  builder.AddRecordset(u"a", u"r");
  builder.AddRecordset(u"b", u"r");
  EXPECT_EQ(builder.XML(), Text(clsVornet::DeclarationLine()) +
                               u"<a>\r\n<r>\r\n<name>one</name>\r\n</r>\r\n</a>\r\n"
                               u"<b>\r\n<r>\r\n<name>one</name>\r\n</r>\r\n</b>\r\n");
}

}  // namespace
}  // namespace vornet
