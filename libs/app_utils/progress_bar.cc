/*
 * Draws a 50-character bar of '=' under a printed 0 to 100 percent scale and lengthens it as
 * Advance adds to the count. Start prints the scale the bar is drawn under, so it runs before
 * Advance, either directly or through the constructors that take a total.
 */
#include "libs/app_utils/progress_bar.h"

namespace speech {
namespace lyrra {
namespace {

constexpr uint32_t kWidth = 50;

}  // namespace

ProgressBar::ProgressBar() : stream_(stdout) {}

ProgressBar::ProgressBar(uint32_t total) : ProgressBar(total, stdout) {}

ProgressBar::ProgressBar(uint32_t total, FILE* stream) : stream_(stream) {
  Start(total, "");
}

void ProgressBar::Start(uint32_t total, const std::string& title) {
  total_ = total;
  current_ = 0;
  drawn_ = 0;
  next_redraw_ = 0;
  if (!title.empty()) std::fprintf(stream_, "\n%s\n", title.c_str());
  std::fprintf(stream_,
               "\t0%%   10   20   30   40   50   60   70   80   90   100%%\n");
  std::fputs("\t|----|----|----|----|----|----|----|----|----|----|\n\t",
             stream_);
  std::fflush(stream_);
}

void ProgressBar::Advance(uint32_t count) {
  current_ += count;
  if (current_ >= next_redraw_) Update();
}

void ProgressBar::Update() {
  if (total_ == 0) return;  // nothing to show a fraction of
  // Example: total 200 and current 10 give 10/200*50 = 2.5, so target is 2 and the line shows
  // "=>".
  const uint32_t target = static_cast<uint32_t>(
      static_cast<double>(current_) / total_ * kWidth);
  std::fputs("\r\t", stream_);
  for (uint32_t i = 0; i < drawn_; ++i) std::fputc('=', stream_);
  while (drawn_ < target) {
    std::fputc(drawn_ + 1 == target ? '>' : '=', stream_);
    std::fflush(stream_);
    ++drawn_;
  }
  next_redraw_ = static_cast<uint32_t>(static_cast<double>(drawn_) / kWidth *
                                       total_);
  if (current_ == total_) {
    // Backs over the '>' head and writes two '=', 51 characters in all, so the bar ends under the
    // scale's closing '|'.
    if (drawn_ <= kWidth) std::fputs("\b==", stream_);
    std::fputc('\n', stream_);
  }
  std::fflush(stream_);
}

}  // namespace lyrra
}  // namespace speech
