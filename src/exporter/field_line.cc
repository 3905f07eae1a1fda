#include "exporter/field_line.h"

#include <string_view>

namespace vornet {
namespace {

constexpr std::u16string_view kSectionStart = u"<![CDATA[";
constexpr std::u16string_view kSectionEnd = u"]]>";
// "]]" ends the current section, "]]>" closes it, and ">" opens the next one:
// a reader joins the sections back into the original "]]>".
constexpr std::u16string_view kSplitSectionEnd = u"]]]]><![CDATA[>";

}  // namespace

std::size_t OpenFieldLine(const Text& name, bool cdata, Text& body) {
  body += u'<';
  body += name;
  body += u'>';
  if (cdata) body += kSectionStart;
  return body.size();
}

void CloseFieldLine(const Text& name, bool cdata, std::size_t content_start, Text& body) {
  if (cdata) {
    for (std::size_t at = body.find(kSectionEnd, content_start); at != Text::npos;
         at = body.find(kSectionEnd, at + kSplitSectionEnd.size())) {
      body.replace(at, kSectionEnd.size(), kSplitSectionEnd);
    }
    body += kSectionEnd;
  }
  body += u"</";
  body += name;
  body += u">\r\n";
}

}  // namespace vornet
