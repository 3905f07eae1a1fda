// End-to-end tests of where `vornet export` writes: never over its own
// database, through symbolic links, to devices, FIFOs and inherited
// descriptors as streams, replacing a file whole (owner, permission bits,
// long names), and what signals and kill -9 leave behind. Tests that need an
// unprivileged user run the tool as nobody.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/decompress.h"
#include "sqlite/sqlite_fixture.h"
#include "tools/tool_runner.h"

namespace vornet {
namespace {

using testing::CreateDatabase;
using testing::GzRead;
using testing::Gunzip;
using testing::ReadFile;
using testing::RunSettings;
using testing::RunTool;
using testing::TempDir;
using testing::ToolRun;
using testing::Unzstd;

constexpr uid_t kNobody = 65534;

const char kDocument[] =
    "<?xml version=\"1.0\"?>\r\n<Recordset>\r\n<Row>\r\n<id>1</id>\r\n</Row>\r\n"
    "<Row>\r\n<id>2</id>\r\n</Row>\r\n</Recordset>\r\n";

// Rows without end, so that an export runs until it is stopped.
const char kEndless[] =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i, 'some text' FROM n";

class ExportOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDatabase(database_, "CREATE TABLE t(id INTEGER); INSERT INTO t VALUES(1), (2);");
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  ToolRun Export(const std::string& output, const RunSettings& settings = {}) {
    return RunTool({"export", database_.string(), "SELECT id FROM t", "-o", output}, dir_,
                   settings);
  }

  // Names in the test's folder that a failed or stopped export may leave.
  std::vector<std::string> Temporaries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      const std::string name = entry.path().filename().string();
      if (name.find(".vornet-") != std::string::npos) names.push_back(name);
    }
    return names;
  }

  // Makes the test's folder writable by nobody.
  void OpenToEveryone() { ASSERT_EQ(::chmod(dir_.path().c_str(), 0777), 0); }

  TempDir dir_;
  std::filesystem::path database_ = dir_ / "shop.db";
};

TEST_F(ExportOutputTest, RefusesToWriteOverItsOwnDatabase) {
  // A WAL database keeps its -wal and -shm files while a connection is open.
  CreateDatabase(dir_ / "wal.db",
                 "PRAGMA journal_mode=WAL; CREATE TABLE t(id); INSERT INTO t VALUES(1);");
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(Path("wal.db").c_str(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "SELECT * FROM t", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_TRUE(std::filesystem::exists(Path("wal.db-wal")));
  std::filesystem::create_hard_link(database_, dir_ / "hard.db");
  std::filesystem::create_symlink("shop.db", dir_ / "link.db");
  const std::string db = database_.string();
  const std::string database_itself = "it is the database being read; choose another output file";
  const struct {
    const char* label;
    std::string database;
    std::string output;
    std::string why;
  } kCases[] = {
      {"same name", db, db, database_itself},
      {"with the prefix and another spelling", "sqlite:" + db, Path("./shop.db"), database_itself},
      {"a hard link", db, Path("hard.db"), database_itself},
      {"a symbolic link", db, Path("link.db"), database_itself},
      {"the journal, not there yet", db, Path("shop.db-journal"),
       "it is the database's companion file '" + db + "-journal'; choose another output file"},
      {"the write-ahead log", Path("wal.db"), Path("wal.db-wal"),
       "it is the database's companion file '" + Path("wal.db") +
           "-wal'; choose another output file"},
      {"the shared memory", Path("wal.db"), Path("wal.db-shm"),
       "it is the database's companion file '" + Path("wal.db") +
           "-shm'; choose another output file"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    const ToolRun run = RunTool({"export", c.database, "SELECT * FROM t", "-o", c.output}, dir_);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, "vornet: error 30040: cannot write '" + c.output + "': " + c.why + "\n");
  }
  sqlite3_close(holder);
  // Both databases still read.
  EXPECT_EQ(RunTool({"export", db, "SELECT id FROM t"}, dir_).out, kDocument);
  EXPECT_EQ(RunTool({"export", Path("wal.db"), "SELECT id FROM t"}, dir_).exit_code, 0);
  EXPECT_FALSE(std::filesystem::exists(Path("shop.db-journal")));
}

TEST_F(ExportOutputTest, SymbolicLinkWritesItsTargetAndStays) {
  std::filesystem::create_directory(dir_ / "data");
  std::ofstream(Path("data/old.xml")) << "old\n";
  std::filesystem::create_symlink("data/old.xml", dir_ / "to-old.xml");
  std::filesystem::create_symlink("to-old.xml", dir_ / "chain.xml");
  std::filesystem::create_symlink(Path("data/new.xml"), dir_ / "to-new.xml");  // dangling
  const struct {
    const char* link;
    const char* target;
  } kCases[] = {{"to-old.xml", "data/old.xml"},
                {"chain.xml", "data/old.xml"},
                {"to-new.xml", "data/new.xml"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.link);
    const ToolRun run = Export(Path(c.link));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_TRUE(std::filesystem::is_symlink(Path(c.link)));
    EXPECT_EQ(ReadFile(Path(c.target)), kDocument);
    // The temporary file was made beside the target and renamed onto it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_ / "data"),
                            std::filesystem::directory_iterator()),
              c.target == std::string("data/new.xml") ? 2 : 1);
    EXPECT_TRUE(Temporaries().empty());
  }
}

