/*
 * Tests ProgressCallback by installing Record, which appends each call's amount and message to the
 * vector that `calls` points at and returns the global `result`. SetUp points `calls` at the
 * fixture's vector and resets `result` before each test. Tests compare whole recorded sequences,
 * checking amounts, null messages and the values passed back.
 */
#include "engine/common/core/progress_callback.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

struct Call {
  int32_t amount;
  std::string message;  // "<null>" for a null message
  bool operator==(const Call& o) const {
    return amount == o.amount && message == o.message;
  }
};

// These are globals because Function is a plain function pointer and cannot carry state.
std::vector<Call>* calls = nullptr;
int result = 0;

// Checks that the first argument is 0. A null message is stored as "<null>" so recorded calls
// compare as plain values.
int Record(uint32_t zero, int32_t amount, const char* message) {
  EXPECT_EQ(zero, 0u);
  calls->push_back({amount, message ? message : "<null>"});
  return result;
}

class ProgressCallbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calls = &recorded_;
    result = 0;
  }
  void TearDown() override { calls = nullptr; }

  std::vector<Call> recorded_;
  ProgressCallback progress_{&Record};
};

TEST_F(ProgressCallbackTest, StartAnnouncesOnlyTotalsAboveOne) {
  EXPECT_EQ(progress_.Start(1), 0);
  EXPECT_EQ(progress_.Start(0), 0);
  EXPECT_TRUE(recorded_.empty());
  // The result is set only after the silent calls, so the 9 shows Start passing back the
  // function's return value.
  result = 9;
  EXPECT_EQ(progress_.Start(2), 9);
  EXPECT_EQ(recorded_, (std::vector<Call>{{2, "<null>"}}));
}

TEST_F(ProgressCallbackTest, SingleCalls) {
  progress_.Step();
  progress_.Finish();
  progress_.StepWithMessage("Loading model 3");
  progress_.SetMessage("Saving voice: units");
  EXPECT_EQ(recorded_, (std::vector<Call>{{1, "<null>"},
                                          {-1, "<null>"},
                                          {1, "Loading model 3"},
                                          {0, "Saving voice: units"}}));
}

// {3, 2000, 500}: every = ceil(2000 / 500) = 4, and 3 % 4 != 0, so no call. Indices 4 and 0 each
// give one call. {5, 3, 10}: 10 / 3 = 3 calls whatever the index.
TEST_F(ProgressCallbackTest, AdvanceSpreadsStepsOverItems) {
  struct {
    int index, count, steps;
    size_t expected_calls;
  } cases[] = {
      {1, 1, 50, 50},     // one item gives all the steps
      {3, 2000, 500, 0},  // every fourth item steps
      {4, 2000, 500, 1}, {0, 2000, 500, 1},
      {5, 3, 10, 3},  // steps / count, rounded down
      {0, 3, 0, 0},   // no division by zero
      {0, 0, 3, 0},
  };
  for (const auto& c : cases) {
    recorded_.clear();
    progress_.Advance(c.index, c.count, c.steps);
    EXPECT_EQ(recorded_.size(), c.expected_calls)
        << c.index << " " << c.count << " " << c.steps;
    for (const Call& call : recorded_) EXPECT_EQ(call, (Call{1, "<null>"}));
  }
}

// The static counter keeps its value between calls. Advance(0, 1, 3) makes three calls returning
// 2, 1 and 0, and the last non-zero result is 1.
int CountDown(uint32_t, int32_t, const char*) {
  static int left = 3;
  return --left;  // 2, 1, 0
}

TEST(ProgressCallbackResultTest, AdvanceReturnsLastNonZeroResult) {
  ProgressCallback progress(&CountDown);
  EXPECT_EQ(progress.Advance(0, 1, 3), 1);
}

TEST_F(ProgressCallbackTest, AdvanceWithMessageSendsTheMessageAtIntervals) {
  // 200 % 100 == 0 sends the message. With count 1000 and steps 500, every is 2 and 200 is even,
  // so one step follows. Index 150 has 150 % 100 = 50, so no message, but it is even, so it still
  // steps.
  progress_.AdvanceWithMessage("Loading unit 200", 200, 1000, 100, 500);
  EXPECT_EQ(recorded_,
            (std::vector<Call>{{0, "Loading unit 200"}, {1, "<null>"}}));
  recorded_.clear();
  progress_.AdvanceWithMessage("Loading unit 150", 150, 1000, 100, 500);
  EXPECT_EQ(recorded_, (std::vector<Call>{{1, "<null>"}}));
}

TEST(ProgressCallbackNullTest, EveryOperationWithoutFunctionReturnsZero) {
  ProgressCallback progress;
  EXPECT_EQ(progress.Start(10), 0);
  EXPECT_EQ(progress.Step(), 0);
  EXPECT_EQ(progress.Finish(), 0);
  EXPECT_EQ(progress.StepWithMessage("m"), 0);
  EXPECT_EQ(progress.SetMessage("m"), 0);
  EXPECT_EQ(progress.Advance(0, 1, 50), 0);
  EXPECT_EQ(progress.AdvanceWithMessage("m", 0, 1, 1, 50), 0);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
