// Shaped exports over SQLite: each shape's document read back with libxml2
// equals a tree that the test builds from the query's rows by its own
// grouping, and validates against the export's own schema; a property test
// over random keys, NULLs and LEFT JOIN gaps; paths compared whole; every
// refusal, naming its column or option.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "vornet/export/export_api.h"
#include "markup/xml_reader.h"
#include "schema_validation.h"
#include "sqlite/sqlite_fixture.h"
#include "tools/schema_export.h"
#include "tools/tool_runner.h"
#include "vornet/vornet.h"

namespace vornet {
namespace {

using testing::Element;
using testing::TempDir;
using Cell = std::optional<std::string>;

// Column i of names labels cell i of each row, and a cell without a value is an SQL NULL, so NULL
// and the empty text stay apart. ReadTable fills it straight from SQLite, without the exporter,
// and Model builds the expected tree from it.
struct Table {
  std::vector<std::string> names;
  std::vector<std::vector<Cell>> rows;
};

// The query's result as SQLite gives it, every value as its text.
Table ReadTable(const std::filesystem::path& database, const std::string& query) {
  Table table;
  sqlite3* db = nullptr;
  sqlite3_open_v2(database.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* statement = nullptr;
  // EXPECT and not ASSERT, because a fatal assertion returns void and this function has to return
  // a Table.
  EXPECT_EQ(sqlite3_prepare_v2(db, query.c_str(), -1, &statement, nullptr), SQLITE_OK);
  for (int i = 0; i < sqlite3_column_count(statement); ++i) {
    table.names.emplace_back(sqlite3_column_name(statement, i));
  }
  while (sqlite3_step(statement) == SQLITE_ROW) {
    std::vector<Cell> row;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      const auto* text = sqlite3_column_text(statement, i);
      // SQLite gives a null pointer for an SQL NULL but a valid pointer to "" for the empty text.
      // The text is copied here because the pointer does not outlive the next sqlite3_step.
      row.push_back(text == nullptr ? Cell() : Cell(reinterpret_cast<const char*>(text)));
    }
    table.rows.push_back(std::move(row));
  }
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return table;
}

// The document the shape should give, built from the rows: the test's own
// grouping of consecutive equal keys.
class Model {
 public:
  // Lays the columns out in levels_: one level for each group in order, then a last level "Row"
  // with each column that is no key. For kJoined with the groups Customer and Order the levels
  // hold the columns {0, 1}, {2, 3, 4} and {5, 6}.
  Model(const Table& table, const ShapeOptions& shape, NullMarkup nulls)
      : table_(table), shape_(shape), nulls_(nulls) {
    std::vector<bool> is_key(table.names.size(), false);
    for (const ShapeOptions::Group& group : shape.groups) {
      levels_.push_back({group.tag, {}});
      for (const std::string& key : group.keys) {
        levels_.back().columns.push_back(Index(key));
        is_key[Index(key)] = true;
      }
    }
    levels_.push_back({"Row", {}});
    // The Row level keeps the query's column order, whereas a group's level follows the order in
    // which the group lists its keys.
    for (std::size_t i = 0; i < table.names.size(); ++i) {
      if (!is_key[i]) levels_.back().columns.push_back(i);
    }
  }

