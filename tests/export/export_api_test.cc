// The export API against the tool: for the same options, every destination
// (a file, a gzip file, a descriptor, a stream, memory) holds the bytes that
// `vornet export` writes; the in-memory source gives what AddRecordset with
// PersistXML writes. Then the failures: a cancel from another thread, a
// write that fails part way, options and SOURCE texts that are refused.
#include "vornet/export/export_api.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/temp_dir.h"
#include "sqlite/sqlite_fixture.h"
#include "tools/tool_runner.h"
#include "vornet/vornet.h"

namespace vornet {
namespace {

using testing::ReadFile;
using testing::RunTool;
using testing::TempDir;
using testing::ToolRun;

constexpr const char* kQuery = "SELECT * FROM item ORDER BY id";
constexpr const char* kEndless =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i, 'row ' || i FROM n";

// The files in the folder, so that a test sees what an export left behind.
std::vector<std::string> FilesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Fails every write once limit bytes have gone through, as a full disk does.
class FullDiskWriter final : public FileWriter {
 public:
  explicit FullDiskWriter(std::size_t limit) : left_(limit) {}
  int WriteAll(int descriptor, const char* bytes, std::size_t length) noexcept override {
    if (length > left_) return ENOSPC;
    left_ -= length;
    return FileWriter::WriteAll(descriptor, bytes, length);
  }

 private:
  std::size_t left_;
};

class ExportApiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Markup in values, a name XML cannot hold, text beyond ASCII and
    // beyond windows-1252, a character XML cannot carry, NULL.
    testing::CreateDatabase(
        database_,
        "CREATE TABLE item(id INTEGER, name TEXT, \"unit price\" REAL, note "
        "TEXT, day DATE);"
        "INSERT INTO item VALUES (1, 'Bikini & Kili', 2.5, '<b>', '2025-04-09'),"
        "(2, 'Zoë 中', NULL, 'a' || char(1) || 'b', NULL),"
        "(3, '', 0.1, NULL, '2025-04-09 19:45');");
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // The tool's output file for the arguments after SOURCE QUERY.
  std::string ToolBytes(const std::vector<std::string>& options, const std::string& name) {
    std::vector<std::string> arguments = {"export", database_.string(), kQuery, "-o", Path(name)};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const ToolRun run = RunTool(arguments, dir_);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return ReadFile(dir_ / name);
  }

