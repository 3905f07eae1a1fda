/*
 * Draws a progress line on a C stream, with a steady clock deciding when a new drawing is due.
 * Redraw marks the line as drawn; Finish and Abandon act only on a drawn line and end it with a
 * line break.
 */
#include "progress_line.h"

namespace vornet::tool {
namespace {

// Short exports finish before the first line, so they print nothing.
constexpr std::chrono::milliseconds kFirstDraw{500};
constexpr std::chrono::milliseconds kRedrawInterval{250};

}  // namespace

ProgressLine::ProgressLine(std::FILE* stream, bool enabled)
    : stream_(stream), enabled_(enabled), start_(Clock::now()), last_draw_(start_) {}

void ProgressLine::Redraw(std::int64_t rows, bool force) {
  const Clock::time_point now = Clock::now();
  // last_draw_ starts equal to start_, so the first drawing waits for the longer 500 ms and later
  // ones for 250 ms since the last; force skips both waits.
  if (!force && (now - start_ < kFirstDraw || now - last_draw_ < kRedrawInterval)) return;
  last_draw_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double rate = seconds > 0 ? static_cast<double>(rows) / seconds : 0;
  int width = std::fprintf(stream_, "\rvornet: %lld rows, %.0f rows/s, %.1f s elapsed",
                           static_cast<long long>(rows), rate, seconds);
  // Spaces cover what a longer previous line left behind.
  for (; width < last_width_; ++width) std::fputc(' ', stream_);
  // width now includes the padding, so a line once 60 wide stays 60 wide.
  last_width_ = width;
  std::fflush(stream_);
  drawn_ = true;
}

void ProgressLine::Finish(std::int64_t rows) {
  if (!drawn_) return;
  Redraw(rows, true);
  Abandon();
}

void ProgressLine::Abandon() {
  if (!drawn_) return;
  std::fputc('\n', stream_);
  std::fflush(stream_);
  drawn_ = false;
}

}  // namespace vornet::tool
