/*
 * Indents markup and rewrites its line ends while UTF-16 text streams through to the next sink.
 * Take handles one character at a time, and its state outlives a Write, so a tag or a CR LF may be
 * split between two calls. Flush hands on what is still held back.
 */
#include "vornet/export/layout_sink.h"

namespace vornet {

void LayoutSink::Indent() {
  if (layout_.indent == 0 || depth_ <= 0) return;
  const auto count = static_cast<std::size_t>(depth_) * static_cast<std::size_t>(layout_.indent);
  char16_t* at = out_.Extend(count);
  for (std::size_t i = 0; i < count; ++i) at[i] = u' ';
}

void LayoutSink::EndLine() {
  if (layout_.newline == Newline::kCrLf) out_.Append(u'\r');
  out_.Append(u'\n');
  // A start tag opens a level for the lines after it.
  if (counts_ && !has_close_ && !(before_last_ == u'/' && last_ == u'>')) ++depth_;
  place_ = Place::kLineStart;
  counts_ = false;
  has_close_ = false;
  last_ = 0;
  before_last_ = 0;
}

void LayoutSink::Take(char16_t c) {
  if (pending_cr_) {
    pending_cr_ = false;
    if (c == u'\n') return EndLine();
    out_.Append(u'\r');  // not a line end: kept as it came
  }
  // Held back until the next character shows whether it is a CR LF; an LF alone passes as ordinary
  // text.
  if (c == u'\r') {
    pending_cr_ = true;
    return;
  }
  switch (place_) {
    case Place::kLineStart:
      if (c == u'<') {
        // Whether the line is an end tag is told by the next character.
        place_ = Place::kAfterOpen;
        return;
      }
      Indent();
      place_ = Place::kInLine;
      break;
    case Place::kAfterOpen:
      place_ = Place::kInLine;
      // An end tag steps back before it is indented, to line up with its start tag; a line
      // starting with "<?" is neither indented nor counted.
      if (c == u'/') {
        --depth_;
        Indent();
      } else if (c != u'?') {
        Indent();
        counts_ = true;
      }
      out_.Append(u'<');
      break;
    case Place::kInLine:
      // A line such as <a>1</a> closes what it opens, so it adds no level.
      if (c == u'/' && last_ == u'<') has_close_ = true;
      break;
  }
  out_.Append(c);
  before_last_ = last_;
  last_ = c;
}

void LayoutSink::Write(const char16_t* text, std::size_t length) {
  out_.clear();
  for (std::size_t i = 0; i < length; ++i) Take(text[i]);
  if (!out_.empty()) next_.Write(out_.data(), out_.size());
}

void LayoutSink::Flush() {
  out_.clear();
  if (place_ == Place::kAfterOpen) out_.Append(u'<');
  if (pending_cr_) out_.Append(u'\r');
  place_ = Place::kLineStart;
  pending_cr_ = false;
  if (!out_.empty()) next_.Write(out_.data(), out_.size());
}

}  // namespace vornet
