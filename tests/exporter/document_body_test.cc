#include "vornet/exporter/document_body.h"

#include <gtest/gtest.h>

#include <string>

namespace vornet {
namespace {

Text Joined(const DocumentBody& body) {
  Text joined;
  body.AppendTo(joined);
  return joined;
}

// Lines of every length up to past the reserve, written across many chunks
// as the builder writes them (grow the tail by a line, sometimes take a
// partial line back), join back into exactly what was written, also after
// Clear, when the chunks are used a second time.
TEST(DocumentBody, LinesAcrossChunksJoinBackWhole) {
  DocumentBody body;
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    body.Clear();
    EXPECT_TRUE(body.empty());
    Text expected;
    for (std::size_t i = 0; expected.size() < 3 * 1024 * 1024; ++i) {
      const std::size_t length = i % 997 == 0 ? 20000 : i % 61;
      const Text line(length, static_cast<char16_t>(u'a' + i % 26));
      TextBuffer& tail = body.Tail();
      const std::size_t before = tail.size();
      tail.Append(u"partial");
      tail.Truncate(before);
      tail.Append(line);
      tail.AppendLiteral(u"\r\n");
      expected += line;
      expected += u"\r\n";
    }
    ASSERT_GT(body.chunks().size(), 3u);
    EXPECT_EQ(body.size(), expected.size());
    EXPECT_EQ(Joined(body), expected);
  }
}

}  // namespace
}  // namespace vornet