  TempDir dir_;
  std::filesystem::path database_ = dir_ / "shop.db";
};

TEST_F(ExportApiTest, EveryDestinationHoldsTheToolsBytes) {
  ExportOptions raw;
  raw.markup.well_formed = false;
  raw.values = ValueForm::kClassic;
  ExportOptions shaped;
  shaped.start_tag = "Shop";
  shaped.row_tag = "Item";
  shaped.number_rows = true;
  shaped.cdata = true;
  shaped.attributes = {{"source", "shop & co"}, {"v", "2"}};
  ExportOptions western;
  western.code_page = 1252;
  western.markup.null_markup = NullMarkup::kNil;
  western.values = ValueForm::kClassic;
  const struct {
    const char* label;
    std::vector<std::string> tool;
    ExportOptions options;
  } kCases[] = {
      {"defaults", {}, {}},
      {"raw", {"--raw"}, raw},
      {"shape",
       {"--start-tag", "Shop", "--row-tag", "Item", "--number-rows", "--cdata", "--attribute",
        "source=shop & co", "--attribute", "v=2"},
       shaped},
      {"windows-1252, nil, classic",
       {"--encoding", "windows-1252", "--null", "nil", "--values", "classic"},
       western},
  };
  Session session(database_.string());
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    const std::string expected = ToolBytes(c.tool, "tool.xml");
    ASSERT_FALSE(expected.empty());

    FileDestination file(Path("api.xml"));
    const ExportResult result = session.Export(kQuery, file, c.options);
    EXPECT_EQ(ReadFile(dir_ / "api.xml"), expected);
    EXPECT_EQ(result.rows, 3);
    EXPECT_EQ(result.bytes, expected.size());

    std::string text = "old";
    MemoryDestination memory(text);
    session.Export(kQuery, memory, c.options);
    EXPECT_EQ(text, expected);

    std::ostringstream stream;
    StreamDestination to_stream(stream);
    session.Export(std::u16string_view(FromUtf8(kQuery)), to_stream, c.options);
    EXPECT_EQ(stream.str(), expected);

    const int descriptor = ::open(Path("fd.xml").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(descriptor, 0);
    DescriptorDestination to_descriptor(descriptor);
    session.Export(kQuery, to_descriptor, c.options);
    ::close(descriptor);
    EXPECT_EQ(ReadFile(dir_ / "fd.xml"), expected);

    // The gzip stream is the tool's, byte for byte; by the name or by the option.
    const std::string compressed = ToolBytes(c.tool, "tool.xml.gz");
    FileDestination gzip_file(Path("api.xml.gz"));
    session.Export(kQuery, gzip_file, c.options);
    EXPECT_EQ(ReadFile(dir_ / "api.xml.gz"), compressed);
    ExportOptions gzip = c.options;
    gzip.compression = Compression::kGzip;
    std::string gzip_text;
    MemoryDestination gzip_memory(gzip_text);
    session.Export(kQuery, gzip_memory, gzip);
    EXPECT_EQ(gzip_text, compressed);
  }
  // Replaced characters are reported with the first place.
  std::string text;
  MemoryDestination memory(text);
  const ExportResult result = session.Export(kQuery, memory);
  EXPECT_EQ(result.replaced.count, 1);
  EXPECT_EQ(result.replaced.first_character, U'\x01');
  EXPECT_EQ(ToUtf8(DescribePlace(result.replaced.first_place)), "row 2, column \"note\"");
}

// The schema lands beside the document, as the tool's --schema writes it.
TEST_F(ExportApiTest, SchemaIsTheTools) {
  const std::string expected = ToolBytes({"--schema", Path("tool.xsd")}, "tool.xml");
  ExportOptions options;
  options.schema = Path("api.xsd");
  Session session(database_.string());
  FileDestination file(Path("api.xml"));
  session.Export(kQuery, file, options);
  EXPECT_EQ(ReadFile(dir_ / "api.xml"), expected);
  EXPECT_EQ(ReadFile(dir_ / "api.xsd"), ReadFile(dir_ / "tool.xsd"));
}

// A replaced file keeps its permission bits, export after export through
// one destination.
TEST_F(ExportApiTest, ReplacedFileKeepsItsMode) {
  std::ofstream(Path("out.xml")) << "old document";
  ASSERT_EQ(::chmod(Path("out.xml").c_str(), 0604), 0);
  Session session(database_.string());
  FileDestination file(Path("out.xml"));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    session.Export(kQuery, file);
    struct stat status {};
    ASSERT_EQ(::stat(Path("out.xml").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0604u);
    EXPECT_EQ(ReadFile(dir_ / "out.xml").rfind("<?xml", 0), 0u);
  }
}

TEST(ExportApi, InMemorySourceWritesWhatPersistXmlWrites) {
  const auto make = [] {
    auto recordset = std::make_shared<MemoryRecordset>();
    recordset->AppendField(u"id", adInteger);
    recordset->AppendField(u"Sample Number", adVarWChar);
    recordset->AddRow({Value::FromInteger(1), Value::FromText(u"Bikini & Kili")});
    recordset->AddRow({Value::FromInteger(2), Value::Null()});
    return recordset;
  };
  TempDir dir;
  for (const bool markup : {true, false}) {
    SCOPED_TRACE(markup ? "markup" : "raw");
    ExportOptions options;
    options.markup.well_formed = markup;
    options.values = markup ? ValueForm::kXsd : ValueForm::kClassic;
    std::string text;
    MemoryDestination memory(text);
    EXPECT_EQ(Export(make(), memory, options).rows, 2);

    clsVornet builder;
    builder.Markup(options.markup);
    builder.SetValueForm(options.values);
    builder.SetOutputCodePage(options.code_page);
    builder.CurrentRecordset(make());
    builder.AddRecordset(u"Recordset", u"Row", False);
    builder.OutputFile(FromUtf8((dir / "built.xml").string()));
    builder.PersistXML();
    EXPECT_EQ(text, ReadFile(dir / "built.xml"));
  }
}

// The document forms are fields of the options, for every caller: a
// program gets what the tool's options give, and the same refusals.
TEST(ExportApi, DocumentFormsAreOptionsOfTheLibrary) {
  auto recordset = std::make_shared<MemoryRecordset>();
  recordset->AppendField(u"id", adInteger);
  recordset->AppendField(u"body", adVarWChar);
  recordset->AddRow({Value::FromInteger(1), Value::FromText(u"<b>\u00E9</b>")});
  ExportOptions options;
  options.namespaces = {{"s", "urn:shop"}};
  options.prefix = "s";
  options.xml_columns = {"body"};
  options.layout = {Newline::kLf, 1};
  options.encoding = "us-ascii";
  std::string text;
  MemoryDestination memory(text);
  const ExportResult result = Export(recordset, memory, options);
  EXPECT_EQ(text,
            "<?xml version=\"1.0\" encoding=\"US-ASCII\"?>\n<s:Recordset xmlns:s=\"urn:shop\">\n"
            " <s:Row>\n  <s:id>1</s:id>\n  <s:body><b>&#xE9;</b></s:body>\n </s:Row>\n"
            "</s:Recordset>\n");
  EXPECT_EQ(result.bytes, text.size());

  const struct {
    const char* label;
    void (*change)(ExportOptions&);
    const char* refusal;
  } kRefused[] = {
      {"xmlns attribute",
       [](ExportOptions& o) {
         o.attributes = {{"xmlns", "urn:x"}};
       },
       "--attribute xmlns: namespaces are declared with --namespace URI or --namespace "
       "PREFIX=URI"},
      {"charset and code page", [](ExportOptions& o) { o.code_page = 1252; },
       "--encoding is given twice: a charset and a code page"},
      {"markup off",
       [](ExportOptions& o) {
         o.markup.well_formed = false;
         o.values = ValueForm::kClassic;
       },
       "--namespace shapes the well-formed output and cannot go with --raw"},
  };
  for (const auto& c : kRefused) {
    SCOPED_TRACE(c.label);
    ExportOptions refused = options;
    c.change(refused);
    try {
      CheckExportOptions(refused);
      ADD_FAILURE() << "accepted";
    } catch (const UsageError& error) {
      EXPECT_STREQ(error.what(), c.refusal);
    }
  }
}

// A builder of the program's own streams through one object: Finish writes
// everything PersistXML would; a document abandoned before Finish leaves the
// destination as it was.
TEST(DocumentStream, FinishWritesWhatPersistXmlWrites) {
  TempDir dir;
  const auto build = [](clsVornet& builder) {
    auto recordset = std::make_shared<MemoryRecordset>();
    recordset->AppendField(u"id", adInteger);
    for (int i = 0; i < 3; ++i) recordset->AddRow({Value::FromInteger(i)});
    builder.SetOutputCodePage(kCodePageUtf8);
    builder.CurrentRecordset(recordset);
    builder.TagStart(u"Outer");
    builder.AddRecordset(u"Recordset", u"Row", True);
    builder.TagEnd();
  };
  clsVornet persisted;
  build(persisted);
  persisted.OutputFile(FromUtf8((dir / "built.xml").string()));
  persisted.PersistXML();

  std::string text;
  MemoryDestination memory(text);
  clsVornet streamed;
  DocumentStream stream(streamed, memory, kCodePageUtf8);
  build(streamed);
  stream.Finish();
  EXPECT_EQ(text, ReadFile(dir / "built.xml"));

  std::ofstream(dir / "kept.xml") << "old";
  {
    FileDestination file((dir / "kept.xml").string());
    clsVornet abandoned;
    DocumentStream unfinished(abandoned, file, kCodePageUtf8);
    build(abandoned);
  }
  EXPECT_EQ(ReadFile(dir / "kept.xml"), "old");
  EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"built.xml", "kept.xml"}));
}

