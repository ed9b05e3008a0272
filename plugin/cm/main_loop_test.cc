/*
 * Tests the process-wide main loop: the order of immediate, nested and delayed tasks, posting
 * through Core::CallOnMainThread from another thread that holds a lock, RunUntil stopping at its
 * deadline, and callbacks whose factory is gone. Because the loop is one shared object that keeps
 * its queue across tests, the fixture empties it before and after each test and binds it to the
 * test's thread.
 */
#include "plugin/cm/main_loop.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "plugin/cm/completion_callback.h"
#include "plugin/cm/core.h"

namespace cm {
namespace {

using ::testing::ElementsAre;

class MainLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MainLoop::Get().Clear();
    MainLoop::Get().BindToCurrentThread();
  }
  void TearDown() override { MainLoop::Get().Clear(); }
};

TEST_F(MainLoopTest, RunsTasksOnceInPostingOrderAndDelayedOnesLater) {
  std::vector<int> order;
  MainLoop& loop = MainLoop::Get();
  // Posted first but delayed 30 ms, so RunUntilIdle leaves it queued and the later RunUntil has to
  // wait for it.
  loop.PostTask([&] { order.push_back(3); }, 30);
  loop.PostTask([&] { order.push_back(1); });
  loop.PostTask([&] {
    order.push_back(2);
    // Posted from a task: runs after the tasks already queued.
    loop.PostTask([&] { order.push_back(21); });
  });
  loop.RunUntilIdle();
  EXPECT_THAT(order, ElementsAre(1, 2, 21));
  EXPECT_TRUE(loop.RunUntil([&] { return order.size() == 4; },
                            MainLoop::Clock::now() + std::chrono::seconds(5)));
  EXPECT_THAT(order, ElementsAre(1, 2, 21, 3));
  // The queue is empty by now, so 5 more ms of running adds nothing: each task ran exactly once.
  loop.RunFor(std::chrono::milliseconds(5));
  EXPECT_EQ(order.size(), 4u);
}

TEST_F(MainLoopTest, CallOnMainThreadFromAnotherThreadHoldingALock) {
  Core core;
  std::mutex audio_lock;
  std::atomic<int> calls{0};
  std::thread::id ran_on;
  // Starts true so the expectation passes only if the other thread really reports it is not the
  // main thread.
  bool off_main_thread_seen = true;
  std::thread other([&] {
    std::lock_guard<std::mutex> lock(audio_lock);
    off_main_thread_seen = core.IsMainThread();
    core.CallOnMainThread(0, CompletionCallback([&](int32_t result) {
                            EXPECT_EQ(result, 7);
                            ran_on = std::this_thread::get_id();
                            ++calls;
                          }),
                          7);
  });
  EXPECT_TRUE(MainLoop::Get().RunUntil(
      [&] { return calls == 1; },
      MainLoop::Clock::now() + std::chrono::seconds(5)));
  other.join();
  // Anything still due runs here, to show the callback is not run a second time.
  MainLoop::Get().RunUntilIdle();
  EXPECT_FALSE(off_main_thread_seen);
  EXPECT_TRUE(core.IsMainThread());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(ran_on, std::this_thread::get_id());
}

TEST_F(MainLoopTest, RunUntilGivesUpAtTheDeadline) {
  const auto start = MainLoop::Clock::now();
  EXPECT_FALSE(MainLoop::Get().RunUntil(
      [] { return false; }, start + std::chrono::milliseconds(20)));
  // steady_clock never goes back, so the elapsed time covers at least the 20 ms the loop waited.
  EXPECT_GE(MainLoop::Clock::now() - start, std::chrono::milliseconds(20));
}

struct Counter {
  void Add(int32_t result, int amount) { total += result * amount; }
  int total = 0;
};

TEST_F(MainLoopTest, FactoryCallbacksAreDroppedOnceTheFactoryIsGone) {
  Counter counter;
  CompletionCallback late;
  {
    CompletionCallbackFactory<Counter> factory(&counter);
    // Runs while the factory lives: result 2 times amount 10 adds 20.
    factory.NewCallback(&Counter::Add, 10).Run(2);
    late = factory.NewCallback(&Counter::Add, 100);
  }
  // The factory is gone, so this run is dropped and the total stays 20 instead of 120.
  late.Run(1);
  EXPECT_EQ(counter.total, 20);
  CompletionCallback().Run(1);  // a null callback does nothing
}

}  // namespace
}  // namespace cm
