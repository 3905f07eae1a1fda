#include "exporter/blank_text.h"

namespace vornet {

void AssignTrimmedBlanks(std::u16string_view text, Text& out) {
  std::size_t first = 0;
  while (first < text.size() && IsBlank(text[first])) ++first;
  std::size_t last = text.size();
  while (last > first && IsBlank(text[last - 1])) --last;
  out.assign(text.substr(first, last - first));
}

Text TrimBlanks(std::u16string_view text) {
  Text out;
  AssignTrimmedBlanks(text, out);
  return out;
}

namespace {

// Copies text without its spaces to `to`, which has room for all of text;
// returns the end of what was written.
char16_t* CopyWithoutSpaces(std::u16string_view text, char16_t* to) {
  for (char16_t c : text) {
    *to = c;
    to += c != u' ';
  }
  return to;
}

}  // namespace

void AppendWithoutSpaces(std::u16string_view text, TextBuffer& out) {
  // Names mostly hold no space, and are then copied whole.
  if (text.find(u' ') == std::u16string_view::npos) return out.Append(text);
  const std::size_t start = out.size();
  const char16_t* end = CopyWithoutSpaces(text, out.Extend(text.size()));
  out.Truncate(start + static_cast<std::size_t>(end - (out.data() + start)));
}

Text RemoveSpaces(std::u16string_view text) {
  Text out(text.size(), u'\0');
  out.resize(static_cast<std::size_t>(CopyWithoutSpaces(text, out.data()) - out.data()));
  return out;
}

}  // namespace vornet