// A cancel from another thread stops an export without end: the old file
// stays, and no temporary file is left, compressed blocks in flight too.
TEST_F(ExportApiTest, CancelFromAnotherThreadKeepsTheOldFile) {
  // Plain, gzip on several threads, zstd when built with it (by the name).
  std::vector<std::string> names = {"out.xml", "out.xml.gz"};
  if (HaveZstd()) names.push_back("out.xml.zst");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::ofstream(Path(name)) << "old document";
    Session session(database_.string());
    std::atomic<std::int64_t> rows{0};
    ExportOptions options;
    options.on_row = [&rows](std::int64_t written) { rows.store(written); };
    std::thread canceller([&] {
      for (int i = 0; i < 12000 && rows.load() < 50000; ++i) {  // up to a minute on a busy machine
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      session.Cancel();
    });
    FileDestination file(Path(name));
    try {
      session.Export(kEndless, file, options);
      ADD_FAILURE() << "an export without end returned";
    } catch (const XmlError& error) {
      EXPECT_EQ(error.Category(), ErrorCategory::kInterrupted) << error.what();
      EXPECT_EQ(error.Number(), 3712);
    }
    canceller.join();
    EXPECT_GE(rows.load(), 50000);
    EXPECT_EQ(ReadFile(dir_ / name), "old document");
    EXPECT_EQ(FilesIn(dir_.path()), (std::vector<std::string>{name, "shop.db"}));
    std::filesystem::remove(dir_ / name);
    if (name != names.back()) continue;
    // Cancelled stays cancelled: the next export stops before it creates a file.
    FileDestination again(Path("again.xml"));
    EXPECT_THROW(session.Export(kQuery, again), XmlError);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "again.xml"));
  }
}

