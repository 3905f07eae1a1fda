/*
 * Rewrites markup text for a charset that may lack some of its characters. Append copies what the
 * charset holds and passes ASCII characters to Track, which follows the place in the markup;
 * AppendLacking uses that place to choose between a character reference, a name escape and an
 * error. The place, the run count and a held half of a surrogate pair last between calls, so a
 * document may arrive in pieces, but they must go in order through the same object.
 */
#include "vornet/exporter/charset_fallback.h"

#include <cstdio>

#include "exporter/markup_escape.h"
#include "vornet/exporter/xml_names.h"
#include "runtime/utf16.h"

namespace vornet {

bool MarkupCharacterSet::Holds(char32_t c) {
  if (charset_ == MarkupCharset::kUnicode) return true;
  // The range test also keeps the cast from cutting a code point short: U+1F600 would otherwise be
  // looked up as U+F600.
  return c <= 0xFFFF && CharsetHolds(charset_, static_cast<char16_t>(c));
}

Text MarkupCharacterSet::Name() const {
  switch (charset_) {
    case MarkupCharset::kUnicode:
      return u"UTF-8";
    case MarkupCharset::kWindows1252:
      return u"windows-1252";
    case MarkupCharset::kAscii:
      return u"US-ASCII";
  }
  return Text();
}

void AppendNameInCharset(std::u16string_view xml_name, CharacterSet& charset, TextBuffer& out) {
  // A name in a tag is the place that writes escapes.
  CharsetFallback fallback(charset);
  // The "<" moves the fallback to the start of a tag, so that a lacking character in the name is
  // escaped and not written as a reference; the next line takes the "<" out of the output again.
  fallback.Append(u"<", out);
  out.Truncate(out.size() - 1);
  fallback.Append(xml_name, out);
}

void CharsetFallback::Track(char16_t c) {
  switch (place_) {
    case Place::kContent:
      if (c == u'<') place_ = Place::kMarkupOpened;
      return;
    case Place::kMarkupOpened:
      if (c == u'!') {
        place_ = Place::kBang;
      } else if (c == u'?') {
        place_ = Place::kInstruction;
        run_ = 0;
      } else {
        // This is the "/" of an end tag or the first letter of a name; both are followed in the
        // same way.
        place_ = Place::kTag;
      }
      return;
    case Place::kBang:
      // "<!-" opens a comment, "<![" a CDATA section; the second "-" of the
      // opening brings the run to 0.
      run_ = -1;
      place_ = c == u'-' ? Place::kComment : c == u'[' ? Place::kCData : Place::kTag;
      if (place_ == Place::kCData) run_ = 0;
      return;
    case Place::kComment:
      if (c == u'-') {
        // In "<!--a-->" the count goes -1, 0, 0, 1, 2, and the ">" then closes the comment. In
        // "<!-->" it is still 0 at the ">", so the comment stays open.
        run_ = run_ < 0 ? 0 : run_ + 1;
      } else {
        if (c == u'>' && run_ >= 2) place_ = Place::kContent;
        run_ = 0;
      }
      return;
    case Place::kCData:
      if (c == u']') {
        // The count may pass 2, so "]]]>" closes the section as well.
        ++run_;
      } else {
        if (c == u'>' && run_ >= 2) place_ = Place::kContent;
        run_ = 0;
      }
      return;
    case Place::kInstruction:
      // run_ is tested before it is replaced, as it tells whether the character before was "?": in
      // "a>b?>" only the second ">" closes.
      if (c == u'>' && run_ == 1) place_ = Place::kContent;
      run_ = c == u'?' ? 1 : 0;
      return;
    case Place::kTag:
      if (c == u'"' || c == u'\'') {
        place_ = Place::kQuoted;
        quote_ = c;
      } else if (c == u'>') {
        place_ = Place::kContent;
      }
      return;
    case Place::kQuoted:
      // Only the quote that opened the value ends it; the other quote and ">" are plain text
      // inside.
      if (c == quote_) place_ = Place::kTag;
      return;
  }
}

void CharsetFallback::AppendLacking(char32_t code, std::u16string_view units, TextBuffer& out) {
  switch (place_) {
    case Place::kContent:
      return AppendCharacterReference(code, MarkupContext::kContent, out);
    case Place::kQuoted:
      return AppendCharacterReference(code, MarkupContext::kAttribute, out);
    case Place::kCData:
      return AppendCharacterReference(code, MarkupContext::kCData, out);
    case Place::kTag:
      // Alone, a character beyond ASCII is no name of ASCII: its escape.
      return AppendXmlName(units, MarkupCharset::kAscii, out);
    // Markup has no character references in comments and instructions, so nothing could stand for
    // the character there and it is an error.
    case Place::kMarkupOpened:
    case Place::kBang:
    case Place::kComment:
    case Place::kInstruction:
      break;
  }
  char code_text[16];
  std::snprintf(code_text, sizeof code_text, "U+%04X", static_cast<unsigned>(code));
  throw MarkupError(kErrCharacterNotInCharset,
                    u"Character " + FromUtf8(code_text) + u" cannot be written in " +
                        charset_.Name() + u" inside a comment or a processing instruction");
}

void CharsetFallback::Append(std::u16string_view text, TextBuffer& out) {
  std::size_t at = 0;
  // Joins a pair split between two calls: with U+D83D held and a text that begins with U+DE00, the
  // code is U+1F600 and copying goes on from index 1.
  if (pending_high_ != 0 && !text.empty()) {
    const char16_t pair[2] = {pending_high_, text[0]};
    pending_high_ = 0;
    if (IsLowSurrogate(text[0])) {
      const char32_t code = CodePointOfPair(pair[0], pair[1]);
      if (charset_.Holds(code)) {
        out.Append(std::u16string_view(pair, 2));
      } else {
        AppendLacking(code, std::u16string_view(pair, 2), out);
      }
      at = 1;
    } else {
      out.Append(pair[0]);
    }
  }
  std::size_t run = at;  // text[run, at) is written as it is
  while (at < text.size()) {
    const char16_t c = text[at];
    if (c < 0x80) {
      Track(c);
      ++at;
      continue;
    }
    // A name may begin with a character beyond ASCII, which Track does not see, so the step into
    // the tag is made here.
    if (place_ == Place::kMarkupOpened) place_ = Place::kTag;
    std::size_t units = 1;
    char32_t code = c;
    if (IsHighSurrogate(c)) {
      // The low half may open the next text, so nothing is decided yet: what stands before is
      // written and the high half is held.
      if (at + 1 == text.size()) {
        out.Append(text.substr(run, at - run));
        pending_high_ = c;
        return;
      }
      if (IsLowSurrogate(text[at + 1])) {
        code = CodePointOfPair(c, text[at + 1]);
        units = 2;
      }
    }
    if (charset_.Holds(code)) {
      at += units;
      continue;
    }
    // The text before the lacking character goes out first to keep the order; run then restarts
    // after the character.
    out.Append(text.substr(run, at - run));
    AppendLacking(code, text.substr(at, units), out);
    at += units;
    run = at;
  }
  out.Append(text.substr(run, at - run));
}

void CharsetFallbackSink::Write(const char16_t* text, std::size_t length) {
  out_.clear();
  fallback_.Append(std::u16string_view(text, length), out_);
  // A text that is just a high surrogate can yield no output yet, and next_ is then not called.
  if (!out_.empty()) next_.Write(out_.data(), out_.size());
}

}  // namespace vornet
