/*
 * Checks the XML Schema text that XmlSchemaText builds from a SchemaShape, mainly by validating
 * small documents against it. Field, Recorded and Shape build the description of an export, and
 * Document writes XML with the same root, attribute and row names, so a test that changes a name
 * in one has to deal with the other. ValidateAgainstSchema then reports separately on the schema,
 * the document and whether the one fits the other. Most tests pair a document that must pass with
 * one that must fail, since a schema that is too loose shows up in the second alone. The rest
 * compare or search the schema text, or expect an error.
 */
#include "vornet/exporter/xml_schema.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/errors.h"
#include "vornet/exporter/clsVornet.h"
#include "vornet/recordset/data_type.h"
#include "vornet/recordset/memory_recordset.h"
#include "vornet/runtime/xml_error.h"
#include "schema_validation.h"

namespace vornet {
namespace {

using testing::ErrorOf;
using testing::ValidateAgainstSchema;

// Sets no record of written values, so the schema has the declared data type alone to go by.
SchemaField Field(const char16_t* name, std::int32_t data_type) {
  SchemaField field;
  field.name = name;
  field.data_type = data_type;
  return field;
}

// A field with a record of what was written into it.
SchemaField Recorded(const char16_t* name, std::int32_t data_type,
                     std::vector<XsdContent> contents) {
  SchemaField field = Field(name, data_type);
  // The flag is set apart from the contents, so a field can count as recorded even with an empty
  // list.
  field.recorded = true;
  for (const XsdContent& content : contents) field.record.Add(content);
  return field;
}

// The names here are the ones Document writes. The default, kEmptyElement, lets a field without a
// record be empty as well as hold its type, so tests that need the bare type pass kNil.
SchemaShape Shape(std::vector<SchemaField> fields, NullMarkup nulls = NullMarkup::kEmptyElement) {
  SchemaShape shape;
  shape.start_tag = u"Customers";
  shape.attribute_names = {u"source"};
  shape.row_tag = u"Customer";
  shape.fields = std::move(fields);
  shape.nulls = nulls;
  return shape;
}

// A document of that shape: rows of (name, content) elements, content
// written as given (already escaped).
std::string Document(const std::vector<std::vector<std::pair<std::string, std::string>>>& rows,
                     const std::string& root_extra = "") {
  // root_extra lands inside the root's start tag, straight after the source attribute, so it must
  // begin with a space.
  std::string text = "<?xml version=\"1.0\"?>\r\n<Customers source='shop'" + root_extra + ">\r\n";
  for (const auto& row : rows) {
    text += "<Customer>\r\n";
    for (const auto& [name, content] : row) {
      // A name may bring attributes with it: "when xsi:nil='true'" opens the element as given and
      // closes it as "when". Without a space, find gives npos and substr keeps the whole name.
      text += "<" + name + ">" + content + "</" + name.substr(0, name.find(' ')) + ">\r\n";
    }
    // A row without elements still holds the line break after its start tag, which a validator
    // sees as text.
    text += "</Customer>\r\n";
  }
  return text + "</Customers>\r\n";
}

TEST(XmlSchema, GoldenForDeclaredTypes) {
  // One field of each outcome: the integer and the timestamp need a union with the empty type to
  // admit a Null's empty element, while xs:string admits empty text by itself.
  const Text schema = XmlSchemaText(Shape(
      {Field(u"id", adInteger), Field(u"name", adVarWChar), Field(u"joined", adDBTimeStamp)}));
  // The comparison is exact, so indentation, CRLF line ends and the order of declarations all
  // count. The attribute follows the sequence because XML Schema demands that order inside a
  // complexType.
  EXPECT_EQ(ToUtf8(schema),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\r\n"
            "  <xs:simpleType name=\"empty\">\r\n"
            "    <xs:restriction base=\"xs:string\">\r\n"
            "      <xs:length value=\"0\"/>\r\n"
            "    </xs:restriction>\r\n"
            "  </xs:simpleType>\r\n"
            "  <xs:element name=\"Customers\">\r\n"
            "    <xs:complexType>\r\n"
            "      <xs:sequence>\r\n"
            "        <xs:element name=\"Customer\" minOccurs=\"0\" maxOccurs=\"unbounded\">\r\n"
            "          <xs:complexType>\r\n"
            "            <xs:sequence>\r\n"
            "              <xs:element name=\"id\">\r\n"
            "                <xs:simpleType>\r\n"
            "                  <xs:union memberTypes=\"xs:int empty\"/>\r\n"
            "                </xs:simpleType>\r\n"
            "              </xs:element>\r\n"
            "              <xs:element name=\"name\" type=\"xs:string\"/>\r\n"
            "              <xs:element name=\"joined\">\r\n"
            "                <xs:simpleType>\r\n"
            "                  <xs:union memberTypes=\"xs:dateTime empty\"/>\r\n"
            "                </xs:simpleType>\r\n"
            "              </xs:element>\r\n"
            "            </xs:sequence>\r\n"
            "          </xs:complexType>\r\n"
            "        </xs:element>\r\n"
            "      </xs:sequence>\r\n"
            "      <xs:attribute name=\"source\" type=\"xs:string\" use=\"required\"/>\r\n"
            "    </xs:complexType>\r\n"
            "  </xs:element>\r\n"
            "</xs:schema>\r\n");
}

// The declared type of each data type, checked by what it accepts and
// refuses: a schema that accepted anything would pass every export test.
TEST(XmlSchema, DeclaredTypesAcceptTheirFormsAndRefuseOthers) {
  // Many refused values sit just past a limit or differ by a detail of form: 128 is one above a
  // signed byte, "1E+5" has an exponent that xs:decimal lacks, "True" and "NAN" have the wrong
  // case, and "AAEC/w=" is one padding sign short.
  const struct {
    std::int32_t data_type;
    const char* accepted;
    const char* refused;  // nullptr: every text fits
  } cases[] = {
      {adTinyInt, "-128", "128"},
      {adSmallInt, "-32768", "32768"},
      {adInteger, "2147483647", "2147483648"},
      {adBigInt, "-9223372036854775808", "1.5"},
      {adUnsignedTinyInt, "255", "-1"},
      {adUnsignedSmallInt, "65535", "65536"},
      {adUnsignedInt, "4294967295", "-1"},
      {adUnsignedBigInt, "9223372036854775807", "-1"},
      {adSingle, "3.4028235E+38", "x"},
      {adDouble, "1.7976931348623157E+308", "NAN"},
      {adDouble, "-0", "True"},
      {adCurrency, "922337203685477.5807", "1E+5"},
      {adNumeric, "-0.0001", "NaN"},
      {adDecimal, "12.34", "12,34"},
      {adBoolean, "true", "True"},
      {adDBDate, "2025-04-09", "4/9/2025"},
      {adDBTime, "19:45:33.5", "7:45:33 PM"},
      {adDBTimeStamp, "2025-04-09T19:45:33.123", "2025-04-09 19:45:33"},
      {adDate, "0100-01-01T00:00:00", "2025-04-09"},
      {adLongVarBinary, "AAEC/w==", "AAEC/w="},
      {adVarWChar, "any &lt;text&gt;", nullptr},
      {adVariant, "1E+300", nullptr},
      {adGUID, "{00000000-0000-0000-0000-000000000000}", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.data_type) + " " + c.accepted);
    // kNil keeps the empty alternative out, so each text is judged by the declared type alone.
    const std::string schema =
        ToUtf8(XmlSchemaText(Shape({Field(u"v", c.data_type)}, NullMarkup::kNil)));
    const auto accepted = ValidateAgainstSchema(schema, Document({{{"v", c.accepted}}}));
    EXPECT_TRUE(accepted.schema_ok && accepted.valid) << accepted.messages;
    if (c.refused != nullptr) {
      const auto refused = ValidateAgainstSchema(schema, Document({{{"v", c.refused}}}));
      // The document itself must be in order; otherwise a slip in its markup would pass for a
      // refusal by the type.
      EXPECT_TRUE(refused.document_ok);
      EXPECT_FALSE(refused.valid);
    }
  }
}

// Values that do not fit the declared type widen it, so that the document
// that holds them still validates; without the record the same document
// fails, which is the fault the widening mends.
TEST(XmlSchema, RecordedValuesWidenTheDeclaredType) {
  const XsdContent text = XsdContent::Of(XsdType::kString);
  const XsdContent real = XsdContent::Of(XsdType::kDouble);
  const XsdContent date = XsdContent::Of(XsdType::kDate);
  const XsdContent timestamp = XsdContent::Of(XsdType::kDateTime);
  // Each case puts at least one content outside the declared type. The integer in the Boolean
  // column is 2 because xs:boolean also accepts 0 and 1, and 5000000000 lies above the xs:int
  // limit of 2147483647.
  const struct {
    const char* label;
    SchemaField field;
    std::vector<std::string> contents;
  } cases[] = {
      {"text in an integer column",
       Recorded(u"v", adBigInt, {XsdContent::Integer(1), text}),
       {"1", "n/a"}},
      {"a real in an integer column",
       Recorded(u"v", adBigInt, {XsdContent::Integer(1), real}),
       {"1", "1E+300"}},
      {"a day in a timestamp column",
       Recorded(u"v", adDBTimeStamp, {timestamp, date}),
       {"2024-01-02T10:00:00", "2024-01-02"}},
      {"an integer beyond the declared width",
       Recorded(u"v", adInteger, {XsdContent::Integer(5000000000)}),
       {"5000000000"}},
      {"an integer in a Boolean column",
       Recorded(u"v", adBoolean, {XsdContent::Of(XsdType::kBoolean), XsdContent::Integer(2)}),
       {"true", "2"}},
      {"a Null in a real column",
       Recorded(u"v", adDouble, {real, XsdContent::Null()}),
       {"2.5", ""}},
      {"an Empty value", Recorded(u"v", adInteger, {XsdContent::Empty()}), {""}},
      // libxml2 reads no xs:decimal of more than 24 digits.
      {"a decimal of 29 digits",
       Recorded(u"v", adNumeric, {XsdContent::Decimal(u"-7.9228162514264337593543950335")}),
       {"-7.9228162514264337593543950335"}},
      {"a blob in a text column",
       Recorded(u"v", adDouble, {XsdContent::Of(XsdType::kBase64Binary)}),
       {"AAEC"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    std::vector<std::vector<std::pair<std::string, std::string>>> rows;
    // Each content gets a row of its own, so one schema has to accept them all: "1" and "n/a" must
    // both fit the same widened type.
    for (const std::string& content : c.contents) rows.push_back({{"v", content}});
    const std::string document = Document(rows);
    const auto widened = ValidateAgainstSchema(ToUtf8(XmlSchemaText(Shape({c.field}))), document);
    EXPECT_TRUE(widened.schema_ok && widened.valid) << widened.messages;
    SchemaField unrecorded = Field(u"v", c.field.data_type);
    // kNil matters here: with the default markup the unrecorded type would admit an empty element,
    // and the Null and Empty cases would validate without any record.
    const auto declared = ValidateAgainstSchema(
        ToUtf8(XmlSchemaText(Shape({unrecorded}, NullMarkup::kNil))), document);
    EXPECT_FALSE(declared.valid);
  }
}

TEST(XmlSchema, RowsWithoutFieldsHoldTheirLineBreak) {
  // A recordset of no columns writes each row as its two tag lines.
  for (const std::string& row_tag : {std::string("Customer"), std::string("")}) {
    SCOPED_TRACE(row_tag);
    SchemaShape shape = Shape({});
    // An empty row tag stands for fields written directly under the root, with no element around
    // each row.
    shape.row_tag = FromUtf8(row_tag);
    const std::string schema = ToUtf8(XmlSchemaText(shape));
    // Document writes its row tags regardless, so the form without them is spelled out here.
    const std::string document =
        row_tag.empty() ? "<?xml version=\"1.0\"?>\r\n<Customers source='shop'>\r\n</Customers>\r\n"
                        : Document({{}, {}});
    const auto result = ValidateAgainstSchema(schema, document);
    EXPECT_TRUE(result.schema_ok && result.valid) << result.messages << schema;
    // Text or an element in a row is no row of no fields.
    const std::string row_open = row_tag.empty() ? "" : "<Customer>";
    const std::string row_close = row_tag.empty() ? "" : "</Customer>";
    // The content stands without line breaks around it, so a refusal is due to the text or the
    // element itself.
    for (const std::string& content : {std::string("x"), std::string("<id>1</id>")}) {
      EXPECT_FALSE(ValidateAgainstSchema(schema, "<Customers source='shop'>" + row_open + content +
                                                     row_close + "</Customers>")
                       .valid)
          << content;
    }
  }
  // The builder's own export of a recordset of no fields.
  auto recordset = std::make_shared<MemoryRecordset>();
  // A row of no values matches the recordset's lack of columns; two of them show that such rows
  // may repeat.
  recordset->AddRow({});
  recordset->AddRow({});
  clsVornet builder;
  builder.CurrentRecordset(recordset);
  ASSERT_EQ(builder.AddRecordset(u"Customers", u"Customer"), True);
  // Built by hand because Shape would add the source attribute as required, and this export was
  // given no attributes.
  SchemaShape shape;
  shape.start_tag = u"Customers";
  shape.row_tag = u"Customer";
  shape.fields = SchemaFieldsOf(*recordset, builder.ColumnRecords());
  const std::string document = ToUtf8(builder.XML());
  // Makes sure the export really holds such a row before validating, as a document without rows
  // would prove nothing about them.
  ASSERT_NE(document.find("<Customer>\r\n</Customer>"), std::string::npos) << document;
  const auto result = ValidateAgainstSchema(ToUtf8(XmlSchemaText(shape)), document);
  EXPECT_TRUE(result.schema_ok && result.valid) << result.messages << document;
}

TEST(XmlSchema, RecordedIntegersInRangeKeepTheDeclaredType) {
  // Both -5 and 300 lie within xs:short, which runs from -32768 to 32767, so nothing calls for a
  // wider type.
  const std::string schema = ToUtf8(XmlSchemaText(
      Shape({Recorded(u"v", adSmallInt, {XsdContent::Integer(-5), XsdContent::Integer(300)})})));
  EXPECT_NE(schema.find("type=\"xs:short\""), std::string::npos) << schema;
  // The record shows no Null, so even under the default markup neither the empty type nor a union
  // with it may appear. An unrecorded field would get both.
  EXPECT_EQ(schema.find("empty"), std::string::npos) << schema;
  // Decimals of up to 18 significant digits, which every validator reads.
  const std::string decimals = ToUtf8(XmlSchemaText(Shape(
      {Recorded(u"v", adNumeric,
                {XsdContent::Decimal(u"-0.000123456789012345678"), XsdContent::Decimal(u"1")})})));
  EXPECT_NE(decimals.find("type=\"xs:decimal\""), std::string::npos) << decimals;
  // The first decimal has 21 places, but its leading zeros do not count, which leaves 18
  // significant digits. Counting every digit would give 22 and could bring in the wider type.
  EXPECT_EQ(decimals.find("longDecimal"), std::string::npos) << decimals;
}

TEST(XmlSchema, NullForms) {
  // Binds the xsi prefix on the root, without which the xsi:nil attribute in the row would have no
  // namespace.
  const std::string nil_attribute = " xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'";
  const auto fields = [] {
    return std::vector<SchemaField>{Field(u"id", adInteger), Field(u"when", adDBDate)};
  };
  {
    SCOPED_TRACE("nil");
    const std::string schema = ToUtf8(XmlSchemaText(Shape(fields(), NullMarkup::kNil)));
    const auto result = ValidateAgainstSchema(
        schema, Document({{{"id", "1"}, {"when xsi:nil='true'", ""}}}, nil_attribute));
    EXPECT_TRUE(result.valid) << result.messages << schema;
    // Without the nil mark an empty element is no date.
    EXPECT_FALSE(ValidateAgainstSchema(schema, Document({{{"id", "1"}, {"when", ""}}})).valid);
  }
  {
    SCOPED_TRACE("omit");
    // The rows below lack the second field, the first field and both, so each field has to be
    // optional by itself.
    const std::string schema = ToUtf8(XmlSchemaText(Shape(fields(), NullMarkup::kOmit)));
    const auto result =
        ValidateAgainstSchema(schema, Document({{{"id", "1"}}, {{"when", "2024-01-02"}}, {}}));
    EXPECT_TRUE(result.valid) << result.messages << schema;
    // The order of the fields still holds.
    EXPECT_FALSE(
        ValidateAgainstSchema(schema, Document({{{"when", "2024-01-02"}, {"id", "1"}}})).valid);
  }
}

// Two fields of one name (a join's c.name and s.name) share one type, and
// with left-out Nulls they are described without ambiguity.
TEST(XmlSchema, RepeatedFieldNames) {
  for (NullMarkup nulls : {NullMarkup::kEmptyElement, NullMarkup::kOmit}) {
    SCOPED_TRACE(static_cast<int>(nulls));
    // XML Schema wants elements of one name in the same content model to have one type, so the
    // integer and the double called name must share a type that takes both "1" and "2.5".
    SchemaShape shape = Shape(
        {Field(u"name", adInteger), Field(u"id", adInteger), Field(u"name", adDouble)}, nulls);
    const std::string schema = ToUtf8(XmlSchemaText(shape));
    const auto result = ValidateAgainstSchema(
        schema, Document({{{"name", "1"}, {"id", "2"}, {"name", "2.5"}}, {{"id", "3"}}}));
    if (nulls == NullMarkup::kOmit) {
      EXPECT_TRUE(result.schema_ok && result.valid) << result.messages << schema;
    } else {
      // With empty elements every field must be present, so the row that holds just an id does not
      // fit. Here the schema is checked by itself, and then a document with the full row.
      EXPECT_TRUE(result.schema_ok) << result.messages << schema;
      EXPECT_TRUE(
          ValidateAgainstSchema(schema, Document({{{"name", "1"}, {"id", "2"}, {"name", "2.5"}}}))
              .valid);
    }
  }
}

TEST(XmlSchema, FieldsWithoutRowElements) {
  SchemaShape shape = Shape({Field(u"id", adInteger), Field(u"name", adVarWChar)});
  // Without a row tag the schema must describe the fields as a group that repeats under the root.
  shape.row_tag.clear();
  const std::string schema = ToUtf8(XmlSchemaText(shape));
  const std::string document =
      "<Customers source='s'>\r\n<id>1</id>\r\n<name>a</name>\r\n<id>2</id>\r\n<name>b</name>\r\n"
      "</Customers>\r\n";
  const auto result = ValidateAgainstSchema(schema, document);
  EXPECT_TRUE(result.valid) << result.messages << schema;
  // No rows at all is a valid export, so the group may occur zero times.
  EXPECT_TRUE(ValidateAgainstSchema(schema, "<Customers source='s'/>").valid);
  // An id without its name is half a row: the group repeats as a whole, not field by field.
  EXPECT_FALSE(ValidateAgainstSchema(schema, "<Customers source='s'><id>1</id></Customers>").valid);
}

// The names are those the markup mode writes: tags without their spaces,
// the row tag trimmed, every name in its XML form for the charset.
TEST(XmlSchema, NamesTakeTheDocumentsForm) {
  // A space inside a field name is escaped by its code, 0x20, and not dropped as in a tag. "2024"
  // has its first digit escaped, 0x32, because an XML name cannot begin with a digit.
  SchemaShape shape =
      Shape({Field(u"order date", adDBDate), Field(u"2024", adInteger), Field(u"中", adInteger)});
  shape.start_tag = u"My Orders";
  shape.row_tag = u"\t Row ";
  // Written as they are, xmlns would declare a namespace and the colon would mark a prefix, so the
  // x (0x78) and the colon (0x3A) are escaped.
  shape.attribute_names = {u"xmlns", u"a:b"};
  // Windows-1252 has no 中, so the name must come out as its code, 4E2D.
  shape.charset = MarkupCharset::kWindows1252;
  const std::string schema = ToUtf8(XmlSchemaText(shape));
  for (const char* name : {"\"MyOrders\"", "\"Row\"", "\"order_x0020_date\"", "\"_x0032_024\"",
                           "\"_x4E2D_\"", "\"_x0078_mlns\"", "\"a_x003A_b\""}) {
    // Searching with name= and both quotes matches the whole name, so a longer name that contains
    // the expected one does not count.
    EXPECT_NE(schema.find(std::string("name=") + name), std::string::npos) << name << schema;
  }
}

TEST(XmlSchema, NamesWithoutXmlFormRaise) {
  // Each pass spoils one name and leaves the others good, so the error can be traced to it. The
  // row tag is not among them, since an empty one is a valid choice.
  for (int which = 0; which < 3; ++which) {
    SCOPED_TRACE(which);
    SchemaShape shape = Shape({Field(u"id", adInteger)});
    // Once its spaces are removed, nothing is left of this tag.
    if (which == 0) shape.start_tag = u" \t";
    if (which == 1) shape.fields[0].name.clear();
    if (which == 2) shape.attribute_names = {u""};
    EXPECT_EQ(ErrorOf([&] { XmlSchemaText(shape); }).Number(), kErrNameWithoutXmlForm);
  }
}

}  // namespace
}  // namespace vornet
