/*
 * Checks the conversion between UTF-8 bytes and UTF-16 text in both directions. Well-formed input
 * must survive the round trip, while ill-formed input on either side is replaced and never stops
 * the conversion. FromUtf8 and FromUtf8MarkingFaults read the same bytes and differ just in what
 * they put where a fault was, and ToUtf8 must bring both results back to the same bytes.
 */
#include "vornet/runtime/text.h"

#include <gtest/gtest.h>

#include <string>

namespace vornet {
namespace {

// The rows sit at the edges of each encoded length, such as U+07FF for two bytes and U+0800 for
// three. The text with a NUL is built with an explicit length, because a plain literal would end
// at the NUL.
TEST(Utf8, DecodesWellFormedInput) {
  const struct {
    const char* label;
    std::string utf8;
    Text text;
  } cases[] = {
      {"empty", "", u""},
      {"ASCII", "a<b>\r\n", u"a<b>\r\n"},
      {"NUL", std::string("a\0b", 3), Text(u"a\0b", 3)},
      {"two bytes", "\xC3\xA9\xDF\xBF", u"\u00E9\u07FF"},
      {"three bytes", "\xE0\xA0\x80\xE2\x82\xAC\xEF\xBF\xBF", u"\u0800\u20AC\uFFFF"},
      {"around the surrogates", "\xED\x9F\xBF\xEE\x80\x80", u"\uD7FF\uE000"},
      {"four bytes", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"last code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(FromUtf8(c.utf8), c.text);
    EXPECT_EQ(ToUtf8(c.text), c.utf8);
  }
}

// Each maximal bad subpart becomes one U+FFFD and decoding goes on after it;
// a value's decoding marks the same subparts by their first bytes instead,
// and encodes to the same bytes.
TEST(Utf8, ReplacesIllFormedInput) {
  // A mark is 0xDC00 plus the first byte of the bad part, so 0x80 becomes 0xDC80. How many marks
  // there are depends on how far the bytes could still have begun a character: F0 9F 98 is a valid
  // start and gives one mark, but 8F cannot follow F0, so F0 8F BF BF gives four.
  const struct {
    const char* label;
    std::string utf8;
    Text text;
    Text marked;
  } cases[] = {
      {"lone continuation", "a\x80z", u"a\uFFFDz", u"a\xDC80z"},
      {"invalid lead bytes", "\xC0\xC1\xF5\xFF", u"\uFFFD\uFFFD\uFFFD\uFFFD",
       u"\xDCC0\xDCC1\xDCF5\xDCFF"},
      {"overlong two bytes", "\xC0\xAF", u"\uFFFD\uFFFD", u"\xDCC0\xDCAF"},
      {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD", u"\xDCE0\xDC80\xDCAF"},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD",
       u"\xDCF0\xDC8F\xDCBF\xDCBF"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", u"\xDCED\xDCA0\xDC80"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD",
       u"\xDCF4\xDC90\xDC80\xDC80"},
      {"truncated three bytes", "\xE2\x82z", u"\uFFFDz", u"\xDCE2z"},
      {"truncated four bytes", "\xF0\x9F\x98", u"\uFFFD", u"\xDCF0"},
      {"truncated at the end", "ab\xC3", u"ab\uFFFD", u"ab\xDCC3"},
      {"lead then lead", "\xC3\xC3\xA9", u"\uFFFD\u00E9", u"\xDCC3\u00E9"},
      {"Latin-1", "caf\xE9!", u"caf\uFFFD!", u"caf\xDCE9!"},
      {"after a pair", "\xF0\x9F\x98\x80\xFF", u"\U0001F600\uFFFD", u"\U0001F600\xDCFF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(FromUtf8(c.utf8), c.text);
    EXPECT_EQ(FromUtf8MarkingFaults(c.utf8), c.marked);
    // The marks are lone low surrogates, which ToUtf8 writes as EF BF BD, exactly what it writes
    // for U+FFFD.
    EXPECT_EQ(ToUtf8(c.marked), ToUtf8(c.text));
  }
}

TEST(Utf8, EncodesLoneSurrogatesAsReplacement) {
  const std::string replacement = "\xEF\xBF\xBD";
  const struct {
    const char* label;
    Text text;
    std::string utf8;
  } cases[] = {
      {"lone high", Text(u"a") + char16_t{0xD83D} + u"b", "a" + replacement + "b"},
      {"lone low", Text(u"a") + char16_t{0xDE00} + u"b", "a" + replacement + "b"},
      {"high at the end", Text(u"a") + char16_t{0xD83D}, "a" + replacement},
      {"low before high", Text{char16_t{0xDE00}, char16_t{0xD83D}}, replacement + replacement},
      {"two highs then a low", Text{char16_t{0xD83D}, char16_t{0xD83D}, char16_t{0xDE00}},
       replacement + "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ToUtf8(c.text), c.utf8);
  }
}

TEST(Utf8, AppendKeepsWhatIsThereAndReadsOnlyTheRange) {
  std::string out = "x";
  const Text text = u"\u00E9\U0001F600";
  // The low half still follows in memory, so reading one unit past the count would produce the
  // four bytes of the whole pair instead of the replacement.
  AppendUtf8(text.data(), 2, out);  // stops inside the pair: the high half is lone
  EXPECT_EQ(out, "x\xC3\xA9\xEF\xBF\xBD");
}

}  // namespace
}  // namespace vornet
