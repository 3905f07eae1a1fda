/*
 * Runs SqliteRecordset against real database files in a temporary folder, from opening and column
 * metadata to values, errors and a full export. The fixture fills a three-row table before a test
 * starts, and its Open helper returns a recordset that is already open. Values are read by two
 * routes, FieldValue with the shared conversion and the Append functions that write into a buffer,
 * and the tests hold both to the same text. Failures are caught with ErrorOf, which turns the
 * thrown error into a value to compare. The later tests cover locking, file URIs and what the
 * markup builder makes of the rows.
 */
#include "vornet/recordset/sqlite_recordset.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/errors.h"
#include "sqlite/sqlite_fixture.h"
#include "vornet/vornet.h"

namespace vornet {
namespace {

using testing::CreateDatabase;
using testing::ErrorOf;
using testing::TempDir;

// Reads the path's bytes as UTF-8, which suits the fixture's own file names. A name that is not
// UTF-8 has to be handed over as std::string instead, as PathIsTakenAsBytes does.
Text Utf16(const std::filesystem::path& path) { return FromUtf8(path.string()); }

// GoogleTest builds a new fixture object for each test, so SetUp fills the table anew and a test
// may lock the database or try to change it.
class SqliteRecordsetTest : public ::testing::Test {
 protected:
  // SQLite lets one column hold several storage classes, and these rows use that: made holds a
  // text, a float and a NULL, and extra a NULL, a text and a blob. The third row's active is 2,
  // neither of the usual Boolean values, and its name is an empty string, which must not be
  // mistaken for Null.
  void SetUp() override {
    CreateDatabase(path_,
                   "CREATE TABLE item(id INTEGER, price REAL, name TEXT, photo BLOB,"
                   " active BOOLEAN, made DATE, amount DECIMAL(10,2), extra);"
                   "INSERT INTO item VALUES(1, 2.5, 'Åsa <b>', x'000102ff', 1, '2024-02-29',"
                   " 12.5, NULL);"
                   "INSERT INTO item VALUES(-7, NULL, '日本 😀', x'', 0, 45000.25, 3, 'x');"
                   "INSERT INTO item VALUES(NULL, 1e300, '', NULL, 2, NULL, NULL, x'41');");
  }

  // Lets whatever SqliteRecordset::Open throws pass to the caller. Tests that expect Open to fail
  // therefore build the recordset themselves and call Open inside ErrorOf.
  std::unique_ptr<SqliteRecordset> Open(const std::string& sql) {
    auto recordset = std::make_unique<SqliteRecordset>(Utf16(path_), FromUtf8(sql));
    recordset->Open();
    return recordset;
  }

