// Stand-in base library: the few calls the system libraries and programs
// make, with behaviour a test can observe.
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include <iostream>
#include <mutex>
#include <thread>

#include "groundwork/at_exit.h"
#include "groundwork/command_line.h"
#include "groundwork/lazy_instance.h"
#include "groundwork/logging.h"
#include "groundwork/string16.h"
#include "groundwork/string_printf.h"
#include "groundwork/thread_restrictions.h"

namespace base {
namespace {

// Process-wide switches, both true at start, that tests flip through the SetXForTest controls;
// atomics let any thread read them.
std::atomic<bool> io_allowed{true};
std::atomic<bool> singleton_allowed{true};
// Counts every refused assertion; nothing here resets it, so tests compare counts before and
// after.
std::atomic<int> failed_asserts{0};
std::atomic<int> lazy_instances{0};
// Head of a stack of live managers linked through next_; at_exit_mu guards this head and every
// manager's callbacks_.
AtExitManager* top_manager = nullptr;
std::mutex at_exit_mu;

// A refused check is counted and reported on standard error, but the caller carries on.
void CheckAllowed(bool allowed, const char* what) {
  if (allowed) return;
  ++failed_asserts;
  fprintf(stderr, "ThreadRestrictions: %s not allowed\n", what);
}

}  // namespace

void ThreadRestrictions::AssertIOAllowed() {
  CheckAllowed(io_allowed, "IO");
}

void ThreadRestrictions::AssertSingletonAllowed() {
  CheckAllowed(singleton_allowed, "singleton");
}

void ThreadRestrictions::SetIOAllowedForTest(bool allowed) { io_allowed = allowed; }

void ThreadRestrictions::SetSingletonAllowedForTest(bool allowed) {
  singleton_allowed = allowed;
}

int ThreadRestrictions::FailedAssertsForTest() { return failed_asserts; }

// Pushes this manager, so a nested manager receives registrations until it is destroyed.
AtExitManager::AtExitManager() {
  std::lock_guard<std::mutex> lock(at_exit_mu);
  next_ = top_manager;
  top_manager = this;
}

// Pops by restoring next_ unconditionally, so managers must be destroyed in the reverse order of
// their construction.
AtExitManager::~AtExitManager() {
  ProcessCallbacksNow();
  std::lock_guard<std::mutex> lock(at_exit_mu);
  top_manager = next_;
}

// Only the newest manager receives the callback.
void AtExitManager::RegisterCallback(AtExitCallbackType func, void* param) {
  std::lock_guard<std::mutex> lock(at_exit_mu);
  if (top_manager) top_manager->callbacks_.emplace_back(func, param);
}

// Swaps the list out under the lock and runs it unlocked, so a callback may call RegisterCallback
// without deadlocking on the non-recursive mutex; callbacks run newest first.
void AtExitManager::ProcessCallbacksNow() {
  std::vector<std::pair<AtExitCallbackType, void*>> callbacks;
  {
    std::lock_guard<std::mutex> lock(at_exit_mu);
    if (!top_manager) return;
    callbacks.swap(top_manager->callbacks_);
  }
  for (auto it = callbacks.rbegin(); it != callbacks.rend(); ++it) it->first(it->second);
}

namespace internal {

// The word goes from 0 to "creating" for exactly one caller, which must then call
// CompleteLazyInstance; the other callers yield until the word changes. A word that already holds
// an address fails the exchange and returns false at once.
bool NeedsLazyInstance(std::atomic<subtle::AtomicWord>* state) {
  subtle::AtomicWord expected = 0;
  if (state->compare_exchange_strong(expected, kLazyInstanceStateCreating)) return true;
  while (state->load() == kLazyInstanceStateCreating) std::this_thread::yield();
  return false;
}

void CompleteLazyInstance(std::atomic<subtle::AtomicWord>* state,
                          subtle::AtomicWord new_instance, void* lazy_instance,
                          void (*dtor)(void*)) {
  // This store ends the waiting loop in NeedsLazyInstance; the destructor gets lazy_instance, not
  // new_instance.
  state->store(new_instance);
  ++lazy_instances;
  if (dtor) AtExitManager::RegisterCallback(dtor, lazy_instance);
}

int LazyInstancesCompletedForTest() { return lazy_instances; }

}  // namespace internal

namespace {
// Created once by Init and never freed; null until then.
CommandLine* current_command_line = nullptr;
}  // namespace

// A second Init returns false and keeps the first parse. Only names are kept: for "--verbose=2",
// find('=') is 9, so substr(2, 7) yields "verbose"; with no '=', npos - 2 makes substr run to the
// end. A bare "--" and single-dash arguments are skipped.
bool CommandLine::Init(int argc, const char* const* argv) {
  if (current_command_line) return false;
  current_command_line = new CommandLine;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.compare(0, 2, "--") != 0 || arg.size() == 2) continue;
    current_command_line->switches_.insert(arg.substr(2, arg.find('=') - 2));
  }
  return true;
}

CommandLine* CommandLine::ForCurrentProcess() { return current_command_line; }

bool CommandLine::HasSwitch(const std::string& name) const {
  return switches_.count(name) != 0;
}

std::string StringPrintf(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  char* text = nullptr;
  // vasprintf allocates the text; on failure an empty string is returned.
  int n = vasprintf(&text, format, ap);
  va_end(ap);
  if (n < 0) return std::string();
  // Built with the length n, so any NUL bytes in the output stay in the string.
  std::string result(text, n);
  free(text);
  return result;
}

string16 ASCIIToUTF16(const std::string& ascii) {
  return string16(ascii.begin(), ascii.end());
}

}  // namespace base

namespace logging {
namespace {

// Indexed by severity_, which the constructor keeps within 0..3.
const char* const kSeverityNames[] = {"INFO", "WARNING", "ERROR", "FATAL"};
// Nothing in this file reads it except GetMinLogLevel; every message is recorded whatever its
// level.
int min_log_level = 0;
std::mutex logged_mu;
std::vector<std::string> logged;

}  // namespace

int GetMinLogLevel() { return min_log_level; }

void SetMinLogLevel(int level) { min_log_level = level; }

// Clamps the severity into range, so -1 logs as INFO and 7 as FATAL; file and line are not used.
LogMessage::LogMessage(const char* file, int line, LogSeverity severity)
    : severity_(severity < 0 ? 0 : severity > LOG_FATAL ? LOG_FATAL : severity) {
  (void)file;
  (void)line;
}

// The message is emitted here, after all streaming, and it is stored before printing, so tests see
// it; FATAL aborts after the line is written.
LogMessage::~LogMessage() {
  std::string line = std::string(kSeverityNames[severity_]) + ": " + stream_.str();
  {
    std::lock_guard<std::mutex> lock(logged_mu);
    logged.push_back(line);
  }
  std::cerr << line << std::endl;
  if (severity_ == LOG_FATAL) abort();
}

// Swapping empties the store, so each line is returned only once.
std::vector<std::string> TakeLoggedForTest() {
  std::lock_guard<std::mutex> lock(logged_mu);
  std::vector<std::string> lines;
  lines.swap(logged);
  return lines;
}

}  // namespace logging
