#include "exporter/field_line.h"

#include <cstring>

#include "runtime/utf16.h"

namespace vornet {
namespace {

constexpr std::u16string_view kSectionStart = u"<![CDATA[";

char16_t* Put(char16_t* at, std::u16string_view text) { return TextBuffer::CopyUnits(text, at); }

// For the constants above, whose length the compiler knows.
char16_t* PutConstant(char16_t* at, std::u16string_view text) {
  std::memcpy(at, text.data(), text.size() * sizeof(char16_t));
  return at + text.size();
}

// The content with every "]]>" split; only wrapped content that holds one
// comes here, so the common path takes no copy.
Text SplitSectionEnds(std::u16string_view content) {
  Text split;
  std::size_t from = 0;
  for (std::size_t at = content.find(kSectionEnd); at != std::u16string_view::npos;
       at = content.find(kSectionEnd, from)) {
    split.append(content, from, at - from);
    split += kSplitSectionEnd;
    from = at + kSectionEnd.size();
  }
  split.append(content.substr(from));
  return split;
}

// Completes the line with the content as it is. The rest of the line is
// sized once and written in place: a field costs one capacity test on the
// body instead of one per piece.
template <bool kWrapped>
void WriteRest(std::size_t name_at, std::u16string_view content, TextBuffer& body) {
  const std::size_t name_length = body.size() - name_at;
  const std::size_t wrap = kWrapped ? kSectionStart.size() + kSectionEnd.size() : 0;
  char16_t* at = body.Extend(name_length + content.size() + wrap + 6);
  // Extend may have moved the text, so the name is found again from here.
  const char16_t* name = at - name_length;
  *at++ = u'>';
  if (kWrapped) at = PutConstant(at, kSectionStart);
  at = Put(at, content);
  if (kWrapped) at = PutConstant(at, kSectionEnd);
  *at++ = u'<';
  *at++ = u'/';
  at = Put(at, std::u16string_view(name, name_length));
  *at++ = u'>';
  *at++ = u'\r';
  *at = u'\n';
}

}  // namespace

void CompletePlainFieldLine(std::size_t name_at, std::u16string_view content, TextBuffer& body) {
  WriteRest<false>(name_at, content, body);
}

void CompleteWrappedFieldLine(std::size_t name_at, std::u16string_view content, TextBuffer& body) {
  // Only content that holds a section end is copied to split it.
  if (content.find(kSectionEnd) == std::u16string_view::npos) {
    return WriteRest<true>(name_at, content, body);
  }
  WriteRest<true>(name_at, SplitSectionEnds(content), body);
}

std::size_t WritablePieceLength(std::u16string_view text, bool wrapped) {
  std::size_t end = text.size();
  if (end != 0 && IsHighSurrogate(text[end - 1])) return end - 1;
  if (wrapped) {
    if (end != 0 && text[end - 1] == u']') --end;
    if (end != 0 && text[end - 1] == u']') --end;
  }
  return end;
}

}  // namespace vornet