// A statement that computes for long before its first row is stopped only
// by the source's own Cancel (SqliteRecordset::Cancel interrupting the
// statement); enable this once it does.
TEST_F(ExportApiTest, CancelStopsAStatementBeforeItsFirstRow) {
  Session session(database_.string());
  std::thread canceller([&session] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    session.Cancel();
  });
  std::string text = "old";
  MemoryDestination memory(text);
  const auto start = std::chrono::steady_clock::now();
  try {
    session.Export(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000000000) "
        "SELECT count(*) FROM n",
        memory);
    ADD_FAILURE() << "the count ran to its end";
  } catch (const XmlError& error) {
    EXPECT_EQ(error.Category(), ErrorCategory::kInterrupted) << error.what();
  }
  canceller.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(text, "old");
}

// The write seam fails as a full disk does, at the start and part way
// through a large document, plain and compressed: error 61, category kIo,
// the old file intact.
TEST_F(ExportApiTest, FullDiskKeepsTheOldFile) {
  std::ofstream(Path("out.xml")) << "old document";
  Session session(database_.string());
  const std::string large =
      "SELECT i, 'row ' || i FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION "
      "ALL SELECT i + 1 FROM n WHERE i < 200000) SELECT i FROM n)";
  const struct {
    Compression compression;
    unsigned threads;
    std::size_t limit;  // a few blocks into the output
  } kCases[] = {
      {Compression::kNone, 0, 0},
      {Compression::kNone, 0, std::size_t{3} << 20},
      {Compression::kGzip, 1, 100000},
      {Compression::kGzip, 0, 0},
      {Compression::kGzip, 0, 100000},
      {Compression::kZstd, 0, 100000},
  };
  for (const auto& c : kCases) {
    if (c.compression == Compression::kZstd && !HaveZstd()) continue;
    SCOPED_TRACE(std::to_string(static_cast<int>(c.compression)) + ", " +
                 std::to_string(c.threads) + " threads, " + std::to_string(c.limit));
    ExportOptions options;
    options.compression = c.compression;
    options.compress_threads = c.threads;
    FullDiskWriter full(c.limit);
    FileDestination file(Path("out.xml"), full);
    try {
      session.Export(large, file, options);
      ADD_FAILURE() << "the export succeeded";
    } catch (const XmlError& error) {
      EXPECT_EQ(error.Number(), 61);
      EXPECT_EQ(error.Category(), ErrorCategory::kIo);
      EXPECT_EQ(std::string(error.what()),
                "cannot write '" + Path("out.xml") + "': Disk full (No space left on device)");
    }
    EXPECT_EQ(ReadFile(dir_ / "out.xml"), "old document");
    EXPECT_EQ(FilesIn(dir_.path()), (std::vector<std::string>{"out.xml", "shop.db"}));
  }
}

