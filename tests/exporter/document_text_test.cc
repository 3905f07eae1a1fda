/*
 * Builds documents in memory and compares their text: the declaration line, then the lines that
 * field and tag calls append. Body cuts the declaration off, while XML returns it with the rest.
 * The CData setting, output path, recordset, pending attributes and open elements live beside the
 * body, so Clear leaves them in place. Whether a value is wrapped is settled when its line is
 * added, so a test has to set CData before the field it is meant for.
 */
#include <gtest/gtest.h>

#include "exporter/builder_fixture.h"

namespace vornet::testing {
namespace {

TEST(DocumentText, NewObjectHoldsTheDeclarationAlone) {
  clsVornet builder;
  EXPECT_EQ(builder.XML(), u"<?xml version=\"1.0\"?>\r\n");
  // The declaration has 21 characters, and the carriage return and line feed make 23.
  EXPECT_EQ(builder.XML().size(), 23u);
  EXPECT_EQ(builder.CData(), False);
}

TEST(DocumentText, DisconnectedFieldLines) {
  const auto object_with_default = std::make_shared<PlainObject>(Value::FromText(u"inner"));
  struct Case {
    const char* label;
    Text name;
    Value value;
    Boolean cdata;
    Text line;
  };
  // Null, empty and empty text all give empty content, yet a section is still written around it
  // when CData is True. A section end inside a wrapped value is cut after its two brackets, and
  // the greater-than sign starts a new section, so no section holds its own end mark. Names are
  // written as given, spaces included, unlike those of TagStart.
  const Case cases[] = {
      {"text", u"name", Value::FromText(u"Ann"), False, u"<name>Ann</name>\r\n"},
      {"null", u"n", Value::Null(), False, u"<n></n>\r\n"},
      {"empty", u"n", Value(), False, u"<n></n>\r\n"},
      {"empty text", u"n", Value::FromText(u""), False, u"<n></n>\r\n"},
      {"null wrapped", u"n", Value::Null(), True, u"<n><![CDATA[]]></n>\r\n"},
      {"zero", u"n", Value::FromInteger(0), False, u"<n>0</n>\r\n"},
      {"false", u"n", Value::FromBoolean(false), False, u"<n>False</n>\r\n"},
      {"spaces kept in name", u" a b ", Value::FromText(u"x"), False, u"< a b >x</ a b >\r\n"},
      {"empty name", u"", Value::FromText(u"x"), False, u"<>x</>\r\n"},
      {"markup unescaped", u"n", Value::FromText(u"<a & b>"), False, u"<n><a & b></n>\r\n"},
      {"markup wrapped", u"n", Value::FromText(u"<a & b>"), True,
       u"<n><![CDATA[<a & b>]]></n>\r\n"},
      {"section end unwrapped", u"n", Value::FromText(u"a]]>b"), False, u"<n>a]]>b</n>\r\n"},
      {"section end split", u"n", Value::FromText(u"a]]>b]]>"), True,
       u"<n><![CDATA[a]]]]><![CDATA[>b]]]]><![CDATA[>]]></n>\r\n"},
      {"non-canonical true does not wrap", u"n", Value::FromText(u"x"), 1, u"<n>x</n>\r\n"},
      {"object default value", u"n", Value::FromObject(object_with_default), False,
       u"<n>inner</n>\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    clsVornet builder;
    builder.CData(c.cdata);
    EXPECT_EQ(builder.AddDisconnectedField(c.name, c.value), True);
    EXPECT_EQ(Body(builder), c.line);
  }
}

TEST(DocumentText, ValueWithoutTextRaisesAndLeavesTheBody) {
  // An object without a default value, a null object and an error value all lack text to write.
  const Value no_text[] = {Value::FromObject(std::make_shared<PlainObject>()),
                           Value::FromObject(nullptr), Value::FromError(448)};
  for (const Value& value : no_text) {
    clsVornet builder;
    builder.CData(True);
    builder.AddDisconnectedField(u"a", Value::FromText(u"1"));
    // A good field is already in the body and CData is on, so a start tag or section opening left
    // behind by the failed call would show in the comparison.
    const Text before = builder.XML();
    EXPECT_EQ(ErrorOf([&] { builder.AddDisconnectedField(u"b", value); }),
              XmlError(ERR_INVALID_VALUE, u"Value cannot be written to an XML file"));
    EXPECT_EQ(builder.XML(), before);
  }
}

TEST(DocumentText, CDataAppliesWhenTheLineIsBuilt) {
  clsVornet builder;
  // The setter keeps 7 as it is, but 7 is not True, so the first field stays plain. Changing the
  // setting afterwards does not rewrite that line.
  builder.CData(7);
  EXPECT_EQ(builder.CData(), 7);
  builder.AddDisconnectedField(u"a", Value::FromText(u"1"));
  builder.CData(True);
  builder.AddDisconnectedField(u"b", Value::FromText(u"2"));
  EXPECT_EQ(Body(builder), u"<a>1</a>\r\n<b><![CDATA[2]]></b>\r\n");
  // Reading the document twice must give the same text, since reading adds nothing to it.
  EXPECT_EQ(builder.XML(), builder.XML());
}

TEST(DocumentText, ClearEmptiesOnlyTheBody) {
  clsVornet builder;
  builder.CData(True);
  builder.OutputDirectory(u"C:\\out");
  builder.OutputFile(u"out.xml");
  builder.CurrentRecordset(ThreePeople());
  builder.AddAttribute(u"id", u"1");
  builder.TagStart(u"outer");
  builder.AddDisconnectedField(u"a", Value::FromText(u"1"));
  builder.Clear();
  EXPECT_EQ(builder.XML(), u"<?xml version=\"1.0\"?>\r\n");
  EXPECT_EQ(builder.CData(), True);
  EXPECT_EQ(builder.OutputDirectory(), u"C:\\out");
  // The getter returns the directory and the file name joined, so this shows that both survived.
  EXPECT_EQ(builder.OutputFile(), u"C:\\out\\out.xml");
  EXPECT_EQ(builder.AddField(u"id"), True);  // still bound
  // The field line added to test the binding is dropped again, so that the final body holds tags
  // alone.
  builder.Clear();
  // The element opened before Clear closes into the new body, and the
  // attribute is still pending.
  builder.TagStart(u"inner");
  builder.TagEnd();
  builder.TagEnd();
  EXPECT_EQ(Body(builder), u"<inner id='1'>\r\n</inner>\r\n</outer>\r\n");
}

}  // namespace
}  // namespace vornet::testing

namespace vornet::testing {
namespace {

TEST(DocumentText, LongBodyReadsBackWholeAndClearsForReuse) {
  // Well past the size at which the body starts a new chunk.
  clsVornet builder;
  Text expected;
  for (int round = 0; round < 2; ++round) {
    builder.Clear();
    expected.clear();
    for (int i = 0; i < 40000; ++i) {
      // The second round doubles the numbers, so text left over from the first round would not
      // match.
      const Text value = FromUtf8(std::to_string(i * (round + 1)));
      builder.AddDisconnectedField(u"field", Value::FromText(value));
      expected += u"<field>" + value + u"</field>\r\n";
    }
    // This element is never closed. In the second round the stack still holds the first one, which
    // does not show in the body because Clear leaves open elements alone and nothing calls TagEnd.
    builder.TagStart(u"end");
    expected += u"<end>\r\n";
    EXPECT_EQ(Body(builder), expected);
  }
}

}  // namespace
}  // namespace vornet::testing
