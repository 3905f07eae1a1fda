#include "vornet/runtime/file_output.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include "common/errors.h"
#include "common/temp_dir.h"
#include "vornet/runtime/code_page.h"
#include "runtime/code_page_fixture.h"
#include "vornet/runtime/encoding_sink.h"
#include "vornet/runtime/text.h"
#include "vornet/runtime/xml_error.h"

namespace vornet {
namespace {

using testing::ErrorOf;

namespace fs = std::filesystem;
using testing::ReadFile;

// Each test writes into a fresh temporary folder of its own.
class FileSinkTest : public CodePageTest {
 protected:
  Text PathOf(const std::string& name) const { return FromUtf8((folder_ / name).string()); }

  // Must stay above folder_: members are initialized in declaration order, and folder_ is bound to
  // this object's path.
  testing::TempDir dir_;
  const fs::path& folder_ = dir_.path();

  // Writes text to a new file in the folder and returns the file's bytes.
  std::string WriteAndRead(const Text& text) {
    std::optional<FileSink> file = FileSink::Open(PathOf("out.xml"));
    // ASSERT_TRUE works only in functions returning void, so the failure is recorded here and the
    // next line leaves by hand.
    EXPECT_TRUE(file.has_value());
    if (!file.has_value()) return {};
    EncodingSink encoder(*file, kCodePageAnsi);
    encoder.Write(text.data(), text.size());
    // Flush comes before Close, so that whatever the encoder still holds, such as a high surrogate
    // waiting for its partner, reaches the file while it is open.
    encoder.Flush();
    file->Close();
    return ReadFile(folder_ / "out.xml");
  }
};

TEST_F(FileSinkTest, CreatesTheFileAndWritesExactlyTheText) {
  EXPECT_EQ(WriteAndRead(u"<?xml version=\"1.0\"?>\r\n<a>\u00E9\u20AC</a>\r\n"),
            "<?xml version=\"1.0\"?>\r\n<a>\xE9\x80</a>\r\n");
  EXPECT_EQ(WriteAndRead(u""), "");
}

TEST_F(FileSinkTest, TruncatesAnExistingFile) {
  std::ofstream(folder_ / "out.xml") << "an older and much longer content";
  EXPECT_EQ(WriteAndRead(u"new"), "new");

  std::ofstream(folder_ / "out.xml") << "left alone";
  { std::optional<FileSink> file = FileSink::Open(PathOf("out.xml")); }
  // Opening alone empties the file. The braces above end the sink's life before the file is read.
  EXPECT_EQ(ReadFile(folder_ / "out.xml"), "");
}

TEST_F(FileSinkTest, WritesInCodePage65001AsUtf8) {
  SetAnsiCodePage(kCodePageUtf8);
  EXPECT_EQ(WriteAndRead(u"\u00E9\u20AC\U0001F600"), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
}

// The encoder converts a fixed number of characters at a time; a surrogate
// pair that would straddle two pieces must still convert as one character.
TEST_F(FileSinkTest, KeepsASurrogatePairWholeAcrossChunks) {
  constexpr std::size_t kChunk = 64 * 1024;
  // The first pair takes units 65535 and 65536, so its high half is the last unit of the first 64K
  // piece and its low half would start the next. Converted separately, the halves would give two
  // question marks in 1252 and two replacement characters in UTF-8.
  const Text text =
      Text(kChunk - 1, u'a') + u"\U0001F600" + Text(2 * kChunk, u'b') + u"\U0001F600" + u"z";
  const std::string tail = std::string(2 * kChunk, 'b');
  const struct {
    std::uint32_t code_page;
    std::string pair;
  } cases[] = {{kCodePageWindows1252, "?"}, {kCodePageUtf8, "\xF0\x9F\x98\x80"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code_page);
    SetAnsiCodePage(c.code_page);
    EXPECT_EQ(WriteAndRead(text), std::string(kChunk - 1, 'a') + c.pair + tail + c.pair + "z");
  }
}

TEST_F(FileSinkTest, TakesBackslashesAsSlashes) {
  fs::create_directory(folder_ / "sub");
  // The name on disk is UTF-8 although the ANSI code page is 1252 during this test.
  const Text path = FromUtf8(folder_.string()) + u"\\sub\\caf\u00E9.xml";
  std::optional<FileSink> file = FileSink::Open(path);
  ASSERT_TRUE(file.has_value());
  file->Write("x", 1);
  file->Close();
  EXPECT_EQ(ReadFile(folder_ / "sub" / "caf\xC3\xA9.xml"), "x");
}

TEST_F(FileSinkTest, OpenFailsWhereNoFileCanBeWritten) {
  fs::create_directory(folder_ / "folder");
  const struct {
    const char* label;
    Text path;
  } cases[] = {
      {"missing folder", PathOf("missing/out.xml")},
      {"missing folder, backslash", FromUtf8(folder_.string()) + u"\\missing\\out.xml"},
      {"a directory", PathOf("folder")},
      {"empty path", u""},
      {"embedded NUL", PathOf("out.xml") + Text(1, u'\0') + u"more"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_FALSE(FileSink::Open(c.path).has_value());
  }
  // A path cut off at its NUL would have created out.xml.
  EXPECT_FALSE(fs::exists(folder_ / "out.xml"));
}

TEST_F(FileSinkTest, WriteOnAFullDeviceRaisesDiskFull) {
  // On Linux this device opens normally and refuses writes for lack of space. The error has to
  // come from Write itself, and closing afterwards must not raise another.
  std::optional<FileSink> file = FileSink::Open(u"/dev/full");
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(ErrorOf([&] { file->Write("<a/>", 4); }), XmlError(61, u"Disk full"));
  EXPECT_NO_THROW(file->Close());
}

// The destructor closes a file that Close was not called for, and a sink
// moved from gives up the file to the new one.
TEST_F(FileSinkTest, MovedWriterOwnsTheFile) {
  {
    std::optional<FileSink> first = FileSink::Open(PathOf("out.xml"));
    ASSERT_TRUE(first.has_value());
    first->Write("one ", 4);
    FileSink second(std::move(*first));
    // Destroys the moved-from sink before the second write; if it still closed the file, that
    // write would fail.
    first.reset();
    second.Write("two", 3);
  }
  EXPECT_EQ(ReadFile(folder_ / "out.xml"), "one two");
}

}  // namespace
}  // namespace vornet
