// LayoutSink lays out the lines of a well-formed document as it passes to
// the next sink: each line ended by CR LF or by LF alone, and each element
// line indented by its depth. It relies on a rule of the markup mode: a raw
// CR stands only at the end of a line, before its LF (a CR in a value is
// written "&#13;", an embedded fragment's line breaks are LF), so that a
// value's own LF stays data and is never indented. A line is an end tag
// ("</"), a start tag (no "</" after its start and no "/>" at its end,
// which raises the depth of the lines after it), or an element whole; the
// declaration stands at depth 0.
#ifndef VORNET_EXPORT_LAYOUT_SINK_H_
#define VORNET_EXPORT_LAYOUT_SINK_H_

#include <cstddef>
#include <cstdint>

#include "vornet/export/document_layout.h"
#include "vornet/runtime/sink.h"
#include "vornet/runtime/text_buffer.h"

namespace vornet {

class LayoutSink final : public TextSink {
 public:
  LayoutSink(TextSink& next, const DocumentLayout& layout) : next_(next), layout_(layout) {}

  // Raises what the next sink raises.
  void Write(const char16_t* text, std::size_t length) override;
  // Writes on what a line still holds back. Call it at the end.
  void Flush();

  std::optional<std::uint32_t> EncodingCodePage() const override {
    return next_.EncodingCodePage();
  }

 private:
  enum class Place : std::uint8_t { kLineStart, kAfterOpen, kInLine };

  void Take(char16_t c);
  void EndLine();
  void Indent();

  TextSink& next_;
  DocumentLayout layout_;
  TextBuffer out_;
  Place place_ = Place::kLineStart;
  bool pending_cr_ = false;
  bool counts_ = false;     // the line is an element line whose kind is told at its end
  bool has_close_ = false;  // "</" after the line's start
  char16_t last_ = 0;
  char16_t before_last_ = 0;
  std::int64_t depth_ = 0;
};

}  // namespace vornet

#endif  // VORNET_EXPORT_LAYOUT_SINK_H_
