// BackgroundWriter: what it hands on, in order and whole, from its own
// thread; how the other sink's error reaches the producer and stops the
// writing; and that destruction waits for a write under way.
#include "vornet/export/background_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>

#include "vornet/export/export_error.h"

namespace vornet::tool {
namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// Collects what it is given and on which thread; fails its Write numbered
// fail_on (from 1) and, when slow, takes its time over every Write.
class RecordingSink : public ByteSink {
 public:
  void Write(const char* data, std::size_t size) override {
    writing = true;
    if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    thread = std::this_thread::get_id();
    if (++calls == fail_on) {
      writing = false;
      throw ExportError(61, "cannot write 'out.xml': Disk full (No space left on device)");
    }
    bytes.append(data, size);
    writing = false;
  }
  std::string bytes;
  std::thread::id thread;
  std::atomic<int> calls{0};
  std::atomic<bool> writing{false};
  int fail_on = 0;
  bool slow = false;
};

// Bytes that show any piece lost, doubled or out of place.
std::string Pattern(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return text;
}

TEST(BackgroundWriter, HandsOnEverythingInOrderFromItsOwnThread) {
  const std::string text = Pattern(5 * kMiB + 17);
  for (const std::size_t piece : {std::size_t{1}, std::size_t{4093}, kMiB - 1, kMiB, kMiB + 1,
                                  3 * kMiB, text.size()}) {
    SCOPED_TRACE(piece);
    RecordingSink out;
    {
      BackgroundWriter writer(out);
      for (std::size_t at = 0; at < text.size(); at += piece) {
        writer.Write(text.data() + at, std::min(piece, text.size() - at));
      }
      writer.Flush();
      EXPECT_TRUE(out.bytes == text) << out.bytes.size();
      // More after a Flush, and a Flush with nothing new.
      writer.Write("end", 3);
      writer.Flush();
      writer.Flush();
    }
    EXPECT_EQ(out.bytes.size(), text.size() + 3);
    EXPECT_EQ(out.bytes.substr(text.size()), "end");
    EXPECT_NE(out.thread, std::this_thread::get_id());
  }
}

TEST(BackgroundWriter, ErrorReachesTheProducerAndNothingIsWrittenAfterIt) {
  // The first write fails: a short document meets it at Flush; a long one
  // at a Write, a buffer or two later. A later write failing stops the
  // same way.
  const struct {
    const char* label;
    std::size_t size;
    int fail_on;
  } kCases[] = {
      {"short document, at Flush", 100, 1},
      {"long document, first write", 40 * kMiB, 1},
      {"long document, third write", 40 * kMiB, 3},
  };
  const std::string piece = Pattern(64 * 1024);
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.label);
    RecordingSink out;
    out.fail_on = c.fail_on;
    BackgroundWriter writer(out);
    int raised = 0;
    std::size_t handed = 0;
    try {
      for (; handed < c.size; handed += piece.size()) {
        writer.Write(piece.data(), std::min(piece.size(), c.size - handed));
      }
      writer.Flush();
    } catch (const ExportError& error) {
      EXPECT_EQ(error.Number(), 61);
      EXPECT_STREQ(error.what(), "cannot write 'out.xml': Disk full (No space left on device)");
      ++raised;
    }
    EXPECT_EQ(raised, 1);
    // Soon after: at most the buffers between the two sides went on.
    EXPECT_LT(handed, (static_cast<std::size_t>(c.fail_on) + 6) * kMiB);
    // Raised again, and nothing more written on.
    EXPECT_THROW(writer.Flush(), ExportError);
    const auto write_more = [&] {
      for (int i = 0; i < 20; ++i) writer.Write(piece.data(), piece.size());
      writer.Flush();
    };
    EXPECT_THROW(write_more(), ExportError);
    EXPECT_EQ(out.calls.load(), c.fail_on);
  }
}

TEST(BackgroundWriter, DestructionWaitsForTheWriteUnderWayAndDropsTheRest) {
  RecordingSink out;
  out.slow = true;
  const std::string text = Pattern(3 * kMiB + 5);
  {
    BackgroundWriter writer(out);
    writer.Write(text.data(), text.size());
    while (out.calls.load() == 0 && !out.writing.load()) std::this_thread::yield();
  }
  EXPECT_FALSE(out.writing.load());
  EXPECT_LT(out.bytes.size(), text.size());
  EXPECT_EQ(out.bytes, text.substr(0, out.bytes.size()));
}

}  // namespace
}  // namespace vornet::tool
