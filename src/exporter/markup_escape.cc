#include "exporter/markup_escape.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime/hex_digit.h"
#include "runtime/utf16.h"

namespace vornet {
namespace {

using namespace markup_escape_internal;

constexpr char32_t kReplacementCharacter = 0xFFFD;

// The hex digits of value, without leading zeros.
char16_t* PutHex(char32_t value, char16_t* at) {
  int digits = 1;
  for (char32_t rest = value >> 4; rest != 0; rest >>= 4) ++digits;
  return PutHexDigits(value, digits, at);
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
  if (charset != MarkupCharset::kUnicode) {
    return AppendReference(kReplacementCharacter, context, out);
  }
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
    if (charset != MarkupCharset::kUnicode) {
      AppendReference(CodePointOfPair(c, text[at + 1]), context, out);
    } else {
      out.Append(text.substr(at, 2));
    }
    return 2;
  }
  if (IsHighSurrogate(c) || IsLowSurrogate(c) || c == 0xFFFE || c == 0xFFFF) {
    AppendReplacement(c, context, charset, out, replacements);
    return 1;
  }
  if (!CharsetHolds(charset, c)) {
    AppendReference(c, context, out);
    return 1;
  }
  out.Append(c);
  return 1;
}

}  // namespace

std::size_t markup_escape_internal::FindMarkupWorkInBlocks(std::u16string_view text,
                                                           MarkupContext context,
                                                           MarkupCharset charset) {
  const char16_t* const begin = text.data();
  const std::size_t size = text.size();
#if defined(__SSE2__)
  // Eight units at a time, by a coarser test that every unit needing work
  // fails: below U+0020, one of the context's markup characters, or at or
  // above U+0080 (Windows-1252, ASCII) or U+D800 (Unicode). Each candidate is then judged by
  // NeedsWork. The last block ends at the end of the text, overlapping the
  // one before it, so that no unit is left for a loop of its own.
  // The context's three markup characters and the charset's limit, each
  // repeated over a block, so that a call loads them instead of building them.
  struct alignas(16) Lanes {
    std::uint16_t unit[8];
  };
  static constexpr auto kLanes = [](char16_t c) { return Lanes{{c, c, c, c, c, c, c, c}}; };
  static constexpr Lanes kMarkup[3][3] = {{kLanes(u'&'), kLanes(u'<'), kLanes(u'>')},
                                          {kLanes(u'&'), kLanes(u'<'), kLanes(u'\'')},
                                          {kLanes(u']'), kLanes(u']'), kLanes(u']')}};
  static constexpr Lanes kBelowHigh[2] = {kLanes(0xD7FF), kLanes(0x7F)};
  static constexpr Lanes kSpace = kLanes(0x20);
  const Lanes* const chars = kMarkup[static_cast<int>(context)];
  const auto load = [](const Lanes& lanes) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes.unit));
  };
  const __m128i first = load(chars[0]);
  const __m128i second = load(chars[1]);
  const __m128i third = load(chars[2]);
  const __m128i space = load(kSpace);
  const __m128i below_high = load(kBelowHigh[charset == MarkupCharset::kUnicode ? 0 : 1]);
  const __m128i zero = _mm_setzero_si128();
  // Units [from, block + 8) are still to be judged.
  std::size_t from = 0;
  while (from < size) {
    const std::size_t block = from + 8 <= size ? from : size - 8;
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + block));
    // Saturating differences are zero exactly where the unit is in range.
    const __m128i in_range =
        _mm_and_si128(_mm_cmpeq_epi16(_mm_subs_epu16(space, units), zero),
                      _mm_cmpeq_epi16(_mm_subs_epu16(units, below_high), zero));
    const __m128i markup =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, first), _mm_cmpeq_epi16(units, second)),
                     _mm_cmpeq_epi16(units, third));
    // Two bits per unit; the units before `from` in an overlapping block
    // were judged already.
    auto candidates = static_cast<unsigned>(~_mm_movemask_epi8(_mm_andnot_si128(markup, in_range)) &
                                            (0xFFFFu << (2 * (from - block))) & 0xFFFFu);
    while (candidates != 0) {
      const std::size_t at = block + static_cast<std::size_t>(__builtin_ctz(candidates)) / 2;
      if (NeedsWork(begin[at], context, charset)) return at;
      candidates &= ~(3u << (2 * (at - block)));
    }
    from = block + 8;
  }
  return size;
#else
  for (std::size_t at = 0; at < size; ++at) {
    if (NeedsWork(begin[at], context, charset)) return at;
  }
  return size;
#endif
}

void AppendCharacterReference(char32_t code, MarkupContext context, TextBuffer& out) {
  AppendReference(code, context, out);
}

void AppendMarkupPiece(std::u16string_view piece, MarkupContext context, MarkupCharset charset,
                       TextBuffer& out, Replacements& replacements, std::size_t plain) {
  std::size_t at = 0;
  std::size_t work = plain != 0 ? plain : FindMarkupWork(piece, context, charset);
  while (true) {
    out.Append(piece.substr(at, work - at));
    if (work == piece.size()) break;
    at = work + AppendOne(piece, work, context, charset, out, replacements);
    work = at + FindMarkupWork(piece.substr(at), context, charset);
  }
}

void AppendMarkup(std::u16string_view text, MarkupContext context, MarkupCharset charset,
                  TextBuffer& out, Replacements& replacements, std::size_t plain) {
  if (context == MarkupContext::kCData) out.AppendLiteral(u"<![CDATA[");
  AppendMarkupPiece(text, context, charset, out, replacements, plain);
  if (context == MarkupContext::kCData) out.AppendLiteral(u"]]>");
}

}  // namespace vornet