  // Walks the rows once with a stack of the group elements still open. For each row it closes the
  // groups whose keys changed, decides how deep the row may be written, opens the missing groups
  // and appends the Row.
  Element Document() const {
    Element root;
    root.name = u"Recordset";
    const std::size_t groups = levels_.size() - 1;
    // Pointers into the tree being built. Appending to a children vector may move its elements,
    // but a new element at some level is added after the stack has been cut to the levels above
    // it, so no pointer into that vector remains.
    std::vector<Element*> open;
    std::vector<std::vector<Cell>> open_keys;
    for (const std::vector<Cell>& row : table_.rows) {
      // Counts the outer levels whose keys equal the open ones and stops at the first difference,
      // so an inner group opens anew under a new outer group even when its own key repeats. NULL
      // equals NULL here but differs from the empty text. In kJoined, order 10 followed by order
      // 11 gives same = 1: Ann's Customer stays open and her Order is replaced.
      std::size_t same = 0;
      while (same < open.size() && Values(row, same) == open_keys[same]) ++same;
      open.resize(same);
      open_keys.resize(same);
      // The first level that is left out for this row; groups + 1 means that nothing is, and the
      // Row is written too.
      std::size_t written = groups + 1;
      // With groups the search starts at level 1, so the outermost group is written even when its
      // keys are all NULL; without groups it starts at 0, where the Row itself can go. Bo, who has
      // no order, gives written = 1: a Customer and nothing inside it. Order 11, which has no
      // lines, gives written = 2: an Order without a Row.
      for (std::size_t level = groups == 0 ? 0 : 1; shape_.skip_null_rows && level <= groups;
           ++level) {
        // A level is left out when it and all levels below it are NULL. NULL keys above a row that
        // has values are therefore still written, as that row needs its parents.
        bool all_null = true;
        for (std::size_t l = level; l <= groups; ++l) {
          for (const Cell& cell : Values(row, l)) all_null = all_null && !cell.has_value();
        }
        if (all_null) {
          written = level;
          break;
        }
      }
      // Starts below the levels that matched, so a group shared with the previous row is not
      // repeated. If a matching group is already open deeper than written, nothing is added and it
      // stays open for later rows.
      for (std::size_t level = open.size(); level < groups && level < written; ++level) {
        Element& parent = level == 0 ? root : *open.back();
        parent.children.push_back(LevelElement(level, row));
        open.push_back(&parent.children.back());
        open_keys.push_back(Values(row, level));
      }
      // A row that was cut short at some level gets no Row element; otherwise the Row goes into
      // the innermost open group, or into the root when there are no groups.
      if (written > groups) {
        (groups == 0 ? root : *open.back()).children.push_back(LevelElement(groups, row));
      }
    }
    return root;
  }

 private:
  // An element name and the positions, in the table's rows, of the columns written in that
  // element.
  struct Level {
    std::string tag;
    std::vector<std::size_t> columns;
  };

  // Gives the first column of that name. An unknown name fails the test but returns 0, so that the
  // constructor can go on with an index.
  std::size_t Index(const std::string& name) const {
    for (std::size_t i = 0; i < table_.names.size(); ++i) {
      if (table_.names[i] == name) return i;
    }
    ADD_FAILURE() << "no column " << name;
    return 0;
  }

  // Asked for group keys and Row columns alike, so "*" turns the keys into attributes as well.
  bool IsAttribute(const std::string& name) const {
    for (const std::string& named : shape_.attributes) {
      if (named == "*" || named == name) return true;
    }
    return false;
  }

  // Serves both as the key compared between rows and as the cells looked at for NULL.
  std::vector<Cell> Values(const std::vector<Cell>& row, std::size_t level) const {
    std::vector<Cell> values;
    for (std::size_t column : levels_[level].columns) values.push_back(row[column]);
    return values;
  }

  // Builds the element of one level with its own fields and without nested groups, which Document
  // appends afterwards; a group's key fields thus come before its inner elements.
  Element LevelElement(std::size_t level, const std::vector<Cell>& row) const {
    Element element;
    element.name = FromUtf8(levels_[level].tag);
    for (std::size_t column : levels_[level].columns) {
      const Cell& cell = row[column];
      const Text name = FromUtf8(table_.names[column]);
      if (IsAttribute(table_.names[column])) {
        // A NULL attribute is left out in each null mode, since an attribute can be neither nil
        // nor told apart from one with empty text.
        if (cell.has_value()) element.attributes.emplace_back(name, FromUtf8(*cell));
        continue;
      }
      if (!cell.has_value() && nulls_ == NullMarkup::kOmit) continue;
      Element field;
      field.name = name;
      // With kEmptyElement a NULL field becomes the same empty element as the empty text; nil sets
      // the two apart with kNil, and with kOmit the NULL field has been passed over above.
      field.nil = !cell.has_value() && nulls_ == NullMarkup::kNil;
      field.text = FromUtf8(cell.value_or(""));
      element.children.push_back(std::move(field));
    }
    return element;
  }

