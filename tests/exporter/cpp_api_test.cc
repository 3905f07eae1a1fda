// What a C++ caller writes means what it says: true is True, UTF-8 text is
// decoded, UTF-16 views are taken without a copy.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "exporter/builder_fixture.h"

namespace vornet::testing {
namespace {

TEST(BooleanArgument, TrueIsTrueAndIntegersStayAsGiven) {
  EXPECT_EQ(Boolean{BooleanArgument(true)}, True);
  EXPECT_EQ(Boolean{BooleanArgument(false)}, False);
  // A bool has to become True rather than its integer value 1, because the builder tells the two
  // apart, as the CData calls below show.
  EXPECT_EQ(Boolean{BooleanArgument(1)}, 1);  // the automation value, stored unchanged
  EXPECT_EQ(Boolean{BooleanArgument(True)}, True);

  clsVornet builder;
  builder.CData(true);
  EXPECT_EQ(builder.CData(), True);
  builder.AddDisconnectedField(u"v", Value::FromText(u"x"));
  // The value 1 is kept and read back, but it is not equal to True, so the second field is written
  // without a CDATA section.
  builder.CData(Boolean{1});
  EXPECT_EQ(builder.CData(), 1);
  builder.AddDisconnectedField(u"v", Value::FromText(u"y"));
  EXPECT_EQ(Body(builder), u"<v><![CDATA[x]]></v>\r\n<v>y</v>\r\n");
}

TEST(BooleanArgument, TrueSelectsEveryRecordAndNumberedRows) {
  clsVornet all_values;
  all_values.CurrentRecordset(ThreePeople());
  EXPECT_EQ(all_values.AddField(u"id", true), True);
  EXPECT_EQ(Body(all_values), u"<id>1</id>\r\n<id>2</id>\r\n<id>3</id>\r\n");

  clsVornet numbered;
  numbered.CurrentRecordset(ThreePeople());
  // The empty first name leaves out the outer element, and the flag adds the record's number to
  // the row name, so the third record becomes R3.
  numbered.AddRecordset(u"", u"R", true);
  EXPECT_NE(Body(numbered).find(u"<R3>"), Text::npos);
}

TEST(TextArgument, ViewsUtf16AndDecodesUtf8) {
  const Text held = u"caf\u00e9";
  const std::u16string_view view = held;
  // Equal data pointers prove that the characters were not copied; the caller's text must
  // therefore outlive the argument that views it.
  EXPECT_EQ(TextArgument(held).view().data(), held.data());
  EXPECT_EQ(TextArgument(view).view().data(), held.data());

  // The literal is cut in two because a hex escape takes in as many hex digits as follow, and the
  // letter e would be read as one of them.
  const std::string utf8 =
      "Stra\xc3\x9f"
      "e";
  struct Case {
    const char* label;
    Text decoded, expected;
  };
  // Each view is copied into a Text within the same expression, before the temporary argument is
  // destroyed. In the last case the byte FF, which never occurs in UTF-8, becomes U+FFFD.
  const Case cases[] = {
      {"std::string", Text(TextArgument(utf8).view()), u"Stra\u00dfe"},
      {"std::string_view", Text(TextArgument(std::string_view(utf8)).view()), u"Stra\u00dfe"},
      {"const char*", Text(TextArgument(utf8.c_str()).view()), u"Stra\u00dfe"},
      {"u8 literal", Text(TextArgument(u8"Stra\u00dfe").view()), u"Stra\u00dfe"},
      {"ill-formed", Text(TextArgument("a\xff").view()), u"a\ufffd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.decoded, c.expected);
  }
}

TEST(TextArgument, BuilderTakesUtf8Everywhere) {
  clsVornet builder;
  builder.CurrentRecordset(ThreePeople());
  builder.AddAttribute("t\xc3\xa9", std::string("\xe2\x82\xac"));
  builder.TagStart(
      "Stra\xc3\x9f"
      "e");
  builder.AddField("name");
  builder.AddDisconnectedField(std::string("k"), Value::FromInteger(1));
  // AddField and AddRow both read the current record without moving on, so Ann appears twice. The
  // pending attribute appears on the start tag and on the row, not on the fields.
  builder.AddRow("row");
  builder.TagEnd();
  EXPECT_EQ(Body(builder),
            u"<Stra\u00dfe t\u00e9='\u20ac'>\r\n<name>Ann</name>\r\n<k>1</k>\r\n"
            u"<row t\u00e9='\u20ac'>\r\n<id>1</id>\r\n<name>Ann</name>\r\n</row>\r\n"
            u"</Stra\u00dfe>\r\n");
}

}  // namespace
}  // namespace vornet::testing