TEST_F(ExportOutputTest, DevicesFifosAndStandardOutputAreWrittenAsStreams) {
  // Through a link, as root: the link must stay and the document reach the
  // descriptor the name stands for.
  std::filesystem::create_symlink("/dev/stdout", dir_ / "stdout-link");
  std::filesystem::create_symlink("/dev/null", dir_ / "null-link");
  OpenToEveryone();
  const struct {
    const char* label;
    std::string output;
    bool as_nobody;
  } kCases[] = {
      {"/dev/stdout as nobody", "/dev/stdout", true},
      // As root the name could be replaced: it must stay the system's link.
      {"/dev/stdout as root", "/dev/stdout", false},
      {"/dev/fd/1", "/dev/fd/1", false},
      {"a link to /dev/stdout", Path("stdout-link"), false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    RunSettings settings;
    settings.as_nobody = c.as_nobody;
    settings.out = Path("captured.xml");
    const ToolRun run = Export(c.output, settings);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(ReadFile(Path("captured.xml")), kDocument);
    EXPECT_TRUE(Temporaries().empty());
  }
  EXPECT_TRUE(std::filesystem::is_symlink(Path("stdout-link")));
  EXPECT_TRUE(std::filesystem::is_symlink("/dev/stdout"));
  const ToolRun to_null = Export(Path("null-link"));
  EXPECT_EQ(to_null.exit_code, 0) << to_null.err;
  EXPECT_TRUE(std::filesystem::is_symlink(Path("null-link")));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));

  // A FIFO is written to its reader.
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = ReadFile(Path("pipe")); });
  const ToolRun to_fifo = Export(Path("pipe"));
  // Should the tool not have opened the FIFO, this releases the reader.
  const int writer = ::open(Path("pipe").c_str(), O_WRONLY | O_NONBLOCK);
  if (writer >= 0) ::close(writer);
  reader.join();
  EXPECT_EQ(to_fifo.exit_code, 0) << to_fifo.err;
  EXPECT_EQ(received, kDocument);
  EXPECT_TRUE(std::filesystem::is_fifo(Path("pipe")));
}