// A stream that fails is an I/O error too.
TEST_F(ExportApiTest, FailingStreamIsAnIoError) {
  std::ostringstream broken;
  broken.setstate(std::ios::badbit);
  StreamDestination destination(broken);
  Session session(database_.string());
  try {
    session.Export(kQuery, destination);
    ADD_FAILURE() << "the export succeeded";
  } catch (const XmlError& error) {
    EXPECT_EQ(error.Number(), 57);
    EXPECT_EQ(error.Category(), ErrorCategory::kIo);
  }
}

TEST_F(ExportApiTest, RefusedOptionsAndSourcesAreUsageErrors) {
  const auto options = [](auto change) {
    ExportOptions changed;
    change(changed);
    return changed;
  };
  const struct {
    const char* label;
    ExportOptions options;
  } kCases[] = {
      {"markup off with the xsd forms",
       options([](ExportOptions& o) { o.markup.well_formed = false; })},
      {"no root element", options([](ExportOptions& o) { o.start_tag = ""; })},
      {"a schema of raw output", options([](ExportOptions& o) {
         o.markup.well_formed = false;
         o.values = ValueForm::kClassic;
         o.schema = "x.xsd";
       })},
      {"a schema of numbered rows", options([](ExportOptions& o) {
         o.number_rows = true;
         o.schema = "x.xsd";
       })},
      {"an unknown code page", options([](ExportOptions& o) { o.code_page = 437; })},
      {"too many threads", options([](ExportOptions& o) {
         o.compression = Compression::kGzip;
         o.compress_threads = kMaxCompressThreads + 1;
       })},
  };
  Session session(database_.string());
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    FileDestination file(Path("out.xml"));
    try {
      session.Export(kQuery, file, c.options);
      ADD_FAILURE() << "accepted";
    } catch (const XmlError& error) {
      EXPECT_EQ(error.Category(), ErrorCategory::kUsage) << error.what();
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out.xml"));
  }
  for (const char* source : {"", "ftp://host/x", "odbc:", "mysql://a@b:port/x"}) {
    SCOPED_TRACE(source);
    try {
      Session refused(source);
      ADD_FAILURE() << "accepted";
    } catch (const XmlError& error) {
      EXPECT_EQ(error.Category(), ErrorCategory::kUsage);
    }
  }
}

// The source's own error reaches the caller, not the builder's ERR_NOT_OPEN.
TEST_F(ExportApiTest, SourceErrorsAreTheSourcesOwn) {
  Session session(database_.string());
  std::string text = "old";
  MemoryDestination memory(text);
  try {
    session.Export("SELECT * FROM nowhere", memory);
    ADD_FAILURE() << "accepted";
  } catch (const XmlError& error) {
    EXPECT_EQ(error.Number(), 1);
    EXPECT_STREQ(error.what(), "no such table: nowhere");
  }
  EXPECT_EQ(text, "old");
}

}  // namespace
}  // namespace vornet