  // References and not copies: the table and the shape must outlive the Model. The tests keep both
  // in local variables and use the Model as a temporary within one statement.
  const Table& table_;
  const ShapeOptions& shape_;
  NullMarkup nulls_;
  std::vector<Level> levels_;
};

// Takes away the line breaks at both ends and leaves spaces and tabs, so that a difference in
// padding still shows. Text made of line breaks alone becomes empty.
Text Trimmed(const Text& text) {
  const std::size_t begin = text.find_first_not_of(u"\r\n");
  if (begin == Text::npos) return Text();
  return text.substr(begin, text.find_last_not_of(u"\r\n") - begin + 1);
}

// Compares depth first and carries the path to the element in where, so that a failure names its
// place. A fatal assertion leaves this call alone: the subtree is given up, while the caller goes
// on with the next sibling.
void ExpectSameTree(const Element& expected, const Element& actual, const std::string& where) {
  const std::string here = where + "/" + ToUtf8(expected.name);
  ASSERT_EQ(ToUtf8(actual.name), ToUtf8(expected.name)) << where;
  EXPECT_EQ(actual.attributes, expected.attributes) << here;
  EXPECT_EQ(actual.nil, expected.nil) << here;
  // The text is compared in leaves alone, because an element with children also holds the line
  // breaks that the document puts between them.
  if (expected.children.empty()) {
    EXPECT_EQ(ToUtf8(Trimmed(actual.text)), ToUtf8(expected.text)) << here;
  }
  // Fatal, because the loop below indexes both lists by the expected count.
  ASSERT_EQ(actual.children.size(), expected.children.size()) << here;
  for (std::size_t i = 0; i < expected.children.size(); ++i) {
    ExpectSameTree(expected.children[i], actual.children[i], here + "[" + std::to_string(i) + "]");
  }
}

// Each test gets its own directory and a fresh shop database. Tests that need other tables run
// CreateDatabase on the same path again.
class ShapeExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Customer 1: an order with two lines and one without; 2: no order;
    // 3: markup in a name, an order whose note is NULL; and a customer of
    // NULLs without orders, whose row is NULL throughout.
    testing::CreateDatabase(
        database_,
        "CREATE TABLE c(id INTEGER, name TEXT);"
        "CREATE TABLE o(id INTEGER, cid INTEGER, status TEXT, note TEXT);"
        "CREATE TABLE l(oid INTEGER, line INTEGER, qty INTEGER);"
        "INSERT INTO c VALUES (NULL, NULL), (1, 'Ann'), (2, 'Bo'), (3, 'Smith & <Sons> ''Ltd''');"
        "INSERT INTO o VALUES (10, 1, 'paid', 'ring'), (11, 1, 'new', ''), (30, 3, 'sent', NULL);"
        "INSERT INTO l VALUES (10, 1, 5), (10, 2, 7), (30, 1, 1);");
  }

  // Exports query with shape (and nulls), checks the document against its
  // own schema and returns it.
  std::string Export(const std::string& query, const ShapeOptions& shape,
                     NullMarkup nulls = NullMarkup::kEmptyElement) {
    ExportOptions options;
    options.shape = shape;
    options.markup.null_markup = nulls;
    // The export writes its schema to this file, which is read back below; it stays in dir_, where
    // a test can compare it after the call.
    options.schema = (dir_ / "out.xsd").string();
    std::string document;
    MemoryDestination memory(document);
    Session(database_.string()).Export(query, memory, options);
    const std::string schema = testing::ReadFile(dir_ / "out.xsd");
    const testing::Validation validation = testing::ValidateAgainstSchema(schema, document);
    // Not fatal, so the document is still returned and the caller's comparison shows what else
    // differs.
    EXPECT_TRUE(validation.schema_ok && validation.valid)
        << validation.messages << schema << document;
    return document;
  }

  // Must stay declared before database_, whose initializer uses it: members are initialized in the
  // order of their declaration.
  TempDir dir_;
  std::filesystem::path database_ = dir_ / "shop.db";
};

// The ORDER BY brings equal keys next to each other, which grouping by consecutive rows relies on.
// SQLite sorts NULL first, so the customer of NULLs is the first row.
constexpr const char* kJoined =
    "SELECT c.id AS customer_id, c.name, o.id AS order_id, o.status, o.note, l.line, l.qty "
    "FROM c LEFT JOIN o ON o.cid = c.id LEFT JOIN l ON l.oid = o.id "
    "ORDER BY c.id, o.id, l.line";

