// Streaming the document to an attached sink.
#include <string_view>
#include <utility>

#include "vornet/exporter/clsVornet.h"
#include "exporter/field_line.h"

namespace vornet {

void clsVornet::AttachSink(TextSink& sink) {
  sink_ = &sink;
  sink_code_page_ = sink.EncodingCodePage();
  sink_failed_ = false;
  field_text_.SetSpill(&field_spill_);
  WriteToSink(DeclarationLineFor(DocumentCharset()));
  HandOnBody();
}

void clsVornet::DetachSink() {
  if (sink_ == nullptr) return;
  field_text_.SetSpill(nullptr);
  try {
    HandOnBody();
  } catch (...) {
    sink_ = nullptr;
    throw;
  }
  sink_ = nullptr;
}

void clsVornet::SetRowCallback(std::function<void(std::int64_t rows)> callback) {
  row_callback_ = std::move(callback);
}

void clsVornet::WriteToSink(std::u16string_view text) {
  try {
    sink_->Write(text.data(), text.size());
  } catch (...) {
    sink_failed_ = true;
    throw;
  }
}

void clsVornet::HandOnBody() {
  try {
    for (const TextBuffer& chunk : m_sXML.chunks()) WriteToSink(chunk.view());
  } catch (...) {
    // Dropped, so that no line is offered twice.
    m_sXML.Clear();
    throw;
  }
  m_sXML.Clear();
}

void clsVornet::StreamBegunFieldLine(std::size_t name_at, std::u16string_view content, bool cdata,
                                     TextBuffer& line) {
  const Text name(line.data() + name_at, line.size() - name_at);
  line.Truncate(name_at - 1);
  StreamFieldLine(name, content, cdata);
}

void clsVornet::StreamFieldLine(std::u16string_view name, std::u16string_view content,
                                bool wrapped) {
  // The lines before this one go first; then the line in pieces, the
  // content as it stands, each section end in wrapped content split as a
  // line in the body would have it.
  HandOnBody();
  WriteToSink(u"<");
  WriteToSink(name);
  WriteToSink(wrapped ? u"><![CDATA[" : u">");
  WriteFieldContent(content, wrapped);
  WriteToSink(wrapped ? u"]]></" : u"</");
  WriteToSink(name);
  WriteToSink(u">\r\n");
}

void clsVornet::WriteFieldContent(std::u16string_view content, bool wrapped) {
  if (wrapped) {
    for (std::size_t at = content.find(kSectionEnd); at != std::u16string_view::npos;
         at = content.find(kSectionEnd)) {
      WriteToSink(content.substr(0, at));
      WriteToSink(kSplitSectionEnd);
      content.remove_prefix(at + kSectionEnd.size());
    }
  }
  WriteToSink(content);
}

}  // namespace vornet
