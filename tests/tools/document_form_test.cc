// The markup mode's namespaces, embedded XML, layout and charsets, end to
// end: each case runs the tool over one SQLite table, reads the document
// back with libxml2 (namespaces on, no network), checks the names, their
// namespace and every value exactly, and validates the document against
// the schema the same run wrote.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>
#include <vector>

#include "schema_validation.h"
#include "sqlite/sqlite_fixture.h"
#include "tools/tool_runner.h"

namespace vornet {
namespace {

using testing::CreateDatabase;
using testing::ReadFile;
using testing::RunTool;
using testing::TempDir;
using testing::ToolRun;

// A value with every kind of line break, one with characters few charsets
// have, and an XML fragment of every kind of content.
constexpr const char* kNote = "a\r\nb\nc\rd";
// The charset test needs characters that fall on different sides of each charset: windows-1251
// holds the euro sign and the two Cyrillic letters but neither 中 nor é, ISO-8859-1 holds é alone,
// and UTF-16 holds them all.
constexpr const char* kWide = "中é€Дж";
// Two top-level elements with text between them, so this is content for an element and not a
// document of its own. The p:q element declares its own prefix, which keeps the fragment
// well-formed wherever it is embedded.
constexpr const char* kFragment =
    "<b x=\"1\">bold</b> &amp; <!--c--><?pi x?><![CDATA[<raw>]]>\r\n<p:q xmlns:p=\"urn:p\">t</p:q>";

// Read fills this by position in a braced list, so a new or moved member must be matched there.
struct Field {
  std::string ns;  // the element's namespace URI; "" for none
  std::string name;
  std::string text;  // its text and CDATA, descendants' included
  int children = 0;  // child elements
};

// When ok is false, errors holds the parser's message and the rest stays empty. A document without
// a row still reads as ok, with no fields, which is why the tests assert the field count before
// they index.
struct ReadBack {
  bool ok = false;
  std::string errors;
  std::string root_ns, root, row_ns, row;
  std::vector<Field> fields;                                         // of the first row
  std::vector<std::pair<std::string, std::string>> root_attributes;  // qualified name, value
};

// An element outside any namespace has a null ns in libxml2; it becomes "" so that cases can
// compare it with their expected URI directly.
std::string NsOf(xmlNodePtr node) {
  return node->ns != nullptr ? reinterpret_cast<const char*>(node->ns->href) : "";
}

// The string copies the characters, so the result stays valid after xmlFree or xmlFreeDoc releases
// the source.
std::string Name(const xmlChar* name) { return reinterpret_cast<const char*>(name); }

ReadBack Read(const std::string& bytes) {
  ReadBack back;
  // The null encoding argument leaves the choice to the document's byte order mark or declaration,
  // so a wrong declaration shows up as wrong text. NOERROR and NOWARNING keep libxml2 from
  // printing; the message is fetched below instead.
  xmlDocPtr doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "out.xml", nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (doc == nullptr) {
    const xmlError* error = xmlGetLastError();
    back.errors = error != nullptr && error->message != nullptr ? error->message : "refused";
    return back;
  }
  xmlNodePtr root = xmlDocGetRootElement(doc);
  back.root_ns = NsOf(root);
  back.root = Name(root->name);
  // libxml2 keeps namespace declarations apart from the attributes, so xmlns and xmlns:p never
  // appear here. Cases that only declare namespaces therefore expect an empty list.
  for (xmlAttrPtr attribute = root->properties; attribute != nullptr; attribute = attribute->next) {
    std::string name = Name(attribute->name);
    if (attribute->ns != nullptr && attribute->ns->prefix != nullptr) {
      name = Name(attribute->ns->prefix) + ":" + name;
    }
    // The content is a fresh allocation that the caller must release with xmlFree, after Name has
    // copied it.
    xmlChar* value = xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attribute));
    back.root_attributes.emplace_back(name, Name(value));
    xmlFree(value);
  }
  // Skips the line breaks and indentation between elements, which the parser keeps as text nodes.
  xmlNodePtr row = xmlFirstElementChild(root);
  if (row != nullptr) {
    back.row_ns = NsOf(row);
    back.row = Name(row->name);
    for (xmlNodePtr field = xmlFirstElementChild(row); field != nullptr;
         field = xmlNextElementSibling(field)) {
      // Joins the text and CDATA below the field in document order and leaves out comments and
      // processing instructions.
      xmlChar* text = xmlNodeGetContent(field);
      back.fields.push_back({NsOf(field), Name(field->name), Name(text),
                             static_cast<int>(xmlChildElementCount(field))});
      xmlFree(text);
    }
  }
  xmlFreeDoc(doc);
  back.ok = true;
  return back;
}

