/*
 * Backs the abstract Mutex, CondVar and Thread with POSIX calls. The condition variable's waits
 * expect the Mutex passed in to be a PthreadMutex, whose native handle they hand to pthread.
 * TimedWait turns a relative timeout into the absolute wall-clock deadline that
 * pthread_cond_timedwait needs.
 */
#include "client/synthesis_service/pthread_threading.h"

#include <cstdint>

namespace speech_client_synthesis_service {

timespec TimedWaitDeadline(const timeval& now, int milliseconds) {
  // Widened to 64 bits before multiplying. E.g. tv_usec 900000 plus 250 ms gives 1150000 µs, so
  // one second carries over and tv_nsec becomes 150000000.
  int64_t micros = static_cast<int64_t>(now.tv_usec) +
                   static_cast<int64_t>(milliseconds) * 1000;
  timespec deadline;
  deadline.tv_sec = now.tv_sec + micros / 1000000;
  deadline.tv_nsec = (micros % 1000000) * 1000;
  return deadline;
}

PthreadMutex::PthreadMutex() { pthread_mutex_init(&mutex_, nullptr); }
PthreadMutex::~PthreadMutex() { pthread_mutex_destroy(&mutex_); }
void PthreadMutex::Lock() { pthread_mutex_lock(&mutex_); }
void PthreadMutex::Unlock() { pthread_mutex_unlock(&mutex_); }

PthreadCondVar::PthreadCondVar() { pthread_cond_init(&cond_, nullptr); }
PthreadCondVar::~PthreadCondVar() { pthread_cond_destroy(&cond_); }

void PthreadCondVar::Wait(Mutex& mutex) {
  pthread_cond_wait(&cond_, static_cast<PthreadMutex&>(mutex).native());
}

int PthreadCondVar::TimedWait(Mutex& mutex, int milliseconds) {
  timeval now;
  gettimeofday(&now, nullptr);
  const timespec deadline = TimedWaitDeadline(now, milliseconds);
  // Returns pthread's code unchanged, for example ETIMEDOUT when the deadline passes.
  return pthread_cond_timedwait(
      &cond_, static_cast<PthreadMutex&>(mutex).native(), &deadline);
}

void PthreadCondVar::Signal() { pthread_cond_signal(&cond_); }
void PthreadCondVar::Broadcast() { pthread_cond_broadcast(&cond_); }

namespace {

void* RunThread(void* runnable) {
  // The runnable is passed by address, so it must stay alive until Run returns.
  static_cast<Runnable*>(runnable)->Run();
  return nullptr;
}

}  // namespace

std::unique_ptr<PthreadThread> PthreadThread::Start(Runnable& runnable) {
  std::unique_ptr<PthreadThread> thread(new PthreadThread);
  if (pthread_create(thread->handle_.get(), nullptr, &RunThread, &runnable) !=
      0) {
    return nullptr;
  }
  return thread;
}

void PthreadThread::Join() {
  if (handle_ == nullptr) return;
  pthread_join(*handle_, nullptr);
  // Clearing the handle makes a second Join return at once.
  handle_.reset();
}

}  // namespace speech_client_synthesis_service
