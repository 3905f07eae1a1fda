// The frame of a document: the bytes before its first row (the declaration
// and the start element with its attributes) and after its last (the end
// of the start element). A document made in parts is its frame around the
// parts' rows: each part is exported as a whole document whose frame
// RowsOnlySink takes off again, so that a part's rows are the bytes the
// whole export writes for them.
#ifndef VORNET_EXPORT_DOCUMENT_FRAME_H_
#define VORNET_EXPORT_DOCUMENT_FRAME_H_

#include <cstdint>
#include <string>

#include "export/streaming_export.h"
#include "vornet/exporter/markup_settings.h"
#include "vornet/runtime/sink.h"

namespace vornet {

// The bytes written to it, appended to a string.
struct StringSink final : public ByteSink {
  explicit StringSink(std::string& to) : bytes(to) {}
  void Write(const char* data, std::size_t size) override { bytes.append(data, size); }
  std::string& bytes;
};

struct DocumentFrame {
  std::string declaration;  // the declaration line alone
  std::string head;         // the declaration line and the start tag's line
  std::string tail;         // the end tag's line; empty without a start element
  // With markup off a document without rows is its declaration alone.
  bool empty_is_declaration = false;
  // What the attributes' values held that XML cannot carry (markup on).
  InvalidCharacterReport replaced;
};

// The frame that StreamExport writes for shape (its start tag, attributes
// and markup mode) and form (namespaces, layout, charset) in code_page.
// Raises what the builder raises for the start tag (a MarkupError for a
// character of an attribute with kError, 6 "Overflow" past 32767
// attributes) and UsageError for a charset iconv cannot write.
DocumentFrame FrameOf(const ExportShape& shape, std::uint32_t code_page,
                      const DocumentForm& form = {});

// Writes the document of frame without rows: what a whole export of no rows
// writes.
void WriteEmptyDocument(const DocumentFrame& frame, ByteSink& out);

// Hands on to out the rows of a document written into it: the bytes
// between the frame's head and its tail. Meant for a document of the frame
// and nothing else; a document that does not begin and end so raises
// ExportError 51 "Internal error" (kUsage), from Write or from Finish.
class RowsOnlySink final : public ByteSink {
 public:
  // frame and out must outlive the sink.
  RowsOnlySink(const DocumentFrame& frame, ByteSink& out) : frame_(frame), out_(out) {}

  void Write(const char* data, std::size_t size) override;
  // Checks the end of the document; call it once it is written.
  void Finish();
  // Hands on what was held back as the tail, for a document cut short after
  // a row, which has no tail.
  void FinishCut();
  // The row bytes handed on.
  std::uint64_t bytes() const { return bytes_; }

 private:
  void HandOn(const char* data, std::size_t size);

  const DocumentFrame& frame_;
  ByteSink& out_;
  std::size_t matched_ = 0;  // bytes of the head seen so far
  std::string held_;         // the last bytes, which may be the tail
  std::uint64_t bytes_ = 0;
};

}  // namespace vornet

#endif  // VORNET_EXPORT_DOCUMENT_FRAME_H_
