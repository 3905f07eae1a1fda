/*
 * Finds the bytes around a document's rows by running the export's own builder and stream without
 * rows, and takes those bytes off documents made in parts. RowsOnlySink compares the start with
 * the head and holds back as many last bytes as the tail has, since only the end of the document
 * shows whether they are the tail. The writer must close with Finish, which checks and drops them,
 * or FinishCut, which writes them on as rows.
 */
#include "export/document_frame.h"

#include <algorithm>
#include <cstring>

#include "vornet/export/export_error.h"
#include "vornet/export/document_stream.h"
#include "export/export_builder.h"
#include "vornet/exporter/clsVornet.h"

namespace vornet {
namespace {

constexpr std::int32_t kInternalError = 51;

enum class FramePart : std::uint8_t { kDeclaration, kHead, kWhole };

// What the export's own builder and stream write for the frame up to part:
// the frame is those bytes whatever layout, charset or namespaces they pass.
std::string Written(const ExportShape& shape, std::uint32_t code_page, const DocumentForm& form,
                    FramePart part, InvalidCharacterReport* replaced) {
  ExportBuilder export_builder(shape, form, code_page, false);
  clsVornet& builder = export_builder.builder();
  std::string text;
  StringSink bytes(text);
  DocumentStream stream(builder, bytes, code_page, form.layout, export_builder.charset(), false);
  if (part != FramePart::kDeclaration) builder.TagStart(shape.start_tag);
  if (part == FramePart::kWhole) builder.TagEnd();
  // For kHead the element is still open here, so the text ends after the start tag. The text is
  // complete only after this call, which flushes the encoder.
  stream.Finish();
  if (replaced != nullptr) *replaced = builder.InvalidCharacters();
  return text;
}

[[noreturn]] void RaiseNotTheFrame(std::size_t at) {
  throw ExportError(kInternalError,
                    "internal error: a part of the document did not have the document's frame "
                    "(at byte " +
                        std::to_string(at) + ")",
                    ErrorCategory::kUsage);
}

}  // namespace

DocumentFrame FrameOf(const ExportShape& shape, std::uint32_t code_page,
                      const DocumentForm& form) {
  // The builder writes the frame as AddRecordset does: the start tag with
  // the pending attributes, then its end tag.
  DocumentFrame frame;
  frame.declaration = Written(shape, code_page, form, FramePart::kDeclaration, nullptr);
  frame.empty_is_declaration = !shape.markup.well_formed;
  // Without a start element there is nothing to close: the tail stays empty and RowsOnlySink holds
  // nothing back.
  if (shape.start_tag.empty()) {
    frame.head = frame.declaration;
    return frame;
  }
  frame.head = Written(shape, code_page, form, FramePart::kHead, nullptr);
  std::string whole = Written(shape, code_page, form, FramePart::kWhole, &frame.replaced);
  // The tail is what the whole document has beyond the head, which is right only if the head is
  // its exact beginning.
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
  // The head may arrive in pieces: with a head of 100 bytes, Writes of 60 and 70 match 60, then
  // 40, and hand on 30. The position raised is where the compared piece starts, not the first
  // differing byte.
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
  // With a tail of 5 bytes, 3 held and 6 arriving, 4 are released: the 3 held ones first, to keep
  // the order, then 1 new one. The last 5 are held.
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

void RowsOnlySink::FinishCut() {
  // A cut document must still have its whole head; the held bytes are then row bytes and count as
  // such.
  if (matched_ < frame_.head.size()) RaiseNotTheFrame(matched_);
  out_.Write(held_.data(), held_.size());
  bytes_ += held_.size();
  held_.clear();
}

}  // namespace vornet
