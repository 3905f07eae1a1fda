// ProgressLine shows a long export on a terminal: rows written, rows per
// second and the time elapsed, redrawn in place on one line a few times a
// second. A disabled line writes nothing at all.
#ifndef VORNET_TOOLS_VORNET_PROGRESS_LINE_H_
#define VORNET_TOOLS_VORNET_PROGRESS_LINE_H_

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace vornet::tool {

class ProgressLine {
 public:
  ProgressLine(std::FILE* stream, bool enabled);

  // Called once per row; cheap between redraws.
  void Update(std::int64_t rows) {
    if (enabled_ && (rows & (kRowsPerClockRead - 1)) == 0) Redraw(rows, false);
  }

  // The final count, on a line of its own, when a line was drawn at all.
  void Finish(std::int64_t rows);

  // Ends a drawn line, so that an error message starts on a fresh one.
  void Abandon();

 private:
  using Clock = std::chrono::steady_clock;
  // The clock is read every this many rows (a power of two).
  static constexpr std::int64_t kRowsPerClockRead = 256;

  void Redraw(std::int64_t rows, bool force);

  std::FILE* stream_;
  bool enabled_;
  bool drawn_ = false;
  int last_width_ = 0;
  Clock::time_point start_;
  Clock::time_point last_draw_;
};

}  // namespace vornet::tool

#endif  // VORNET_TOOLS_VORNET_PROGRESS_LINE_H_
