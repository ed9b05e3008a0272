// ProgressBar: a 50-character text progress bar under a percent scale.
//
//   ProgressBar bar(total, stdout);   // prints the scale
//   bar.Advance(1);                   // draws "=" up to the new fraction
//
// The bar's head is ">" while it grows; reaching the total completes it with
// "=" to the scale's right edge and a line feed.

#ifndef LIBS_APP_UTILS_PROGRESS_BAR_H_
#define LIBS_APP_UTILS_PROGRESS_BAR_H_

#include <cstdint>
#include <cstdio>
#include <string>

namespace speech {
namespace lyrra {

class ProgressBar {
 public:
  // On standard output, not started.
  ProgressBar();
  // Started with `total` and no title.
  explicit ProgressBar(uint32_t total);
  ProgressBar(uint32_t total, FILE* stream);

  // Resets the counts and prints the title (when not empty) and the scale.
  void Start(uint32_t total, const std::string& title);
  // Adds `count` to the current value and redraws when it is due.
  void Advance(uint32_t count);

 private:
  void Update();

  uint32_t total_ = 0;
  uint32_t current_ = 0;
  uint32_t drawn_ = 0;
  uint32_t next_redraw_ = 0;
  FILE* stream_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // LIBS_APP_UTILS_PROGRESS_BAR_H_
