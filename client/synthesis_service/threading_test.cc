/*
 * Tests the threading layer on real POSIX threads: timed-wait deadline arithmetic, timeouts,
 * thread start and join, a refused start, broadcast wake-ups and the lock order of the scoped
 * helpers. Threads share plain state only under the mutex, or through atomics.
 */
#include "client/synthesis_service/threading.h"

#include <pthread.h>
#include <sys/time.h>

#include <atomic>
#include <chrono>
#include <string>

#include "client/synthesis_service/pthread_threading.h"
#include "gtest/gtest.h"

namespace speech_client_synthesis_service {
namespace {

TEST(TimedWaitDeadlineTest, CarriesMicrosecondsIntoSeconds) {
  struct Case {
    long sec, usec;
    int ms;
    long want_sec, want_nsec;
  } cases[] = {
      {100, 900000, 1500, 102, 400000000},
      {100, 0, 0, 100, 0},
      {100, 999999, 1, 101, 999000},
      {100, 500000, 500, 101, 0},
      {7, 123456, 2000, 9, 123456000},
      {7, 1, 999, 7, 999001000},
  };
  // First case: 900000 us plus 1500 ms is 2.4 s past second 100, giving 102 s and 400000000 ns;
  // the last keeps 1 us + 999 ms = 999001 us inside second 7.
  for (const Case& c : cases) {
    timeval now;
    now.tv_sec = c.sec;
    now.tv_usec = c.usec;
    const timespec deadline = TimedWaitDeadline(now, c.ms);
    EXPECT_EQ(deadline.tv_sec, c.want_sec) << c.usec << " + " << c.ms;
    EXPECT_EQ(deadline.tv_nsec, c.want_nsec) << c.usec << " + " << c.ms;
    // pthread_cond_timedwait rejects a tv_nsec of 1000000000 or more, so the carry must always
    // happen.
    EXPECT_LT(deadline.tv_nsec, 1000000000);
  }
}

TEST(ThreadingTest, TimedWaitEndsAtTheDeadline) {
  Threading threading;
  std::unique_ptr<Mutex> mutex = threading.CreateMutex();
  std::unique_ptr<CondVar> cond = threading.CreateCondVar();
  ScopedLock lock(*mutex);
  auto start = std::chrono::steady_clock::now();
  // Nothing signals the condition, so both waits end at their deadlines; a zero wait times out at
  // once.
  EXPECT_NE(cond->TimedWait(*mutex, 0), 0);
  EXPECT_NE(cond->TimedWait(*mutex, 20), 0);
  auto elapsed = std::chrono::steady_clock::now() - start;
  // The 15 ms floor leaves slack under the 20 ms asked for; the 5 s ceiling catches a deadline
  // computed far in the future.
  EXPECT_GE(elapsed, std::chrono::milliseconds(15));
  EXPECT_LT(elapsed, std::chrono::seconds(5));
}

class Counter : public Runnable {
 public:
  void Run() override { ++runs; }
  std::atomic<int> runs{0};
};

TEST(ThreadingTest, ThreadRunsItsRunnableAndJoins) {
  Threading threading;
  Counter counter;
  std::unique_ptr<Thread> thread = threading.CreateThread(counter);
  thread->Join();
  EXPECT_EQ(counter.runs, 1);
}

// A default stack larger than any address space makes every thread
// creation with default attributes fail.
TEST(ThreadingTest, AThreadThePlatformRefusesIsNull) {
  pthread_attr_t saved;
  // The process-wide default attributes are saved and restored before any expectation, so later
  // thread creation is unaffected.
  ASSERT_EQ(pthread_getattr_default_np(&saved), 0);
  pthread_attr_t huge;
  pthread_attr_init(&huge);
  ASSERT_EQ(pthread_attr_setstacksize(&huge, size_t{1} << 60), 0);
  ASSERT_EQ(pthread_setattr_default_np(&huge), 0);
  Threading threading;
  Counter counter;
  std::unique_ptr<Thread> thread = threading.CreateThread(counter);
  ASSERT_EQ(pthread_setattr_default_np(&saved), 0);
  pthread_attr_destroy(&huge);
  pthread_attr_destroy(&saved);
  EXPECT_EQ(thread, nullptr);
  // Thread's destructor does not join, so a thread that did start is joined here.
  if (thread != nullptr) thread->Join();
  EXPECT_EQ(counter.runs, 0);
}

// Two kinds of waiter on one condition: a broadcast reaches both.
class Waiter : public Runnable {
 public:
  Waiter(Mutex& mutex, CondVar& cond, bool& go, int& waiting)
      : mutex_(mutex), cond_(cond), go_(go), waiting_(waiting) {}
  void Run() override {
    ScopedLock lock(mutex_);
    ++waiting_;
    // Broadcast rather than Signal: the other Waiter may also be blocked on this condition and
    // could take a single wake-up meant for the test thread.
    cond_.Broadcast();
    while (!go_) cond_.Wait(mutex_);
    woke = true;
  }
  std::atomic<bool> woke{false};

