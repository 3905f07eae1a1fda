/*
 * Follows element names and pending attributes through TagStart and TagEnd, and tests the two
 * helpers that strip blanks. TagStart writes a start tag and puts the name on a stack, and TagEnd
 * takes the latest name off and writes its end tag. A blank name on an empty stack is written but
 * not kept. Attributes are held apart from the stack and are written by one TagStart after another
 * until they are cleared.
 */
#include <gtest/gtest.h>

#include <string>

#include "exporter/blank_text.h"
#include "exporter/builder_fixture.h"

namespace vornet::testing {
namespace {

TEST(TagStack, NestedElementsCloseInnermostFirst) {
  clsVornet builder;
  builder.TagEnd();
  EXPECT_EQ(Body(builder), u"");
  builder.TagStart(u"A");
  builder.TagStart(u"B");
  builder.TagStart(u"C");
  // Three elements are open, so the fourth call meets an empty stack and, like the TagEnd at the
  // start, writes nothing.
  for (int i = 0; i < 4; ++i) builder.TagEnd();
  EXPECT_EQ(Body(builder), u"<A>\r\n<B>\r\n<C>\r\n</C>\r\n</B>\r\n</A>\r\n");
}

TEST(TagStack, BlankNameOnEmptyStackDoesNotCount) {
  const Text blank_names[] = {u"", u"   ", u"\t", u"\r\n", u" \t "};
  for (const Text& blank : blank_names) {
    SCOPED_TRACE(ToUtf8(blank));
    clsVornet builder;
    builder.TagStart(blank);
    // Only the space character is dropped from the name, so a tab or line break still stands
    // between the brackets of the tag.
    Text start_tag = u"<";
    start_tag += RemoveSpaces(blank);
    start_tag += u">\r\n";
    EXPECT_EQ(Body(builder), start_tag);
    builder.TagEnd();  // the stack is still empty
    EXPECT_EQ(Body(builder), start_tag);
    builder.TagStart(u"x");  // overwrites slot 0
    builder.TagEnd();
    builder.TagEnd();
    EXPECT_EQ(Body(builder), start_tag + u"<x>\r\n</x>\r\n");
  }
}

TEST(TagStack, BlankNameOnOpenStackIsPushed) {
  clsVornet builder;
  builder.TagStart(u"outer");
  // With outer open, blank names are kept like others, and each needs its own TagEnd; if they were
  // skipped, the second call would already close outer.
  builder.TagStart(u"  ");
  builder.TagStart(u"\t");
  builder.TagEnd();
  builder.TagEnd();
  builder.TagEnd();
  EXPECT_EQ(Body(builder), u"<outer>\r\n<>\r\n<\t>\r\n</\t>\r\n</>\r\n</outer>\r\n");
}

TEST(TagStack, TagsWriteTheNameWithoutSpaces) {
  clsVornet builder;
  builder.TagStart(u" Row ");
  builder.TagStart(u"My Row");
  builder.TagStart(u"\tTab");
  builder.TagEnd();
  builder.TagEnd();
  builder.TagEnd();
  EXPECT_EQ(Body(builder), u"<Row>\r\n<MyRow>\r\n<\tTab>\r\n</\tTab>\r\n</MyRow>\r\n</Row>\r\n");
}

TEST(PendingAttributes, StayOnEveryStartTagUntilCleared) {
  clsVornet builder;
  builder.AddAttribute(u"id", u"1");
  builder.AddAttribute(u"id", u"2");  // refused: the first value stays
  builder.AddAttribute(u"ID", u"3");  // names are case-sensitive
  builder.AddAttribute(u"", u"e");    // the empty name is accepted
  builder.AddAttribute(u"q", u"it's <&>");
  builder.TagStart(u"a");
  builder.TagStart(u"b");
  builder.ClearAttributes();
  builder.TagStart(u"c");
  const Text attributes = u" id='1' ID='3' ='e' q='it's <&>'";
  EXPECT_EQ(Body(builder), u"<a" + attributes + u">\r\n<b" + attributes + u">\r\n<c>\r\n");
}

TEST(PendingAttributes, WalkStopsPastTheSixteenBitPosition) {
  // The largest signed 16-bit number is 32767. That many attributes, a0 to a32766, are still
  // written in full, while one more makes the start tag fail with an overflow error.
  for (const int count : {32767, 32768}) {
    SCOPED_TRACE(count);
    clsVornet builder;
    for (int i = 0; i < count; ++i) {
      std::string name = "a";
      name += std::to_string(i);
      builder.AddAttribute(FromUtf8(name), u"v");
    }
    if (count == 32767) {
      builder.TagStart(u"x");
      // The first 13 characters reach up to the equals sign of the second attribute, which shows
      // that they are written in the order they were added.
      EXPECT_EQ(Body(builder).substr(0, 13), u"<x a0='v' a1=");
      EXPECT_NE(Body(builder).find(u" a32766='v'>\r\n"), Text::npos);
      continue;
    }
    EXPECT_EQ(ErrorOf([&] { builder.TagStart(u"x"); }), RuntimeError(kOverflow));
    // The attributes written before the overflow must not stay behind as half a tag.
    EXPECT_EQ(Body(builder), u"");
    // The name was pushed before the failure, so an end tag follows.
    builder.TagEnd();
    EXPECT_EQ(Body(builder), u"</x>\r\n");
  }
}

TEST(BlankText, TrimBlanksAndRemoveSpaces) {
  struct Case {
    Text in, trimmed, without_spaces;
  };
  // TrimBlanks works at the ends only and takes control characters as well as spaces, so 01 and 1F
  // go. RemoveSpaces takes the space character anywhere and nothing else. Both keep the no-break
  // space.
  const Case cases[] = {
      {u"", u"", u""},
      {u" \t\r\n ", u"", u"\t\r\n"},
      {u"x", u"x", u"x"},
      {u"  a b  ", u"a b", u"ab"},
      {u"a\t", u"a", u"a\t"},
      {u"a b c", u"a b c", u"abc"},
      {u"a\tb", u"a\tb", u"a\tb"},
      {u"\x01z\x1f", u"z", u"\x01z\x1f"},
      {u"\u00a0x\u00a0", u"\u00a0x\u00a0", u"\u00a0x\u00a0"},  // no non-ASCII blank
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.in));
    EXPECT_EQ(TrimBlanks(c.in), c.trimmed);
    EXPECT_EQ(RemoveSpaces(c.in), c.without_spaces);
  }
}

}  // namespace
}  // namespace vornet::testing
