#include "vornet/runtime/encoding_sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/errors.h"
#include "vornet/runtime/code_page.h"
#include "vornet/runtime/runtime_errors.h"
#include "vornet/runtime/text.h"
#include "vornet/runtime/xml_error.h"

namespace vornet {
namespace {

using testing::ErrorOf;

// Keeps every piece it is given; raises Disk full from the n-th on when told.
class PieceSink : public ByteSink {
 public:
  void Write(const char* data, std::size_t size) override {
    if (fail_from_ != 0 && pieces.size() + 1 >= fail_from_) throw RuntimeError(kDiskFull);
    pieces.emplace_back(data, size);
  }
  std::string Joined() const {
    std::string joined;
    for (const std::string& piece : pieces) joined += piece;
    return joined;
  }
  std::size_t fail_from_ = 0;
  std::vector<std::string> pieces;
};

// The text cut into Writes at the given places encodes as the whole does.
TEST(EncodingSink, CutsBetweenWritesDoNotSplitCharacters) {
  const Text text = u"a\U0001F600b\xD83D\xD83D\xDE00z\xD83D";
  struct Case {
    std::uint32_t code_page;
    std::string bytes;
  };
  const Case cases[] = {
      {kCodePageWindows1252, "a?b??z?"},
      {kCodePageUtf8,
       "a\xF0\x9F\x98\x80"
       "b\xEF\xBF\xBD\xF0\x9F\x98\x80z\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
      SCOPED_TRACE(std::to_string(c.code_page) + " cut at " + std::to_string(cut));
      PieceSink bytes;
      EncodingSink encoder(bytes, c.code_page);
      encoder.Write(text.data(), cut);
      encoder.Write(text.data() + cut, text.size() - cut);
      encoder.Flush();
      EXPECT_EQ(bytes.Joined(), c.bytes);
    }
  }
}

TEST(EncodingSink, HandsBytesOnInBoundedPieces) {
  // Two million characters in one Write, with a pair on every piece boundary
  // somewhere: the pieces stay small and join to the whole.
  Text text;
  for (int i = 0; i < 200000; ++i) text += u"0123456\u00e9\U0001F600";
  PieceSink bytes;
  EncodingSink encoder(bytes, kCodePageUtf8);
  encoder.Write(text.data(), text.size());
  encoder.Flush();
  EXPECT_EQ(bytes.Joined(), ToUtf8(text));
  EXPECT_GT(bytes.pieces.size(), 10u);
  for (const std::string& piece : bytes.pieces) EXPECT_LE(piece.size(), 256u * 1024);
}

TEST(EncodingSink, ByteSinkErrorPassesAndNothingIsOfferedTwice) {
  PieceSink bytes;
  bytes.fail_from_ = 2;
  EncodingSink encoder(bytes, kCodePageWindows1252);
  const Text text(100000, u'x');
  EXPECT_EQ(ErrorOf([&] { encoder.Write(text.data(), text.size()); }), RuntimeError(kDiskFull));
  bytes.fail_from_ = 0;
  encoder.Flush();
  EXPECT_LT(bytes.Joined().size(), text.size());
}

TEST(EncodingSink, RefusesUnknownCodePages) {
  PieceSink bytes;
  EXPECT_EQ(ErrorOf([&] { EncodingSink(bytes, 437); }), RuntimeError(kInvalidProcedureCall));
}

}  // namespace
}  // namespace vornet
