#include "vornet/export/document_stream.h"

namespace vornet {

namespace {

ByteSink& WriterOf(std::optional<BackgroundWriter>& beside, ByteSink& out, bool start) {
  if (!start) return out;
  return beside.emplace(out);
}

}  // namespace

DocumentStream::DocumentStream(clsVornet& builder, ByteSink& out, std::uint32_t code_page,
                               const DocumentLayout& layout, IconvCharset* charset, bool beside)
    : builder_(builder),
      counted_(WriterOf(beside_, out, beside)),
      text_(counted_, code_page) {
  TextSink* front = &text_;
  if (charset != nullptr) {
    if (charset->utf16()) {
      counted_.Write(IconvCharset::kUtf16ByteOrderMark.data(),
                     IconvCharset::kUtf16ByteOrderMark.size());
    }
    charset_text_.emplace(counted_, static_cast<TextEncoder&>(*charset));
    fallback_.emplace(*charset_text_, *charset);
    front = &*fallback_;
  }
  if (!layout.flat()) {
    layout_.emplace(*front, layout);
    front = &*layout_;
  }
  builder_.AttachSink(*front);
  attached_ = true;
}

DocumentStream::DocumentStream(clsVornet& builder, Destination& destination,
                               std::uint32_t code_page, std::optional<Compression> compression)
    : DocumentStream(builder,
                     destination.Open(compression.value_or(destination.DefaultCompression())),
                     code_page) {
  destination_ = &destination;
}

DocumentStream::~DocumentStream() {
  if (!attached_) return;
  try {
    builder_.DetachSink();
  } catch (...) {
    // The document is abandoned; its error was raised where it happened.
  }
}

void DocumentStream::Finish() {
  // In this order: the builder's last lines into the encoder, the encoder's
  // last bytes to the writer thread, the thread's buffers to the destination.
  attached_ = false;
  builder_.DetachSink();
  if (layout_.has_value()) layout_->Flush();
  if (charset_text_.has_value()) charset_text_->Flush();
  text_.Flush();
  if (beside_.has_value()) beside_->Flush();
  if (destination_ != nullptr) destination_->Finish();
}

}  // namespace vornet
