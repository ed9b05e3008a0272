/*
 * Implements Cellguard by forwarding each operation to the jail library's C functions, with a
 * lazily built process-wide instance kept in static storage. Every run first turns its copy of the
 * argument list into a null-ended vector through MakeArgv; RunSync adds a wait on the child, and
 * each ...AndDestroy form calls its run and then Destroy. These compound operations reach Run,
 * RunSync, the pipe runs and Destroy through virtual calls, so overriding those also changes them.
 */
#include "system/cellguard/cellguard.h"

#include <errno.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <atomic>
#include <new>

#include "groundwork/lazy_instance.h"
#include "groundwork/thread_restrictions.h"
#include "libcellguard.h"

namespace hearthos {
namespace {

// Holds the instance's address once created, and 0 before that and after DestroyInstance.
std::atomic<base::subtle::AtomicWord> instance_word{0};
// Raw storage for the instance, so it is built with placement new and ended by an explicit
// destructor call rather than delete.
alignas(Cellguard) char instance_storage[sizeof(Cellguard)];

// The at-exit hook of the instance: destroys it and clears the word, so a
// later GetInstance creates it again.
void DestroyInstance(void*) {
  Cellguard* instance = reinterpret_cast<Cellguard*>(instance_word.load());
  if (instance) instance->~Cellguard();
  instance_word.store(0);
}

// Makes `args` an argument vector the jail library can take: false when it
// names no program; otherwise ends it with a null entry.
bool MakeArgv(std::vector<char*>* args) {
  // args is a by-value copy in every caller, so appending the terminator leaves the caller's
  // vector as it was.
  if (args->empty() || (*args)[0] == nullptr) return false;
  if (args->back() != nullptr) args->push_back(nullptr);
  return true;
}

}  // namespace

Cellguard::~Cellguard() = default;

Cellguard* Cellguard::GetInstance() {
  base::ThreadRestrictions::AssertSingletonAllowed();
  // Only the caller that NeedsLazyInstance selects constructs the object; CompleteLazyInstance
  // gets its address, the storage and DestroyInstance as the exit hook, and every caller then
  // reads the address from the word.
  if (base::internal::NeedsLazyInstance(&instance_word)) {
    Cellguard* instance = new (instance_storage) Cellguard;
    base::internal::CompleteLazyInstance(
        &instance_word, reinterpret_cast<base::subtle::AtomicWord>(instance),
        instance_storage, DestroyInstance);
  }
  return reinterpret_cast<Cellguard*>(instance_word.load());
}

cellguard* Cellguard::New() { return cellguard_new(); }

void Cellguard::Destroy(cellguard* jail) { cellguard_destroy(jail); }

bool Cellguard::DropRoot(cellguard* jail, const char* user,
                         const char* group) {
  if (cellguard_change_user(jail, user) != 0) return false;
  return cellguard_change_group(jail, group) == 0;
}

void Cellguard::UseSeccompFilter(cellguard* jail, const char* path) {
  cellguard_no_new_privs(jail);
  cellguard_use_seccomp_filter(jail);
  cellguard_parse_seccomp_filters(jail, path);
}

void Cellguard::UseCapabilities(cellguard* jail, uint64_t capmask) {
  cellguard_use_caps(jail, capmask);
}

void Cellguard::Enter(cellguard* jail) { cellguard_enter(jail); }

bool Cellguard::Run(cellguard* jail, std::vector<char*> args, int32_t* pid) {
  if (!MakeArgv(&args)) return false;
  // args[0] names the program and args.data() is the whole null-ended vector; the library's 0
  // result counts as success.
  return cellguard_run_pid(jail, args[0], args.data(), pid) == 0;
}

bool Cellguard::RunSync(cellguard* jail, std::vector<char*> args,
                        int32_t* status) {
  pid_t child = -1;
  if (!Run(jail, args, &child)) return false;
  // A run that gave no child id: waitpid would take -1 or 0 for "any child".
  if (child <= 0) return false;
  pid_t waited;
  do {
    // A wait cut short by a signal is retried; the result is true only when the wait returned this
    // child, with *status filled by waitpid.
    waited = waitpid(child, status, 0);
  } while (waited < 0 && errno == EINTR);
  return waited == child;
}

bool Cellguard::RunPipe(cellguard* jail, std::vector<char*> args,
                        int32_t* pid, int32_t* stdin_fd) {
  if (!MakeArgv(&args)) return false;
  return cellguard_run_pid_pipe(jail, args[0], args.data(), pid, stdin_fd) == 0;
}

bool Cellguard::RunPipes(cellguard* jail, std::vector<char*> args,
                         int32_t* pid, int32_t* stdin_fd, int32_t* stdout_fd,
                         int32_t* stderr_fd) {
  if (!MakeArgv(&args)) return false;
  return cellguard_run_pid_pipes(jail, args[0], args.data(), pid, stdin_fd,
                                 stdout_fd, stderr_fd) == 0;
}

bool Cellguard::RunAndDestroy(cellguard* jail, std::vector<char*> args,
                              int32_t* pid) {
  bool ran = Run(jail, args, pid);
  // The jail is destroyed after the run even when it failed, so the handle must not be used again.
  Destroy(jail);
  return ran;
}

bool Cellguard::RunSyncAndDestroy(cellguard* jail, std::vector<char*> args,
                                  int32_t* status) {
  bool ran = RunSync(jail, args, status);
  Destroy(jail);
  return ran;
}

bool Cellguard::RunPipeAndDestroy(cellguard* jail, std::vector<char*> args,
                                  int32_t* pid, int32_t* stdin_fd) {
  bool ran = RunPipe(jail, args, pid, stdin_fd);
  Destroy(jail);
  return ran;
}

bool Cellguard::RunPipesAndDestroy(cellguard* jail, std::vector<char*> args,
                                   int32_t* pid, int32_t* stdin_fd,
                                   int32_t* stdout_fd, int32_t* stderr_fd) {
  bool ran = RunPipes(jail, args, pid, stdin_fd, stdout_fd, stderr_fd);
  Destroy(jail);
  return ran;
}

}  // namespace hearthos
