#include "exporter/blank_text.h"

#include "runtime/code_page.h"

namespace vornet {

bool IsBlank(char16_t c) { return AnsiCharCode(c) <= 32; }

void AssignTrimmedBlanks(const Text& text, Text& out) {
  std::size_t first = 0;
  while (first < text.size() && IsBlank(text[first])) ++first;
  std::size_t last = text.size();
  while (last > first && IsBlank(text[last - 1])) --last;
  out.assign(text, first, last - first);
}

Text TrimBlanks(const Text& text) {
  Text out;
  AssignTrimmedBlanks(text, out);
  return out;
}

void AppendWithoutSpaces(const Text& text, Text& out) {
  if (text.find(u' ') == Text::npos) {
    out += text;
    return;
  }
  for (char16_t c : text) {
    if (c != u' ') out.push_back(c);
  }
}

Text RemoveSpaces(const Text& text) {
  Text out;
  out.reserve(text.size());
  AppendWithoutSpaces(text, out);
  return out;
}

}  // namespace vornet
