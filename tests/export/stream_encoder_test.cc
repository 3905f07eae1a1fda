// The encoders against the formats' own readers: every stream decompresses
// to exactly the bytes it was given, whatever their size or the pieces they
// come in; gzip on several threads is one gzip stream whose bytes depend on
// the input alone, and a short one is the single-threaded stream to the
// byte; an error of the sink reaches the caller, and the threads end.
#include "vornet/export/stream_encoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "common/decompress.h"
#include "vornet/export/export_error.h"
#include "vornet/export/gzip_encoder.h"
#include "export/parallel_gzip_encoder.h"

namespace vornet {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// Collects what it is given; fails its Write numbered fail_on (from 1).
struct CollectingSink final : public ByteSink {
  void Write(const char* data, std::size_t size) override {
    if (++calls == fail_on) throw ExportError(61, "Disk full");
    bytes.append(data, size);
  }
  std::string bytes;
  int calls = 0;
  int fail_on = 0;
};

// Text that compresses as documents do, with enough variety that a block
// lost, doubled or out of place shows.
std::string Document(std::size_t size) {
  std::string text;
  text.reserve(size + 64);
  for (std::size_t row = 0; text.size() < size; ++row) {
    text += "<Row><id>" + std::to_string(row) + "</id><note>" +
            std::to_string(row * 2654435761u % 1000003) + "</note></Row>\r\n";
  }
  text.resize(size);
  return text;
}

std::string Encode(const CompressionSettings& compression, const std::string& text,
                   std::size_t piece) {
  CollectingSink out;
  const auto encoder = MakeEncoder(compression);
  for (std::size_t at = 0; at < text.size(); at += piece) {
    encoder->Add(text.data() + at, std::min(piece, text.size() - at), out);
  }
  encoder->Finish(out);
  return out.bytes;
}

std::string Decode(Compression format, const std::string& bytes) {
  if (format == Compression::kZstd) return testing::Unzstd(bytes);
  EXPECT_EQ(format, Compression::kGzip);
  return testing::Gunzip(bytes);
}

TEST(StreamEncoder, EveryStreamDecompressesToItsBytes) {
  const std::size_t kBlock = ParallelGzipEncoder::kBlockBytes;
  const struct {
    const char* label;
    CompressionSettings compression;
  } kEncoders[] = {
      {"gzip, one thread", {Compression::kGzip, 1}},
      {"gzip, two threads", {Compression::kGzip, 2}},
      {"gzip, the default", {Compression::kGzip, 0}},
      {"gzip, eight threads", {Compression::kGzip, 8}},
#if VORNET_HAVE_ZSTD
      {"zstd, one thread", {Compression::kZstd, 1}},
      {"zstd, four threads", {Compression::kZstd, 4}},
#endif
  };
  // Empty, shorter than the dictionary, at and about a block's end, and
  // more blocks than the threads have slots.
  const std::size_t kSizes[] = {0, 100, kBlock - 1, kBlock, kBlock + 1, 2 * kBlock,
                                9 * kBlock + 12345};
  for (const auto& e : kEncoders) {
    for (const std::size_t size : kSizes) {
      SCOPED_TRACE(std::string(e.label) + ", " + std::to_string(size) + " bytes");
      const std::string text = Document(size);
      for (const std::size_t piece : {std::size_t{4093}, kMiB + 1}) {
        const std::string encoded = Encode(e.compression, text, piece);
        const std::string decoded = Decode(e.compression.format, encoded);
        EXPECT_TRUE(decoded == text) << decoded.size();
        if (size > kMiB) {
          EXPECT_LT(encoded.size(), size / 3);
        }
      }
    }
  }
}

TEST(StreamEncoder, GzipBytesDependOnTheInputAlone) {
  // A stream of one block is the single-threaded stream; a longer one is the
  // same for any number of threads, and costs little against one stream.
  for (const std::size_t size : {std::size_t{0}, std::size_t{5000}, kMiB - 1}) {
    SCOPED_TRACE(size);
    const std::string text = Document(size);
    EXPECT_EQ(Encode({Compression::kGzip, 4}, text, 65536),
              Encode({Compression::kGzip, 1}, text, 65536));
  }
  const std::string text = Document(9 * kMiB);
  const std::string two = Encode({Compression::kGzip, 2}, text, 65536);
  EXPECT_EQ(Encode({Compression::kGzip, 7}, text, 1000003), two);
  const std::string single = Encode({Compression::kGzip, 1}, text, 65536);
  EXPECT_LT(two.size(), single.size() + single.size() / 100);
}

TEST(StreamEncoder, SinkErrorReachesTheCallerAndTheThreadsEnd) {
  const std::string text = Document(12 * kMiB);
  for (const unsigned threads : {2u, 8u}) {
    for (const int fail_on : {1, 2, 5}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, write " + std::to_string(fail_on));
      CollectingSink out;
      out.fail_on = fail_on;
      try {
        const auto encoder = MakeEncoder({Compression::kGzip, threads});
        for (std::size_t at = 0; at < text.size(); at += 65536) {
          encoder->Add(text.data() + at, std::min<std::size_t>(65536, text.size() - at), out);
        }
        encoder->Finish(out);
        ADD_FAILURE() << "the failing sink was not noticed";
      } catch (const XmlError& error) {
        EXPECT_EQ(error.Number(), 61);
      }
      EXPECT_EQ(out.calls, fail_on);  // nothing written after the error
    }
  }
  // Dropped with blocks in flight: the destructor stops and joins.
  CollectingSink out;
  {
    ParallelGzipEncoder encoder(4);
    encoder.Add(text.data(), 6 * kMiB, out);
  }
  SUCCEED();
}

TEST(StreamEncoder, RefusesWhatCannotBeHad) {
  EXPECT_EQ(MakeEncoder({Compression::kNone, 3}), nullptr);
  EXPECT_THROW(MakeEncoder({Compression::kGzip, kMaxCompressThreads + 1}), UsageError);
  if (HaveZstd()) return;
  try {
    MakeEncoder({Compression::kZstd});
    ADD_FAILURE() << "zstd without the library";
  } catch (const UsageError& error) {
    EXPECT_STREQ(error.what(),
                 "this vornet was built without zstd (install libzstd-dev and rebuild)");
  }
}

}  // namespace
}  // namespace vornet
