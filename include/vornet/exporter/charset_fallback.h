// A document written in a charset that lacks some of its characters keeps
// them as the place they stand at allows: a character reference in text and
// in attribute values (&#x4E2D;), the same between two sections inside a
// CDATA section, and the name escape _xHHHH_ (xml_names.h) in a name. A
// comment or a processing instruction cannot hold one, so a character there
// that the charset lacks is refused. CharsetFallback follows the markup of
// well-formed text as it passes, piece by piece, to know the place of each
// character.
#ifndef VORNET_EXPORTER_CHARSET_FALLBACK_H_
#define VORNET_EXPORTER_CHARSET_FALLBACK_H_

#include <cstdint>
#include <string_view>

#include "vornet/exporter/markup_charset.h"
#include "vornet/exporter/markup_settings.h"
#include "vornet/runtime/sink.h"
#include "vornet/runtime/text.h"
#include "vornet/runtime/text_buffer.h"

namespace vornet {

// "Character U+4E2D cannot be written in KOI8-R inside a comment or a
// processing instruction".
inline constexpr std::int32_t kErrCharacterNotInCharset = 30090;

// Which characters a charset has; ASCII is never asked about.
class CharacterSet {
 public:
  CharacterSet() = default;
  CharacterSet(const CharacterSet&) = delete;
  CharacterSet& operator=(const CharacterSet&) = delete;
  virtual ~CharacterSet() = default;

  virtual bool Holds(char32_t c) = 0;
  // As the declaration names it.
  virtual Text Name() const = 0;
};

// The characters of a MarkupCharset (markup_charset.h).
class MarkupCharacterSet final : public CharacterSet {
 public:
  explicit MarkupCharacterSet(MarkupCharset charset) : charset_(charset) {}
  bool Holds(char32_t c) override;
  Text Name() const override;

 private:
  MarkupCharset charset_;
};

// Appends a name in its XML form with every character the charset lacks
// written as its escape.
void AppendNameInCharset(std::u16string_view xml_name, CharacterSet& charset, TextBuffer& out);

class CharsetFallback {
 public:
  // The text that follows starts in element content.
  explicit CharsetFallback(CharacterSet& charset) : charset_(charset) {}

  // Appends text to out with every character the charset lacks in its
  // fallback form; the place carries over from one call to the next, a
  // surrogate pair cut between two included. Raises MarkupError
  // kErrCharacterNotInCharset for one in a comment or a processing
  // instruction.
  void Append(std::u16string_view text, TextBuffer& out);

 private:
  enum class Place : std::uint8_t {
    kContent,
    kMarkupOpened,  // after "<"
    kBang,          // after "<!"
    kComment,
    kCData,
    kInstruction,
    kTag,
    kQuoted,
  };

  void Track(char16_t c);
  void AppendLacking(char32_t code, std::u16string_view units, TextBuffer& out);

  CharacterSet& charset_;
  Place place_ = Place::kContent;
  char16_t quote_ = 0;  // of the attribute value in kQuoted
  int run_ = 0;         // "-", "]" or "?" just before, by place
  char16_t pending_high_ = 0;
};

// A TextSink that writes what it is given on to another with the charset's
// fallback forms: the first text is the document's declaration.
class CharsetFallbackSink final : public TextSink {
 public:
  CharsetFallbackSink(TextSink& next, CharacterSet& charset) : next_(next), fallback_(charset) {}
  void Write(const char16_t* text, std::size_t length) override;
  std::optional<std::uint32_t> EncodingCodePage() const override {
    return next_.EncodingCodePage();
  }

 private:
  TextSink& next_;
  CharsetFallback fallback_;
  TextBuffer out_;
};

}  // namespace vornet

#endif  // VORNET_EXPORTER_CHARSET_FALLBACK_H_
