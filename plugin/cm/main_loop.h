// The browser's main thread as an event loop.
//
// Every page message and every completion callback runs as a task of the
// one process-wide loop, on the thread that bound it. Tasks may be posted
// from any thread, including one that holds an unrelated lock: posting only
// queues the task and wakes the loop. Tasks run once each, in order of due
// time, and in posting order when due at the same time.

#ifndef PLUGIN_CM_MAIN_LOOP_H_
#define PLUGIN_CM_MAIN_LOOP_H_

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace cm {

class MainLoop {
 public:
  using Clock = std::chrono::steady_clock;

  // The process-wide loop. It is bound to no thread until BindToCurrentThread.
  static MainLoop& Get();

  MainLoop() = default;
  MainLoop(const MainLoop&) = delete;
  MainLoop& operator=(const MainLoop&) = delete;

  // Makes the calling thread the main thread.
  void BindToCurrentThread();
  bool IsMainThread() const;

  // Queues `task` to run on the main thread after `delay_ms` (0: as soon as
  // the tasks before it have run). Safe from any thread.
  void PostTask(std::function<void()> task, int32_t delay_ms = 0);

  // Runs tasks on the main thread until `done()` holds, testing it before
  // the first task and after each one, or until `deadline`. Returns done().
  bool RunUntil(const std::function<bool()>& done, Clock::time_point deadline);
  // Runs tasks until none is due; tasks with a later due time stay queued.
  void RunUntilIdle();
  // Runs the tasks that become due during `duration`.
  void RunFor(Clock::duration duration);

  // Drops every queued task without running it.
  void Clear();

 private:
  // Runs the first task when it is due; false when none is due.
  bool RunOneDueTask();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::thread::id main_thread_;
  uint64_t next_sequence_ = 0;
  std::map<std::pair<Clock::time_point, uint64_t>, std::function<void()>>
      tasks_;
};

}  // namespace cm

#endif  // PLUGIN_CM_MAIN_LOOP_H_
