/*
 * Turns UTF-16 text into the bytes of a named charset through the C library's iconv, and tells
 * whether the charset can hold a given character. The constructor either settles on UTF-16, which
 * needs no converter, or opens one and tries it on ASCII. Holds makes a trial conversion and
 * Encode the real one, both through Convert, which returns the converter to its initial shift
 * state so that one call does not affect the next. Since Holds also changes the converter, the
 * scratch text and its table of answers, threads must not share an object without a lock.
 */
#include "vornet/export/iconv_charset.h"

#include <iconv.h>

#include <bit>
#include <cerrno>
#include <string_view>

#include "vornet/export/export_error.h"
#include "runtime/ascii_case.h"

namespace vornet {
namespace {

// The byte order is named because the input is char16_t as it lies in memory; plain "UTF-16" would
// leave the order, and a byte order mark, to iconv.
constexpr const char* kUtf16Native =
    std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

iconv_t ConverterOf(void* converter) { return static_cast<iconv_t>(converter); }

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}

}  // namespace

std::string CanonicalCharsetName(const std::string& name) {
  // The spellings of the IANA registry for the names people type.
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"utf-16", "UTF-16"},
      {"us-ascii", "US-ASCII"},
      {"ascii", "US-ASCII"},
      {"latin1", "ISO-8859-1"},
      {"koi8-r", "KOI8-R"},
      {"koi8-u", "KOI8-U"},
      {"shift_jis", "Shift_JIS"},
      {"shift-jis", "Shift_JIS"},
      {"sjis", "Shift_JIS"},
      {"euc-jp", "EUC-JP"},
      {"euc-kr", "EUC-KR"},
      {"gb18030", "GB18030"},
      {"gbk", "GBK"},
      {"gb2312", "GB2312"},
      {"big5", "Big5"},
      {"tis-620", "TIS-620"},
      {"iso-2022-jp", "ISO-2022-JP"},
  };
  const std::string lower = Lower(name);
  for (const auto& [given, canonical] : kNames) {
    if (lower == given) return std::string(canonical);
  }
  // "iso8859-15" becomes "ISO-8859-15"; a bare prefix with nothing after it falls through to the
  // upper-casing below.
  for (std::string_view prefix : {"iso-8859-", "iso8859-", "iso_8859-"}) {
    if (lower.starts_with(prefix) && lower.size() > prefix.size()) {
      return "ISO-8859-" + lower.substr(prefix.size());
    }
  }
  // "cp1252" is the prefix and four characters starting with 125, so it gives "windows-1252";
  // "cp866" is too short and ends as "CP866".
  for (std::string_view prefix : {"windows-", "cp"}) {
    if (lower.starts_with(prefix) && lower.size() == prefix.size() + 4 &&
        lower.compare(prefix.size(), 3, "125") == 0) {
      return "windows-" + lower.substr(prefix.size());
    }
  }
  std::string upper(name);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

IconvCharset::IconvCharset(const std::string& name) : name_(FromUtf8(CanonicalCharsetName(name))) {
  if (name_ == u"UTF-16") {
    utf16_ = true;
    return;
  }
  // iconv gets the name as typed, not the canonical one.
  const iconv_t converter = iconv_open(name.c_str(), kUtf16Native);
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    throw UsageError("--encoding: the C library's iconv does not know the charset '" + name + "'");
  }
  converter_ = converter;
  // The markup is ASCII: a charset that writes it otherwise (EBCDIC, UTF-16LE,
  // ISO-2022 escapes) would make a document no reader takes for XML.
  bool ascii_compatible = true;
  // Each of the 128 characters must come back as the one byte of the same value; Holds relies on
  // this when it accepts ASCII untried.
  for (char16_t c = 0; c < 0x80 && ascii_compatible; ++c) {
    scratch_.clear();
    ascii_compatible = Convert(&c, 1, scratch_) && scratch_.size() == 1 &&
                       static_cast<unsigned char>(scratch_[0]) == c;
  }
  if (!ascii_compatible) {
    // The destructor does not run for an object whose constructor throws, so the converter is
    // closed here.
    iconv_close(converter);
    converter_ = nullptr;
    throw UsageError("--encoding: the charset '" + name +
                     "' does not write ASCII as ASCII; use an ASCII-compatible one or UTF-16");
  }
  // One entry per 16-bit value: 0 not tried yet, 1 held, 2 not held.
  held_.assign(0x10000, 0);
}

IconvCharset::~IconvCharset() {
  if (converter_ != nullptr) iconv_close(ConverterOf(converter_));
}

// Appends to out and returns whether all of the text went over exactly. On false, out may still
// have gained bytes.
bool IconvCharset::Convert(const char16_t* text, std::size_t length, std::string& out) {
  const iconv_t converter = ConverterOf(converter_);
  // iconv takes a non-const input pointer but does not write through it.
  char* in = reinterpret_cast<char*>(const_cast<char16_t*>(text));
  std::size_t in_left = length * sizeof(char16_t);
  bool reversible = true;
  char piece[4096];
  while (in_left > 0) {
    char* to = piece;
    std::size_t to_left = sizeof piece;
    const std::size_t result = iconv(converter, &in, &in_left, &to, &to_left);
    out.append(piece, static_cast<std::size_t>(to - piece));
    if (result == static_cast<std::size_t>(-1)) {
      // The piece is full, but iconv has moved in and in_left past what it took, so the loop goes
      // on with an empty piece.
      if (errno == E2BIG) continue;
      reversible = false;
      break;
    }
    // A positive result counts characters that iconv replaced by something similar; that does not
    // count as holding them.
    if (result > 0) reversible = false;
  }
  // Back to the initial shift state, for the next conversion and the bytes
  // that a stateful charset owes at the end.
  char* to = piece;
  std::size_t to_left = sizeof piece;
  iconv(converter, nullptr, nullptr, &to, &to_left);
  out.append(piece, static_cast<std::size_t>(to - piece));
  if (!reversible) iconv(converter, nullptr, nullptr, nullptr, nullptr);
  return reversible;
}

bool IconvCharset::Holds(char32_t c) {
  if (utf16_ || c < 0x80) return true;
  char16_t units[2];
  std::size_t length = 1;
  if (c > 0xFFFF) {
    // A character above U+FFFF goes as a surrogate pair: U+1F600 less 0x10000 is 0xF600, which
    // gives 0xD83D and 0xDE00.
    units[0] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    units[1] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    length = 2;
  } else {
    units[0] = static_cast<char16_t>(c);
    if (held_[c] != 0) return held_[c] == 1;
  }
  scratch_.clear();
  const bool held = Convert(units, length, scratch_);
  if (c <= 0xFFFF) held_[c] = held ? 1 : 2;
  return held;
}

void IconvCharset::Encode(const char16_t* text, std::size_t length, std::string& out) {
  if (utf16_) {
    const std::size_t start = out.size();
    out.resize(start + length * 2);
    // The low byte goes first whatever the machine: U+20AC is written as AC 20. No byte order mark
    // is added here.
    for (std::size_t i = 0; i < length; ++i) {
      out[start + 2 * i] = static_cast<char>(text[i] & 0xFF);
      out[start + 2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    return;
  }
  // Every character was judged by Holds on its way here.
  Convert(text, length, out);
}

}  // namespace vornet
