/*
 * Keeps one ordered queue of tasks, keyed by due time and then by a sequence number, behind one
 * mutex, and drains it on whichever thread calls the Run methods. PostTask inserts under the lock
 * and signals the condition variable after releasing it. RunOneDueTask takes the first entry out
 * under the lock and runs it with the lock released, so a running task may post more tasks.
 * RunUntil alternates between running due tasks and sleeping until the earlier of the deadline and
 * the first due time.
 */
#include "plugin/cm/main_loop.h"

namespace cm {

MainLoop& MainLoop::Get() {
  // Allocated once and never deleted, so the loop outlives static destruction at exit.
  static MainLoop* loop = new MainLoop;
  return *loop;
}

void MainLoop::BindToCurrentThread() {
  std::lock_guard<std::mutex> lock(mutex_);
  main_thread_ = std::this_thread::get_id();
}

bool MainLoop::IsMainThread() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return main_thread_ == std::this_thread::get_id();
}

void MainLoop::PostTask(std::function<void()> task, int32_t delay_ms) {
  const Clock::time_point due =
      Clock::now() + std::chrono::milliseconds(delay_ms > 0 ? delay_ms : 0);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Zero-delay tasks keep their posting order even when the clock stalls.
    const Clock::time_point key =
        delay_ms > 0 ? due : Clock::time_point::min();
    tasks_.emplace(std::make_pair(key, next_sequence_++), std::move(task));
  }
  wake_.notify_one();
}

bool MainLoop::RunOneDueTask() {
  std::function<void()> task;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The map is ordered by (due time, sequence), so the first entry is the earliest due and,
    // among equal times, the earliest posted.
    if (tasks_.empty() || tasks_.begin()->first.first > Clock::now()) {
      return false;
    }
    task = std::move(tasks_.begin()->second);
    tasks_.erase(tasks_.begin());
  }
  // Run unlocked: a task that calls PostTask would otherwise block on mutex_ held by this same
  // thread.
  task();
  return true;
}

bool MainLoop::RunUntil(const std::function<bool()>& done,
                        Clock::time_point deadline) {
  while (!done()) {
    if (RunOneDueTask()) continue;
    std::unique_lock<std::mutex> lock(mutex_);
    if (Clock::now() >= deadline) return done();
    Clock::time_point wake_at = deadline;
    if (!tasks_.empty() && tasks_.begin()->first.first < wake_at) {
      wake_at = tasks_.begin()->first.first;
    }
    // A task posted meanwhile wakes the wait; the loop then looks again.
    wake_.wait_until(lock, wake_at);
  }
  return true;
}

void MainLoop::RunUntilIdle() {
  while (RunOneDueTask()) {
  }
}

void MainLoop::RunFor(Clock::duration duration) {
  RunUntil([] { return false; }, Clock::now() + duration);
}

void MainLoop::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  tasks_.clear();
}

}  // namespace cm
