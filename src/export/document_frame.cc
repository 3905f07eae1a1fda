#include "export/document_frame.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "export/document_stream.h"
#include "export/export_error.h"
#include "export/iconv_charset.h"
#include "exporter/clsVornet.h"

namespace vornet {
namespace {

constexpr std::int32_t kInternalError = 51;

struct StringSink final : public ByteSink {
  void Write(const char* data, std::size_t size) override { bytes.append(data, size); }
  std::string bytes;
};

// What a builder set up for shape and form streams, through the stream
// that the export writes with, when it is attached (the declaration), then
// after the start tag (opened), then after its end tag too.
std::string Streamed(const ExportShape& shape, const DocumentForm& form, std::uint32_t code_page,
                     int steps, InvalidCharacterReport* replaced) {
  clsVornet builder;
  builder.Markup(shape.markup);
  builder.SetOutputCodePage(code_page);
  builder.SetNamespaces(form.namespaces);
  std::optional<IconvCharset> charset;
  if (!form.encoding.empty()) {
    charset.emplace(form.encoding);
    builder.SetDeclaredEncoding(charset->Name());
  }
  for (const auto& [name, value] : shape.attributes) builder.AddAttribute(name, value);
  StringSink bytes;
  DocumentStream stream(builder, bytes, code_page, form.layout,
                        charset.has_value() ? &*charset : nullptr);
  if (steps > 0) builder.TagStart(shape.start_tag);
  if (steps > 1) builder.TagEnd();
  stream.Finish();
  if (replaced != nullptr) *replaced = builder.InvalidCharacters();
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

DocumentFrame FrameOf(const ExportShape& shape, std::uint32_t code_page, const DocumentForm& form) {
  DocumentFrame frame;
  frame.declaration = Streamed(shape, form, code_page, 0, nullptr);
  frame.empty_is_declaration = !shape.markup.well_formed;
  if (shape.start_tag.empty()) {
    frame.head = frame.declaration;
    return frame;
  }
  frame.head = Streamed(shape, form, code_page, 1, &frame.replaced);
  const std::string whole = Streamed(shape, form, code_page, 2, nullptr);
  // The start tag's line is whole when its end tag follows.
  if (whole.compare(0, frame.head.size(), frame.head) != 0) RaiseNotTheFrame(0);
  frame.tail = whole.substr(frame.head.size());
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
