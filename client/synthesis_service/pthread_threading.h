// The POSIX implementations of the threading primitives.

#ifndef CLIENT_SYNTHESIS_SERVICE_PTHREAD_THREADING_H_
#define CLIENT_SYNTHESIS_SERVICE_PTHREAD_THREADING_H_

#include <pthread.h>
#include <sys/time.h>
#include <time.h>

#include <memory>

#include "client/synthesis_service/threading.h"

namespace speech_client_synthesis_service {

// The absolute deadline `milliseconds` after `now`, with a nanosecond field
// always below one second.
timespec TimedWaitDeadline(const timeval& now, int milliseconds);

class PthreadMutex : public Mutex {
 public:
  PthreadMutex();
  ~PthreadMutex() override;
  void Lock() override;
  void Unlock() override;

  pthread_mutex_t* native() { return &mutex_; }

 private:
  pthread_mutex_t mutex_;
};

// Waits against the wall clock, as pthread_cond_timedwait does by default.
class PthreadCondVar : public CondVar {
 public:
  PthreadCondVar();
  ~PthreadCondVar() override;
  void Wait(Mutex& mutex) override;
  int TimedWait(Mutex& mutex, int milliseconds) override;
  void Signal() override;
  void Broadcast() override;

 private:
  pthread_cond_t cond_;
};

class PthreadThread : public Thread {
 public:
  // A thread running `runnable`, started at once; null when the platform
  // refuses to create one (the runnable then never runs).
  static std::unique_ptr<PthreadThread> Start(Runnable& runnable);
  void Join() override;

 private:
  PthreadThread() : handle_(new pthread_t) {}

  std::unique_ptr<pthread_t> handle_;
};

}  // namespace speech_client_synthesis_service

#endif  // CLIENT_SYNTHESIS_SERVICE_PTHREAD_THREADING_H_
