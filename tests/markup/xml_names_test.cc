/*
 * Turns names into XML names, compares them with the exact expected form and decodes them back.
 * The encoder writes a character that a name cannot hold at that place, or that the charset lacks,
 * as _xHHHH_, with eight digits beyond the BMP. The first test sends each row of one table through
 * encoder, predicate and decoder, so the three must agree. The others take the attribute-only case
 * and text that merely resembles an escape.
 */
#include "vornet/exporter/xml_names.h"

#include <gtest/gtest.h>

namespace vornet {
namespace {

TEST(XmlNames, EncodesWhatANameCannotHoldAndDecodesItBack) {
  struct Case {
    const char* label;
    Text name;
    MarkupCharset charset;
    Text encoded;
  };
  // Position matters: "2024" has only its leading 2 escaped, and "-." keeps its dot, since a dot
  // may follow in a name but not start it. An underscore becomes _x005F_ where it would otherwise
  // begin something that decodes, so "_x0020_" is escaped and "_x_y" is not.
  const Case cases[] = {
      {"plain", u"customer_id", MarkupCharset::kUnicode, u"customer_id"},
      {"space", u"order date", MarkupCharset::kUnicode, u"order_x0020_date"},
      {"leading digit", u"2024", MarkupCharset::kUnicode, u"_x0032_024"},
      {"leading dash and dot", u"-.", MarkupCharset::kUnicode, u"_x002D_."},
      {"colon", u"a:b", MarkupCharset::kUnicode, u"a_x003A_b"},
      {"expression", u"count(*)", MarkupCharset::kUnicode, u"count_x0028__x002A__x0029_"},
      {"xml prefix stays", u"xml", MarkupCharset::kUnicode, u"xml"},
      {"literal escape", u"_x0020_", MarkupCharset::kUnicode, u"_x005F_x0020_"},
      {"literal escape, lower-case hex", u"a_x00e9_", MarkupCharset::kUnicode, u"a_x005F_x00e9_"},
      {"literal long escape", u"_x0001F600_", MarkupCharset::kUnicode, u"_x005F_x0001F600_"},
      // Written unescaped, the "_" would join the escape of the ":" after it.
      {"escape look-alike before an escape", u"_x0041:", MarkupCharset::kUnicode,
       u"_x005F_x0041_x003A_"},
      {"underscore without digits", u"_x_y", MarkupCharset::kUnicode, u"_x_y"},
      {"letters beyond ASCII", u"Größe", MarkupCharset::kUnicode, u"Größe"},
      {"beyond the BMP", u"a😀", MarkupCharset::kUnicode, u"a😀"},
      {"beyond the BMP at the start", u"😀", MarkupCharset::kUnicode, u"😀"},
      {"plane 15 is no name character", u"a\U000F0000", MarkupCharset::kUnicode, u"a_x000F0000_"},
      {"lone surrogate", Text(u"a") + char16_t{0xD800}, MarkupCharset::kUnicode, u"a_xD800_"},
      {"control character", u"a\u0001", MarkupCharset::kUnicode, u"a_x0001_"},
      {"tab", u"\t", MarkupCharset::kUnicode, u"_x0009_"},
      {"1252 keeps its own letters", u"Größe€", MarkupCharset::kWindows1252, u"Größe€"},
      {"no name character, though 1252 has it", u"a×", MarkupCharset::kWindows1252, u"a_x00D7_"},
      {"1252 lacks CJK", u"名前", MarkupCharset::kWindows1252, u"_x540D__x524D_"},
      {"1252 lacks emoji", u"a😀", MarkupCharset::kWindows1252, u"a_x0001F600_"},
      {"1252 lacks C1 controls", u"a\u0085", MarkupCharset::kWindows1252, u"a_x0085_"},
      {"ASCII lacks every letter beyond it", u"Größe Ж", MarkupCharset::kAscii,
       u"Gr_x00F6__x00DF_e_x0020__x0416_"},
      {"ASCII lacks emoji", u"😀", MarkupCharset::kAscii, u"_x0001F600_"},
      // Under Unicode "é" stands as it is and the "_" before it stays.
      {"ASCII escape look-alike before a letter it lacks", u"_x0041é", MarkupCharset::kAscii,
       u"_x005F_x0041_x00E9_"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(EncodeXmlName(c.name, c.charset), c.encoded);
    // The predicate must be true exactly when encoding changes the name, or a caller relying on it
    // would write an invalid name.
    EXPECT_EQ(NeedsXmlNameEncoding(c.name, c.charset), c.name != c.encoded);
    EXPECT_EQ(DecodeXmlName(c.encoded), c.name);
  }
}

// As an attribute, xmlns would bind the default namespace, so its x, U+0078, is escaped. An
// element of that name declares nothing and keeps it.
TEST(XmlNames, AttributeNamedXmlnsDoesNotDeclareANamespace) {
  EXPECT_EQ(EncodeXmlName(u"xmlns", MarkupCharset::kUnicode, XmlNameUse::kAttribute),
            u"_x0078_mlns");
  EXPECT_EQ(EncodeXmlName(u"xmlns", MarkupCharset::kUnicode, XmlNameUse::kElement), u"xmlns");
  EXPECT_EQ(DecodeXmlName(u"_x0078_mlns"), u"xmlns");
}

TEST(XmlNames, DecodingLeavesWhatIsNoEscape) {
  // Near misses: two digits, a G among the hex digits, a capital X, no closing underscore, and a
  // value above U+10FFFF, the last code point.
  for (const Text& text : {Text(u"_x12_"), Text(u"_x123G_"), Text(u"_X0041_"), Text(u"_x0041"),
                           Text(u"_xFFFFFFFF_")}) {
    SCOPED_TRACE(ToUtf8(text));
    EXPECT_EQ(DecodeXmlName(text), text);
  }
}

}  // namespace
}  // namespace vornet
