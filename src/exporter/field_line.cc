#include "exporter/field_line.h"

#include <algorithm>
#include <string_view>

namespace vornet {
namespace {

constexpr std::u16string_view kSectionStart = u"<![CDATA[";
constexpr std::u16string_view kSectionEnd = u"]]>";
// "]]" ends the current section, "]]>" closes it, and ">" opens the next one:
// a reader joins the sections back into the original "]]>".
constexpr std::u16string_view kSplitSectionEnd = u"]]]]><![CDATA[>";

char16_t* Put(char16_t* at, std::u16string_view text) {
  return std::copy(text.begin(), text.end(), at);
}

// The content with every "]]>" split; only wrapped content that holds one
// comes here, so the common path takes no copy.
Text SplitSectionEnds(const Text& content) {
  Text split;
  std::size_t from = 0;
  for (std::size_t at = content.find(kSectionEnd); at != Text::npos;
       at = content.find(kSectionEnd, from)) {
    split.append(content, from, at - from);
    split += kSplitSectionEnd;
    from = at + kSectionEnd.size();
  }
  split.append(content, from, Text::npos);
  return split;
}

// Completes the line with the content as it is.
void WriteRest(std::size_t name_at, const Text& content, bool cdata, Text& body) {
  // The rest of the line is sized once and filled in place: a field costs one
  // capacity check on the body instead of one per piece.
  const std::size_t name_length = body.size() - name_at;
  const std::size_t wrap = cdata ? kSectionStart.size() + kSectionEnd.size() : 0;
  const std::size_t start = body.size();
  body.resize(start + name_length + content.size() + wrap + 6);
  char16_t* at = body.data() + start;
  *at++ = u'>';
  if (cdata) at = Put(at, kSectionStart);
  at = Put(at, content);
  if (cdata) at = Put(at, kSectionEnd);
  at = Put(at, u"</");
  at = Put(at, std::u16string_view(body.data() + name_at, name_length));
  Put(at, u">\r\n");
}

}  // namespace

void CompleteFieldLine(std::size_t name_at, const Text& content, bool cdata, Text& body) {
  if (cdata && content.find(kSectionEnd) != Text::npos) {
    WriteRest(name_at, SplitSectionEnds(content), cdata, body);
  } else {
    WriteRest(name_at, content, cdata, body);
  }
}

void AppendFieldLine(const Text& name, const Text& content, bool cdata, Text& body) {
  body += u'<';
  const std::size_t name_at = body.size();
  body += name;
  CompleteFieldLine(name_at, content, cdata, body);
}

}  // namespace vornet
