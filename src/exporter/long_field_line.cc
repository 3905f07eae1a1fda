// A long value's field line, written to the attached sink in pieces as the
// source writes the value, so that the value is never held whole.
#include <cstring>

#include "exporter/field_line.h"
#include "exporter/markup_escape.h"
#include "vornet/exporter/clsVornet.h"

namespace vornet {

void clsVornet::SpillFieldText(TextBuffer& text) {
  if (sink_ == nullptr || reading_field_ < 0 || IsXmlField(reading_field_)) return;
  const std::size_t end = WritablePieceLength(text.view(), m_bCData == True);
  if (end == 0) return;
  if (!long_line_begun_) BeginLongFieldLine();
  WriteLongFieldPiece(text.view().substr(0, end));
  const std::size_t rest = text.size() - end;
  std::memmove(text.data(), text.data() + end, rest * sizeof(char16_t));
  text.Truncate(rest);
}

void clsVornet::BeginLongFieldLine() {
  field_name_.clear();
  m_oRS->AppendFieldName(reading_field_, field_name_);
  TextBuffer& line = markup_text_;
  line.clear();
  line.Append(u'<');
  line.Append(field_name_.view());
  if (markup_.well_formed) {
    EncodeMarkupFieldName(0, MarkupPlace::Kind::kField, line);
    PrefixFieldName(1, line);
  }
  long_line_name_.assign(line.data() + 1, line.size() - 1);
  HandOnBody();
  // From here on the sink holds a begun line, so a failure is the
  // document's, not the field's to absorb.
  sink_failed_ = true;
  long_line_begun_ = true;
  WriteToSink(u"<");
  WriteToSink(long_line_name_);
  WriteToSink(m_bCData == True ? u"><![CDATA[" : u">");
}

void clsVornet::WriteLongFieldPiece(std::u16string_view piece) {
  const bool wrapped = m_bCData == True;
  if (!markup_.well_formed) return WriteFieldContent(piece, wrapped);
  Replacements replacements;
  markup_text_.clear();
  AppendMarkupPiece(piece, wrapped ? MarkupContext::kCData : MarkupContext::kContent,
                    DocumentCharset(), markup_text_, replacements);
  Account(replacements, MarkupPlace::Kind::kField, field_name_.view());
  WriteToSink(markup_text_.view());
}

void clsVornet::FinishLongFieldLine() {
  WriteLongFieldPiece(field_text_.view());
  field_text_.clear();
  WriteToSink(m_bCData == True ? u"]]></" : u"</");
  WriteToSink(long_line_name_);
  WriteToSink(u">\r\n");
  long_line_begun_ = false;
  sink_failed_ = false;
}

}  // namespace vornet