TEST_F(ShapeExportTest, EachShapeReadsBackAsTheRowsGroupedAndValidates) {
  const ShapeOptions::Group customer{"Customer", {"customer_id", "name"}};
  const ShapeOptions::Group order{"Order", {"order_id", "status", "note"}};
  const struct {
    const char* label;
    // The braces below fill attributes, paths, groups and skip_null_rows, in this order.
    ShapeOptions shape;
  } kCases[] = {
      {"attributes", {{"customer_id", "order_id"}, false, {}, false}},
      {"every column an attribute", {{"*"}, false, {}, false}},
      {"all-NULL rows skipped, no group", {{"line"}, false, {}, true}},
      {"one level", {{}, false, {customer}, false}},
      {"one level, skipping", {{"customer_id"}, false, {customer}, true}},
      {"two levels", {{"customer_id", "order_id", "line"}, false, {customer, order}, false}},
      {"two levels, skipping", {{"customer_id", "line"}, false, {customer, order}, true}},
      {"two levels, every column an attribute", {{"*"}, false, {customer, order}, true}},
  };
  const Table table = ReadTable(database_, kJoined);
  // One row for the customer of NULLs, three for Ann (two lines of order 10, and order 11), one
  // for Bo and one for Smith. A changed count would mean that the cases no longer cover these
  // gaps.
  ASSERT_EQ(table.rows.size(), 6u);
  // Eight shapes in three null modes give 24 exports, each also validated inside Export. In the
  // skipping case without groups, the row of the NULL customer is the one that drops out, which
  // leaves five Row elements.
  for (const auto& c : kCases) {
    for (const NullMarkup nulls :
         {NullMarkup::kEmptyElement, NullMarkup::kNil, NullMarkup::kOmit}) {
      SCOPED_TRACE(std::string(c.label) + ", null mode " + std::to_string(static_cast<int>(nulls)));
      const std::string document = Export(kJoined, c.shape, nulls);
      const testing::ParsedDocument parsed = testing::ParseXml(document);
      // Fatal, as the root is dereferenced in the next statement.
      ASSERT_TRUE(parsed.root.has_value()) << parsed.errors << document;
      ExpectSameTree(Model(table, c.shape, nulls).Document(), *parsed.root, "");
    }
  }
}

TEST_F(ShapeExportTest, RandomKeysNullsAndGapsNestAsTheTestGroupsThem) {
  // A fixed seed, so that a failing round comes back on the next run.
  std::mt19937 random(20261231);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Keys in runs, which may come back after another key; NULLs anywhere;
    // gaps where a row's inner columns are all NULL.
    std::string script =
        "PRAGMA synchronous = OFF; DROP TABLE IF EXISTS t; CREATE TABLE t(a INTEGER, b TEXT, x "
        "INTEGER, y TEXT); "
        "BEGIN;";
    int a = 0;
    int b = 0;
    // From 0 to 29 rows; 0 covers the document without any row.
    const int rows = static_cast<int>(random() % 30);
    for (int i = 0; i < rows; ++i) {
      // Redrawn for about a third of the rows, which leaves runs of equal keys. A value of 3 is
      // written as NULL below, so NULL keys come in runs too.
      if (random() % 3 == 0) a = static_cast<int>(random() % 4);
      if (random() % 2 == 0) b = static_cast<int>(random() % 3);
      // Makes x and y NULL together, the case that skip_null_rows acts on; separate NULLs come
      // from maybe.
      const bool gap = random() % 4 == 0;
      // Replaces a whole SQL literal, quotes included, by the keyword NULL for about one value in
      // five.
      const auto maybe = [&](const std::string& text) {
        return random() % 5 == 0 ? std::string("NULL") : text;
      };
      script += "INSERT INTO t VALUES (" + (a == 3 ? std::string("NULL") : std::to_string(a)) +
                ", " + maybe("'b" + std::to_string(b) + "'") + ", " +
                (gap ? "NULL" : maybe(std::to_string(i))) + ", " +
                (gap ? "NULL" : maybe("'y" + std::to_string(i) + "'")) + ");";
    }
    testing::CreateDatabase(database_, script + "COMMIT;");
    // Insertion order keeps the runs as they were drawn. The export and ReadTable must see the
    // rows in the same order, since both group neighbours.
    const std::string query = "SELECT * FROM t ORDER BY rowid";
    const Table table = ReadTable(database_, query);
    ShapeOptions shape;
    shape.groups = {{"A", {"a"}}, {"B", {"b"}}};
    // Odd rounds skip and every third round has attributes, so any six rounds in a row cover all
    // four combinations of the two.
    shape.skip_null_rows = round % 2 == 1;
    if (round % 3 == 0) shape.attributes = {"a", "x"};
    const std::string document = Export(query, shape);
    const testing::ParsedDocument parsed = testing::ParseXml(document);
    ASSERT_TRUE(parsed.root.has_value()) << parsed.errors << document;
    ExpectSameTree(Model(table, shape, NullMarkup::kEmptyElement).Document(), *parsed.root, "");
  }
}

