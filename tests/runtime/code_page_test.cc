#include "vornet/runtime/code_page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "common/errors.h"
#include "runtime/code_page_fixture.h"
#include "vornet/runtime/text.h"
#include "vornet/runtime/xml_error.h"

namespace vornet {
namespace {

using testing::ErrorOf;
using AnsiCodePageTest = CodePageTest;

TEST_F(AnsiCodePageTest, DefaultsTo1252AndAcceptsBothCodePages) {
  EXPECT_EQ(AnsiCodePage(), kCodePageWindows1252);
  SetAnsiCodePage(kCodePageUtf8);
  EXPECT_EQ(AnsiCodePage(), kCodePageUtf8);
  SetAnsiCodePage(kCodePageWindows1252);
  EXPECT_EQ(AnsiCodePage(), kCodePageWindows1252);
}

TEST_F(AnsiCodePageTest, OtherNumbersRaiseInvalidProcedureCallAndChangeNothing) {
  SetAnsiCodePage(kCodePageUtf8);
  for (std::uint32_t code_page : {0u, 437u, 1251u, 1253u, 65000u, 65002u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(code_page);
    EXPECT_EQ(ErrorOf([&] { SetAnsiCodePage(code_page); }),
              XmlError(5, u"Invalid procedure call or argument"));
    EXPECT_EQ(AnsiCodePage(), kCodePageUtf8);
  }
}

TEST_F(AnsiCodePageTest, CharCode) {
  const struct {
    char16_t c;
    std::int16_t in_1252;
    std::int16_t in_utf8;
  } cases[] = {
      {u'\0', 0, 0},        {u' ', 32, 32},       {u'A', 65, 65},
      {0x7F, 127, 127},     {0x20AC, 0x80, 0xE2},  // euro sign
      {0x0081, '?', 0xC2},                         // a byte that 1252 leaves undefined
      {0x0152, 0x8C, 0xC5},                        // OE ligature
      {0x0178, 0x9F, 0xC5},                        // Y with diaeresis, the last of the table
      {0x00A0, 0xA0, 0xC2},  // no-break space: not blank, its code is above 32
      {0x00E9, 0xE9, 0xC3}, {0x00FF, 0xFF, 0xC3}, {0x0100, '?', 0xC4},
      {0x4E2D, '?', 0xE4},  {0xD83D, '?', 0xF0},  // high surrogate
      {0xDE00, '?', 0xED},                        // low surrogate
      {0xFFFD, '?', 0xEF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.c));
    SetAnsiCodePage(kCodePageWindows1252);
    EXPECT_EQ(AnsiCharCode(c.c), c.in_1252);
    SetAnsiCodePage(kCodePageUtf8);
    EXPECT_EQ(AnsiCharCode(c.c), c.in_utf8);
  }
}

TEST_F(AnsiCodePageTest, Append) {
  const char16_t high = 0xD83D, low = 0xDE00;
  const std::string replacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8
  const std::string pair = "\xF0\x9F\x98\x80";     // U+1F600 in UTF-8
  const struct {
    const char* label;
    Text text;
    std::string in_1252;
    std::string in_utf8;
  } cases[] = {
      {"ASCII", u"<a>\r\n", "<a>\r\n", "<a>\r\n"},
      {"Latin-1 and euro", u"\u00E9\u20AC\u00FF", "\xE9\x80\xFF", "\xC3\xA9\xE2\x82\xAC\xC3\xBF"},
      {"outside 1252", u"\u4E2D\u0100", "??", "\xE4\xB8\xAD\xC4\x80"},
      {"surrogate pair", Text{u'a', high, low, u'b'}, "a?b", "a" + pair + "b"},
      {"lone high", Text{u'a', high, u'b'}, "a?b", "a" + replacement + "b"},
      {"lone low", Text{u'a', low, u'b'}, "a?b", "a" + replacement + "b"},
      {"high at the end", Text{u'a', high}, "a?", "a" + replacement},
      {"two highs then a low", Text{high, high, low}, "??", replacement + pair},
  };
  const auto encode = [](std::uint32_t code_page, const Text& text) {
    SetAnsiCodePage(code_page);
    std::string out = "x";
    AppendAnsi(text.data(), text.size(), out);
    return out;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(encode(kCodePageWindows1252, c.text), "x" + c.in_1252);
    EXPECT_EQ(encode(kCodePageUtf8, c.text), "x" + c.in_utf8);
  }
}

// Long texts are narrowed in blocks of ASCII: one character beyond ASCII at
// every position of a longer text gives what encoding each character alone
// gives, in both code pages.
TEST_F(AnsiCodePageTest, AppendOfLongTextsMatchesCharacterByCharacter) {
  for (const std::uint32_t code_page : {kCodePageWindows1252, kCodePageUtf8}) {
    SetAnsiCodePage(code_page);
    for (const char16_t other : {u'\u00E9', u'\u20AC', u'\u4E2D', u'\u0080', u'\u007F'}) {
      for (std::size_t at = 0; at < 40; ++at) {
        SCOPED_TRACE(::testing::Message() << code_page << " " << static_cast<int>(other) << " at "
                                          << at);
        Text text;
        for (std::size_t i = 0; i < 40; ++i) text.push_back(static_cast<char16_t>(u'a' + i % 26));
        text[at] = other;
        std::string expected;
        for (const char16_t unit : text) AppendAnsi(&unit, 1, expected);
        std::string out;
        AppendAnsi(text.data(), text.size(), out);
        EXPECT_EQ(out, expected);
      }
    }
  }
}

// AppendAnsi and AnsiCharCode agree on every character, and exactly the 251
// characters that 1252 defines have a byte of their own; the rest give "?".
TEST_F(AnsiCodePageTest, AppendAndCharCodeAgreeOnEveryCharacter) {
  int mapped = 0;
  for (char32_t c = 0; c < 0x10000; ++c) {
    const char16_t unit = static_cast<char16_t>(c);
    std::string out;
    AppendAnsi(&unit, 1, out);
    ASSERT_EQ(out.size(), 1u);
    const auto byte = static_cast<unsigned char>(out[0]);
    EXPECT_EQ(AnsiCharCode(unit), byte);
    if (byte != '?' || c == '?') ++mapped;
  }
  EXPECT_EQ(mapped, 256 - 5);  // 1252 leaves 0x81, 0x8D, 0x8F, 0x90 and 0x9D undefined
}

}  // namespace
}  // namespace vornet
