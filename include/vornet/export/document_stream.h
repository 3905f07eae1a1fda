// DocumentStream streams what a builder writes into bytes, in one order that
// cannot be got wrong: attached in the constructor, it encodes the text in
// the code page and hands the bytes to a writer thread (BackgroundWriter);
// Finish detaches the builder, writes out what the encoder and the thread
// still hold and, over a destination, puts the document in place. An export
// that raises before Finish leaves the destination unfinished: a file keeps
// its old content. The bytes are those that PersistXML writes for the same
// builder.
//   DocumentStream stream(builder, destination, 65001);
//   builder.AddRecordset(u"Recordset", u"Row", false);
//   stream.Finish();
#ifndef VORNET_EXPORT_DOCUMENT_STREAM_H_
#define VORNET_EXPORT_DOCUMENT_STREAM_H_

#include <cstdint>
#include <optional>

#include "vornet/export/background_writer.h"
#include "vornet/export/compression.h"
#include "vornet/export/destination.h"
#include "vornet/export/document_layout.h"
#include "vornet/export/iconv_charset.h"
#include "vornet/export/layout_sink.h"
#include "vornet/exporter/charset_fallback.h"
#include "vornet/exporter/clsVornet.h"
#include "vornet/runtime/encoding_sink.h"
#include "vornet/runtime/sink.h"
#include "vornet/vornet_export.h"

namespace vornet {

class VORNET_API DocumentStream {
 public:
  // Attaches builder to out; raises what out raises for the declaration.
  // A layout other than the flat one puts a LayoutSink before the encoder;
  // a charset encodes in it instead of the code page, behind its fallback
  // forms (charset_fallback.h). The charset must outlive the stream. Without
  // beside, out is written on the calling thread: for an out in memory, which
  // a thread of its own would only slow down.
  DocumentStream(clsVornet& builder, ByteSink& out, std::uint32_t code_page,
                 const DocumentLayout& layout = {}, IconvCharset* charset = nullptr,
                 bool beside = true);
  // Opens destination, compressed as compression says or else as the
  // destination's default, and attaches builder to it; raises its errors.
  DocumentStream(clsVornet& builder, Destination& destination, std::uint32_t code_page,
                 std::optional<Compression> compression = std::nullopt);
  // Detaches the builder when Finish did not; what is held is dropped.
  ~DocumentStream();
  DocumentStream(const DocumentStream&) = delete;
  DocumentStream& operator=(const DocumentStream&) = delete;

  // Writes everything out and finishes the destination; raises the first
  // error of the encoder, the writer or the destination. Call it once.
  void Finish();

  // The bytes handed to the destination so far, before compression.
  std::uint64_t bytes() const { return counted_.bytes; }

 private:
  struct Counted final : public ByteSink {
    explicit Counted(ByteSink& to) : out(to) {}
    void Write(const char* data, std::size_t size) override {
      out.Write(data, size);
      bytes += size;
    }
    ByteSink& out;
    std::uint64_t bytes = 0;
  };

  clsVornet& builder_;
  Destination* destination_ = nullptr;
  std::optional<BackgroundWriter> beside_;
  Counted counted_;
  EncodingSink text_;
  // The sinks before the encoder, when asked for; the builder writes into
  // the first of them.
  std::optional<EncodingSink> charset_text_;
  std::optional<CharsetFallbackSink> fallback_;
  std::optional<LayoutSink> layout_;
  bool attached_ = false;
};

}  // namespace vornet

#endif  // VORNET_EXPORT_DOCUMENT_STREAM_H_
