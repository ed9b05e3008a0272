/*
 * Drives CopyFromByteSource over a source that serves at most three bytes per Peek, so a five-byte
 * copy must span two runs.
 */
#include "strings/byte_source.h"

#include <string>

#include "gtest/gtest.h"

namespace {

// Hands out its text in runs of at most `run` bytes.
class ChunkedSource : public ByteSource {
 public:
  ChunkedSource(std::string text, int run) : text_(std::move(text)), run_(run) {}
  size_t Available() const override { return text_.size() - pos_; }
  StringPiece Peek() override {
    return StringPiece(text_).substr(pos_, run_);
  }
  void Skip(size_t n) override { pos_ += n; }

 private:
  std::string text_;
  int run_;
  size_t pos_ = 0;
};

TEST(ByteSourceTest, CopiesAcrossRuns) {
  ChunkedSource source("abcdefg", 3);
  char buf[8] = {};
  // A zero count returns true without peeking.
  EXPECT_TRUE(CopyFromByteSource(&source, buf, 0));
  EXPECT_TRUE(CopyFromByteSource(&source, buf, 5));
  EXPECT_STREQ("abcde", buf);
  EXPECT_EQ(2u, source.Available());
  // Two bytes remain, so this copies and consumes "fg", then fails on the empty run that follows.
  EXPECT_FALSE(CopyFromByteSource(&source, buf, 3));
  EXPECT_EQ(0u, source.Available());
}

}  // namespace
