/*
 * Tests the logger singleton. Without a sink it writes "level text\n" to stdout and drops messages
 * below the threshold. With a sink it passes the level, the tag "lyrra" and a "[basename:line] "
 * prefixed text to the sink and prints nothing. The fixture resets the sink and threshold around
 * each test because the singleton outlives them.
 */
#include "engine/common/core/logger.h"

#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

struct SinkCall {
  int level;
  std::string tag;
  std::string text;
};

// RecordingSink appends here. The sink is a plain function with no user pointer, so the fixture
// points this at its own vector for the length of each test.
std::vector<SinkCall>* sink_calls = nullptr;

void RecordingSink(int level, const char* tag, const char* text) {
  sink_calls->push_back({level, tag, text});
}

class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sink_calls = &calls_;
    Reset();
  }
  void TearDown() override {
    Reset();
    sink_calls = nullptr;
  }
  // Restores stdout output and the default threshold, which the Thresholds test shows is 2.
  static void Reset() {
    Logger::GetInstance().SetSink(nullptr);
    Logger::GetInstance().SetLevel(kLogLevelInfo);
  }

  std::vector<SinkCall> calls_;
};

// Only captureless lambdas convert to this function pointer, so each logged statement must be
// self-contained.
std::string Stdout(void (*log)()) {
  ::testing::internal::CaptureStdout();
  log();
  return ::testing::internal::GetCapturedStdout();
}

TEST_F(LoggerTest, PrintsToStdoutWithoutSink) {
  EXPECT_EQ(Stdout([] { LogAtLevel(4, "abc"); }), "4 abc\n");
  EXPECT_EQ(Stdout([] { LogError("n=%d", 7); }), "4 n=7\n");
  EXPECT_EQ(Stdout([] { LogPrint("abc"); }), "abc");
  EXPECT_EQ(Stdout([] { LogInfo("i"); }), "2 i\n");
  EXPECT_EQ(Stdout([] { LogDebug("d"); }), "");
}

TEST_F(LoggerTest, PrintWritesAtAnyThreshold) {
  Logger::GetInstance().SetLevel(5);
  EXPECT_EQ(Stdout([] { LogPrint("p"); }), "p");
  // At threshold 5 a level-0 message is dropped, yet LogPrint above still printed, so LogPrint
  // ignores the threshold.
  EXPECT_EQ(Stdout([] { LogAtLevel(0, "z"); }), "");
  EXPECT_EQ(Stdout([] { LogError("e"); }), "");
  Logger::GetInstance().SetLevel(0);
  // At threshold 0 a level-0 message comes out bare, with no level prefix and no newline.
  EXPECT_EQ(Stdout([] { LogAtLevel(0, "z"); }), "z");
}

TEST_F(LoggerTest, Thresholds) {
  Logger& logger = Logger::GetInstance();
  EXPECT_EQ(logger.GetLevel(), 2);
  EXPECT_FALSE(logger.IsDebug());
  logger.SetLevel(9);
  // SetLevel lowers values above 5 to 5 but, as the next call shows, keeps negative values as they
  // are.
  EXPECT_EQ(logger.GetLevel(), 5);
  EXPECT_TRUE(logger.IsEnabled(5));
  EXPECT_FALSE(logger.IsEnabled(4));
  logger.SetLevel(-3);
  EXPECT_EQ(logger.GetLevel(), -3);
  EXPECT_TRUE(logger.IsEnabled(0));
  logger.SetLevel(1);
  EXPECT_TRUE(logger.IsDebug());

  const struct {
    int value;
    int threshold;
  } cases[] = {{7, 0}, {-1, 0}, {3, 3}, {5, 5}, {0, 0}};
  // SetLogLevel behaves differently: 7 and -1 both fall back to 0 instead of being clamped.
  for (const auto& c : cases) {
    SetLogLevel(c.value);
    EXPECT_EQ(logger.GetLevel(), c.threshold) << c.value;
  }
}

TEST_F(LoggerTest, SinkReceivesPrefixedMessageAndNothingIsPrinted) {
  Logger::GetInstance().SetSink(RecordingSink);
  // The macro records the line it expands on, which is the next one.
  const int line = __LINE__ + 1;
  const std::string out = Stdout([] { LYRRA_LOG_ERROR("abc %s", "x"); });
  EXPECT_EQ(out, "");
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].level, 4);
  EXPECT_EQ(calls_[0].tag, "lyrra");
  EXPECT_EQ(calls_[0].text,
            "[logger_test.cc:" + std::to_string(line) + "] abc x");
}

TEST_F(LoggerTest, DisabledStatementDoesNotEvaluateArguments) {
  Logger::GetInstance().SetSink(RecordingSink);
  int evaluated = 0;
  // Below the threshold the macro does not evaluate its arguments, so the increment never runs.
  LYRRA_LOG_DEBUG("%d", ++evaluated);
  EXPECT_EQ(evaluated, 0);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(LoggerTest, LongMessageIsCut) {
  Logger::GetInstance().SetSink(RecordingSink);
  const std::string long_text(5000, 'x');
  LogError("%s", long_text.c_str());
  ASSERT_EQ(calls_.size(), 1u);
  // A 5000-character message reaches the sink as its first 4095 characters.
  EXPECT_EQ(calls_[0].text, long_text.substr(0, 4095));
}

void StderrSink(int level, const char* tag, const char* text) {
  fprintf(stderr, "sink got %d %s %s\n", level, tag, text);
}

TEST_F(LoggerTest, FatalAbortsAfterSink) {
  // The sink is set inside the death statement so that it is in force in the child process that
  // dies. The regex escapes the prefix brackets, and the match shows the sink ran at level 5
  // before the abort.
  EXPECT_DEATH(
      {
        Logger::GetInstance().SetSink(StderrSink);
        LYRRA_LOG_FATAL("bye %d", 1);
      },
      "sink got 5 lyrra \\[logger_test.cc:[0-9]+\\] bye 1");
}

TEST(GetBasenameTest, Cases) {
  EXPECT_EQ(GetBasename("a/b/c.cc"), "c.cc");
  EXPECT_EQ(GetBasename("c.cc"), "c.cc");
  // When nothing follows the last slash, the whole path comes back unchanged.
  EXPECT_EQ(GetBasename("a/b/"), "a/b/");
  EXPECT_EQ(GetBasename(""), "");
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
