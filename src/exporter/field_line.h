// The field element line: "<name>content</name>" and CR LF, the content
// wrapped in a CDATA section on request. The name is written unchanged and
// the content unescaped; inside a CDATA section each "]]>" of the content is
// split across two sections, so the section cannot end early. The builder's
// own end of every field line, clsVornet::FinishFieldLine, is defined here,
// inline for the builder's files, so that clsVornet.h needs none of this.
#ifndef VORNET_EXPORTER_FIELD_LINE_H_
#define VORNET_EXPORTER_FIELD_LINE_H_

#include <cstddef>
#include <string_view>

#include "vornet/exporter/clsVornet.h"
#include "vornet/runtime/text.h"
#include "vornet/runtime/text_buffer.h"

namespace vornet {

// A section end inside wrapped content, and what it is written as: "]]"
// ends the current section, "]]>" closes it, and ">" opens the next one, so
// a reader joins the sections back into the original "]]>".
inline constexpr std::u16string_view kSectionEnd = u"]]>";
inline constexpr std::u16string_view kSplitSectionEnd = u"]]]]><![CDATA[>";

// Completes a field line whose "<" and name already stand at the end of
// body, the name at body[name_at, body.size()): appends ">", the content and
// the end tag, which repeats the name from where it stands. Inline, so that
// the common unwrapped line pays no call for the choice.
void CompletePlainFieldLine(std::size_t name_at, std::u16string_view content, TextBuffer& body);
void CompleteWrappedFieldLine(std::size_t name_at, std::u16string_view content, TextBuffer& body);
inline void CompleteFieldLine(std::size_t name_at, std::u16string_view content, bool cdata,
                              TextBuffer& body) {
  if (cdata) return CompleteWrappedFieldLine(name_at, content, body);
  CompletePlainFieldLine(name_at, content, body);
}

// How much of text, the part of a long content read so far, can be written
// before the rest comes: all of it but a last unit that may begin a
// surrogate pair and, wrapped in a CDATA section, a last "]" or "]]" that
// may begin a section end.
std::size_t WritablePieceLength(std::u16string_view text, bool wrapped);

inline void clsVornet::FinishFieldLine(std::size_t name_at, std::u16string_view content,
                                       bool cdata, TextBuffer& line) {
  if (GoesStraightToSink(content.size())) [[unlikely]] {
    return StreamBegunFieldLine(name_at, content, cdata, line);
  }
  CompleteFieldLine(name_at, content, cdata, line);
}

}  // namespace vornet

#endif  // VORNET_EXPORTER_FIELD_LINE_H_
