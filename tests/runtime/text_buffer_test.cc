#include "vornet/runtime/text_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace vornet {
namespace {

// Every length goes through its own copy below nine units and the library's
// copy above, so each length up to past that edge is checked, on a buffer
// that grows from nothing while it is written.
TEST(TextBuffer, AppendKeepsEveryUnitAcrossGrowth) {
  TextBuffer buffer;
  Text expected;
  for (std::size_t length = 0; length <= 40; ++length) {
    SCOPED_TRACE(length);
    Text piece;
    for (std::size_t i = 0; i < length; ++i) {
      piece += static_cast<char16_t>(u'a' + (length + i) % 26);
    }
    buffer.Append(piece);
    expected += piece;
    ASSERT_EQ(buffer.view(), expected);
  }
  EXPECT_GE(buffer.capacity(), buffer.size());
}

TEST(TextBuffer, MovedFromIsEmptyAndUsable) {
  TextBuffer source;
  source.Append(u"taken");
  TextBuffer constructed(std::move(source));
  EXPECT_EQ(constructed.view(), u"taken");
  TextBuffer assigned;
  assigned.Append(u"old");
  assigned = std::move(constructed);
  EXPECT_EQ(assigned.view(), u"taken");
  for (TextBuffer* moved_from : {&source, &constructed}) {
    EXPECT_TRUE(moved_from->empty());
    EXPECT_EQ(moved_from->capacity(), 0u);
    moved_from->Append(u"again");
    EXPECT_EQ(moved_from->view(), u"again");
  }
}

TEST(TextBuffer, ExtendTruncateAndLiterals) {
  TextBuffer buffer;
  buffer.AppendLiteral(u"<a>");
  buffer.Append(u'x');
  char16_t* room = buffer.Extend(4);
  room[0] = u'1';
  room[1] = u'2';
  // The room that was not written is cut back off.
  buffer.Truncate(buffer.size() - 2);
  EXPECT_EQ(buffer.view(), u"<a>x12");

  buffer.clear();
  EXPECT_TRUE(buffer.empty());
  EXPECT_EQ(buffer.view(), u"");
  buffer.Append(std::u16string_view());
  EXPECT_EQ(buffer.size(), 0u);
}

TEST(TextBuffer, BothSinksAgree) {
  Text text = u"ab";
  TextBuffer buffer;
  buffer.Append(u"ab");
  char16_t* into_text = ExtendText(text, 2);
  into_text[0] = u'c';
  into_text[1] = u'd';
  char16_t* into_buffer = ExtendText(buffer, 2);
  into_buffer[0] = u'c';
  into_buffer[1] = u'd';
  AppendToText(text, u"ef");
  AppendToText(buffer, u"ef");
  TruncateText(text, 5);
  TruncateText(buffer, 5);
  EXPECT_EQ(text, u"abcde");
  EXPECT_EQ(buffer.view(), u"abcde");
}

}  // namespace
}  // namespace vornet
