/*
 * Implements the Threading factory with the POSIX-backed mutex, condition variable and thread
 * classes.
 */
#include "client/synthesis_service/threading.h"

#include "client/synthesis_service/pthread_threading.h"

namespace speech_client_synthesis_service {

Threading::Threading()
    : sleep_mutex_(new PthreadMutex), sleep_cond_(new PthreadCondVar) {}

Threading::~Threading() = default;

std::unique_ptr<Mutex> Threading::CreateMutex() {
  return std::unique_ptr<Mutex>(new PthreadMutex);
}

std::unique_ptr<CondVar> Threading::CreateCondVar() {
  return std::unique_ptr<CondVar>(new PthreadCondVar);
}

std::unique_ptr<Thread> Threading::CreateThread(Runnable& runnable) {
  return PthreadThread::Start(runnable);
}

// Sleeps by a timed wait on a condition variable that no shown code signals, so the deadline is
// what normally ends it.
void Threading::Sleep(int milliseconds) {
  ScopedLock lock(*sleep_mutex_);
  sleep_cond_->TimedWait(*sleep_mutex_, milliseconds);
}

}  // namespace speech_client_synthesis_service
