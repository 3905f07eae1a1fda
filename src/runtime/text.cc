/*
 * Converts text between UTF-8 and UTF-16, replacing or marking ill-formed input instead of
 * rejecting it. Both decoding entry points run the one Decode template and differ only in the unit
 * they write for a bad subpart. The functions that return Text allocate for the longest possible
 * result, decode straight into it and cut it at the returned end pointer. Encoding walks the units
 * and joins surrogate pairs into code points before it writes bytes.
 */
#include "vornet/runtime/text.h"

#include <cstdint>

#include "runtime/utf16.h"

namespace vornet {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Returns the position after the one or two units written; the caller provides the room.
char16_t* PutCodePoint(char32_t c, char16_t* to) {
  if (c < 0x10000) {
    *to++ = static_cast<char16_t>(c);
  } else {
    *to++ = HighSurrogateOf(c);
    *to++ = LowSurrogateOf(c);
  }
  return to;
}

void AppendCodePointUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The decoder of both entry points; Bad writes the unit that stands for a
// maximal bad subpart, given its first byte.
template <typename Bad>
char16_t* Decode(std::string_view utf8, char16_t* to, Bad bad) {
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = p + utf8.size();
  while (p < end) {
    const unsigned char b = *p;
    if (b < 0x80) {
      *to++ = b;
      ++p;
      continue;
    }
    // Sequence length and the valid range of the second byte (which rules out
    // overlong forms, surrogates and code points past U+10FFFF).
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;
    char32_t c = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      length = 2, c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3, c = b & 0x0F;
      if (b == 0xE0) low = 0xA0;
      if (b == 0xED) high = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4, c = b & 0x07;
      if (b == 0xF0) low = 0x90;
      if (b == 0xF4) high = 0x8F;
    } else {
      *to++ = bad(b);
      ++p;
      continue;
    }
    const unsigned char* q = p + 1;
    bool ok = true;
    for (int i = 1; i < length; ++i, ++q) {
      if (q >= end) {
        ok = false;
        break;
      }
      const unsigned char lo = i == 1 ? low : 0x80;
      const unsigned char hi = i == 1 ? high : 0xBF;
      if (*q < lo || *q > hi || !IsContinuation(*q)) {
        ok = false;
        break;
      }
      // Each continuation byte adds its low six bits: E2 82 AC takes c from 0x2 to 0x82 to 0x20AC.
      c = (c << 6) | (*q & 0x3F);
    }
    if (!ok) {
      // The maximal bad subpart ends where the first unfit byte stands.
      *to++ = bad(b);
      // The unfit byte is not consumed but read again as a possible start: E2 82 41 gives one bad
      // unit, then "A". q is at least p + 1, so the loop always advances.
      p = q;
      continue;
    }
    to = PutCodePoint(c, to);
    p = q;
  }
  return to;
}

}  // namespace

char16_t* DecodeUtf8(std::string_view utf8, char16_t* to) {
  return Decode(utf8, to, [](unsigned char) { return static_cast<char16_t>(kReplacement); });
}

char16_t* DecodeUtf8MarkingFaults(std::string_view utf8, char16_t* to) {
  return Decode(utf8, to, [](unsigned char first) { return FaultMarkOf(first); });
}

Text FromUtf8(std::string_view utf8) {
  // One unit per byte is enough: one to three bytes give one unit, four give a pair, and a bad
  // subpart gives one unit for at least one byte.
  Text out(utf8.size(), u'\0');
  out.resize(static_cast<std::size_t>(DecodeUtf8(utf8, out.data()) - out.data()));
  return out;
}

Text FromUtf8MarkingFaults(std::string_view utf8) {
  Text out(utf8.size(), u'\0');
  out.resize(static_cast<std::size_t>(DecodeUtf8MarkingFaults(utf8, out.data()) - out.data()));
  return out;
}

// A high surrogate in the last position counts as lone, so a pair split between two calls becomes
// two U+FFFD.
void AppendUtf8(const char16_t* text, std::size_t length, std::string& out) {
  for (std::size_t i = 0; i < length; ++i) {
    const char16_t u = text[i];
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
    } else if (IsHighSurrogate(u) && i + 1 < length && IsLowSurrogate(text[i + 1])) {
      AppendCodePointUtf8(CodePointOfPair(u, text[i + 1]), out);
      ++i;
    } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
      AppendCodePointUtf8(kReplacement, out);
    } else {
      AppendCodePointUtf8(u, out);
    }
  }
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  // A lower bound, exact for ASCII; other text makes the string grow.
  out.reserve(text.size());
  AppendUtf8(text.data(), text.size(), out);
  return out;
}

}  // namespace vornet