  // Must stay declared before path_, whose initializer uses it: members are initialized in the
  // order of their declaration.
  TempDir dir_;
  std::filesystem::path path_ = dir_ / "test.db";
};

// A type name is recognized in either case and with other words or a length around it: "UNSIGNED
// BIG INT" gives adBigInt and "varchar(20)" gives adVarWChar. SQLite reports a null pointer as the
// declared type of an expression, and that gives adVariant just as an empty name does.
TEST(SqliteDataType, FromDeclaredType) {
  const struct {
    const char* declared;
    std::int32_t type;
  } kCases[] = {
      {nullptr, adVariant},
      {"", adVariant},
      {"INTEGER", adBigInt},
      {"bigint", adBigInt},
      {"UNSIGNED BIG INT", adBigInt},
      {"REAL", adDouble},
      {"double precision", adDouble},
      {"FLOAT", adDouble},
      {"TEXT", adVarWChar},
      {"varchar(20)", adVarWChar},
      {"NATIVE CHARACTER(70)", adVarWChar},
      {"CLOB", adVarWChar},
      {"BLOB", adLongVarBinary},
      {"BOOLEAN", adBoolean},
      {"bool", adBoolean},
      {"NUMERIC", adNumeric},
      {"DECIMAL(10,5)", adNumeric},
      {"DATE", adDBTimeStamp},
      {"DateTime", adDBTimeStamp},
      {"TIMESTAMP WITH TIME ZONE", adDBTimeStamp},
      // Any other name has numeric affinity in the database.
      {"MONEY", adNumeric},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.declared == nullptr ? "(none)" : c.declared);
    EXPECT_EQ(DataTypeOfDeclaredType(c.declared), c.type);
  }
}

// Before Open even the column count is refused, not reported as zero. The last State check shows
// that a refused second Open leaves the first one's result open.
TEST_F(SqliteRecordsetTest, ClosedUntilOpenThenOpenOnce) {
  SqliteRecordset recordset(Utf16(path_), u"SELECT id FROM item");
  EXPECT_EQ(recordset.State(), adStateClosed);
  EXPECT_EQ(ErrorOf([&] { recordset.FieldCount(); }), OperationNotAllowedError());
  EXPECT_EQ(ErrorOf([&] { recordset.Eof(); }), OperationNotAllowedError());
  recordset.Open();
  EXPECT_EQ(recordset.State(), adStateOpen);
  EXPECT_EQ(ErrorOf([&] { recordset.Open(); }), OperationNotAllowedError());
  EXPECT_EQ(recordset.State(), adStateOpen);
}

// SQLite knows a declared type for a plain column reference only. The sum and the literal have
// none and so become adVariant, like the column extra, which was created without a type.
TEST_F(SqliteRecordsetTest, TypesComeFromTheDeclarationAndExpressionsAreVariant) {
  auto recordset = Open("SELECT *, id + 1, 'lit' FROM item");
  const std::vector<std::int32_t> expected = {adBigInt,  adDouble,      adVarWChar, adLongVarBinary,
                                              adBoolean, adDBTimeStamp, adNumeric,  adVariant,
                                              adVariant, adVariant};
  // A fatal check, because the loop indexes expected by field number and a larger FieldCount would
  // read past its end.
  ASSERT_EQ(recordset->FieldCount(), static_cast<std::int32_t>(expected.size()));
  for (std::int32_t i = 0; i < recordset->FieldCount(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(recordset->FieldType(i), expected[static_cast<std::size_t>(i)]);
  }
}

// Each row's values as the standard conversion writes them; "<null>" marks Null.
std::vector<std::vector<Text>> ReadAll(RecordsetSource& recordset) {
  std::vector<std::vector<Text>> rows;
  // Starts at the current row and leaves the cursor at Eof, so a caller that wants the rows again
  // has to call MoveFirst.
  for (; !recordset.Eof(); recordset.MoveNext()) {
    std::vector<Text>& row = rows.emplace_back();
    for (std::int32_t i = 0; i < recordset.FieldCount(); ++i) {
      const Value value = recordset.FieldValue(i);
      // The marker keeps Null apart from an empty value. In the third row of item the name is
      // empty and the photo is Null, and without the marker both would read as "".
      row.push_back(value.IsNull() ? Text(u"<null>") : ToText(value));
    }
  }
  return rows;
}

// The kind of a value follows what the row stores, with the declared type as a guide. In the
// BOOLEAN column 1 and 0 become True and False while 2 stays "2", and the DATE column gives text
// in one row and the number 45000.25 in the next.
TEST_F(SqliteRecordsetTest, ValuesFollowEachRowsStorageClass) {
  auto recordset = Open("SELECT * FROM item");
  // Blobs are written as Base64, whatever the column's declared type: the bytes 00 01 02 ff become
  // "AAEC/w==", and the single byte 41 in the untyped column becomes "QQ==".
  const std::vector<std::vector<Text>> expected = {
      {u"1", u"2.5", u"Åsa <b>", u"AAEC/w==", u"True", u"2024-02-29", u"12.5", u"<null>"},
      {u"-7", u"<null>", u"日本 😀", u"", u"False", u"45000.25", u"3", u"x"},
      {u"<null>", u"1E+300", u"", u"<null>", u"2", u"<null>", u"<null>", u"QQ=="},
  };
  EXPECT_EQ(ReadAll(*recordset), expected);

  // ReadAll has left the cursor at Eof, where FieldValue would raise NoCurrentRecordError.
  ASSERT_NO_THROW(recordset->MoveFirst());
  // The text comparison above cannot tell a Boolean from the string "True", nor a blob from its
  // Base64 text, so kinds and raw bytes are checked separately.
  EXPECT_EQ(recordset->FieldValue(4).kind(), Value::Kind::kBoolean);
  EXPECT_EQ(recordset->FieldValue(5).kind(), Value::Kind::kText);  // a date stays its text
  EXPECT_EQ(recordset->FieldValue(3).bytes(), (std::vector<std::uint8_t>{0, 1, 2, 0xff}));
}

TEST_F(SqliteRecordsetTest, AppendedTextEqualsTheConvertedValue) {
  // The export reads through AppendFieldText; it must agree with FieldValue.
  auto recordset = Open("SELECT *, 1 = 1, 0.1 + 0.2, x'ff' FROM item");
  for (; !recordset->Eof(); recordset->MoveNext()) {
    for (std::int32_t i = 0; i < recordset->FieldCount(); ++i) {
      SCOPED_TRACE(i);
      const Value value = recordset->FieldValue(i);
      TextBuffer appended;
      // The buffer starts with some text, so that an append which cleared or overwrote it would
      // show.
      appended.Append(u"keep");
      recordset->AppendFieldText(i, appended);
      // A Null appends nothing at all and leaves just "keep".
      EXPECT_EQ(Text(appended.view()), u"keep" + (value.IsNull() ? Text() : ToText(value)));
      EXPECT_FALSE(recordset->FieldHoldsObject(i));
    }
  }
}

TEST_F(SqliteRecordsetTest, AppendedXsdTextEqualsTheConvertedValue) {
  // The xsd read straight from the row must agree with AppendXsdText of
  // FieldValue, what it says it wrote included.
  auto recordset = Open("SELECT *, 1 = 1, 0.1 + 0.2, x'ff' FROM item");
  for (; !recordset->Eof(); recordset->MoveNext()) {
    for (std::int32_t i = 0; i < recordset->FieldCount(); ++i) {
      SCOPED_TRACE(i);
      // Both routes get the same type because the xsd form depends on it: text that looks like a
      // date changes its form in a date column but not in a text column.
      const std::int32_t type = recordset->FieldType(i);
      TextBuffer expected;
      const XsdContent expected_content = AppendXsdText(recordset->FieldValue(i), type, expected);
      TextBuffer appended;
      appended.Append(u"keep");
      const XsdContent content = recordset->AppendFieldXsdText(i, type, appended);
      EXPECT_EQ(Text(appended.view()), u"keep" + Text(expected.view()));
      // Equal text does not prove an equal description: "2024-02-29" reads the same whether it is
      // reported as kDate or as kString.
      EXPECT_EQ(content.kind, expected_content.kind);
      EXPECT_EQ(content.type, expected_content.type);
      EXPECT_EQ(content.integer, expected_content.integer);
    }
  }
}

TEST_F(SqliteRecordsetTest, DateTextInADateColumnTakesItsXsdForm) {
  CreateDatabase(path_,
                 "CREATE TABLE happened(at DATETIME, note TEXT);"
                 "INSERT INTO happened VALUES('2024-02-29 10:11:12.345', '2024-02-29 10:11:12'),"
                 " ('2024-02-29', ''), ('10:11', ''), ('tomorrow', ''), (2.5, '');");
  // One entry for each inserted row, in the same order, as the xsd type is chosen by value and not
  // by column. A space between date and time becomes "T", and "10:11" gains its seconds as
  // "10:11:00". "tomorrow" is no date and stays a string, and the stored number 2.5 is reported as
  // kDouble.
  const struct {
    const char16_t* at;
    XsdType type;
  } kRows[] = {{u"2024-02-29T10:11:12.345", XsdType::kDateTime},
               {u"2024-02-29", XsdType::kDate},
               {u"10:11:00", XsdType::kTime},
               {u"tomorrow", XsdType::kString},
               {u"2.5", XsdType::kDouble}};
  // There is no ORDER BY, so this counts on SQLite scanning the table by rowid, which is the order
  // of insertion.
  auto recordset = Open("SELECT at, note FROM happened");
  for (const auto& row : kRows) {
    SCOPED_TRACE(ToUtf8(row.at));
    ASSERT_FALSE(recordset->Eof());
    TextBuffer at;
    EXPECT_EQ(recordset->AppendFieldXsdText(0, recordset->FieldType(0), at).type, row.type);
    EXPECT_EQ(at.view(), row.at);
    recordset->MoveNext();
  }
  // Text in a text column stays as it is, whatever it looks like.
  recordset->MoveFirst();
  TextBuffer note;
  EXPECT_EQ(recordset->AppendFieldXsdText(1, recordset->FieldType(1), note).type, XsdType::kString);
  EXPECT_EQ(note.view(), u"2024-02-29 10:11:12");
}

TEST_F(SqliteRecordsetTest, NamesAsReportedAndLookupIgnoresAsciiCase) {
  auto recordset = Open("SELECT id AS \"Key\", name, name AS NAME, price AS \"Prix é\" FROM item");
  ASSERT_EQ(recordset->FieldCount(), 4);
  EXPECT_EQ(recordset->FieldName(0), u"Key");
  EXPECT_EQ(recordset->FieldName(1), u"name");
  EXPECT_EQ(recordset->FieldName(2), u"NAME");
  EXPECT_EQ(recordset->FieldName(3), u"Prix é");

  // When several fields match after folding, the first in column order wins, even over an exact
  // spelling: "NAME" finds field 1, "name", although field 2 is called "NAME".
  const struct {
    const char16_t* name;
    std::int32_t index;
  } kLookups[] = {{u"key", 0},  {u"KEY", 0},    {u"name", 1}, {u"NAME", 1},
                  {u"Name", 1}, {u"prix é", 3}, {u"Key", 0},  {u"Prix é", 3}};
  for (const auto& lookup : kLookups) {
    SCOPED_TRACE(ToUtf8(lookup.name));
    EXPECT_EQ(recordset->FieldIndex(lookup.name), lookup.index);
  }
  // Folding is ASCII only.
  EXPECT_EQ(ErrorOf([&] { recordset->FieldIndex(u"PRIX É"); }), ItemNotFoundError());
  EXPECT_EQ(ErrorOf([&] { recordset->FieldIndex(u"missing"); }), ItemNotFoundError());
  // An index outside 0 to FieldCount - 1 raises the same error as an unknown name. Here 4 is one
  // past the last of four fields.
  EXPECT_EQ(ErrorOf([&] { recordset->FieldName(4); }), ItemNotFoundError());
  EXPECT_EQ(ErrorOf([&] { recordset->FieldValue(-1); }), ItemNotFoundError());
}

TEST_F(SqliteRecordsetTest, CursorWalksOnceAndMoveFirstRunsAgain) {
  // The order is fixed because two passes over the result are compared below.
  auto recordset = Open("SELECT id FROM item ORDER BY rowid");
  // Bof tells of an empty result, not of a place before the first row. It is false here and still
  // false once the cursor has reached Eof.
  EXPECT_FALSE(recordset->Bof());
  const auto first_pass = ReadAll(*recordset);
  ASSERT_EQ(first_pass.size(), 3u);
  EXPECT_TRUE(recordset->Eof());
  EXPECT_FALSE(recordset->Bof());
  // Moving on from Eof is an error, not a silent stop, so a loop must test Eof before it moves, as
  // ReadAll does.
  EXPECT_EQ(ErrorOf([&] { recordset->MoveNext(); }), NoCurrentRecordError());
  EXPECT_EQ(ErrorOf([&] { recordset->FieldValue(0); }), NoCurrentRecordError());
  TextBuffer out;
  out.Append(u"x");
  EXPECT_EQ(ErrorOf([&] { recordset->AppendFieldText(0, out); }), NoCurrentRecordError());
  // A failed append leaves the buffer as it was.
  EXPECT_EQ(out.view(), u"x");

  recordset->MoveFirst();
  EXPECT_FALSE(recordset->Eof());
  EXPECT_EQ(ReadAll(*recordset), first_pass);
}

// Field count and names belong to the statement, so they can be read although there is no row.
TEST_F(SqliteRecordsetTest, EmptyResultIsAtBothEnds) {
  auto recordset = Open("SELECT id, name FROM item WHERE id > 100");
  EXPECT_TRUE(recordset->Eof());
  EXPECT_TRUE(recordset->Bof());
  EXPECT_EQ(recordset->FieldCount(), 2);
  EXPECT_EQ(recordset->FieldName(1), u"name");
  // Running an empty query again is no error either; the cursor just stands at Eof once more.
  recordset->MoveFirst();
  EXPECT_TRUE(recordset->Eof());
}

TEST_F(SqliteRecordsetTest, OpenRaisesTheDatabasesErrorAndStaysClosed) {
  std::filesystem::path not_a_database = dir_ / "notes.txt";
  {
    // SQLite opens a file without looking at its contents. The case for this file therefore
    // selects from sqlite_master, which forces the header to be read.
    std::FILE* file = std::fopen(not_a_database.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("these are not the pages of a database, but plain text of some length\n", file);
    std::fclose(file);
  }
  const std::filesystem::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::filesystem::path copy = dir_ / "copy.db";
  // The expected number is a SQLite result code or kNotAQuery. Some descriptions are SQLite's own,
  // such as "no such table: nowhere"; others come from checks around it, such as the one for a
  // regular file, and still carry a SQLite code so that callers can handle both alike.
  const struct {
    const char* label;
    std::filesystem::path path;
    std::u16string sql;
    std::int32_t number;
    Text description;
  } kCases[] = {
      {"syntax", path_, u"SELEC id FROM item", SQLITE_ERROR, u"near \"SELEC\": syntax error"},
      {"no table", path_, u"SELECT * FROM nowhere", SQLITE_ERROR, u"no such table: nowhere"},
      {"write", path_, u"DELETE FROM item", SQLITE_READONLY,
       u"The query would write; only statements that read are run"},
      // A read-only connection would run this one and write a new file.
      {"vacuum into", path_, u"VACUUM INTO '" + Utf16(copy) + u"'", SQLITE_READONLY,
       u"The query would write; only statements that read are run"},
      {"temporary table", path_, u"CREATE TEMP TABLE t(x)", SQLITE_READONLY,
       u"The query would write; only statements that read are run"},
      {"analyze", path_, u"ANALYZE", SQLITE_READONLY,
       u"The query would write; only statements that read are run"},
      {"pragma that writes", path_, u"PRAGMA user_version = 3", SQLITE_READONLY,
       u"The query would write; only statements that read are run"},
      {"journal mode", path_, u"PRAGMA journal_mode = WAL", SQLITE_READONLY,
       u"The query would write; only statements that read are run"},
      // Read-only by SQLite's account, but no query: each would change the
      // connection (ATTACH would reach another file), so none runs.
      {"begin", path_, u"BEGIN", kNotAQuery, NotAQueryError().Description()},
      {"savepoint", path_, u"SAVEPOINT x", kNotAQuery, NotAQueryError().Description()},
      {"pragma that sets", path_, u"PRAGMA query_only = 1", kNotAQuery,
       NotAQueryError().Description()},
      {"writable schema", path_, u"PRAGMA writable_schema = 1", kNotAQuery,
       NotAQueryError().Description()},
      {"attach", path_, u"ATTACH '" + Utf16(dir_ / "other.db") + u"' AS other", kNotAQuery,
       NotAQueryError().Description()},
      // Extensions cannot be loaded: a query that tries fails as it runs.
      {"load extension", path_, u"SELECT load_extension('/lib/none.so')", SQLITE_ERROR,
       u"not authorized"},
      // The statement would end at the NUL and hide the second one.
      {"nul", path_, std::u16string(u"SELECT 1;\0 DELETE FROM item", 28), SQLITE_ERROR,
       u"The query holds a NUL character"},
      // Opening a FIFO would wait for a writer for ever.
      {"fifo", fifo, u"SELECT 1", SQLITE_CANTOPEN, u"The database is not a regular file"},
      {"folder", dir_.path(), u"SELECT 1", SQLITE_CANTOPEN, u"The database is not a regular file"},
      {"two statements", path_, u"SELECT 1; SELECT 2", SQLITE_ERROR,
       u"The query holds more than one SQL statement"},
      {"empty", path_, u" -- nothing\n;", SQLITE_ERROR, u"The query holds no SQL statement"},
      {"not a database", not_a_database, u"SELECT 1 FROM sqlite_master", SQLITE_NOTADB,
       u"file is not a database"},
      {"missing file", dir_ / "missing.db", u"SELECT 1", SQLITE_CANTOPEN,
       u"unable to open database file"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    SqliteRecordset recordset(Utf16(c.path), c.sql);
    EXPECT_EQ(ErrorOf([&] { recordset.Open(); }), XmlError(c.number, c.description));
    // A failed Open leaves the object closed and not half open, which is what lets a caller try
    // again.
    EXPECT_EQ(recordset.State(), adStateClosed);
  }
  // Read-only: a missing file is never created, nor a copy written.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing.db"));
  EXPECT_FALSE(std::filesystem::exists(copy));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "other.db"));
  // The trailing semicolon and comments of a single statement are fine.
  EXPECT_NO_THROW(Open("SELECT id FROM item; -- the end\n"));
}

TEST_F(SqliteRecordsetTest, LockedDatabaseRaisesBusyUntilReleased) {
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(path_.c_str(), &writer), SQLITE_OK);
  // EXCLUSIVE takes the lock at once. A plain BEGIN would wait for the first statement that needs
  // one, and the Open below would succeed.
  ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

  {
    // Has a scope of its own because a recordset standing on a row holds a read lock. Were it
    // still alive, the second BEGIN EXCLUSIVE would fail.
    SqliteRecordset recordset(Utf16(path_), u"SELECT id FROM item");
    EXPECT_EQ(ErrorOf([&] { recordset.Open(); }), XmlError(SQLITE_BUSY, u"database is locked"));
    EXPECT_EQ(recordset.State(), adStateClosed);

    ASSERT_EQ(sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    // The same object is used again, so the failed attempt must have left nothing behind that
    // blocks a retry.
    recordset.Open();
    EXPECT_EQ(recordset.State(), adStateOpen);
  }

  // With a busy timeout, Open waits for the lock to go.
  ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::thread releaser([writer] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    sqlite3_exec(writer, "COMMIT", nullptr, nullptr, nullptr);
  });
  SqliteRecordset waiting(Utf16(path_), u"SELECT id FROM item");
  // An upper limit, not a delay: Open goes on soon after the writer commits at about 200 ms, and
  // the wide margin keeps a slow machine from failing the test.
  waiting.SetBusyTimeout(60000);
  EXPECT_NO_THROW(waiting.Open());
  // The join comes before the close because the thread still uses the connection. The check on
  // Open is not a fatal one, so the join is reached in any case; destroying a joinable std::thread
  // would end the program.
  releaser.join();
  sqlite3_close(writer);
}

TEST_F(SqliteRecordsetTest, PathIsTakenAsBytes) {
  // Not UTF-8: a name the file system holds but no text can spell.
  const std::string name = (dir_.path() / "caf\xE9.db").string();
  CreateDatabase(name, "CREATE TABLE t(x); INSERT INTO t VALUES(7);");
  SqliteRecordset recordset(name, u"SELECT x FROM t");
  recordset.Open();
  EXPECT_EQ(recordset.FieldValue(0).integer(), 7);
}

TEST_F(SqliteRecordsetTest, StatementMayBeUtf8) {
  // Building a recordset touches no database. This one is never opened, and Sql returns the UTF-8
  // statement as UTF-16.
  const auto recordset = std::make_shared<SqliteRecordset>("shop.db", "SELECT 'é'");
  EXPECT_EQ(recordset->Sql(), u"SELECT 'é'");
  SqliteRecordset opened(path_.string(), std::string("SELECT name FROM item WHERE id = -7"));
  opened.Open();
  EXPECT_EQ(opened.FieldValue(0).text(), u"日本 😀");
}

TEST_F(SqliteRecordsetTest, FileUrisOpenReadOnly) {
  const std::string path = path_.string();
  const std::string spaced = (dir_ / "with space.db").string();
  CreateDatabase(spaced, "CREATE TABLE t(x); INSERT INTO t VALUES(7);");
  // %20 stands for a space in a URI only; in a plain path it would be three ordinary characters of
  // the name.
  const std::string spaced_uri = "file:" + dir_.path().string() + "/with%20space.db";
  const struct {
    const char* label;
    std::string uri;
    std::string sql;
  } kOpens[] = {
      {"query parameters", "file:" + path + "?mode=ro&immutable=1", "SELECT count(*) FROM item"},
      {"empty authority", "file://" + path + "?cache=shared", "SELECT count(*) FROM item"},
      {"localhost", "file://localhost" + path, "SELECT count(*) FROM item"},
      {"percent-encoded", spaced_uri, "SELECT x FROM t"},
  };
  for (const auto& c : kOpens) {
    SCOPED_TRACE(c.label);
    SqliteRecordset recordset(c.uri, c.sql);
    recordset.Open();
    EXPECT_FALSE(recordset.Eof());
  }

  // A mode that asks for more than reading is refused, whatever the file,
  // however it is spelt: SQLite decodes the names and values of the query.
  const std::filesystem::path missing = dir_ / "new.db";
  // Decoded, "mo%64e" is "mode" and "r%77c" is "rwc". A later mode counts even after mode=ro, and
  // the fragment "#top" does not hide the value before it.
  for (const char* query : {"mode=rw", "mode=rwc", "mode=memory", "mode=ro&mode=rwc", "mo%64e=rw",
                            "mode=r%77c", "cache=shared&mode=rw#top"}) {
    SCOPED_TRACE(query);
    for (const std::string& file : {path, missing.string()}) {
      SqliteRecordset recordset("file:" + file + "?" + query, "SELECT 1");
      const XmlError error = ErrorOf([&] { recordset.Open(); });
      EXPECT_EQ(error.Number(), SQLITE_CANTOPEN);
      EXPECT_EQ(error.Category(), ErrorCategory::kUsage);
      EXPECT_NE(ToUtf8(error.Description()).find("read-only (mode=ro)"), std::string::npos);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
  // Neither a missing file nor a journal is made, nor the file touched.
  const auto before = std::filesystem::last_write_time(path_);
  {
    // No mode is given and cache=shared was accepted above, so this failure comes from the missing
    // file and not from the check on modes.
    SqliteRecordset recordset("file:" + missing.string() + "?cache=shared", "SELECT 1");
    EXPECT_EQ(ErrorOf([&] { recordset.Open(); }).NativeCode(), "SQLITE_CANTOPEN");
    SqliteRecordset writing("file:" + path, "DELETE FROM item");
    EXPECT_EQ(ErrorOf([&] { writing.Open(); }).Number(), SQLITE_READONLY);
  }
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_EQ(std::filesystem::last_write_time(path_), before);
  EXPECT_FALSE(std::filesystem::exists(path + "-journal"));

  // A URI that names a FIFO is no regular file either.
  const std::filesystem::path fifo = dir_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  SqliteRecordset fifo_uri("file:" + fifo.string() + "?mode=ro", "SELECT 1");
  EXPECT_EQ(ErrorOf([&] { fifo_uri.Open(); }),
            XmlError(SQLITE_CANTOPEN, u"The database is not a regular file"));
}

// Without the "file:" prefix nothing is parsed: "?mode=rwc.db" is neither cut off nor refused as a
// mode but belongs to the file's name.
TEST_F(SqliteRecordsetTest, PlainPathWithAQuestionMarkIsAFileName) {
  const std::string name = (dir_ / "what?mode=rwc.db").string();
  CreateDatabase(name, "CREATE TABLE t(x); INSERT INTO t VALUES(7);");
  SqliteRecordset recordset(name, "SELECT x FROM t");
  recordset.Open();
  EXPECT_EQ(recordset.FieldValue(0).integer(), 7);
}

// Bytes that are not UTF-8 reach the markup mode marked, and so are counted
// with the row and field they stood in.
TEST_F(SqliteRecordsetTest, TextThatIsNotUtf8IsMarkedForTheDocumentsReport) {
  // The cast keeps the blob's bytes and calls them text. 63 61 66 spell "caf", and E9 with nothing
  // after it is an incomplete UTF-8 sequence.
  const std::string sql = "SELECT 1 AS id, CAST(x'636166E9' AS TEXT) AS name";
  SqliteRecordset recordset(path_.string(), sql);
  recordset.Open();
  // A byte that cannot be decoded becomes the lone surrogate 0xDC00 plus the byte, so E9 gives
  // 0xDCE9. Valid UTF-8 never decodes to a lone surrogate, so the mark cannot be mistaken for real
  // text.
  EXPECT_EQ(recordset.FieldValue(1).text(), u"caf\xDCE9");
  TextBuffer appended;
  recordset.AppendFieldText(1, appended);
  EXPECT_EQ(appended.view(), u"caf\xDCE9");

  clsVornet builder;
  builder.Markup({.well_formed = true});
  builder.CurrentRecordset(std::make_shared<SqliteRecordset>(path_.string(), sql));
  builder.AddRecordset(u"Rows", u"Row");
  // U+FFFD as a reference: the document's default charset, Windows-1252,
  // lacks it.
  EXPECT_NE(builder.XML().find(u"<name>caf&#xFFFD;</name>"), Text::npos);
  const InvalidCharacterReport& report = builder.InvalidCharacters();
  EXPECT_EQ(report.count, 1);
  // The document shows U+FFFD, but the report keeps the mark, from which the original byte can
  // still be read.
  EXPECT_EQ(report.first_character, 0xDCE9u);
  EXPECT_EQ(DescribePlace(report.first_place), u"row 1, column \"name\"");
}

TEST_F(SqliteRecordsetTest, StepErrorRaisesAndLeavesTheCursorAtEof) {
  // abs() of the smallest integer overflows when the second row is reached.
  auto recordset =
      Open("SELECT abs(v) FROM (SELECT 1 AS v UNION ALL SELECT -9223372036854775807 - 1)");
  // Rows are computed one at a time: Open has reached only abs(1), and the failing value is not
  // evaluated until MoveNext asks for it.
  ASSERT_FALSE(recordset->Eof());
  EXPECT_EQ(ErrorOf([&] { recordset->MoveNext(); }), XmlError(SQLITE_ERROR, u"integer overflow"));
  // After the error there is no row to read, and Eof says so, which also ends a loop that caught
  // the error and went on.
  EXPECT_TRUE(recordset->Eof());
  EXPECT_EQ(ErrorOf([&] { recordset->FieldValue(0); }), NoCurrentRecordError());
}

TEST_F(SqliteRecordsetTest, ExportsThroughTheBuilderTwice) {
  // Bound closed: the builder opens it from its own source and connection.
  auto recordset = std::make_shared<SqliteRecordset>(
      Utf16(path_), u"SELECT id, name, name AS NAME FROM item WHERE id IS NOT NULL ORDER BY id");
  clsVornet builder;
  builder.CurrentRecordset(recordset);
  EXPECT_EQ(recordset->State(), adStateOpen);
  EXPECT_EQ(builder.AddRecordset(u"Items", u"Item"), True);
  // The first export leaves the cursor at Eof, so the second has to go back to the first row by
  // itself; otherwise the rows would be missing from its half of the document.
  EXPECT_EQ(builder.AddRecordset(u"Items", u"Item"), True);
  // Both "name" fields are written as the field that the lookup by name finds.
  const Text once =
      u"<Items>\r\n<Item>\r\n<id>-7</id>\r\n<name>日本 😀</name>\r\n<name>日本 😀</name>\r\n"
      u"</Item>\r\n<Item>\r\n<id>1</id>\r\n<name>Åsa <b></name>\r\n<name>Åsa <b></name>\r\n"
      u"</Item>\r\n</Items>\r\n";
  // The declaration comes once, and the two exports follow each other. Markup mode is off here, so
  // "<b>" stands in the output unescaped.
  EXPECT_EQ(builder.XML(), Text(clsVornet::DeclarationLine()) + once + once);
  EXPECT_TRUE(recordset->Eof());
}

TEST_F(SqliteRecordsetTest, BindingARecordsetThatCannotOpenRaisesNotOpen) {
  auto recordset = std::make_shared<SqliteRecordset>(Utf16(dir_ / "missing.db"), u"SELECT 1");
  clsVornet builder;
  // The builder raises its own ERR_NOT_OPEN in place of SQLite's error, and the failed binding
  // leaves it with nothing to export, so AddRecordset raises the same.
  EXPECT_EQ(ErrorOf([&] { builder.CurrentRecordset(recordset); }), MakeXmlError(ERR_NOT_OPEN));
  EXPECT_EQ(ErrorOf([&] { builder.AddRecordset(); }), MakeXmlError(ERR_NOT_OPEN));
}

}  // namespace
}  // namespace vornet