TEST_F(ShapeExportTest, PathsShareConsecutivePrefixesAndOpenAgainAfterAnotherColumn) {
  ShapeOptions shape;
  shape.paths = true;
  // Names the column by its full path. Its last step then becomes an attribute of geo, just as a
  // step with "@" does for address.
  shape.attributes = {"address/geo/kind"};
  // The four address columns stand side by side and share one address element. The NULL zip is an
  // empty element in the default mode, and geo, which has nothing but an attribute, closes itself.
  EXPECT_EQ(Export("SELECT 7 AS \"@id\", 'home' AS \"address/@kind\", 'Leeds' AS \"address/city\", "
                   "NULL AS \"address/zip\", 'x' AS \"address/geo/kind\", 'Ann' AS name",
                   shape),
            "<?xml version=\"1.0\"?>\r\n<Recordset>\r\n<Row id='7'>\r\n<address kind='home'>\r\n"
            "<city>Leeds</city>\r\n<zip></zip>\r\n<geo kind='x'/>\r\n</address>\r\n"
            "<name>Ann</name>\r\n</Row>\r\n</Recordset>\r\n");

  // Without a schema, since one row holds two address elements.
  ExportOptions options;
  options.shape.paths = true;
  std::string document;
  MemoryDestination memory(document);
  // The name column between the two address columns ends the first element, so zip opens a second
  // one instead of joining city.
  Session(database_.string())
      .Export("SELECT 'Leeds' AS \"address/city\", 'Ann' AS name, 'LS1' AS \"address/zip\"", memory,
              options);
  EXPECT_EQ(document,
            "<?xml version=\"1.0\"?>\r\n<Recordset>\r\n<Row>\r\n<address>\r\n<city>Leeds</city>\r\n"
            "</address>\r\n<name>Ann</name>\r\n<address>\r\n<zip>LS1</zip>\r\n</address>\r\n"
            "</Row>\r\n</Recordset>\r\n");
}

TEST_F(ShapeExportTest, AGroupWithAPathAndAttributesIsWrittenAndDescribedWhole) {
  testing::CreateDatabase(database_,
                          "CREATE TABLE t(cid INTEGER, city TEXT, oid INTEGER, note TEXT);"
                          "INSERT INTO t VALUES (1, 'Leeds', 10, 'a&b'), (1, 'Leeds', 11, NULL),"
                          "(2, NULL, NULL, NULL);");
  ShapeOptions shape;
  shape.paths = true;
  shape.attributes = {"cid", "oid"};
  // A key that is itself a path: the C element holds an address element around city, ahead of its
  // Row elements.
  shape.groups = {{"C", {"cid", "address/city"}}};
  // The first two rows share the key (1, Leeds) and so one C. The third has neither oid nor note,
  // so its C has no Row, while the NULL note of order 11 stays as a nil element because its oid
  // has a value.
  shape.skip_null_rows = true;
  EXPECT_EQ(Export("SELECT cid, city AS \"address/city\", oid, note FROM t ORDER BY rowid", shape,
                   NullMarkup::kNil),
            "<?xml version=\"1.0\"?>\r\n"
            "<Recordset xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\r\n"
            "<C cid='1'>\r\n<address>\r\n<city>Leeds</city>\r\n</address>\r\n"
            "<Row oid='10'>\r\n<note>a&amp;b</note>\r\n</Row>\r\n"
            "<Row oid='11'>\r\n<note xsi:nil=\"true\"/>\r\n</Row>\r\n</C>\r\n"
            "<C cid='2'>\r\n<address>\r\n<city xsi:nil=\"true\"/>\r\n</address>\r\n</C>\r\n"
            "</Recordset>\r\n");
  // Row has minOccurs 0, which the C of customer 2 needs. The attribute declarations follow the
  // sequence, as XML Schema demands within a complexType.
  const char* const kLines[] = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
      "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">",
      "  <xs:element name=\"Recordset\">",
      "    <xs:complexType>",
      "      <xs:sequence>",
      "        <xs:element name=\"C\" minOccurs=\"0\" maxOccurs=\"unbounded\">",
      "          <xs:complexType>",
      "            <xs:sequence>",
      "              <xs:element name=\"address\">",
      "                <xs:complexType>",
      "                  <xs:sequence>",
      "                    <xs:element name=\"city\" type=\"xs:string\" nillable=\"true\"/>",
      "                  </xs:sequence>",
      "                </xs:complexType>",
      "              </xs:element>",
      "              <xs:element name=\"Row\" minOccurs=\"0\" maxOccurs=\"unbounded\">",
      "                <xs:complexType>",
      "                  <xs:sequence>",
      "                    <xs:element name=\"note\" type=\"xs:string\" nillable=\"true\"/>",
      "                  </xs:sequence>",
      "                  <xs:attribute name=\"oid\" type=\"xs:long\" use=\"required\"/>",
      "                </xs:complexType>",
      "              </xs:element>",
      "            </xs:sequence>",
      "            <xs:attribute name=\"cid\" type=\"xs:long\" use=\"required\"/>",
      "          </xs:complexType>",
      "        </xs:element>",
      "      </xs:sequence>",
      "    </xs:complexType>",
      "  </xs:element>",
      "</xs:schema>",
  };
  std::string schema;
  for (const char* line : kLines) schema += std::string(line) + "\r\n";
  // The file that the Export call above left behind, compared byte for byte with its CR LF line
  // ends.
  EXPECT_EQ(testing::ReadFile(dir_ / "out.xsd"), schema);
}

