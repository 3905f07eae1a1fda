// The builder in its markup mode: every producer of lines, hostile names and
// values, read back with libxml2.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "exporter/builder_fixture.h"
#include "markup/markup_fixture.h"

namespace vornet::testing {
namespace {

// Drives clsVornet in markup mode and compares what it writes, either with literal expected text
// or with what ParseXml and DecodeXmlName recover from the bytes. The parameterized test sends
// shared tables of names and values through attributes, caller-supplied fields, a recordset, a row
// and a single field, and takes the expected text from Readable. The smaller tests after it pin
// rules such as the forms of null, refused names, invalid characters and the choice of encoding.
// Order matters in the builder calls: options and attributes come before the tag they apply to,
// and PersistXML closes elements still open, which XML() does not.
const Text kLoneHigh(1, char16_t{0xD800});
// A low surrogate followed by a high one: the order is reversed, so the two do not form a pair and
// Readable counts two replacements.
const Text kLowFirst = Text(1, char16_t{0xDC00}) + char16_t{0xD800};

// Names of every kind a query gives; each a name that TrimBlanks keeps.
const std::vector<Text> kHostileNames = {
    u"plain", u"order date", u"2024",          u"xml",  u"-",     u".",
    u"a:b",   u"_x0020_",    u"count(*)",      u"名前", u"a😀",    u"Sample Number",
    u"a\tb",  u"x\u0001y",   u"a" + kLoneHigh, u"é€",   u"xmlns", u"<&'\">",
};

// The control-character entry gives its length of 7 because it starts with U+0000; built from the
// bare literal, the text would end there and be empty. One pass over the 15 values replaces 12
// characters: 7 controls, 2 non-characters and 3 lone surrogates. The counts at the end of the
// hostile test follow from that.
const std::vector<Text> kHostileValues = {
    u"plain",
    u"Bikini & Kili",
    u"<b>x</b> > y",
    u"it's \"quoted\"",
    u"a\r\nb\rc\nd",
    u"]]>",
    u"a]]>b]]]>c",
    u"😀 beyond the BMP",
    u"中文 Zoë €",
    Text(u"\u0000\u0001\u0008\u000B\u000C\u000E\u001F", 7),
    u"\uFFFE\uFFFF",
    u"lone " + kLoneHigh + u" and " + kLowFirst,
    u"",
    u"\t tab and spaces  ",
    u"\u0085 C1",
};

// Goes through a real file, so the result includes the declaration and the encoding that
// PersistXML applies, neither of which XML() shows.
std::string PersistToBytes(clsVornet& builder) {
  // A writable array, because mkstemp replaces the X characters in place. The descriptor is closed
  // at once; just the name is needed, since the builder opens the file itself.
  char path[] = "/tmp/vornet-markup-XXXXXX";
  const int descriptor = ::mkstemp(path);
  EXPECT_GE(descriptor, 0);
  ::close(descriptor);
  builder.OutputFile(FromUtf8(path));
  builder.PersistXML();
  // Binary mode keeps the CR LF line ends and the encoded bytes as they were written.
  std::ifstream in(path, std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  std::filesystem::remove(path);
  return bytes;
}

// Mirrors what the builder does to tag names: U+0020 is dropped, while other blanks such as a tab
// stay. Field and attribute names are compared without this step, because their spaces survive in
// encoded form.
Text WithoutSpaces(Text name) {
  std::erase(name, u' ');
  return name;
}

// The field elements of element, each as (decoded name, text).
std::vector<std::pair<Text, Text>> Fields(const Element& element) {
  // Keeps document order and duplicates, so comparing the result with a row also checks the order
  // of the fields.
  std::vector<std::pair<Text, Text>> fields;
  for (const Element& child : element.children) {
    fields.emplace_back(DecodeXmlName(child.name), child.text);
  }
  return fields;
}

// Takes its set-up from MarkupTest and its parameter as the code page; TearDown puts the default
// back, so a test body may change the code page freely.
class HostileData : public MarkupTest, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(HostileData, EveryProducerWritesWhatAReaderGetsBack) {
  SetAnsiCodePage(GetParam());
  // The expected values are the same for both settings, since a reader gets the same text from
  // CDATA as from escaped content.
  for (const Boolean cdata : {False, True}) {
    SCOPED_TRACE(cdata == True ? "CDATA" : "content");
    // Running total for attributes and caller-supplied fields. The recordset's share is worked out
    // at the end, because part of it is written more than once.
    std::size_t replaced = 0;
    clsVornet builder;
    builder.Markup({.well_formed = true});
    builder.CData(cdata);

    // The start tag's attributes: every name, with values in turn.
    std::vector<std::pair<Text, Text>> attributes;
    // There are 18 names for 15 values, so the index wraps: names 15, 16 and 17 get values 0, 1
    // and 2.
    for (std::size_t i = 0; i < kHostileNames.size(); ++i) {
      const Text& value = kHostileValues[i % kHostileValues.size()];
      builder.AddAttribute(kHostileNames[i], value);
      attributes.emplace_back(kHostileNames[i], Readable(value, &replaced));
    }
    builder.TagStart(u"a Document");
    // The recordset's start element is later expected to have exactly one attribute, so those set
    // for the root must not be pending any more.
    builder.ClearAttributes();

    // Caller-supplied fields: every value under a name in turn.
    std::vector<std::pair<Text, Text>> disconnected;
    // Here the values run out first: 15 fields use names 0 to 14, and the last three names are
    // covered by the attributes and the recordset.
    for (std::size_t i = 0; i < kHostileValues.size(); ++i) {
      const Text& name = kHostileNames[i % kHostileNames.size()];
      builder.AddDisconnectedField(name, Value::FromText(kHostileValues[i]));
      disconnected.emplace_back(name, Readable(kHostileValues[i], &replaced));
    }

    // A recordset with a field of every name, and a record for every value,
    // the values shifted by one field from record to record.
    auto recordset = std::make_shared<MemoryRecordset>();
    for (const Text& name : kHostileNames) recordset->AppendField(name, adVarWChar);
    std::vector<std::vector<std::pair<Text, Text>>> rows;
    for (std::size_t r = 0; r < kHostileValues.size(); ++r) {
      std::vector<Value> values;
      rows.emplace_back();
      // Record r holds value (r + f) % 15 in field f, so record 14 has value 14 in field 0 and
      // value 0 in field 1. Over 15 records each name meets each value once.
      for (std::size_t f = 0; f < kHostileNames.size(); ++f) {
        const Text& value = kHostileValues[(r + f) % kHostileValues.size()];
        values.push_back(Value::FromText(value));
        // Readable gets no counter here; these characters are counted after the document has been
        // checked.
        rows.back().emplace_back(kHostileNames[f], Readable(value));
      }
      recordset->AddRow(std::move(values));
    }
    builder.CurrentRecordset(recordset);
    builder.AddAttribute(u"on the start", u"&'");
    // The row name has a colon, a lone surrogate and blanks at both ends, and the last argument
    // asks for numbering. The first row is therefore expected as "row:", the surrogate and "1",
    // with the blanks gone.
    ASSERT_EQ(builder.AddRecordset(u"Start Tag", u" row:" + kLoneHigh + u" ", True), True);
    // A row and a single field written directly, from the first record.
    recordset->MoveFirst();
    // AddRow and AddField read the current record, which is why the expectations below compare
    // both with rows[0].
    builder.AddRow(u"名前 row");
    builder.AddField(kHostileNames[1]);
    // The root is still open here; PersistXML writes its end tag, without which the parse below
    // would fail.
    const std::string bytes = PersistToBytes(builder);

    const ParsedDocument parsed = ParseXml(bytes);
    ASSERT_TRUE(parsed.root.has_value()) << parsed.errors << "\n" << bytes;
    // A UTF-8 document declares no encoding, which the reader reports as an empty string.
    EXPECT_EQ(parsed.encoding, GetParam() == kCodePageWindows1252 ? "windows-1252" : "");
    const Element& root = *parsed.root;
    EXPECT_EQ(DecodeXmlName(root.name), u"aDocument");
    // The sizes are asserted before the loop, as it indexes both lists by the same i.
    ASSERT_EQ(root.attributes.size(), attributes.size());
    for (std::size_t i = 0; i < attributes.size(); ++i) {
      SCOPED_TRACE(ToUtf8(attributes[i].first));
      EXPECT_EQ(DecodeXmlName(root.attributes[i].first), attributes[i].first);
      EXPECT_EQ(root.attributes[i].second, attributes[i].second);
    }

    // The disconnected fields, the start element, the direct row, the
    // direct field.
    const std::size_t count = disconnected.size();
    // With 15 caller-supplied fields the children are 0 to 14 for those, 15 for the start element,
    // 16 for the direct row and 17 for the direct field.
    ASSERT_EQ(root.children.size(), count + 3);
    for (std::size_t i = 0; i < count; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(DecodeXmlName(root.children[i].name), disconnected[i].first);
      EXPECT_EQ(root.children[i].text, disconnected[i].second);
    }
    const Element& start = root.children[count];
    EXPECT_EQ(DecodeXmlName(start.name), u"StartTag");
    ASSERT_EQ(start.attributes.size(), 1u);
    EXPECT_EQ(start.attributes[0].second, u"&'");
    ASSERT_EQ(start.children.size(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
      SCOPED_TRACE(r);
      EXPECT_EQ(DecodeXmlName(start.children[r].name),
                u"row:" + kLoneHigh + Text(FromUtf8(std::to_string(r + 1))));
      EXPECT_EQ(Fields(start.children[r]), rows[r]);
    }
    const Element& direct_row = root.children[count + 1];
    // A row written directly gets no number, unlike the rows of the numbered recordset above.
    EXPECT_EQ(DecodeXmlName(direct_row.name), WithoutSpaces(u"名前 row"));
    EXPECT_EQ(Fields(direct_row), rows[0]);
    EXPECT_EQ(DecodeXmlName(root.children[count + 2].name), kHostileNames[1]);
    EXPECT_EQ(root.children[count + 2].text, rows[0][1].second);

    // Every replaced character is counted: attributes, caller-supplied
    // fields, and the recordset's fields in both passes over the first row.
    std::size_t in_rows = 0;
    // Each of the 18 columns goes through the 15 values once, so this adds 18 * 12 = 216.
    for (std::size_t r = 0; r < rows.size(); ++r) {
      for (std::size_t f = 0; f < kHostileNames.size(); ++f) {
        Readable(kHostileValues[(r + f) % kHostileValues.size()], &in_rows);
      }
    }
    std::size_t first_row = 0;
    // The first record holds values 0 to 14 and then 0 to 2 again; the repeated ones need no
    // replacement, so this adds 12.
    for (std::size_t f = 0; f < kHostileNames.size(); ++f) {
      Readable(kHostileValues[f % kHostileValues.size()], &first_row);
    }
    std::size_t direct_field = 0;
    Readable(kHostileValues[1], &direct_field);
    // The total is 24 for attributes and caller-supplied fields, 216 for the recordset, 12 for the
    // direct row and 0 for the direct field: 252. Names add nothing, because their characters are
    // encoded rather than replaced.
    EXPECT_EQ(builder.InvalidCharacters().count,
              static_cast<std::int64_t>(replaced + in_rows + first_row + direct_field));
  }
}

// The last argument names the two instances; test names may hold only letters, digits and
// underscores, so the names leave out the hyphens.
INSTANTIATE_TEST_SUITE_P(BothEncodings, HostileData,
                         ::testing::Values(kCodePageUtf8, kCodePageWindows1252),
                         [](const ::testing::TestParamInfo<std::uint32_t>& param) {
                           return param.param == kCodePageUtf8 ? std::string("Utf8")
                                                               : std::string("Windows1252");
                         });

}  // namespace
}  // namespace vornet::testing

namespace vornet::testing {
namespace {

// Starts with a space so that it can follow a tag name or another attribute directly.
constexpr char16_t kXsi[] = u" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"";

TEST_F(MarkupTest, NullIsWrittenAsChosenAndEmptyTextStaysEmpty) {
  struct Case {
    const char* label;
    NullMarkup null_markup;
    bool inside_element;
    Text body;
  };
  // With kNil the xsi prefix must be declared somewhere: on the enclosing element if one is open,
  // otherwise on the field itself. The field e holds empty text, not null, and keeps its start and
  // end tags under each choice.
  const Case cases[] = {
      {"empty element", NullMarkup::kEmptyElement, false, u"<n></n>\r\n<e></e>\r\n"},
      {"nil, declared on the field", NullMarkup::kNil, false,
       u"<n xsi:nil=\"true\"" + Text(kXsi) + u"/>\r\n<e></e>\r\n"},
      {"nil, declared on the root", NullMarkup::kNil, true,
       u"<r" + Text(kXsi) + u">\r\n<n xsi:nil=\"true\"/>\r\n<e></e>\r\n</r>\r\n"},
      {"omitted", NullMarkup::kOmit, false, u"<e></e>\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Null must look the same whether it comes from a record or from the caller, so both sources
    // share one expected body.
    for (const bool from_recordset : {false, true}) {
      SCOPED_TRACE(from_recordset ? "recordset" : "caller-supplied");
      clsVornet builder;
      builder.Markup({.well_formed = true, .null_markup = c.null_markup});
      if (c.inside_element) builder.TagStart(u"r");
      if (from_recordset) {
        builder.CurrentRecordset(MakeRecordset({{u"n", adVarWChar}, {u"e", adVarWChar}},
                                               {{Value::Null(), Value::FromText(u"")}}));
        builder.AddRow();
      } else {
        builder.AddDisconnectedField(u"n", Value::Null());
        builder.AddDisconnectedField(u"e", Value::FromText(u""));
      }
      if (c.inside_element) builder.TagEnd();
      EXPECT_EQ(Body(builder), c.body);
    }
  }
}

TEST_F(MarkupTest, NamesWithoutAnXmlFormAreRefusedAndNothingIsWritten) {
  clsVornet builder;
  builder.Markup({.well_formed = true});
  builder.TagStart(u"root");
  const Text before = builder.XML();
  // Runs the call, checks the error number and hands back the description, so each check below has
  // to state just the message.
  const auto refusal = [](auto&& call) -> Text {
    const XmlError error = ErrorOf(call);
    EXPECT_EQ(error.Number(), kErrNameWithoutXmlForm);
    return error.Description();
  };
  EXPECT_EQ(refusal([&] { builder.AddDisconnectedField(u"", Value::FromText(u"x")); }),
            u"The empty name given to AddDisconnectedField has no XML form");
  EXPECT_EQ(refusal([&] { builder.TagStart(u" \t "); }),
            u"The blank element name \" \t \" has no XML form");
  // AddAttribute accepts the empty name; the refusal comes from the TagStart that would write it.
  // The attribute then stays pending, so it is cleared before the builder is used further.
  builder.AddAttribute(u"", u"v");
  EXPECT_EQ(refusal([&] { builder.TagStart(u"a"); }),
            u"An attribute with an empty name has no XML form");
  EXPECT_EQ(builder.XML(), before);
  // The element stack is as it was: only root is open.
  builder.ClearAttributes();
  // A refused TagStart must not leave its name on the stack; if it did, this call would close "a"
  // instead of root.
  builder.TagEnd();
  EXPECT_EQ(builder.XML(), before + u"</root>\r\n");

  // A field of a recordset is not absorbed as a field that cannot be read.
  clsVornet rows;
  rows.Markup({.well_formed = true});
  rows.CurrentRecordset(MakeRecordset({{u"id", adInteger}, {u"", adVarWChar}},
                                      {{Value::FromInteger(1), Value::FromText(u"x")}}));
  // An empty start tag is allowed here and means no enclosing element, so the body begins with the
  // row. The id field comes before the refused one and stays written, and the row is left open.
  EXPECT_EQ(refusal([&] { rows.AddRecordset(u"", u"row"); }),
            u"A field with an empty name (row 1, column \"\") has no XML form");
  EXPECT_EQ(Body(rows), u"<row>\r\n<id>1</id>\r\n");
}

TEST_F(MarkupTest, InvalidCharactersAreCountedOrRefusedWithTheirPlace) {
  // Builds a new recordset for each block, so neither depends on where the other left the cursor.
  const auto recordset = [] {
    return MakeRecordset({{u"id", adInteger}, {u"note", adVarWChar}},
                         {{Value::FromInteger(1), Value::FromText(u"fine")},
                          {Value::FromInteger(2), Value::FromText(u"bell\u0007 and \u0001")},
                          {Value::FromInteger(3), Value::FromText(u"\uFFFF")}});
  };
  {
    clsVornet builder;
    builder.Markup({.well_formed = true});
    builder.CurrentRecordset(recordset());
    builder.AddRecordset(u"rows", u"row");
    const InvalidCharacterReport& report = builder.InvalidCharacters();
    // Two characters in row 2 and one in row 3. The report keeps the character and place of the
    // first, U+0007, however many follow.
    EXPECT_EQ(report.count, 3);
    EXPECT_EQ(report.first_character, char32_t{7});
    EXPECT_EQ(DescribePlace(report.first_place), u"row 2, column \"note\"");
    EXPECT_NE(Body(builder).find(u"<note>bell\uFFFD and \uFFFD</note>"), Text::npos);
  }
  {
    clsVornet builder;
    builder.Markup({.well_formed = true, .invalid_characters = InvalidCharacterMarkup::kError});
    builder.CurrentRecordset(recordset());
    EXPECT_EQ(
        ErrorOf([&] { builder.AddRecordset(u"rows", u"row"); }),
        XmlError(kErrInvalidCharacter,
                 u"Character U+0007 cannot be written to an XML document: row 2, column \"note\""));
    // The refused line is not in the body; the lines before it are.
    EXPECT_EQ(Body(builder),
              u"<rows>\r\n<row>\r\n<id>1</id>\r\n<note>fine</note>\r\n</row>\r\n<row>\r\n"
              u"<id>2</id>\r\n");
    // A refused character is reported through the error and is not counted as replaced.
    EXPECT_EQ(builder.InvalidCharacters().count, 0);
  }
  {
    clsVornet builder;
    builder.Markup({.well_formed = true, .invalid_characters = InvalidCharacterMarkup::kError});
    builder.AddAttribute(u"source", u"\u0002");
    // The attribute's value is checked when the tag is written, not in AddAttribute. The body
    // stays empty after both refusals, so no part of the tag or the field was written.
    EXPECT_EQ(ErrorOf([&] { builder.TagStart(u"a"); }).Number(), kErrInvalidCharacter);
    EXPECT_EQ(
        ErrorOf([&] { builder.AddDisconnectedField(u"d", Value::FromText(u"\u0003")); }).Number(),
        kErrInvalidCharacter);
    EXPECT_EQ(Body(builder), u"");
  }
}

TEST_F(MarkupTest, FieldsAreReadByPosition) {
  // The two names differ only in case, so a lookup that ignores case finds the first column for
  // both.
  const auto recordset = [] {
    return MakeRecordset({{u"Name", adVarWChar}, {u"name", adVarWChar}},
                         {{Value::FromText(u"a"), Value::FromText(u"b")}});
  };
  clsVornet raw;
  raw.CurrentRecordset(recordset());
  raw.AddRow();
  // Raw mode repeats the first column's name and value; markup mode below gives each column its
  // own.
  EXPECT_EQ(Body(raw), u"<Name>a</Name>\r\n<Name>a</Name>\r\n");
  clsVornet markup;
  markup.Markup({.well_formed = true});
  markup.CurrentRecordset(recordset());
  markup.AddRow();
  EXPECT_EQ(Body(markup), u"<Name>a</Name>\r\n<name>b</name>\r\n");
}

TEST_F(MarkupTest, EmptyResultStillHasItsRootElement) {
  clsVornet builder;
  builder.Markup({.well_formed = true});
  builder.CurrentRecordset(MakeRecordset({{u"id", adInteger}}, {}));
  builder.AddAttribute(u"source", u"shop & co");
  // False says that there were no records, yet the start and end tags are written with the pending
  // attribute, so the document still has a root.
  EXPECT_EQ(builder.AddRecordset(u"Customers", u"Customer"), False);
  EXPECT_EQ(Body(builder), u"<Customers source='shop &amp; co'>\r\n</Customers>\r\n");
}

TEST_F(MarkupTest, Windows1252FileNamesItsEncodingAndLosesNothing) {
  // The builder's own code page, under a process that writes UTF-8.
  clsVornet builder;
  builder.SetOutputCodePage(kCodePageWindows1252);
  builder.Markup({.well_formed = true});
  builder.AddAttribute(u"city", u"Côte d'Ivoire 中");
  builder.TagStart(u"root");
  builder.AddDisconnectedField(u"名", Value::FromText(u"é 😀"));
  // Affects just the fields added after it; the field before it is written as escaped content.
  builder.CData(True);
  builder.AddDisconnectedField(u"c", Value::FromText(u"中"));
  const std::string bytes = PersistToBytes(builder);
  // Characters that Windows-1252 lacks become references in text and attributes, one per
  // character, so the emoji gives a single reference and not two surrogates. A name cannot hold
  // references, so U+540D becomes _x540D_. References are not recognized inside CDATA either, so
  // the section is closed around the reference and opened again, which leaves two empty sections.
  EXPECT_EQ(bytes,
            "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n"
            "<root city='C\xF4te d&apos;Ivoire &#x4E2D;'>\r\n"
            "<_x540D_>\xE9 &#x1F600;</_x540D_>\r\n"
            "<c><![CDATA[]]>&#x4E2D;<![CDATA[]]></c>\r\n"
            "</root>\r\n");
  // XML keeps the builder's own declaration; the raw mode's file is as before.
  EXPECT_EQ(builder.XML().substr(0, 23), clsVornet::DeclarationLine());
  // Raw mode names no encoding and writes "?" for a character the code page lacks, in both tags.
  clsVornet raw;
  raw.SetOutputCodePage(kCodePageWindows1252);
  raw.AddDisconnectedField(u"名", Value::FromText(u"é"));
  EXPECT_EQ(PersistToBytes(raw), "<?xml version=\"1.0\"?>\r\n<?>\xE9</?>\r\n");
}

// A document streamed through an EncodingSink is in the sink's code page,
// whatever the builder's own says: its declaration names the bytes the sink
// writes, and the characters are those the sink's code page has.
TEST_F(MarkupTest, AttachedEncodingSinkDecidesTheDocumentsEncoding) {
  struct Bytes final : ByteSink {
    void Write(const char* data, std::size_t size) override { text.append(data, size); }
    std::string text;
  };
  for (const std::uint32_t sink_code_page : {kCodePageUtf8, kCodePageWindows1252}) {
    SCOPED_TRACE(sink_code_page);
    clsVornet builder;
    // The builder gets the code page that the sink does not use, so a document that followed the
    // builder's setting would fail the checks.
    builder.SetOutputCodePage(sink_code_page == kCodePageUtf8 ? kCodePageWindows1252
                                                              : kCodePageUtf8);
    builder.Markup({.well_formed = true});
    Bytes document;
    EncodingSink text(document, sink_code_page);
    builder.AttachSink(text);
    builder.AddAttribute(u"city", u"Côte 中");
    builder.TagStart(u"名 root");
    builder.AddDisconnectedField(u"n", Value::FromText(u"é 中 😀"));
    // Nothing closes open elements at the end of a streamed document here, so the root is ended
    // explicitly.
    builder.TagEnd();
    // The sink and its target are declared after the builder and so are destroyed before it; it
    // lets go of them while both still exist. The flush then passes on text the sink may still
    // hold, before document.text is read.
    builder.DetachSink();
    text.Flush();

    const ParsedDocument parsed = ParseXml(document.text);
    ASSERT_TRUE(parsed.root.has_value()) << parsed.errors << "\n" << document.text;
    EXPECT_EQ(parsed.encoding, sink_code_page == kCodePageWindows1252 ? "windows-1252" : "");
    EXPECT_EQ(DecodeXmlName(parsed.root->name), u"名root");
    EXPECT_EQ(parsed.root->attributes, (std::vector<std::pair<Text, Text>>{{u"city", u"Côte 中"}}));
    ASSERT_EQ(parsed.root->children.size(), 1u);
    EXPECT_EQ(parsed.root->children[0].text, u"é 中 😀");
  }
}

TEST_F(MarkupTest, EndTagRepeatsTheFormOfItsStartTag) {
  clsVornet builder;
  builder.Markup({.well_formed = true});
  builder.TagStart(u"a b:c");
  // Switches to raw mode while the first element is open. Its end tag must still be the encoded
  // _x003A_ form, so the name as written has to be kept with the open element and not formed again
  // at TagEnd.
  builder.Markup({});
  builder.TagStart(u"a b:c");
  builder.TagEnd();
  builder.TagEnd();
  EXPECT_EQ(Body(builder), u"<ab_x003A_c>\r\n<ab:c>\r\n</ab:c>\r\n</ab_x003A_c>\r\n");
}

}  // namespace
}  // namespace vornet::testing
