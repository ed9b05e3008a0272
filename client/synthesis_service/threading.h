// Mutexes, condition variables and threads behind small abstract classes,
// made by a Threading factory. The service code never calls the platform's
// threads directly.

#ifndef CLIENT_SYNTHESIS_SERVICE_THREADING_H_
#define CLIENT_SYNTHESIS_SERVICE_THREADING_H_

#include <memory>

#include "client/synthesis_service/runnable.h"

namespace speech_client_synthesis_service {

// Not recursive: a thread that locks a Mutex twice deadlocks.
class Mutex {
 public:
  virtual ~Mutex() = default;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};

// The mutex handed to a wait must come from the same Threading kind and be
// held by the caller. Waits may end spuriously: callers re-test their
// condition after every wake-up.
class CondVar {
 public:
  virtual ~CondVar() = default;
  virtual void Wait(Mutex& mutex) = 0;
  // Waits at most `milliseconds`; answers the platform's result (0 when
  // woken, nonzero at the deadline), which callers need not examine.
  virtual int TimedWait(Mutex& mutex, int milliseconds) = 0;
  // Wakes one waiter.
  virtual void Signal() = 0;
  // Wakes every waiter: for a condition with more than one kind of waiter.
  virtual void Broadcast() = 0;
};

class Thread {
 public:
  // Does not join: call Join first.
  virtual ~Thread() = default;
  // Waits for the thread's runnable to return. At most once per thread.
  virtual void Join() = 0;
};

// Unlocks a held mutex when the scope is left.
class ScopedLock {
 public:
  explicit ScopedLock(Mutex& mutex) : mutex_(mutex) { mutex_.Lock(); }
  ~ScopedLock() { mutex_.Unlock(); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  Mutex& mutex_;
};

// Releases a mutex the caller holds (through a ScopedLock) for the scope
// and takes it again when the scope is left: for work done outside the
// lock in the middle of a locked scope.
class ScopedUnlock {
 public:
  explicit ScopedUnlock(Mutex& mutex) : mutex_(mutex) { mutex_.Unlock(); }
  ~ScopedUnlock() { mutex_.Lock(); }
  ScopedUnlock(const ScopedUnlock&) = delete;
  ScopedUnlock& operator=(const ScopedUnlock&) = delete;

 private:
  Mutex& mutex_;
};

// The factory, over POSIX threads. Objects it returns belong to the caller.
class Threading {
 public:
  Threading();
  virtual ~Threading();
  Threading(const Threading&) = delete;
  Threading& operator=(const Threading&) = delete;

  virtual std::unique_ptr<Mutex> CreateMutex();
  virtual std::unique_ptr<CondVar> CreateCondVar();
  // Starts a thread that calls runnable.Run(); the runnable must outlive it.
  // Null when no thread could be started.
  virtual std::unique_ptr<Thread> CreateThread(Runnable& runnable);
  // Blocks the calling thread for about `milliseconds`.
  virtual void Sleep(int milliseconds);

 private:
  // Serve only Sleep.
  std::unique_ptr<Mutex> sleep_mutex_;
  std::unique_ptr<CondVar> sleep_cond_;
};

}  // namespace speech_client_synthesis_service

#endif  // CLIENT_SYNTHESIS_SERVICE_THREADING_H_