 private:
  Mutex& mutex_;
  CondVar& cond_;
  bool& go_;
  int& waiting_;
};

TEST(ThreadingTest, BroadcastWakesEveryWaiter) {
  Threading threading;
  std::unique_ptr<Mutex> mutex = threading.CreateMutex();
  std::unique_ptr<CondVar> cond = threading.CreateCondVar();
  bool go = false;
  int waiting = 0;
  Waiter a(*mutex, *cond, go, waiting), b(*mutex, *cond, go, waiting);
  std::unique_ptr<Thread> ta = threading.CreateThread(a);
  std::unique_ptr<Thread> tb = threading.CreateThread(b);
  {
    ScopedLock lock(*mutex);
    while (waiting < 2) cond->Wait(*mutex);
    go = true;
    cond->Broadcast();
  }
  ta->Join();
  tb->Join();
  EXPECT_TRUE(a.woke);
  EXPECT_TRUE(b.woke);
}

// Logs the calls, so that the order of locking and unlocking shows.
class LoggingMutex : public Mutex {
 public:
  // Records calls without locking anything, so the test runs on one thread.
  void Lock() override { log += 'L'; }
  void Unlock() override { log += 'U'; }
  std::string log;
};

TEST(ScopedLockTest, ScopesLockAndUnlockInOrder) {
  LoggingMutex mutex;
  {
    ScopedLock lock(mutex);
    EXPECT_EQ(mutex.log, "L");
    {
      ScopedUnlock unlock(mutex);
      EXPECT_EQ(mutex.log, "LU");
    }
    EXPECT_EQ(mutex.log, "LUL");
  }
  EXPECT_EQ(mutex.log, "LULU");
}

// Another thread takes the mutex while a ScopedUnlock releases it.
class Locker : public Runnable {
 public:
  explicit Locker(Mutex& mutex) : mutex_(mutex) {}
  void Run() override {
    ScopedLock lock(mutex_);
    locked = true;
  }
  std::atomic<bool> locked{false};

 private:
  Mutex& mutex_;
};

TEST(ScopedLockTest, AnUnlockedScopeLetsOtherThreadsLock) {
  Threading threading;
  std::unique_ptr<Mutex> mutex = threading.CreateMutex();
  Locker locker(*mutex);
  ScopedLock lock(*mutex);
  // The test already holds the mutex, so the locker can only finish while the ScopedUnlock below
  // releases it; joining under the lock would deadlock.
  std::unique_ptr<Thread> thread = threading.CreateThread(locker);
  {
    ScopedUnlock unlock(*mutex);
    thread->Join();
  }
  EXPECT_TRUE(locker.locked);
}

TEST(ThreadingTest, SleepWaitsAbout) {
  Threading threading;
  auto start = std::chrono::steady_clock::now();
  threading.Sleep(10);
  EXPECT_GE(std::chrono::steady_clock::now() - start,
            std::chrono::milliseconds(8));
}

}  // namespace
}  // namespace speech_client_synthesis_service