TEST_F(ExportOutputTest, ReplacedFileKeepsOwnerAndPermissionsButNoSpecialBits) {
  OpenToEveryone();
  const std::string out = Path("out.xml");
  const struct {
    const char* label;
    bool as_nobody;
    mode_t before;
    mode_t after;
  } kCases[] = {
      {"root keeps another user's file theirs", false, 04750, 0750},
      {"nobody replaces its own file", true, 06644, 0644},
      {"sticky", false, 01640, 0640},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove(out);
    std::ofstream(out) << "old\n";
    ASSERT_EQ(::chown(out.c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(out.c_str(), c.before), 0);
    // The replaced file is a new file: a hard link keeps the old content.
    std::filesystem::remove(Path("old-link.xml"));
    std::filesystem::create_hard_link(out, Path("old-link.xml"));
    RunSettings settings;
    settings.as_nobody = c.as_nobody;
    const ToolRun run = Export(out, settings);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    struct stat status;
    ASSERT_EQ(::stat(out.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, kNobody);
    EXPECT_EQ(status.st_gid, kNobody);
    EXPECT_EQ(status.st_mode & 07777, c.after);
    EXPECT_EQ(ReadFile(out), kDocument);
    EXPECT_EQ(ReadFile(Path("old-link.xml")), "old\n");
  }
  // A file nobody may not write is refused before the query runs.
  std::ofstream(Path("root.xml")) << "root's\n";
  ASSERT_EQ(::chmod(Path("root.xml").c_str(), 0644), 0);
  RunSettings as_nobody;
  as_nobody.as_nobody = true;
  const ToolRun refused = Export(Path("root.xml"), as_nobody);
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err,
            "vornet: error 30040: cannot write '" + Path("root.xml") + "': Permission denied\n");
  EXPECT_EQ(ReadFile(Path("root.xml")), "root's\n");
  // A folder that nobody may not add to.
  std::filesystem::create_directory(dir_ / "closed");
  const ToolRun closed = Export(Path("closed/new.xml"), as_nobody);
  EXPECT_EQ(closed.exit_code, 1);
  EXPECT_EQ(closed.err, "vornet: error 30040: cannot write '" + Path("closed/new.xml") +
                            "': folder '" + Path("closed") +
                            "' takes no new file: Permission denied\n");
}

TEST_F(ExportOutputTest, LongNamesGetATemporaryNameThatFits) {
  for (const std::size_t length : {240u, 241u, 250u, 254u, 255u}) {
    SCOPED_TRACE(length);
    // Two-byte characters, so that the shortened name must not split one.
    std::string name = std::string(length % 2, 'x');
    while (name.size() < length) name += "\xC3\xA9";
    const ToolRun run = Export(Path(name));
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(ReadFile(Path(name)), kDocument);
    EXPECT_TRUE(Temporaries().empty());
    std::filesystem::remove(Path(name));
  }
  const ToolRun too_long = Export(Path(std::string(256, 'x')));
  EXPECT_EQ(too_long.exit_code, 1);
  EXPECT_NE(too_long.err.find("File name too long"), std::string::npos) << too_long.err;
}

// Starts an endless export to out.xml and waits until its temporary file is there.
pid_t StartEndlessExport(const std::filesystem::path& database, const TempDir& dir,
                         const std::vector<int>& ignored = {}) {
  const pid_t pid = testing::StartTool(
      {"export", database.string(), kEndless, "-o", (dir / "out.xml").string()}, ignored);
  for (int i = 0; i < 1000; ++i) {
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
      if (entry.path().filename().string().rfind(".out.xml.vornet-", 0) == 0) return pid;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ADD_FAILURE() << "no temporary file appeared";
  return pid;
}

TEST_F(ExportOutputTest, SignalsRemoveTheTemporaryFileAndEndTheExport) {
  std::ofstream(Path("out.xml")) << "precious\n";
  for (const int signal_number :
       {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM}) {
    SCOPED_TRACE(strsignal(signal_number));
    const pid_t pid = StartEndlessExport(database_, dir_);
    ASSERT_EQ(::kill(pid, signal_number), 0);
    const int status = testing::WaitFor(pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
    EXPECT_TRUE(Temporaries().empty());
    EXPECT_EQ(ReadFile(Path("out.xml")), "precious\n");
  }
}

TEST_F(ExportOutputTest, SignalsIgnoredAtStartStayIgnored) {
  // As under nohup: the hang-up is ignored, so the export goes on until it
  // is terminated.
  const pid_t pid = StartEndlessExport(database_, dir_, {SIGHUP, SIGINT});
  for (const int signal_number : {SIGHUP, SIGINT}) {
    ASSERT_EQ(::kill(pid, signal_number), 0);
    // A handled signal would end the export at once; give it the time.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << strsignal(signal_number);
  }
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  const int status = testing::WaitFor(pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_TRUE(Temporaries().empty());
}

TEST_F(ExportOutputTest, ReaderThatGoesAwayEndsTheExport) {
  // Writes to a pipe fail once its reader has closed it: SIGPIPE ends the
  // tool as it ends any program, or, where it is ignored, the write's error.
  for (const bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "SIGPIPE ignored" : "SIGPIPE as it comes");
    std::vector<std::string> argv_storage = {VORNET_TOOL_PATH, "export", database_.string(),
                                             kEndless};
    std::vector<char*> argv;
    for (std::string& argument : argv_storage) argv.push_back(argument.data());
    argv.push_back(nullptr);
    int out[2];
    int err[2];
    ASSERT_EQ(::pipe(out), 0);
    ASSERT_EQ(::pipe(err), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (ignored) ::signal(SIGPIPE, SIG_IGN);
      ::dup2(out[1], STDOUT_FILENO);
      ::dup2(err[1], STDERR_FILENO);
      for (const int descriptor : {out[0], out[1], err[0], err[1]}) ::close(descriptor);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    char some[4096];
    EXPECT_GT(::read(out[0], some, sizeof some), 0);
    ::close(out[0]);
    std::string error;
    for (ssize_t count; (count = ::read(err[0], some, sizeof some)) > 0;) error.append(some, count);
    ::close(err[0]);
    const int status = testing::WaitFor(pid);
    if (ignored) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
      EXPECT_EQ(error,
                "vornet: error 57: cannot write standard output: Device I/O error (Broken pipe)\n");
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
      EXPECT_EQ(error, "");
    }
  }
}

TEST_F(ExportOutputTest, KillLeavesTheOldFileWholeAndTheTemporaryFileBeside) {
  const std::string old_document = ReadFile(database_);  // any file of some size will do
  std::ofstream(Path("out.xml"), std::ios::binary) << old_document;
  const pid_t pid = StartEndlessExport(database_, dir_);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(::kill(pid, SIGKILL), 0);
  testing::WaitFor(pid);
  EXPECT_EQ(ReadFile(Path("out.xml")), old_document);
  const std::vector<std::string> left = Temporaries();
  ASSERT_EQ(left.size(), 1u);
  // ".out.xml.vornet-" and six characters, as the README says.
  EXPECT_EQ(left[0].size(), std::string(".out.xml.vornet-XXXXXX").size());
  EXPECT_EQ(left[0].rfind(".out.xml.vornet-", 0), 0u);
}

TEST_F(ExportOutputTest, FileIsOnDiskBeforeTheRenameAndTheFolderAfter) {
  // The system calls, in order, as strace sees them. LeakSanitizer cannot
  // run under ptrace, so a sanitizer build of the tool is traced without it.
  const std::string trace = Path("trace.txt");
  const std::string command =
      "ASAN_OPTIONS=detect_leaks=0 strace -f -qq -e trace=fsync,fdatasync,rename,renameat,renameat2 -o " +
      testing::ShellQuote(trace) + " " + testing::ShellQuote(VORNET_TOOL_PATH) + " export " +
      testing::ShellQuote(database_.string()) + " 'SELECT id FROM t' -o " +
      testing::ShellQuote(Path("out.xml"));
  ASSERT_EQ(std::system(command.c_str()), 0);
  std::vector<std::string> calls;
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    for (const char* call : {"fsync(", "rename"}) {
      if (line.find(call) != std::string::npos) calls.push_back(call);
    }
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"fsync(", "rename", "fsync("}));
  EXPECT_EQ(ReadFile(Path("out.xml")), kDocument);
}

