/*
 * Encodes names into a form that XML accepts and decodes them again, working over UTF-16 units
 * with no state kept between calls. StandsAsIs decides whether a character other than "_" may
 * stay, and UnderscoreNeedsEscape looks ahead to decide for "_". The check and AppendXmlName both
 * rest on these two and must agree, because a name that passes the check is copied whole.
 * DecodeXmlName takes no charset: it recognises escapes by their shape alone.
 */
#include "vornet/exporter/xml_names.h"

#include <array>
#include <cstdint>

#include "runtime/hex_digit.h"
#include "runtime/utf16.h"

namespace vornet {
namespace {

using namespace xml_names_internal;

// NameStartChar of XML 1.0 (fifth edition) beyond ASCII, BMP part.
bool StartsNameBeyondAscii(char16_t c) {
  // The gaps matter: 0xD7, 0xF7 and 0x37E fail, and so does every surrogate unit, as no range
  // reaches into 0xD800 to 0xDFFF.
  return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || c == 0x200C || c == 0x200D ||
         (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) ||
         (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD);
}

bool InNameBeyondAscii(char16_t c) {
  return StartsNameBeyondAscii(c) || c == 0xB7 || (c >= 0x300 && c <= 0x36F) || c == 0x203F ||
         c == 0x2040;
}

// The character at name[at]: its code point and its length in units (2 for
// a surrogate pair, 1 otherwise, a lone surrogate included).
struct Character {
  char32_t code;
  std::size_t units;
};

// Needs at < name.size(). A lone surrogate comes back as its own code, which StandsAsIs refuses,
// so it ends up as a four-digit escape.
Character CharacterAt(std::u16string_view name, std::size_t at) {
  const char16_t c = name[at];
  if (IsHighSurrogate(c) && at + 1 < name.size() && IsLowSurrogate(name[at + 1])) {
    return {CodePointOfPair(c, name[at + 1]), 2};
  }
  return {c, 1};
}

// Whether the character may be written as it is at that place of a name.
bool StandsAsIs(Character character, bool first, MarkupCharset charset) {
  const char32_t c = character.code;
  if (c < 0x80) return (kAsciiName[c] & (first ? kStartsName : kInName)) != 0;
  // Beyond the BMP the place in the name makes no difference; planes 15 and 16 are refused even in
  // Unicode.
  if (c > 0xFFFF) return charset == MarkupCharset::kUnicode && c <= 0xEFFFF;
  const auto unit = static_cast<char16_t>(c);
  if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) return false;  // a lone half
  if (!CharsetHolds(charset, unit)) return false;
  return first ? StartsNameBeyondAscii(unit) : InNameBeyondAscii(unit);
}

bool HexDigitsAt(std::u16string_view name, std::size_t at, std::size_t count) {
  if (at + count > name.size()) return false;
  for (std::size_t i = at; i < at + count; ++i) {
    if (HexDigitValue(name[i]) < 0) return false;
  }
  return true;
}

// Whether the "_" at name[at] must be escaped: when "x" and four or eight hex
// digits follow it and then a character whose written form starts with "_"
// (an "_" itself, or a character that is escaped), a reader would take the
// written text for an escape.
bool UnderscoreNeedsEscape(std::u16string_view name, std::size_t at, MarkupCharset charset) {
  if (at + 1 >= name.size() || name[at + 1] != u'x') return false;
  for (std::size_t digits : {std::size_t{4}, std::size_t{8}}) {
    const std::size_t after = at + 2 + digits;
    // In "_x0041_" the unit after four digits is "_", so the name is written "_x005F_x0041_". In
    // "_x0041 " the space would become "_x0020_" and its "_" would close the false escape. Digits
    // that end the name are harmless.
    if (after < name.size() && HexDigitsAt(name, at + 2, digits) &&
        (name[after] == u'_' || !StandsAsIs(CharacterAt(name, after), false, charset))) {
      return true;
    }
  }
  return false;
}

// Every character of "xmlns" may stand in a name, so the test by character would let it through.
bool IsNamespaceDeclaration(std::u16string_view name, XmlNameUse use) {
  return use == XmlNameUse::kAttribute && name == u"xmlns";
}

void AppendEscape(char32_t code, TextBuffer& out) {
  out.AppendLiteral(u"_x");
  const int digits = code > 0xFFFF ? 8 : 4;
  PutHexDigits(code, digits, out.Extend(static_cast<std::size_t>(digits)));
  out.Append(u'_');
}

char32_t HexNumber(std::u16string_view text, std::size_t at, std::size_t count) {
  char32_t value = 0;
  // The digits were checked by HexDigitsAt.
  for (std::size_t i = at; i < at + count; ++i) {
    // Eight digits at most are read, so the value fits 32 bits.
    value = value * 16 + static_cast<char32_t>(HexDigitValue(text[i]));
  }
  return value;
}

}  // namespace

