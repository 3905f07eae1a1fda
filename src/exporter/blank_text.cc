#include "exporter/blank_text.h"

#include "runtime/code_page.h"

namespace vornet {

bool IsBlank(char16_t c) { return AnsiCharCode(c) <= 32; }

Text TrimBlanks(const Text& text) {
  std::size_t first = 0;
  while (first < text.size() && IsBlank(text[first])) ++first;
  if (first == text.size()) return Text();
  std::size_t last = text.size();
  while (IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

void AppendWithoutSpaces(const Text& text, Text& out) {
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
