#include "exporter/markup_escape.h"

#include <array>

namespace vornet {
namespace {

// One bit per context: the units below 256 that need work there. kLatin1Gap
// marks U+0080 to U+009F, which Windows-1252 lacks (its bytes 0x80 to 0x9F
// are other characters), so they need work only under that charset.
constexpr std::uint8_t kInContent = 1 << static_cast<int>(MarkupContext::kContent);
constexpr std::uint8_t kInAttribute = 1 << static_cast<int>(MarkupContext::kAttribute);
constexpr std::uint8_t kInCData = 1 << static_cast<int>(MarkupContext::kCData);
constexpr std::uint8_t kLatin1Gap = 1 << 3;

constexpr std::array<std::uint8_t, 256> kWork = [] {
  std::array<std::uint8_t, 256> table{};
  constexpr std::uint8_t kEverywhere = kInContent | kInAttribute | kInCData;
  for (int c = 0; c < 0x20; ++c) table[c] = kEverywhere;  // not allowed at all
  table['\t'] = kInAttribute;
  table['\n'] = kInAttribute;
  table['\r'] = kEverywhere;
  table['&'] = kInContent | kInAttribute;
  table['<'] = kInContent | kInAttribute;
  table['>'] = kInContent;
  table['\''] = kInAttribute;
  table[']'] = kInCData;
  for (int c = 0x80; c < 0xA0; ++c) table[c] = kLatin1Gap;
  return table;
}();

constexpr char32_t kReplacementCharacter = 0xFFFD;

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

char16_t* PutHex(char32_t value, char16_t* at) {
  int digits = 1;
  for (char32_t rest = value >> 4; rest != 0; rest >>= 4) ++digits;
  for (int i = digits - 1; i >= 0; --i) {
    at[i] = u"0123456789ABCDEF"[value & 0xF];
    value >>= 4;
  }
  return at + digits;
}

// Appends "&#xHHHH;" for a code point, inside a CDATA section between two
// sections, since a section cannot hold a reference.
void AppendReference(char32_t code, MarkupContext context, TextBuffer& out) {
  if (context == MarkupContext::kCData) out.AppendLiteral(u"]]>");
  char16_t* start = out.Extend(11);
  char16_t* at = start;
  *at++ = u'&';
  *at++ = u'#';
  *at++ = u'x';
  at = PutHex(code, at);
  *at++ = u';';
  out.Truncate(out.size() - 11 + static_cast<std::size_t>(at - start));
  if (context == MarkupContext::kCData) out.AppendLiteral(u"<![CDATA[");
}

void AppendReplacement(char32_t replaced, MarkupContext context, MarkupCharset charset,
                       TextBuffer& out, Replacements& replacements) {
  if (replacements.count++ == 0) replacements.first = replaced;
  if (charset == MarkupCharset::kWindows1252)
    return AppendReference(kReplacementCharacter, context, out);
  out.Append(static_cast<char16_t>(kReplacementCharacter));
}

// Writes the character at text[at], which FindMarkupWork stopped at, and
// returns how many units it took.
std::size_t AppendOne(std::u16string_view text, std::size_t at, MarkupContext context,
                      MarkupCharset charset, TextBuffer& out, Replacements& replacements) {
  const char16_t c = text[at];
  switch (c) {
    case u'&':
      out.AppendLiteral(u"&amp;");
      return 1;
    case u'<':
      out.AppendLiteral(u"&lt;");
      return 1;
    case u'>':
      out.AppendLiteral(u"&gt;");
      return 1;
    case u'\'':
      out.AppendLiteral(u"&apos;");
      return 1;
    case u'\t':
      out.AppendLiteral(u"&#9;");
      return 1;
    case u'\n':
      out.AppendLiteral(u"&#10;");
      return 1;
    case u'\r':
      if (context == MarkupContext::kCData) {
        out.AppendLiteral(u"]]>&#13;<![CDATA[");
      } else {
        out.AppendLiteral(u"&#13;");
      }
      return 1;
    case u']':
      if (text.substr(at, 3) == u"]]>") {
        // "]]" ends this section and ">" starts the next: a reader joins
        // them back into "]]>".
        out.AppendLiteral(u"]]]]><![CDATA[>");
        return 3;
      }
      out.Append(c);
      return 1;
    default:
      break;
  }
  if (c < 0x20) {
    AppendReplacement(c, context, charset, out, replacements);
    return 1;
  }
  if (IsHighSurrogate(c) && at + 1 < text.size() && IsLowSurrogate(text[at + 1])) {
    if (charset == MarkupCharset::kWindows1252) {
      AppendReference(0x10000 + ((char32_t{c} - 0xD800) << 10) + (text[at + 1] - 0xDC00), context,
                      out);
    } else {
      out.Append(text.substr(at, 2));
    }
    return 2;
  }
  if (IsHighSurrogate(c) || IsLowSurrogate(c) || c == 0xFFFE || c == 0xFFFF) {
    AppendReplacement(c, context, charset, out, replacements);
    return 1;
  }
  if (charset == MarkupCharset::kWindows1252 && !Windows1252Has(c)) {
    AppendReference(c, context, out);
    return 1;
  }
  out.Append(c);
  return 1;
}

}  // namespace

std::size_t FindMarkupWork(std::u16string_view text, MarkupContext context, MarkupCharset charset) {
  // Under Unicode only surrogates, U+FFFE and U+FFFF need work above
  // U+00FF, so everything from U+0100 to U+D7FF passes on one compare; under
  // Windows-1252 every unit above U+00FF goes to AppendOne, which keeps the
  // few that the code page has.
  const bool windows_1252 = charset == MarkupCharset::kWindows1252;
  const std::uint8_t mask =
      static_cast<std::uint8_t>((1 << static_cast<int>(context)) | (windows_1252 ? kLatin1Gap : 0));
  const char16_t high = windows_1252 ? 0x100 : 0xD800;
  const char16_t* const begin = text.data();
  const char16_t* const end = begin + text.size();
  for (const char16_t* at = begin; at != end; ++at) {
    const char16_t c = *at;
    if (c < 0x100 ? (kWork[c] & mask) != 0 : c >= high) return static_cast<std::size_t>(at - begin);
  }
  return text.size();
}

void AppendMarkup(std::u16string_view text, MarkupContext context, MarkupCharset charset,
                  TextBuffer& out, Replacements& replacements) {
  if (context == MarkupContext::kCData) out.AppendLiteral(u"<![CDATA[");
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t work = at + FindMarkupWork(text.substr(at), context, charset);
    out.Append(text.substr(at, work - at));
    if (work == text.size()) break;
    at = work + AppendOne(text, work, context, charset, out, replacements);
  }
  if (context == MarkupContext::kCData) out.AppendLiteral(u"]]>");
}

}  // namespace vornet
