#include "export/document_frame.h"

#include <algorithm>
#include <cstring>

#include "export/export_error.h"
#include "exporter/clsVornet.h"
#include "runtime/encoding_sink.h"

namespace vornet {
namespace {

constexpr std::int32_t kInternalError = 51;

struct StringSink final : public ByteSink {
  void Write(const char* data, std::size_t size) override { bytes.append(data, size); }
  std::string bytes;
};

std::string Encoded(std::u16string_view text, std::uint32_t code_page) {
  StringSink bytes;
  EncodingSink encoder(bytes, code_page);
  encoder.Write(text.data(), text.size());
  encoder.Flush();
  return std::move(bytes.bytes);
}

[[noreturn]] void RaiseNotTheFrame(std::size_t at) {
  throw ExportError(kInternalError,
                    "internal error: a part of the document did not have the document's frame "
                    "(at byte " +
                        std::to_string(at) + ")",
                    ErrorCategory::kUsage);
}

}  // namespace

DocumentFrame FrameOf(const ExportShape& shape, std::uint32_t code_page) {
  // The builder writes the frame as AddRecordset does: the start tag with
  // the pending attributes, then its end tag.
  clsVornet builder;
  builder.Markup(shape.markup);
  builder.SetOutputCodePage(code_page);
  for (const auto& [name, value] : shape.attributes) builder.AddAttribute(name, value);
  DocumentFrame frame;
  frame.declaration = Encoded(builder.PersistedDeclarationLine(), code_page);
  frame.empty_is_declaration = !shape.markup.well_formed;
  if (shape.start_tag.empty()) {
    frame.head = frame.declaration;
    return frame;
  }
  // XML() begins with the plain declaration whatever the code page; the
  // lines after it are the body.
  const std::size_t body = clsVornet::DeclarationLine().size();
  builder.TagStart(shape.start_tag);
  const Text opened = builder.XML();
  builder.TagEnd();
  const Text closed = builder.XML();
  frame.head = frame.declaration + Encoded(std::u16string_view(opened).substr(body), code_page);
  frame.tail = Encoded(std::u16string_view(closed).substr(opened.size()), code_page);
  frame.replaced = builder.InvalidCharacters();
  return frame;
}

void WriteEmptyDocument(const DocumentFrame& frame, ByteSink& out) {
  if (frame.empty_is_declaration)
    return out.Write(frame.declaration.data(), frame.declaration.size());
  out.Write(frame.head.data(), frame.head.size());
  out.Write(frame.tail.data(), frame.tail.size());
}

void RowsOnlySink::Write(const char* data, std::size_t size) {
  if (matched_ < frame_.head.size()) {
    const std::size_t count = std::min(size, frame_.head.size() - matched_);
    if (std::memcmp(data, frame_.head.data() + matched_, count) != 0) RaiseNotTheFrame(matched_);
    matched_ += count;
    data += count;
    size -= count;
  }
  if (size > 0) HandOn(data, size);
}

void RowsOnlySink::HandOn(const char* data, std::size_t size) {
  // The tail's bytes are held back until more come after them.
  const std::size_t keep = frame_.tail.size();
  if (held_.size() + size <= keep) {
    held_.append(data, size);
    return;
  }
  std::size_t release = held_.size() + size - keep;
  const std::size_t from_held = std::min(release, held_.size());
  if (from_held > 0) {
    out_.Write(held_.data(), from_held);
    held_.erase(0, from_held);
    release -= from_held;
  }
  if (release > 0) out_.Write(data, release);
  held_.append(data + release, size - release);
  bytes_ += from_held + release;
}

void RowsOnlySink::Finish() {
  if (matched_ == frame_.head.size() && held_ == frame_.tail) return;
  // With markup off a part without rows is the declaration alone.
  if (frame_.empty_is_declaration && matched_ == frame_.declaration.size() && held_.empty()) return;
  RaiseNotTheFrame(matched_ + bytes_ + held_.size());
}

}  // namespace vornet
