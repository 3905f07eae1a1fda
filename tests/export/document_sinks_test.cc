// The sinks that stand between the builder and the bytes for the document
// forms: the layout and the charset fallback. Each must give the same text
// however the builder cuts the document into Writes, a CR LF or a surrogate
// pair cut in two included.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "vornet/export/iconv_charset.h"
#include "vornet/export/layout_sink.h"
#include "vornet/exporter/charset_fallback.h"
#include "vornet/runtime/encoding_sink.h"
#include "vornet/runtime/text.h"

namespace vornet {
namespace {

class Collect final : public TextSink {
 public:
  void Write(const char16_t* text, std::size_t length) override { text_.append(text, length); }
  const Text& text() const { return text_; }

 private:
  Text text_;
};

class CollectBytes final : public ByteSink {
 public:
  void Write(const char* data, std::size_t size) override { bytes_.append(data, size); }
  const std::string& bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// What the sink made of the text written whole, and the same for every cut
// into two Writes and for one Write per unit.
template <typename MakeSink>
Text ThroughEveryCut(const Text& text, MakeSink make) {
  Text whole;
  {
    Collect out;
    auto sink = make(out);
    sink->Write(text.data(), text.size());
    sink->Flush();
    whole = out.text();
  }
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    Collect out;
    auto sink = make(out);
    sink->Write(text.data(), cut);
    sink->Write(text.data() + cut, text.size() - cut);
    sink->Flush();
    EXPECT_EQ(out.text(), whole) << "cut at " << cut;
  }
  Collect out;
  auto sink = make(out);
  for (char16_t c : text) sink->Write(&c, 1);
  sink->Flush();
  EXPECT_EQ(out.text(), whole) << "unit by unit";
  return whole;
}

// A document as the markup mode writes it: CR only before LF, a value's LF
// bare, a nil element, an element whole on one line, an empty row.
const Text kDocument =
    u"<?xml version=\"1.0\"?>\r\n<R a='x/'>\r\n<Row>\r\n<n>a&#13;\nb</n>\r\n<d><b>x</b></d>\r\n"
    u"<e xsi:nil=\"true\"/>\r\n</Row>\r\n<Row>\r\n</Row>\r\n</R>\r\n";

TEST(LayoutSink, IndentsByDepthAndEndsLinesAsAsked) {
  const struct {
    DocumentLayout layout;
    Text expected;
  } kCases[] = {
      {{Newline::kLf, 0},
       u"<?xml version=\"1.0\"?>\n<R a='x/'>\n<Row>\n<n>a&#13;\nb</n>\n<d><b>x</b></d>\n"
       u"<e xsi:nil=\"true\"/>\n</Row>\n<Row>\n</Row>\n</R>\n"},
      {{Newline::kCrLf, 2},
       u"<?xml version=\"1.0\"?>\r\n<R a='x/'>\r\n  <Row>\r\n    <n>a&#13;\nb</n>\r\n"
       u"    <d><b>x</b></d>\r\n    <e xsi:nil=\"true\"/>\r\n  </Row>\r\n  <Row>\r\n  </Row>\r\n"
       u"</R>\r\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.layout.indent);
    EXPECT_EQ(
        ThroughEveryCut(kDocument,
                        [&](TextSink& out) { return std::make_unique<LayoutSink>(out, c.layout); }),
        c.expected);
  }
}

class FallbackWithFlush {
 public:
  FallbackWithFlush(TextSink& out, CharacterSet& charset) : sink_(out, charset) {}
  void Write(const char16_t* text, std::size_t length) { sink_.Write(text, length); }
  void Flush() {}

 private:
  CharsetFallbackSink sink_;
};

// The charset's fallback at each place, in a charset with nothing beyond
// ASCII; 😀 is a surrogate pair.
TEST(CharsetFallback, WritesWhatTheCharsetLacksAsItsPlaceAllows) {
  const Text text = u"<a\u00E9 b='\u00E9'>\u00E9😀<![CDATA[\u00E9]]]><?p x?>&amp;</a\u00E9>";
  MarkupCharacterSet ascii(MarkupCharset::kAscii);
  const Text written = ThroughEveryCut(
      text, [&](TextSink& out) { return std::make_unique<FallbackWithFlush>(out, ascii); });
  EXPECT_EQ(written,
            u"<a_x00E9_ b='&#xE9;'>&#xE9;&#x1F600;<![CDATA[]]>&#xE9;<![CDATA[]]]><?p x?>&amp;"
            u"</a_x00E9_>");

  Collect out;
  CharsetFallbackSink sink(out, ascii);
  const Text comment = u"<!-- \u00E9 -->";
  try {
    sink.Write(comment.data(), comment.size());
    ADD_FAILURE() << "accepted";
  } catch (const MarkupError& error) {
    EXPECT_EQ(error.Number(), kErrCharacterNotInCharset);
  }
}

TEST(IconvCharset, KnowsWhatItHoldsAndNamesItselfAsIanaDoes) {
  const struct {
    const char* given;
    const char* name;
    char32_t held;
    char32_t lacking;
  } kCases[] = {
      {"iso-8859-5", "ISO-8859-5", U'Ж', U'é'}, {"CP1250", "windows-1250", U'Ł', U'Ж'},
      {"koi8-r", "KOI8-R", U'Ж', U'é'},         {"sjis", "Shift_JIS", U'名', U'é'},
      {"gb18030", "GB18030", U'😀', 0},          {"big5-hkscs", "BIG5-HKSCS", U'名', 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.given);
    IconvCharset charset(c.given);
    EXPECT_EQ(ToUtf8(charset.Name()), c.name);
    EXPECT_TRUE(charset.Holds(U'A'));
    EXPECT_TRUE(charset.Holds(c.held));
    if (c.lacking != 0) {
      EXPECT_FALSE(charset.Holds(c.lacking));
    }
  }
  // Through the encoding sink, a pair cut between two Writes stays whole.
  IconvCharset utf16("utf-16");
  CollectBytes bytes;
  EncodingSink sink(bytes, static_cast<TextEncoder&>(utf16));
  const Text text = u"A😀";
  sink.Write(text.data(), 2);
  sink.Write(text.data() + 2, 1);
  sink.Flush();
  EXPECT_EQ(bytes.bytes(), std::string("A\0\x3D\xD8\x00\xDE", 6));
  EXPECT_EQ(sink.EncodingCodePage(), kCodePageUtf8);
}

}  // namespace
}  // namespace vornet