class DocumentFormTest : public ::testing::Test {
 protected:
  // The three constants are spliced into SQL literals as they are, which works because none of
  // them holds a single quote. The second row is all NULL, for the cases that choose a form for
  // it.
  void SetUp() override {
    CreateDatabase(database_,
                   std::string("CREATE TABLE t(id INTEGER, note TEXT, wide TEXT, doc TEXT);"
                               "INSERT INTO t VALUES(1, '") +
                       kNote + "', '" + kWide + "', '" + kFragment +
                       "');"
                       "INSERT INTO t VALUES(2, NULL, NULL, NULL);");
  }

  // Runs the export with a schema; the document's bytes, or "" when it failed.
  std::string Export(std::vector<std::string> options, const std::string& query = kQuery) {
    // The fixed arguments come first and the case's options after them. Document and schema keep
    // the same two names in the test's folder, so a later call overwrites the files of an earlier
    // one.
    std::vector<std::string> arguments = {
        "export",   database_.string(),          query, "-o", (dir_ / "out.xml").string(),
        "--schema", (dir_ / "out.xsd").string(), "-q"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ToolRun run = RunTool(arguments, dir_);
    // The fatal ASSERT macros need a function that returns void, so the failure is recorded here
    // and the next line returns early by hand.
    EXPECT_EQ(run.exit_code, 0) << run.err;
    if (run.exit_code != 0) return "";
    const std::string document = ReadFile(dir_ / "out.xml");
    const testing::Validation validation =
        testing::ValidateAgainstSchema(ReadFile(dir_ / "out.xsd"), document);
    EXPECT_TRUE(validation.schema_ok && validation.document_ok && validation.valid)
        << validation.messages << ReadFile(dir_ / "out.xsd") << document;
    return document;
  }

  // The order matters: Read looks at the first row, which must be the one with values. The alias
  // gives one column a name outside ASCII.
  static constexpr const char* kQuery = "SELECT id, note, wide AS \"名\", doc FROM t ORDER BY id";
  TempDir dir_;
  // Built from dir_, so it has to be declared after it.
  std::filesystem::path database_ = dir_ / "t.db";
};

TEST_F(DocumentFormTest, EachFormReadsBackExactlyAndValidates) {
  // In the "newline lf" case the note a CR LF b LF c CR d is expected as "a&#13;", a line feed,
  // "b", a line feed, "c&#13;d". A literal CR would be turned into LF by any XML parser, so a
  // value's own CR has to travel as a reference.
  const struct {
    const char* label;
    std::vector<std::string> options;
    std::string ns;       // of every element
    const char* written;  // in the bytes, when given (UTF-8 forms only)
    std::vector<std::pair<std::string, std::string>> root_attributes;
  } kCases[] = {
      {"default namespace",
       {"--namespace", "urn:x"},
       "urn:x",
       "<Recordset xmlns=\"urn:x\">\r\n",
       {}},
      {"prefix",
       {"--namespace", "p=urn:x", "--prefix", "p"},
       "urn:x",
       "<p:Row>\r\n<p:id>1</p:id>",
       {}},
      {"a second prefix beside the default",
       {"--namespace", "urn:x", "--namespace", "q=urn:q"},
       "urn:x",
       "xmlns:q=\"urn:q\"",
       {}},
      {"schema location in a namespace",
       {"--namespace", "urn:x", "--schema-location", "out.xsd"},
       "urn:x",
       nullptr,
       {{"xsi:schemaLocation", "urn:x out.xsd"}}},
      {"schema location without a namespace",
       {"--schema-location", "out.xsd"},
       "",
       nullptr,
       {{"xsi:noNamespaceSchemaLocation", "out.xsd"}}},
      {"schema location and nil share one xsi declaration",
       {"--schema-location", "out.xsd", "--null", "nil", "--namespace", "p=urn:x", "--prefix", "p"},
       "urn:x",
       "<p:note xsi:nil=\"true\"/>",
       {{"xsi:schemaLocation", "urn:x out.xsd"}}},
      {"newline lf",
       {"--newline", "lf"},
       "",
       "<Row>\n<id>1</id>\n<note>a&#13;\nb\nc&#13;d</note>",
       {}},
      {"indent 2", {"--indent", "2"}, "", "<Recordset>\r\n  <Row>\r\n    <id>1</id>\r\n", {}},
      {"indent, lf, prefix, nil",
       {"--indent", "3", "--newline", "lf", "--namespace", "p=urn:x", "--prefix", "p", "--null",
        "nil"},
       "urn:x",
       "<p:id>2</p:id>\n      <p:note xsi:nil=\"true\"/>\n",
       {}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    const std::string document = Export(c.options);
    if (c.written != nullptr) {
      EXPECT_NE(document.find(c.written), std::string::npos) << document;
    }
    const ReadBack back = Read(document);
    ASSERT_TRUE(back.ok) << back.errors << document;
    EXPECT_EQ(back.root_ns, c.ns);
    EXPECT_EQ(back.row_ns, c.ns);
    // Fatal, because the checks below index the fields.
    ASSERT_EQ(back.fields.size(), 4u) << document;
    for (const Field& field : back.fields) EXPECT_EQ(field.ns, c.ns) << field.name;
    // Equal down to the carriage returns, which survive parsing only as character references.
    EXPECT_EQ(back.fields[1].text, kNote);
    EXPECT_EQ(back.fields[2].name, "名");
    EXPECT_EQ(back.fields[2].text, kWide);
    // Compared as a whole list, so an unexpected extra attribute on the root fails too.
    EXPECT_EQ(back.root_attributes, c.root_attributes);
    // No layout puts a CR where a value had none.
    if (!c.options.empty() && c.options[0] == "--newline") {
      // The note itself holds two carriage returns, so this passes only if they are written as
      // references and not as bytes.
      EXPECT_EQ(document.find('\r'), std::string::npos);
    }
  }
}

TEST_F(DocumentFormTest, EmbeddedXmlIsMarkupOnceWellFormed) {
  // The document's prefix p stands for urn:x while the fragment binds p to urn:p on its own
  // element; the inner declaration wins there. The fragment's CR LF is expected as a single LF.
  const std::string document = Export({"--xml-columns", "doc", "--namespace", "p=urn:x"});
  EXPECT_NE(document.find("<doc><b x=\"1\">bold</b> &amp; <!--c--><?pi x?><![CDATA[<raw>]]>\n<p:q "
                          "xmlns:p=\"urn:p\">t</p:q></doc>"),
            std::string::npos)
      << document;
  const ReadBack back = Read(document);
  ASSERT_TRUE(back.ok) << back.errors;
  ASSERT_EQ(back.fields.size(), 4u);
  // The pieces in order are "bold", " & ", the CDATA's "<raw>", the line feed and "t". The two
  // child elements are b and p:q.
  EXPECT_EQ(back.fields[3].text, "bold & <raw>\nt");
  EXPECT_EQ(back.fields[3].children, 2);
  // The schema types it xs:anyType; the empty value and NULL stay empty.
  EXPECT_NE(ReadFile(dir_ / "out.xsd").find("name=\"doc\" type=\"xs:anyType\""), std::string::npos);

  // A fragment that uses the document's prefixes, under an indent.
  const std::string prefixed =
      Export({"--xml-columns", "doc", "--namespace", "p=urn:x", "--prefix", "p", "--indent", "2"},
             "SELECT '<p:b>1</p:b>' || char(10) || '<c/>' AS doc");
  // Two levels of indent 2 put four blanks before p:doc, but nothing is added inside it, since
  // whitespace there would become part of the value. The fragment uses p without declaring it and
  // relies on the document's declaration.
  EXPECT_NE(prefixed.find("    <p:doc><p:b>1</p:b>\n<c/></p:doc>\r\n"), std::string::npos)
      << prefixed;
}

TEST_F(DocumentFormTest, InvalidXmlStopsTheExportOrIsEscaped) {
  // Positions count characters from 1. In <a b="1" b="2"/> the second b is the tenth character,
  // and in <a></b> the end tag begins at the fourth.
  const struct {
    const char* value;
    const char* fault;
  } kCases[] = {
      {"<a>", "an element that is not closed, at character 1"},
      {"<a></b>", "an end tag that does not match, at character 4"},
      {"<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>",
       "a declaration (DOCTYPE, ENTITY), at character 1"},
      {"<?xml version=\"1.0\"?><a/>", "an XML declaration, at character 1"},
      {"<a>&nbsp;</a>",
       "a reference to an entity other than amp, lt, gt, apos, quot, at character 4"},
      {"<x:a/>", "an element prefix that is not declared, at character 1"},
      {"<a b=\"1\" b=\"2\"/>", "an attribute given twice, at character 10"},
      {"a ]]> b", "\"]]>\" in text, at character 3"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    // The values hold no single quote, so they can stand inside the SQL literal unchanged.
    const std::string query = std::string("SELECT 1 AS id, '") + c.value + "' AS doc";
    const ToolRun refused =
        RunTool({"export", database_.string(), query, "--xml-columns", "doc", "-q"}, dir_);
    EXPECT_EQ(refused.exit_code, 1);
    // The error line appears in spite of -q.
    EXPECT_EQ(refused.err, std::string("vornet: error 30080: The XML of row 1, column \"doc\" is "
                                       "not well-formed: ") +
                               c.fault + "\n");
    const std::string escaped = Export({"--xml-columns", "doc", "--invalid-xml", "escape"}, query);
    const ReadBack back = Read(escaped);
    ASSERT_TRUE(back.ok) << back.errors;
    ASSERT_EQ(back.fields.size(), 2u);
    // The refused value comes back character for character as text, and the absence of child
    // elements shows that none of it was taken as markup.
    EXPECT_EQ(back.fields[1].text, c.value);
    EXPECT_EQ(back.fields[1].children, 0);
  }
}

TEST_F(DocumentFormTest, CharsetsWriteWhatTheyLackAsReferencesAndEscapes) {
  // The option accepts other spellings than the one declared, such as cp1251 for windows-1251. An
  // element name cannot contain a character reference, so 名, which is U+540D, becomes _x540D_
  // where the charset lacks it.
  const struct {
    const char* name;
    const char* declared;
    const char* escaped_name;  // the column "名" in the document, UTF-8 when the charset has it
  } kCases[] = {
      {"iso-8859-1", "ISO-8859-1", "_x540D_"},
      {"ISO8859-5", "ISO-8859-5", "_x540D_"},
      {"cp1251", "windows-1251", "_x540D_"},
      {"koi8-r", "KOI8-R", "_x540D_"},
      {"sjis", "Shift_JIS", "名"},
      {"gb18030", "GB18030", "名"},
      {"euc-jp", "EUC-JP", "名"},
      {"utf-16", "UTF-16", "名"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // With --cdata the wide value is the hard one: a reference inside a CDATA section is plain
    // text to a parser, yet the value must still read back exactly.
    const std::string document = Export({"--encoding", c.name, "--xml-columns", "doc", "--cdata"});
    const std::string declaration =
        std::string("<?xml version=\"1.0\" encoding=\"") + c.declared + "\"?>";
    // The bytes FF FE are the little-endian byte order mark and "<" follows as 3C 00. The explicit
    // length 4 is needed because the literal ends in a NUL.
    if (std::string(c.declared) == "UTF-16") {
      ASSERT_GE(document.size(), 4u);
      EXPECT_EQ(document.substr(0, 4), std::string("\xFF\xFE<\0", 4));
    } else {
      EXPECT_EQ(document.substr(0, declaration.size()), declaration);
    }
    const ReadBack back = Read(document);
    ASSERT_TRUE(back.ok) << back.errors;
    ASSERT_EQ(back.fields.size(), 4u);
    EXPECT_EQ(back.fields[1].text, kNote);
    EXPECT_EQ(back.fields[2].name, c.escaped_name);
    EXPECT_EQ(back.fields[2].text, kWide);
    EXPECT_EQ(back.fields[3].text, "bold & <raw>\nt");
  }
}

TEST_F(DocumentFormTest, ACharacterThatACommentCannotHoldStopsTheExport) {
  // 中 is U+4E2D, which KOI8-R lacks. References are not recognised inside a comment, so there is
  // no way to write it and the export fails rather than change it.
  const ToolRun run = RunTool({"export", database_.string(), "SELECT '<!-- 中 -->' AS doc",
                               "--xml-columns", "doc", "--encoding", "koi8-r", "-q"},
                              dir_);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err,
            "vornet: error 30090: Character U+4E2D cannot be written in KOI8-R inside a comment or "
            "a processing instruction\n");
}

TEST_F(DocumentFormTest, TheDefaultLayoutIsTheFlatDocument) {
  const std::string flat = Export({});
  // Spelling out each default must give the same bytes as leaving it out, so a changed default has
  // to be changed here too.
  EXPECT_EQ(Export({"--newline", "crlf", "--indent", "0", "--encoding", "utf-8"}), flat);
  EXPECT_TRUE(flat.starts_with("<?xml version=\"1.0\"?>\r\n<Recordset>\r\n<Row>\r\n<id>")) << flat;
}

}  // namespace
}  // namespace vornet
