#include "tools/linkprobe_report/net_log_stash.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

// The largest single allocation made while `tracking` is set.
static std::atomic<bool> tracking{false};
static std::atomic<size_t> largest_allocation{0};

void* operator new(size_t size) {
  if (tracking) {
    size_t seen = largest_allocation;
    while (seen < size &&
           !largest_allocation.compare_exchange_weak(seen, size)) {
    }
  }
  if (void* p = malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }

namespace linkprobe {
namespace {

// An anonymous file holding `text`.
int MemoryFile(const std::string& text) {
  int fd = memfd_create("log", MFD_CLOEXEC);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, text.data(), text.size()),
            static_cast<ssize_t>(text.size()));
  return fd;
}

std::string Contents(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  for (off_t at = 0; (n = pread(fd, buffer, sizeof(buffer), at)) > 0; at += n) {
    text.append(buffer, n);
  }
  return text;
}

// The last `lines` lines of the logs `texts`, one after another, or
// "<failed>".
std::string LastLines(const std::vector<std::string>& texts, size_t lines) {
  std::vector<LogFile> logs;
  for (const std::string& text : texts) {
    logs.push_back({MemoryFile(text), static_cast<off_t>(text.size())});
  }
  int out = memfd_create("tail", MFD_CLOEXEC);
  const bool copied = CopyLastLines(logs, lines, out);
  std::string tail = copied ? Contents(out) : "<failed>";
  for (const LogFile& log : logs) close(log.fd);
  close(out);
  return tail;
}

TEST(CopyLastLinesTest, Cases) {
  struct Case {
    std::vector<std::string> logs;
    size_t lines;
    std::string tail;
  } cases[] = {
      {{""}, 2, ""},
      {{}, 2, ""},
      {{"a\nb\nc\n"}, 2, "b\nc\n"},
      {{"a\nb\nc"}, 2, "b\nc"},
      {{"a\nb\n"}, 2, "a\nb\n"},
      {{"a\nb\n"}, 5, "a\nb\n"},
      {{"\n\n\n"}, 2, "\n\n"},
      {{"a\nb\nc\n"}, 1, "c\n"},
      // Lines run on from one log into the next; empty logs add nothing.
      {{"a\nb", "c\nd\n"}, 2, "bc\nd\n"},
      {{"a\nb\n", "", "c\n", ""}, 2, "b\nc\n"},
      {{"a\n", "b\n", "c"}, 2, "b\nc"},
      {{"a\n", "b\n"}, 1, "b\n"},
      {{"a\n", "\n"}, 2, "a\n\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LastLines(c.logs, c.lines), c.tail)
        << ::testing::PrintToString(c.logs) << ", lines " << c.lines;
  }
}

TEST(CopyLastLinesTest, ALogShorterThanItsSizeFails) {
  const int fd = MemoryFile("a\nb\n");
  const int out = memfd_create("tail", MFD_CLOEXEC);
  EXPECT_FALSE(CopyLastLines({{fd, 5}}, 1, out));
  EXPECT_FALSE(CopyLastLines({{fd, 5}}, 9, out));
  close(fd);
  close(out);
}

// Stashes from a scratch directory of logs of its own.
class StashNetLogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char root[] = "/tmp/net_log_stash_test.XXXXXX";
    ASSERT_NE(mkdtemp(root), nullptr);
    root_ = root;
    stash_ = root_ + "/stash";
  }
  void TearDown() override {
    const std::string command = "rm -rf '" + root_ + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }

  void WriteLog(const std::string& text) {
    std::ofstream(root_ + "/net.log") << text;
  }
  std::string Stash() {
    std::ifstream in(stash_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::string root_, stash_;
};

// The tail is found from the end: the lines before it are not read again
// and again, however long they are.
TEST_F(StashNetLogsTest, LongLinesTakeLinearTime) {
  const std::string line = std::string(999, 'x') + "\n";
  std::string text;
  text.reserve(100 * line.size() * 1000);
  for (int i = 0; i < 100 * 1000; ++i) text += line;
  WriteLog(text);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(StashNetLogs(root_, stash_));
  // About 0.6 s here under the sanitizers; a rescan per read took minutes.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(Stash().size(), kStashLines * line.size());
}

// A log without a newline is one line: all of it is stashed, through a
// buffer of fixed size.
TEST_F(StashNetLogsTest, ALineIsCopiedNotHeld) {
  const std::string text(32 << 20, 'x');
  WriteLog(text);
  largest_allocation = 0;
  tracking = true;
  const bool stashed = StashNetLogs(root_, stash_);
  tracking = false;
  ASSERT_TRUE(stashed);
  EXPECT_LT(largest_allocation, size_t{1} << 20);
  EXPECT_TRUE(Stash() == text);
}

}  // namespace
}  // namespace linkprobe
