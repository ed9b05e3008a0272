// The transducer library's headers come first here: our checks must still
// replace theirs.
#include <fst/fst.h>

#include "base/logging.h"
#include "gtest/gtest.h"

namespace {

struct Packer {
  int width_max_ = 64;
  void Pack(int w) { CHECK_LE(w, width_max_); }
};

TEST(LoggingFstFirstDeathTest, FailedCheckKeepsOurText) {
  EXPECT_EXIT(Packer().Pack(65), testing::ExitedWithCode(1),
              "^FATAL: Check failed: w<=width_max_ 65<=64\n$");
  EXPECT_EXIT(CHECK(1 == 2) << "x", testing::ExitedWithCode(1),
              "^FATAL: Check failed: 1 == 2x\n$");
}

}  // namespace
