// What the export API is checked for against each test server: the document
// of a query is the tool's, to memory and to a file, and a cancel from
// another thread stops a statement that waits in the server, keeping the old
// file and leaving no temporary one.
#ifndef VORNET_TESTS_EXPORT_SERVER_EXPORT_H_
#define VORNET_TESTS_EXPORT_SERVER_EXPORT_H_

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "common/temp_dir.h"
#include "vornet/export/destination.h"
#include "vornet/export/session.h"
#include "tools/tool_runner.h"

namespace vornet::testing {

inline void ExpectTheToolsBytes(const std::string& source, const std::string& query) {
  TempDir dir;
  const std::string tool_file = (dir / "tool.xml").string();
  const ToolRun run = RunTool({"export", source, query, "-o", tool_file, "--raw"}, dir);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const ToolRun markup = RunTool({"export", source, query, "-o", tool_file + ".gz"}, dir);
  ASSERT_EQ(markup.exit_code, 0) << markup.err;

  Session session(source);
  ExportOptions raw;
  raw.markup.well_formed = false;
  raw.values = ValueForm::kClassic;
  std::string text;
  MemoryDestination memory(text);
  session.Export(query, memory, raw);
  EXPECT_EQ(text, ReadFile(tool_file));
  FileDestination file((dir / "api.xml.gz").string());
  session.Export(query, file);
  EXPECT_EQ(ReadFile(dir / "api.xml.gz"), ReadFile(tool_file + ".gz"));
}

// sleep_query waits in the server for far longer than the test runs; run
// exports it (by default Session::Export) to the file.
inline void ExpectCancelStopsTheServer(
    const std::string& source, const std::string& sleep_query,
    const std::function<void(Session&, const std::string&, Destination&)>& run =
        [](Session& session, const std::string& query, Destination& file) {
          session.Export(query, file);
        }) {
  TempDir dir;
  std::ofstream(dir / "out.xml") << "old document";
  Session session(source);
  FileDestination file((dir / "out.xml").string());
  std::thread canceller([&session] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    session.Cancel();
  });
  const auto start = std::chrono::steady_clock::now();
  try {
    run(session, sleep_query, file);
    ADD_FAILURE() << "the export returned";
  } catch (const XmlError& error) {
    EXPECT_EQ(error.Category(), ErrorCategory::kInterrupted) << error.what();
  }
  canceller.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(ReadFile(dir / "out.xml"), "old document");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace vornet::testing

#endif  // VORNET_TESTS_EXPORT_SERVER_EXPORT_H_
