/*
 * Tests AppUtils and ProgressBar by capturing what they write. Log levels and the stopwatch are
 * read from standard output and error, and the fatal level from a child process. Log files are
 * read back from disk, the command line from the engine logger's capture, and the bar from a
 * temporary file.
 */
#include "libs/app_utils/app_utils.h"

#include <cstdio>
#include <string>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "libs/app_utils/progress_bar.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::internal::CaptureStderr;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStderr;
using ::testing::internal::GetCapturedStdout;

std::string ReadFile(const std::string& path) {
  std::string text;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return text;
  char buffer[256];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
    text.append(buffer, n);
  }
  std::fclose(file);
  return text;
}

std::string TempPath(const char* name) {
  return ::testing::TempDir() + "/app_utils_" + name;
}

class AppUtilsTest : public ::testing::Test {
 protected:
  // The instance and the debug flag are process-wide, so each test starts with a fresh object on
  // the standard streams and with debug output on.
  ~AppUtilsTest() override {
    AppUtils::Destroy();
    SetDebugEnabled(true);
  }
};

TEST_F(AppUtilsTest, LogLevelsAndStreams) {
  const struct {
    int level;
    const char* message;
    const char* out;
    const char* err;
  } cases[] = {
      {0, "plain", "plain", ""},
      {1, "d", "[t] DEBUG: d\n", ""},
      {2, "i", "[t] INFO: i\n", ""},
      {3, "w", "", "[t] WARN: w\n"},
      {4, "e", "", "[t] ERROR: e\n"},
      {7, "x", "", "[t] x\n"},
      {2, "has\nline", "[t] INFO: has\nline", ""},
      {2, "100% %s %n", "[t] INFO: 100% %s %n\n", ""},
  };
  // Both streams are captured for each case, so each row's out and err must match exactly, line
  // feed included. The '%' row shows that the message is never used as a format.
  for (const auto& c : cases) {
    CaptureStdout();
    CaptureStderr();
    Log(c.level, "t", c.message);
    EXPECT_EQ(GetCapturedStdout(), c.out) << c.message;
    EXPECT_EQ(GetCapturedStderr(), c.err) << c.message;
  }
  // A null message prints nothing, and once debug is off a level-1 message is dropped too, so the
  // capture stays empty.
  CaptureStdout();
  Log(2, "t", nullptr);
  SetDebugEnabled(false);
  Log(1, "t", "hidden");
  EXPECT_EQ(GetCapturedStdout(), "");
}

TEST_F(AppUtilsTest, FatalEndsTheProcess) {
  // The regex is matched against the child's standard error, which is where level 5 writes.
  EXPECT_EXIT(Log(5, "t", "bye"), ::testing::ExitedWithCode(1),
              "\\[t\\] FATAL: bye");
}

timeval fake_now{};
timeval FakeClock() { return fake_now; }

TEST_F(AppUtilsTest, StopwatchReports) {
  AppUtils::Instance()->set_clock(FakeClock);
  const struct {
    long start_sec, start_usec, end_sec, end_usec;
    bool success;
    const char* report;
  } cases[] = {
      {10, 500000, 11, 499000, true, "Done. Elapsed time: 999.000000 msec\n"},
      {10, 500000, 11, 500999, true, "Done. Elapsed time: 1000.000000 msec\n"},
      {10, 900000, 12, 400000, false,
       "\n(!!!) FAILED! Elapsed time: 1.500000 sec\n"},
  };
  // The rows bracket the unit switch: 999 ms, exactly 1000 ms still in milliseconds, and 1500 ms
  // in seconds on a failure.
  for (const auto& c : cases) {
    fake_now = {c.start_sec, c.start_usec};
    StartTimer();
    fake_now = {c.end_sec, c.end_usec};
    CaptureStdout();
    StopTimer(true, c.success);
    EXPECT_EQ(GetCapturedStdout(), c.report);
  }
  // Without a Start nothing is added, but the last time is reported.
  CaptureStdout();
  StopTimer(true, true);
  EXPECT_EQ(GetCapturedStdout(),
            "Done. Elapsed time: 1.500000 sec\n");
  // A second Start while running only clears the time.
  fake_now = {100, 0};
  StartTimer();
  fake_now = {105, 0};
  StartTimer();
  fake_now = {106, 0};
  StopTimer(false, true);
  // The second StartTimer keeps the start at 100 s, so the total runs to 106 s, which is 6000 ms.
  EXPECT_EQ(AppUtils::Instance()->elapsed_ms(), 6000);
}

