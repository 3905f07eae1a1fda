#include "exporter/markup_escape.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "vornet/exporter/xml_names.h"
#include "markup/xml_reader.h"

namespace vornet {
namespace {

struct Written {
  Text text;
  std::size_t replaced;
};

Written Write(std::u16string_view text, MarkupContext context, MarkupCharset charset) {
  TextBuffer out;
  Replacements replacements;
  AppendMarkup(text, context, charset, out, replacements);
  return {Text(out.view()), replacements.count};
}

TEST(MarkupEscape, EachContextWritesItsOwnForm) {
  constexpr auto kContent = MarkupContext::kContent;
  constexpr auto kAttribute = MarkupContext::kAttribute;
  constexpr auto kCData = MarkupContext::kCData;
  constexpr auto kUnicode = MarkupCharset::kUnicode;
  constexpr auto k1252 = MarkupCharset::kWindows1252;
  constexpr auto kAscii = MarkupCharset::kAscii;
  const Text lone_high = Text(u"a") + char16_t{0xD83D} + u"b";
  const Text lone_low = Text(u"a") + char16_t{0xDE00};
  struct Case {
    const char* label;
    Text text;
    MarkupContext context;
    MarkupCharset charset;
    Text written;
    std::size_t replaced;
  };
  const Case cases[] = {
      {"plain", u"Ann Baker", kContent, kUnicode, u"Ann Baker", 0},
      {"markup in content", u"Bikini & Kili <b>", kContent, kUnicode,
       u"Bikini &amp; Kili &lt;b&gt;", 0},
      {"quotes in content stay", u"'\"", kContent, kUnicode, u"'\"", 0},
      {"CR LF in content", u"a\r\nb\tc", kContent, kUnicode, u"a&#13;\nb\tc", 0},
      {"attribute", u"Côte d'Ivoire & <x>", kAttribute, kUnicode,
       u"Côte d&apos;Ivoire &amp; &lt;x>", 0},
      {"white space in attribute", u"\t\r\n", kAttribute, kUnicode, u"&#9;&#13;&#10;", 0},
      {"CDATA keeps markup", u"<a & b>", kCData, kUnicode, u"<![CDATA[<a & b>]]>", 0},
      {"CDATA splits its end", u"a]]>b]]]>", kCData, kUnicode,
       u"<![CDATA[a]]]]><![CDATA[>b]]]]]><![CDATA[>]]>", 0},
      {"CDATA around CR", u"a\r\nb", kCData, kUnicode, u"<![CDATA[a]]>&#13;<![CDATA[\nb]]>", 0},
      {"controls replaced", Text(u"a\u0000\u0008\u000B\u000C\u000E\u001F", 7), kContent, kUnicode,
       u"a\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD", 6},
      {"non-characters replaced", u"\uFFFE\uFFFF\uFFFD", kAttribute, kUnicode,
       u"\uFFFD\uFFFD\uFFFD", 2},
      {"lone surrogates replaced", lone_high + lone_low, kContent, kUnicode, u"a\uFFFDba\uFFFD", 2},
      {"pair kept", u"😀\uE000", kContent, kUnicode, u"😀\uE000", 0},
      {"1252 references", u"中😀€é\u0085", kContent, k1252, u"&#x4E2D;&#x1F600;€é&#x85;", 0},
      {"1252 replacement is a reference", u"a\u0001", kAttribute, k1252, u"a&#xFFFD;", 1},
      {"1252 references in CDATA", u"中]]>", kCData, k1252,
       u"<![CDATA[]]>&#x4E2D;<![CDATA[]]]]><![CDATA[>]]>", 0},
      {"ASCII references all beyond it", u"é€Ж中😀~", kContent, kAscii,
       u"&#xE9;&#x20AC;&#x416;&#x4E2D;&#x1F600;&#x85;~", 0},
      {"ASCII replacement is a reference", u"￿<", kAttribute, kAscii, u"&#xFFFD;&lt;", 1},
      {"ASCII references in CDATA", u"é]]>", kCData, kAscii,
       u"<![CDATA[]]>&#xE9;<![CDATA[]]]]><![CDATA[>]]>", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Written written = Write(c.text, c.context, c.charset);
    EXPECT_EQ(written.text, c.written);
    EXPECT_EQ(written.replaced, c.replaced);
    const Text as_is = c.context == MarkupContext::kCData ? u"<![CDATA[" + c.text + u"]]>" : c.text;
    // Text the scan passes needs no work; the scan may stop at more than it must.
    if (FindMarkupWork(c.text, c.context, c.charset) == c.text.size()) {
      EXPECT_EQ(as_is, c.written);
    }
  }
}

TEST(MarkupEscape, ReportsTheFirstReplacedCharacter) {
  TextBuffer out;
  Replacements replacements;
  AppendMarkup(u"ok\u0002\u0003", MarkupContext::kContent, MarkupCharset::kUnicode, out,
               replacements);
  AppendMarkup(u"\u0004", MarkupContext::kContent, MarkupCharset::kUnicode, out, replacements);
  EXPECT_EQ(replacements.count, 3u);
  EXPECT_EQ(replacements.first, char32_t{2});
}

// The scan looks at several units at once; it stops at a unit that needs
// work at every position of a longer text, and at nothing else. (It also
// stops at the rare units that AppendMarkup then writes as they are, such
// as U+E000 and up, which it does not tell apart from U+FFFE.)
TEST(MarkupEscape, ScanStopsAtEveryPosition) {
  struct Case {
    char16_t unit;
    MarkupContext context;
    MarkupCharset charset;
    bool stops;
  };
  const Case cases[] = {
      {u'&', MarkupContext::kContent, MarkupCharset::kUnicode, true},
      {u'>', MarkupContext::kContent, MarkupCharset::kUnicode, true},
      {u'\'', MarkupContext::kContent, MarkupCharset::kUnicode, false},
      {u'\'', MarkupContext::kAttribute, MarkupCharset::kUnicode, true},
      {u'\n', MarkupContext::kContent, MarkupCharset::kUnicode, false},
      {u'\n', MarkupContext::kAttribute, MarkupCharset::kUnicode, true},
      {u'\u001F', MarkupContext::kCData, MarkupCharset::kUnicode, true},
      {u']', MarkupContext::kCData, MarkupCharset::kUnicode, true},
      {u']', MarkupContext::kContent, MarkupCharset::kUnicode, false},
      {u'\u00E9', MarkupContext::kContent, MarkupCharset::kWindows1252, false},
      {u'\u0085', MarkupContext::kContent, MarkupCharset::kWindows1252, true},
      {u'\u0085', MarkupContext::kContent, MarkupCharset::kUnicode, false},
      {u'\u4E2D', MarkupContext::kAttribute, MarkupCharset::kWindows1252, true},
      {u'\u4E2D', MarkupContext::kAttribute, MarkupCharset::kUnicode, false},
      {u'\uFFFF', MarkupContext::kContent, MarkupCharset::kUnicode, true},
      {u'\uE000', MarkupContext::kContent, MarkupCharset::kUnicode, true},
      {u'~', MarkupContext::kAttribute, MarkupCharset::kAscii, false},
      {u'\u00E9', MarkupContext::kContent, MarkupCharset::kAscii, true},
      {u'\u0085', MarkupContext::kCData, MarkupCharset::kAscii, true},
      {u'\u0416', MarkupContext::kContent, MarkupCharset::kAscii, true},
  };
  for (const Case& c : cases) {
    for (std::size_t at = 0; at < 20; ++at) {
      SCOPED_TRACE(::testing::Message() << "unit " << static_cast<int>(c.unit) << " at " << at);
      Text text(20, u'a');
      text[at] = c.unit;
      EXPECT_EQ(FindMarkupWork(text, c.context, c.charset), c.stops ? at : text.size());
    }
  }
}

}  // namespace
}  // namespace vornet

namespace vornet::testing {
namespace {

// Any code page but UTF-8 and Windows-1252 (a Windows system's own, such as
// 1251) gets a document in ASCII: its bytes are the same in that code page
// and in UTF-8, which the declaration without an encoding names.
TEST(MarkupEscape, AsciiDocumentsReadBackExactly) {
  EXPECT_EQ(MarkupCharsetFor(kCodePageUtf8), MarkupCharset::kUnicode);
  EXPECT_EQ(MarkupCharsetFor(kCodePageWindows1252), MarkupCharset::kWindows1252);
  EXPECT_EQ(MarkupCharsetFor(1251), MarkupCharset::kAscii);
  const Text names[] = {u"Привет мир", u"名前", u"café", u"_x0041é", u"a😀", u"plain"};
  const Text values[] = {u"Привет café ā €", u"中 😀 <&>", u"a]]>\r\nb", u"\u0085\u00A0",
                         u"plain"};
  for (const MarkupContext context : {MarkupContext::kContent, MarkupContext::kCData}) {
    TextBuffer body;
    Replacements replacements;
    body.AppendLiteral(u"<?xml version=\"1.0\"?>\r\n<r a='");
    AppendMarkup(values[0], MarkupContext::kAttribute, MarkupCharset::kAscii, body, replacements);
    body.AppendLiteral(u"'>");
    for (std::size_t i = 0; i < std::size(names); ++i) {
      const Text name = EncodeXmlName(names[i], MarkupCharset::kAscii);
      body.Append(u'<');
      body.Append(name);
      body.Append(u'>');
      AppendMarkup(values[i % std::size(values)], context, MarkupCharset::kAscii, body,
                   replacements);
      body.AppendLiteral(u"</");
      body.Append(name);
      body.Append(u'>');
    }
    body.AppendLiteral(u"</r>");
    const Text document(body.view());
    EXPECT_TRUE(std::all_of(document.begin(), document.end(), [](char16_t c) { return c < 0x80; }))
        << ToUtf8(document);
    const ParsedDocument parsed = ParseXml(ToUtf8(document));
    ASSERT_TRUE(parsed.root.has_value()) << parsed.errors << "\n" << ToUtf8(document);
    ASSERT_EQ(parsed.root->attributes.size(), 1u);
    EXPECT_EQ(parsed.root->attributes[0].second, values[0]);
    ASSERT_EQ(parsed.root->children.size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i) {
      EXPECT_EQ(DecodeXmlName(parsed.root->children[i].name), names[i]);
      EXPECT_EQ(parsed.root->children[i].text, values[i % std::size(values)]);
    }
    EXPECT_EQ(replacements.count, 0u);
  }
}

}  // namespace
}  // namespace vornet::testing