// Units before from are taken as needing no escape. from must not split a surrogate pair, or its
// low half would count as a lone one.
bool xml_names_internal::NeedsXmlNameEncodingFrom(std::u16string_view name, std::size_t from,
                                                  MarkupCharset charset, XmlNameUse use) {
  if (IsNamespaceDeclaration(name, use)) return true;
  for (std::size_t at = from; at < name.size();) {
    const char16_t c = name[at];
    // Quick path for plain ASCII; "_" is kept out because its answer depends on what follows it.
    if (c < 0x80 && c != u'_' && (kAsciiName[c] & (at == 0 ? kStartsName : kInName)) != 0) {
      ++at;
      continue;
    }
    if (c == u'_') {
      if (UnderscoreNeedsEscape(name, at, charset)) return true;
      ++at;
      continue;
    }
    const Character character = CharacterAt(name, at);
    if (!StandsAsIs(character, at == 0, charset)) return true;
    at += character.units;
  }
  return false;
}

void AppendXmlName(std::u16string_view name, MarkupCharset charset, TextBuffer& out,
                   XmlNameUse use) {
  // Most names are their own form and are copied whole.
  if (!NeedsXmlNameEncoding(name, charset, use)) return out.Append(name);
  std::size_t at = 0;
  if (IsNamespaceDeclaration(name, use)) {
    // Gives "_x0078_mlns"; the loop then goes on at 1, under the rule for later characters.
    AppendEscape(name[0], out);
    at = 1;
  }
  while (at < name.size()) {
    if (name[at] == u'_') {
      if (UnderscoreNeedsEscape(name, at, charset)) {
        out.AppendLiteral(u"_x005F_");
      } else {
        out.Append(u'_');
      }
      ++at;
      continue;
    }
    const Character character = CharacterAt(name, at);
    if (StandsAsIs(character, at == 0, charset)) {
      out.Append(name.substr(at, character.units));
    } else {
      AppendEscape(character.code, out);
    }
    // Steps over both halves of a pair, which one eight-digit escape covers.
    at += character.units;
  }
}

// StandsAsIs reads only the code; the units just complete the struct.
bool IsNcNameCharacter(char32_t c, bool first) {
  return StandsAsIs({c, c > 0xFFFF ? std::size_t{2} : std::size_t{1}}, first,
                    MarkupCharset::kUnicode);
}

bool IsNcName(std::u16string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const Character character = CharacterAt(text, at);
    if (!StandsAsIs(character, at == 0, MarkupCharset::kUnicode)) return false;
    at += character.units;
  }
  // An empty text passes the loop untested, so it is refused here.
  return !text.empty();
}

Text EncodeXmlName(std::u16string_view name, MarkupCharset charset, XmlNameUse use) {
  TextBuffer out;
  AppendXmlName(name, charset, out, use);
  return Text(out.view());
}

Text DecodeXmlName(std::u16string_view xml_name) {
  Text name;
  // Enough for any result: 7 units become 1, and 11 become 1 or 2.
  name.reserve(xml_name.size());
  for (std::size_t at = 0; at < xml_name.size();) {
    if (xml_name[at] == u'_' && at + 1 < xml_name.size() && xml_name[at + 1] == u'x') {
      if (at + 6 < xml_name.size() && HexDigitsAt(xml_name, at + 2, 4) &&
          xml_name[at + 6] == u'_') {
        name.push_back(static_cast<char16_t>(HexNumber(xml_name, at + 2, 4)));
        // Resumes after the closing "_", so a decoded "_" is not read again: "_x005F_x0041_" gives
        // "_x0041_", not "A".
        at += 7;
        continue;
      }
      if (at + 10 < xml_name.size() && HexDigitsAt(xml_name, at + 2, 8) &&
          xml_name[at + 10] == u'_') {
        const char32_t code = HexNumber(xml_name, at + 2, 8);
        if (code <= 0xFFFF) {
          name.push_back(static_cast<char16_t>(code));
          at += 11;
          continue;
        }
        // A larger number is no code point, so its text is kept as it stands.
        if (code <= 0x10FFFF) {
          name.push_back(HighSurrogateOf(code));
          name.push_back(LowSurrogateOf(code));
          at += 11;
          continue;
        }
      }
    }
    // Copies one unit only, so an escape may begin at the next: "__x0041_" gives "_A".
    name.push_back(xml_name[at]);
    ++at;
  }
  return name;
}

}  // namespace vornet