TEST_F(AppUtilsTest, LogFiles) {
  const std::string first = TempPath("first.log");
  const std::string second = TempPath("second.log");
  EXPECT_FALSE(IsLoggingToFile());
  EXPECT_FALSE(OpenLogFile("/no/such/dir/x.log"));
  EXPECT_FALSE(IsLoggingToFile());
  ASSERT_TRUE(OpenLogFile(first));
  Log(2, "t", "one");
  // Opening the second file closes the first, so only "one" reaches the first file.
  ASSERT_TRUE(OpenLogFile(second));
  EXPECT_EQ(AppUtils::Instance()->out(), AppUtils::Instance()->err());
  Log(4, "t", "two");
  CaptureStdout();
  StopTimer(true, true);
  // The timer never ran on this fresh instance, so 0 ms is reported, and the report is also copied
  // into the log file.
  EXPECT_EQ(GetCapturedStdout(), "Done. Elapsed time: 0.000000 msec\n");
  CloseLogFile();
  EXPECT_EQ(ReadFile(first), "[t] INFO: one\n");
  EXPECT_EQ(ReadFile(second),
            "[t] ERROR: two\nDone. Elapsed time: 0.000000 msec\n");
  std::remove(first.c_str());
  std::remove(second.c_str());
}

TEST_F(AppUtilsTest, CommandLineIsLoggedAsText) {
  char a[] = "tool";
  char b[] = "--x=%s";
  char* argv[] = {a, b};
  ScopedLogCapture log;
  LogCommandLine(CommandLine(2, argv));
  // argc -1 skips every argument, so an empty text is logged.
  LogCommandLine(CommandLine());
  EXPECT_THAT(log.Texts(kLogLevelInfo), ElementsAre("tool --x=%s ", ""));
}

std::string Drawn(uint32_t total, const std::vector<uint32_t>& steps) {
  FILE* stream = std::tmpfile();
  ProgressBar bar(total, stream);
  // The stream-taking constructor writes the scale first, so drawing is read from this position
  // on.
  const long scale = std::ftell(stream);
  for (uint32_t step : steps) bar.Advance(step);
  std::string text(std::ftell(stream) - scale, '\0');
  std::fseek(stream, scale, SEEK_SET);
  text.resize(std::fread(&text[0], 1, text.size(), stream));
  std::fclose(stream);
  return text;
}

TEST(ProgressBarTest, Scale) {
  FILE* stream = std::tmpfile();
  ProgressBar bar;
  ProgressBar titled(10, stream);
  titled.Start(10, "Work");
  std::string text(400, '\0');
  std::rewind(stream);
  text.resize(std::fread(&text[0], 1, text.size(), stream));
  std::fclose(stream);
  const std::string scale =
      "\t0%   10   20   30   40   50   60   70   80   90   100%\n"
      "\t|----|----|----|----|----|----|----|----|----|----|\n\t";
  // The constructor's scale ends in a tab where the bar starts, and a titled Start adds a line
  // feed, the title and the scale again.
  EXPECT_EQ(text, scale + "\nWork\n" + scale);
}

TEST(ProgressBarTest, Drawing) {
  // Full progress draws 49 '=' and a '>', backspaces over the '>' and writes '==', which fills all
  // 51 columns of the scale, then ends the line.
  EXPECT_EQ(Drawn(100, {100}),
            "\r\t" + std::string(49, '=') + ">\b==\n");
  // Each advance returns to the line start and redraws: 10% gives four '=' and a '>', and 20%
  // redraws five '=' then adds four more and a '>'.
  EXPECT_EQ(Drawn(100, {10, 10}),
            "\r\t====>" + std::string("\r\t=====") + "====>");
  // 1% fills no cell, so only the return and the tab are written.
  EXPECT_EQ(Drawn(100, {1}), "\r\t");
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