TEST_F(ShapeExportTest, RefusalsNameTheColumnOrOption) {
  const auto shape_of = [](std::vector<std::string> attributes, bool paths,
                           std::vector<ShapeOptions::Group> groups) {
    return ShapeOptions{std::move(attributes), paths, std::move(groups), false};
  };
  const struct {
    const char* query;
    ShapeOptions shape;
    // Set for the last case alone: two elements of one name in a Row can be exported, and it is
    // the schema that cannot describe them.
    bool schema;
    const char* message;
  } kCases[] = {
      {"SELECT 1 AS id", shape_of({"code"}, false, {}), false,
       "--attributes names column 'code', which the result does not have"},
      {"SELECT 1 AS id", shape_of({}, false, {{"C", {"cid"}}}), false,
       "--group names column 'cid', which the result does not have"},
      {"SELECT 1 AS a, 2 AS a", shape_of({"a"}, false, {}), false,
       "--attributes names column 'a', which the result has twice; give one of them an alias"},
      {"SELECT 1 AS id", shape_of({}, false, {{"C", {"id", "id"}}}), false,
       "--group names column 'id' as a key twice"},
      {"SELECT 1 AS \"a//b\"", shape_of({}, true, {}), false,
       "column 'a//b' has an empty step in its path"},
      {"SELECT 1 AS \"a/\"", shape_of({}, true, {}), false,
       "column 'a/' has an empty step in its path"},
      {"SELECT 1 AS \"a/1b\"", shape_of({}, true, {}), false,
       "column 'a/1b' has the step '1b', which is no XML name"},
      {"SELECT 1 AS \"a b/c\"", shape_of({}, true, {}), false,
       "column 'a b/c' has the step 'a b', which is no XML name"},
      {"SELECT 1 AS \"@xmlns\"", shape_of({}, true, {}), false,
       "column '@xmlns' has the step 'xmlns', which is no XML name"},
      {"SELECT 1 AS \"a/x\", 2 AS \"a/@k\"", shape_of({}, true, {}), false,
       "column 'a/@k' is an attribute of an element whose content has begun with an earlier "
       "column; put it before that element's other columns"},
      {"SELECT 1 AS \"@id\", 2 AS id", shape_of({"id"}, true, {}), false,
       "columns '@id' and 'id' would both be the attribute 'id' of one element"},
      {"SELECT 1 AS \"a/x\", 2 AS n, 3 AS \"a/y\"", shape_of({}, true, {}), true,
       "--schema cannot describe the two elements named 'a' inside one 'Row' element; give the "
       "columns distinct names, or keep a path's columns together"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.message);
    ExportOptions options;
    options.shape = c.shape;
    if (c.schema) options.schema = (dir_ / "refused.xsd").string();
    // Must still be there after the refusal, which shows that the options and columns are checked
    // before the destination is changed.
    std::string document = "old";
    MemoryDestination memory(document);
    try {
      Session(database_.string()).Export(c.query, memory, options);
      // Reached when the export did not throw; without it an accepted query would pass unnoticed.
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
    EXPECT_EQ(document, "old");
  }

  ExportOptions blank_row;
  // A blank row tag together with a shape is refused as well; here the type of the exception is
  // checked and not its text.
  blank_row.row_tag = " ";
  blank_row.shape.attributes = {"id"};
  std::string document;
  MemoryDestination memory(document);
  EXPECT_THROW(Session(database_.string()).Export("SELECT 1 AS id", memory, blank_row), UsageError);
}

TEST_F(ShapeExportTest, TheToolsShapesValidateInEveryMode) {
  // NULLs empty, nil and left out, CDATA, windows-1252; the markup in a
  // name, a NULL attribute and a NULL key among the rows.
  testing::ExpectEachModeValidates(
      {"export", database_.string(), kJoined, "--attributes", "customer_id,status,line", "--group",
       "Customer:customer_id,name", "--group", "Order:order_id,status,note"},
      dir_);
  // The constant note is not NULL in any row, so --skip-null-rows finds no row that is NULL
  // throughout, not even the customer of NULLs.
  testing::ExpectEachModeValidates(
      {"export", database_.string(),
       "SELECT id AS \"@id\", name AS \"who/@name\", name AS \"who/text\", 'Zoë 中' AS note "
       "FROM c ORDER BY id",
       "--paths", "--skip-null-rows"},
      dir_);

  // Names and path steps that the charset lacks, in the document's
  // fallback form of names (_x4E2D_), and so in the schema: a charset
  // beyond the code pages and a code page.
  const std::filesystem::path out = dir_ / "lacking.xml";
  const std::filesystem::path xsd = dir_ / "lacking.xsd";
  for (const char* charset : {"koi8-r", "windows-1252"}) {
    SCOPED_TRACE(charset);
    const testing::ToolRun run = testing::RunTool(
        {"export", database_.string(), "SELECT 1 AS \"中\", 'x' AS \"a/@中\", 'é' AS \"a/中\"",
         "--paths", "--encoding", charset, "-o", out.string(), "--schema", xsd.string()},
        dir_);
    // Fatal, because the document and the schema are read from the files of this run.
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string document = testing::ReadFile(out);
    // One search covers both kinds of name: the attribute from the step "@中" and the element from
    // the step "中" in the same parent.
    EXPECT_NE(document.find("<a _x4E2D_='x'>\r\n<_x4E2D_>"), std::string::npos) << document;
    // Validation ties the two files together: it fails if the schema spells a replaced name
    // differently from the document.
    const testing::Validation validation =
        testing::ValidateAgainstSchema(testing::ReadFile(xsd), document);
    EXPECT_TRUE(validation.schema_ok && validation.valid)
        << validation.messages << testing::ReadFile(xsd);
  }
}

// Embedded XML in a group's key and in a path element: markup once
// well-formed (its CR LF an LF), empty for NULL and the empty text, typed
// xs:anyType, and valid in every mode, in a namespace with a prefix too.
TEST_F(ShapeExportTest, EmbeddedXmlIsMarkupInAGroupAndAPathElement) {
  // Orders 10 and 11 carry the same card text, so they fall into one C group. The NULL doc and the
  // empty card are the two kinds of empty fragment.
  testing::CreateDatabase(
      database_,
      "CREATE TABLE t(cid INTEGER, card TEXT, oid INTEGER, doc TEXT);"
      "INSERT INTO t VALUES (1, '<vip level=\"2\"/>', 10, '<p>a &amp; <b>b</b></p>' || "
      "char(13, 10) || '<p/>'), (1, '<vip level=\"2\"/>', 11, NULL), (2, '', 12, 't &lt; u');");
  // Kept as a list because the namespace options are appended to a copy of it further down.
  const std::vector<std::string> export_shape = {
      "export",
      database_.string(),
      "SELECT cid, card, oid, 'x' AS \"note/@kind\", doc AS \"note/doc\" FROM t ORDER BY rowid",
      "--paths",
      "--attributes",
      "cid,oid",
      "--group",
      "C:cid,card",
      "--xml-columns",
      "card,note/doc"};
  // Markup stands directly between the tags of its column, with no line breaks added around it,
  // since these would become part of the content.
  EXPECT_EQ(testing::ExpectEachModeValidates(export_shape, dir_),
            "<?xml version=\"1.0\"?>\r\n<Recordset>\r\n<C cid='1'>\r\n"
            "<card><vip level=\"2\"/></card>\r\n"
            "<Row oid='10'>\r\n<note kind='x'>\r\n<doc><p>a &amp; <b>b</b></p>\n<p/></doc>\r\n"
            "</note>\r\n</Row>\r\n"
            "<Row oid='11'>\r\n<note kind='x'>\r\n<doc></doc>\r\n</note>\r\n</Row>\r\n</C>\r\n"
            "<C cid='2'>\r\n<card></card>\r\n"
            "<Row oid='12'>\r\n<note kind='x'>\r\n<doc>t &lt; u</doc>\r\n</note>\r\n</Row>\r\n"
            "</C>\r\n</Recordset>\r\n");
  const std::string schema = testing::ReadFile(dir_ / "out.xsd");
  for (const char* declaration : {"<xs:element name=\"card\" type=\"xs:anyType\"/>",
                                  "<xs:element name=\"doc\" type=\"xs:anyType\"/>"}) {
    EXPECT_NE(schema.find(declaration), std::string::npos) << declaration << "\n" << schema;
  }

  std::vector<std::string> prefixed = export_shape;
  prefixed.insert(prefixed.end(), {"--namespace", "s=urn:s", "--prefix", "s"});
  const std::string document = testing::ExpectEachModeValidates(prefixed, dir_);
  // The prefix goes to the elements that the export names itself; the embedded vip and p and the
  // attributes keep their names.
  EXPECT_NE(document.find("<s:C cid='1'>\r\n<s:card><vip level=\"2\"/></s:card>\r\n"
                          "<s:Row oid='10'>\r\n<s:note kind='x'>\r\n<s:doc><p>"),
            std::string::npos)
      << document;
}

// A fragment that is not well-formed stops the export naming its row and
// column as the result has it, or with --invalid-xml escape is text; a
// column named for its markup cannot be an attribute.
TEST_F(ShapeExportTest, AnInvalidFragmentInAShapeStopsTheExportOrIsEscaped) {
  // The bad fragment is in the second row, so the error has to count rows and not just report the
  // first one.
  testing::CreateDatabase(database_,
                          "CREATE TABLE t(k INTEGER, doc TEXT);"
                          "INSERT INTO t VALUES (1, '<a/>'), (2, '<a>b</c>');");
  const struct {
    const char* label;
    std::vector<std::string> shape;
    const char* escaped;
  } kCases[] = {
      {"a group's key", {"--group", "G:doc"}, "<G>\r\n<doc>&lt;a&gt;b&lt;/c&gt;</doc>\r\n"},
      {"a path element",
       {"--paths", "--attributes", "k"},
       "<Row k='2'>\r\n<x>\r\n<doc>&lt;a&gt;b&lt;/c&gt;</doc>\r\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    // The first argument of a case tells which query fits it: a path shape needs the column under
    // the alias x/doc, and --xml-columns must name it by that same alias.
    const bool paths = c.shape[0] == "--paths";
    std::vector<std::string> arguments = {
        "export", database_.string(),
        paths ? "SELECT k, doc AS \"x/doc\" FROM t ORDER BY k" : "SELECT k, doc FROM t ORDER BY k",
        "--xml-columns", paths ? "x/doc" : "doc"};
    arguments.insert(arguments.end(), c.shape.begin(), c.shape.end());
    const testing::ToolRun refused = testing::RunTool(arguments, dir_);
    // Status 1 stands for an export that failed on its data, unlike the 2 of a refused option
    // below.
    EXPECT_EQ(refused.exit_code, 1);
    // The column is given by its alias in the result, x/doc for the path. Character 5 is where the
    // wrong end tag begins: "<a>b" takes up the first four.
    EXPECT_EQ(refused.err, std::string("vornet: error 30080: The XML of row 2, column \"") +
                               (paths ? "x/doc" : "doc") +
                               "\" is not well-formed: an end tag that does not match, at "
                               "character 5\n");
    // The same arguments with one option more, so the difference in outcome comes from that option
    // alone.
    arguments.insert(arguments.end(), {"--invalid-xml", "escape"});
    const std::string document = testing::ExpectEachModeValidates(arguments, dir_);
    EXPECT_NE(document.find(c.escaped), std::string::npos) << document;
  }

  const testing::ToolRun attribute =
      testing::RunTool({"export", database_.string(), "SELECT k, doc FROM t", "--xml-columns",
                        "doc", "--attributes", "doc"},
                       dir_);
  // The table still holds the bad fragment, yet the status is 2 and not 1: the clash of options is
  // reported ahead of the fault in the data.
  EXPECT_EQ(attribute.exit_code, 2);
  EXPECT_EQ(attribute.err,
            "vornet: --xml-columns names column 'doc', which the shape makes an attribute; an "
            "attribute holds text, not markup\n");
}

TEST_F(ShapeExportTest, TheToolReportsARefusalAsOneLineWithUsageStatus) {
  const testing::ToolRun run = testing::RunTool(
      {"export", database_.string(), "SELECT 1 AS id", "--attributes", "code"}, dir_);
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.err, "vornet: --attributes names column 'code', which the result does not have\n");
  // Standard output stays empty, so a caller that pipes the document does not receive the start of
  // one.
  EXPECT_EQ(run.out, "");
}

}  // namespace
}  // namespace vornet
