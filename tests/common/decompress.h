// The formats' own readers, for tests of compressed output: zlib's inflate
// for one gzip stream, its file reader, and zstd's streaming decompression
// (VORNET_HAVE_ZSTD 1 where the test links libzstd).
#ifndef VORNET_TESTS_COMMON_DECOMPRESS_H_
#define VORNET_TESTS_COMMON_DECOMPRESS_H_

#include <gtest/gtest.h>
#include <zlib.h>
#if VORNET_HAVE_ZSTD
#include <zstd.h>
#endif

#include <cstddef>
#include <string>

namespace vornet::testing {

// The one gzip stream in compressed, its trailer checked; fails when
// anything follows it (a second member).
inline std::string Gunzip(const std::string& compressed) {
  z_stream stream{};
  EXPECT_EQ(inflateInit2(&stream, 15 + 16), Z_OK);
  std::string plain;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  int result = Z_OK;
  while (result == Z_OK) {
    char buffer[1 << 16];
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    result = inflate(&stream, Z_NO_FLUSH);
    plain.append(buffer, sizeof buffer - stream.avail_out);
  }
  EXPECT_EQ(result, Z_STREAM_END);
  EXPECT_EQ(stream.avail_in, 0u);  // nothing after the end of the stream
  inflateEnd(&stream);
  return plain;
}

// zlib's reader of gzip files: every member, with their trailers checked.
inline std::string GzRead(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  EXPECT_NE(file, nullptr);
  if (file == nullptr) return "";
  std::string plain;
  char buffer[1 << 16];
  int count;
  while ((count = gzread(file, buffer, sizeof buffer)) > 0) plain.append(buffer, count);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(gzclose(file), Z_OK);
  return plain;
}

// The zstd frames in compressed; fails for an incomplete or damaged frame
// (its checksum included).
inline std::string Unzstd(const std::string& compressed) {
#if VORNET_HAVE_ZSTD
  ZSTD_DCtx* const context = ZSTD_createDCtx();
  ZSTD_inBuffer input{compressed.data(), compressed.size(), 0};
  std::string plain;
  std::size_t left = 1;
  while (input.pos < input.size && !ZSTD_isError(left)) {
    char buffer[1 << 16];
    ZSTD_outBuffer output{buffer, sizeof buffer, 0};
    left = ZSTD_decompressStream(context, &output, &input);
    plain.append(buffer, output.pos);
  }
  ZSTD_freeDCtx(context);
  EXPECT_EQ(left, 0u) << "an incomplete or damaged frame";
  return plain;
#else
  ADD_FAILURE() << "zstd output from a library built without it";
  return compressed;
#endif
}

}  // namespace vornet::testing

#endif  // VORNET_TESTS_COMMON_DECOMPRESS_H_