TEST_F(ExportOutputTest, CompressedOutputIsTheSameDocumentGzipped) {
  // Enough rows that the compressor hands its output on many times.
  CreateDatabase(dir_ / "big.db",
                 "CREATE TABLE big(id INTEGER, note TEXT);"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60000)"
                 "INSERT INTO big SELECT i, hex(randomblob(i % 40)) FROM n;");
  const std::vector<std::string> base = {"export", Path("big.db"), "SELECT * FROM big"};
  const std::string plain = RunTool(base, dir_).out;
  ASSERT_GT(plain.size(), 2u << 20);
  const struct {
    const char* label;
    std::vector<std::string> options;
    std::string file;  // "" for standard output
    char format;       // 'g'zip, 'z'std or 'n'one
  } kCases[] = {
      {"asked for, to standard output", {"--compress", "gzip"}, "", 'g'},
      {"by the name", {"-o", Path("out.xml.gz")}, "out.xml.gz", 'g'},
      {"asked for, any name", {"--compress=gzip", "-o", Path("out.xml")}, "out.xml", 'g'},
      {"on one thread", {"--compress-threads", "1", "-o", Path("one.xml.gz")}, "one.xml.gz", 'g'},
      {"on eight threads", {"--compress-threads=8", "-o", Path("eight.xml.gz")}, "eight.xml.gz",
       'g'},
      {"refused for a .gz name", {"--compress", "none", "-o", Path("plain.gz")}, "plain.gz", 'n'},
#if VORNET_HAVE_ZSTD
      {"zstd by the name", {"-o", Path("out.xml.zst")}, "out.xml.zst", 'z'},
      {"zstd asked for, on one thread", {"--compress", "zstd", "--compress-threads", "1"}, "",
       'z'},
#endif
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    std::vector<std::string> arguments = base;
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const ToolRun run = RunTool(arguments, dir_);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string written = c.file.empty() ? run.out : ReadFile(Path(c.file));
    if (c.format == 'n') {
      EXPECT_TRUE(written == plain);
      continue;
    }
    EXPECT_LT(written.size(), plain.size() / 2);
    if (c.format == 'z') {
      EXPECT_TRUE(Unzstd(written) == plain);
      continue;
    }
    // One gzip stream (nothing after its end), which zlib's file reader reads too.
    EXPECT_TRUE(Gunzip(written) == plain);
    if (!c.file.empty()) {
      EXPECT_TRUE(GzRead(Path(c.file)) == plain);
    }
  }
}

}  // namespace
}  // namespace vornet
