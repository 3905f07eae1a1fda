// UTF-8 decoding against a reference decoder written from the standard's
// table of well-formed sequences: every ill-formed maximal subpart becomes
// one U+FFFD, or, in a value's decoding, one lone surrogate U+DC00 + its
// first byte. Encoding what was decoded gives the input back exactly when
// the input was well formed, the two decodings encode to the same bytes,
// and the two entry points of the first agree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "vornet/runtime/text.h"

namespace {

// The length of the well-formed sequence at text[i], or of its maximal
// ill-formed subpart (at least 1), and whether it is well formed.
std::size_t SequenceAt(std::string_view text, std::size_t i, char32_t& code_point, bool& valid) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  valid = false;
  if (lead < 0x80) {
    code_point = lead;
    valid = true;
    return 1;
  }
  int length;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 1;
  }
  char32_t value = lead & (0xFF >> (length + 1));
  for (int k = 1; k < length; ++k) {
    if (i + k >= text.size()) return k;
    const unsigned char next = byte(i + k);
    const unsigned char min = k == 1 ? low : 0x80, max = k == 1 ? high : 0xBF;
    if (next < min || next > max) return k;
    value = (value << 6) | (next & 0x3F);
  }
  code_point = value;
  valid = true;
  return static_cast<std::size_t>(length);
}

std::u16string ReferenceDecode(std::string_view text, bool mark, bool& well_formed) {
  std::u16string out;
  well_formed = true;
  for (std::size_t i = 0; i < text.size();) {
    char32_t code_point = 0;
    bool valid = false;
    const auto lead = static_cast<unsigned char>(text[i]);
    i += SequenceAt(text, i, code_point, valid);
    if (!valid) {
      well_formed = false;
      out += mark ? static_cast<char16_t>(0xDC00 + lead) : u'\uFFFD';
    } else if (code_point >= 0x10000) {
      code_point -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (code_point >> 10));
      out += static_cast<char16_t>(0xDC00 + (code_point & 0x3FF));
    } else {
      out += static_cast<char16_t>(code_point);
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  bool well_formed = false;
  const std::u16string expected = ReferenceDecode(text, false, well_formed);
  const std::u16string decoded = vornet::FromUtf8(text);
  if (decoded != expected) std::abort();
  std::u16string direct(size, u'\0');
  direct.resize(static_cast<std::size_t>(vornet::DecodeUtf8(text, direct.data()) - direct.data()));
  if (direct != expected) std::abort();
  const std::string encoded = vornet::ToUtf8(decoded);
  if (well_formed && encoded != text) std::abort();
  // What was decoded is well formed, so it goes round again unchanged.
  if (vornet::FromUtf8(encoded) != decoded) std::abort();
  std::u16string marked(size, u'\0');
  marked.resize(static_cast<std::size_t>(vornet::DecodeUtf8MarkingFaults(text, marked.data()) -
                                         marked.data()));
  if (marked != ReferenceDecode(text, true, well_formed)) std::abort();
  if (vornet::ToUtf8(marked) != encoded) std::abort();
  return 0;
}
