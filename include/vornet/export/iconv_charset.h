// A charset beyond UTF-8 and windows-1252, converted by the C library's
// iconv: any that it knows and that writes ASCII as ASCII (ISO-8859-*,
// windows-125*, KOI8-R, Shift_JIS, GB18030, ...), so that the markup and
// the declaration read the same in it, and UTF-16, written with a byte-order
// mark. It encodes for EncodingSink. Which characters it lacks is asked of iconv once per character
// and kept.
#ifndef VORNET_EXPORT_ICONV_CHARSET_H_
#define VORNET_EXPORT_ICONV_CHARSET_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "vornet/exporter/charset_fallback.h"
#include "vornet/runtime/encoding_sink.h"

namespace vornet {

class IconvCharset final : public CharacterSet, public TextEncoder {
 public:
  // Opens the charset named (in any case). Raises UsageError naming
  // --encoding for a name that iconv does not know, or a charset that
  // does not write the ASCII range as itself.
  explicit IconvCharset(const std::string& name);
  ~IconvCharset() override;

  bool Holds(char32_t c) override;
  // The name as IANA spells it where it is a common one (ISO-8859-5,
  // windows-1251, KOI8-R, Shift_JIS), else the name given, upper-cased.
  Text Name() const override { return name_; }
  bool utf16() const { return utf16_; }

  // Appends text[0, length) encoded to out; every character of it is one
  // that Holds, and no surrogate pair is cut. UTF-16 is little-endian, and
  // its byte-order mark (kUtf16ByteOrderMark) is the writer's to put first.
  void Encode(const char16_t* text, std::size_t length, std::string& out) override;
  static constexpr std::string_view kUtf16ByteOrderMark = "\xFF\xFE";

 private:
  // Converts text[0, length) into out; false when iconv refuses or cannot
  // convert it reversibly.
  bool Convert(const char16_t* text, std::size_t length, std::string& out);

  Text name_;
  bool utf16_ = false;
  void* converter_ = nullptr;  // iconv_t from UTF-16 in the machine's order
  // By BMP character: 0 not asked yet, 1 held, 2 lacking.
  std::vector<std::uint8_t> held_;
  std::string scratch_;
};

// The IANA name of a charset name, or the name upper-cased.
std::string CanonicalCharsetName(const std::string& name);

}  // namespace vornet

#endif  // VORNET_EXPORT_ICONV_CHARSET_H_
