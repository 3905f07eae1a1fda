/*
 * Composes output paths and writes documents to disk, then reads the files back and compares their
 * bytes. PersistXML closes the open elements into the body, encodes the whole document and
 * replaces the file that OutputFile names. The code page is looked up at that moment, from the
 * builder's own setting or else from the process-wide one, so both have to be set before the call.
 * When the path is refused, the body and the open elements must stay as they were.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/temp_dir.h"
#include "exporter/builder_fixture.h"

namespace vornet::testing {
namespace {

class Persistence : public ::testing::Test {
 protected:
  // The code page belongs to the whole process, so a test that changes it would affect the ones
  // after it; TearDown runs even when an assertion has failed.
  void TearDown() override { SetAnsiCodePage(kCodePageWindows1252); }
  Text Path(const std::string& name) const { return FromUtf8((folder_ / name).string()); }

  // This member has to stay above folder_, which is bound to its path: members are initialised in
  // the order of their declaration.
  TempDir dir_;
  const std::filesystem::path& folder_ = dir_.path();
};

TEST(OutputPath, Composition) {
  struct Case {
    Text directory, file, composed;
  };
  // A backslash anywhere in the file name makes it stand alone, without the directory. Otherwise
  // the two are joined by a backslash, unless the directory is empty or already ends in one. A
  // forward slash or a drive colon does not count, so C:/out/ still gets a backslash added, and
  // D:report.xml is put below the directory.
  const Case cases[] = {
      {u"", u"report.xml", u"report.xml"},
      {u"C:\\out", u"report.xml", u"C:\\out\\report.xml"},
      {u"C:\\out\\", u"report.xml", u"C:\\out\\report.xml"},
      {u"C:\\out", u"D:\\other\\report.xml", u"D:\\other\\report.xml"},
      {u"C:\\out", u"sub\\report.xml", u"sub\\report.xml"},
      {u"C:\\out", u"sub/report.xml", u"C:\\out\\sub/report.xml"},
      {u"C:/out/", u"report.xml", u"C:/out/\\report.xml"},
      {u"C:\\out", u"D:report.xml", u"C:\\out\\D:report.xml"},
      {u"C:\\out", u"", u"C:\\out\\"},
      {u"", u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.directory) + " | " + ToUtf8(c.file));
    clsVornet builder;
    builder.OutputDirectory(c.directory);
    builder.OutputFile(c.file);
    EXPECT_EQ(builder.OutputDirectory(), c.directory);
    EXPECT_EQ(builder.OutputFile(), c.composed);
    // Storing the composed path back composes to the same path.
    builder.OutputFile(builder.OutputFile());
    // An empty path, or one that ends in a backslash, holds no file name, so the round trip is
    // checked for the others only.
    if (!c.composed.empty() && c.composed.back() != u'\\') {
      EXPECT_EQ(builder.OutputFile(), c.composed);
    }
  }
}

TEST_F(Persistence, WritesTheDocumentAndClosesOpenElements) {
  clsVornet builder;
  builder.OutputFile(Path("out.xml"));
  builder.TagStart(u"A");
  builder.TagStart(u"B");
  builder.TagStart(u"C");
  builder.AddDisconnectedField(u"f", Value::FromText(u"v"));
  EXPECT_EQ(builder.PersistXML(), True);
  const std::string expected =
      "<?xml version=\"1.0\"?>\r\n<A>\r\n<B>\r\n<C>\r\n<f>v</f>\r\n</C>\r\n</B>\r\n</A>\r\n";
  EXPECT_EQ(ReadFile(folder_ / "out.xml"), expected);
  EXPECT_EQ(ToUtf8(builder.XML()), expected);  // the end tags stay in the body
  EXPECT_EQ(builder.PersistXML(), True);       // and nothing more is appended
  EXPECT_EQ(ReadFile(folder_ / "out.xml"), expected);
}

TEST_F(Persistence, LongDocumentIsWrittenWhole) {
  clsVornet builder;
  builder.OutputFile(Path("long.xml"));
  // Each line has nine fixed characters and one to five digits, which makes 688,890 characters in
  // all. They are plain ASCII, so the comparison with UTF-8 holds in either code page.
  for (int i = 0; i < 50000; ++i) {
    builder.AddDisconnectedField(u"f", Value::FromText(FromUtf8(std::to_string(i))));
  }
  EXPECT_EQ(builder.PersistXML(), True);
  EXPECT_EQ(ReadFile(folder_ / "long.xml"), ToUtf8(builder.XML()));
}

TEST_F(Persistence, TruncatesALongerFile) {
  // The stream is a temporary, so the file is flushed and closed before PersistXML opens it. The
  // new document has 23 bytes, and any x left after them would show that the old content was not
  // cut off.
  std::ofstream(folder_ / "old.xml") << std::string(10000, 'x');
  clsVornet builder;
  builder.OutputDirectory(FromUtf8(folder_.string()));
  builder.OutputFile(u"old.xml");
  EXPECT_EQ(builder.PersistXML(), True);
  EXPECT_EQ(ReadFile(folder_ / "old.xml"), "<?xml version=\"1.0\"?>\r\n");
}

TEST_F(Persistence, BlankSlotZeroCostsOneEmptyCall) {
  clsVornet builder;
  builder.OutputFile(Path("blank.xml"));
  // The blank name was not kept on the empty stack, so PersistXML has no element to close and no
  // end tag follows.
  builder.TagStart(u"  ");
  EXPECT_EQ(builder.PersistXML(), True);
  EXPECT_EQ(ReadFile(folder_ / "blank.xml"), "<?xml version=\"1.0\"?>\r\n<>\r\n");
}

TEST_F(Persistence, BackslashesNameFoldersOnThisSystem) {
  std::filesystem::create_directory(folder_ / "sub");
  clsVornet builder;
  // Where the slash is the separator, a backslash is an ordinary character in a file name, so
  // without a conversion the document would not end up inside sub.
  builder.OutputDirectory(FromUtf8(folder_.string()) + u"\\sub");
  builder.OutputFile(u"x.xml");
  EXPECT_EQ(builder.PersistXML(), True);
  EXPECT_TRUE(std::filesystem::exists(folder_ / "sub" / "x.xml"));
}

TEST_F(Persistence, CodePageDecidesTheBytes) {
  // The builder's own setting wins over the process-wide code page; the
  // default follows the process-wide one at the moment of writing.
  const Text value = u"caf\u00e9 \u20ac \u4e2d \U0001F600";
  const std::string utf8 = ToUtf8(value);
  // In Windows-1252 the accented e is the byte E9 and the euro sign is 80. The last two characters
  // have no place there and become one question mark each, even the emoji, which takes two UTF-16
  // units.
  const std::string windows_1252 = "caf\xe9 \x80 ? ?";
  struct Case {
    std::uint32_t process, builder;
    std::string content;
  };
  const Case cases[] = {
      {kCodePageWindows1252, kCodePageAnsi, windows_1252},
      {kCodePageUtf8, kCodePageAnsi, utf8},
      {kCodePageWindows1252, kCodePageUtf8, utf8},
      {kCodePageUtf8, kCodePageWindows1252, windows_1252},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.process) + " " + std::to_string(c.builder));
    SetAnsiCodePage(kCodePageWindows1252);
    clsVornet builder;
    builder.SetOutputCodePage(c.builder);
    builder.OutputFile(Path("cp.xml"));
    builder.AddDisconnectedField(u"v", Value::FromText(value));
    // The process-wide page changes only after the builder is set up and its field added, so a
    // builder that had picked up the page earlier would write the wrong bytes in the second case.
    SetAnsiCodePage(c.process);
    builder.PersistXML();
    EXPECT_EQ(ReadFile(folder_ / "cp.xml"),
              "<?xml version=\"1.0\"?>\r\n<v>" + c.content + "</v>\r\n");
  }
}

TEST(OutputCodePage, OnlyKnownCodePagesAreTaken) {
  clsVornet builder;
  EXPECT_EQ(builder.OutputCodePage(), kCodePageAnsi);
  builder.SetOutputCodePage(kCodePageUtf8);
  // The refused number must not disturb the setting made before it, and Clear must not reset it to
  // the default either.
  EXPECT_EQ(ErrorOf([&] { builder.SetOutputCodePage(437); }), RuntimeError(kInvalidProcedureCall));
  EXPECT_EQ(builder.OutputCodePage(), kCodePageUtf8);
  builder.Clear();
  EXPECT_EQ(builder.OutputCodePage(), kCodePageUtf8);
}

TEST_F(Persistence, FailuresBeforeTheWriteChangeNothing) {
  std::filesystem::create_directory(folder_ / "folder");
  struct Case {
    const char* label;
    Text directory, file;
    XML_ERRS error;
  };
  // The empty path has an error of its own. The others name something that cannot be opened as a
  // file: a folder, with or without a closing backslash, or a file in a folder that does not
  // exist.
  const Case cases[] = {
      {"no name", u"", u"", ERR_NOFILENAME},
      {"folder only", Path("folder"), u"", ERR_FILENAME_INVALID},
      {"missing folder", u"", Path("missing/x.xml"), ERR_FILENAME_INVALID},
      {"names a folder", u"", Path("folder"), ERR_FILENAME_INVALID},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    clsVornet builder;
    builder.OutputDirectory(c.directory);
    builder.OutputFile(c.file);
    builder.TagStart(u"open");
    // Taken with an element open, this copy shows whether PersistXML added end tags before it
    // found the path unusable.
    const Text before = builder.XML();
    EXPECT_EQ(ErrorOf([&] { builder.PersistXML(); }), MakeXmlError(c.error));
    EXPECT_EQ(builder.XML(), before);
    builder.TagEnd();  // the element is still open
    EXPECT_EQ(builder.XML(), before + u"</open>\r\n");
  }
}

TEST_F(Persistence, WriteFailureAfterTheOpenIsReported) {
  // On Linux this device can be opened, but writes to it fail for lack of space, so the error
  // comes from the write and not from the path checks.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  clsVornet builder;
  builder.OutputFile(u"/dev/full");
  builder.AddDisconnectedField(u"f", Value::FromText(Text(100000, u'x')));
  EXPECT_EQ(ErrorOf([&] { builder.PersistXML(); }), XmlError(kDiskFull, u"Disk full"));
}

}  // namespace
}  // namespace vornet::testing
