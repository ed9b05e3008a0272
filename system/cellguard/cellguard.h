// hearthos::Cellguard: an object face over the process-jail library, so that
// programs can create a jail, configure it and run a program inside it, and
// tests can replace any jail call by overriding it.
//
// The class holds no state; GetInstance hands out one process-wide object.
// Jail handles belong to the caller, from New until Destroy (directly or
// through one of the ...AndDestroy operations, which destroy the jail
// whether the run worked or not).
//
// Argument lists are argument vectors: the program path first, then its
// arguments, conventionally ended by a null entry (added when missing). An
// empty list, or one whose program is null, is refused.
#ifndef SYSTEM_CELLGUARD_CELLGUARD_H_
#define SYSTEM_CELLGUARD_CELLGUARD_H_

#include <stdint.h>

#include <vector>

struct cellguard;

namespace hearthos {

class __attribute__((visibility("default"))) Cellguard {
 public:
  Cellguard() = default;
  Cellguard(const Cellguard&) = delete;
  Cellguard& operator=(const Cellguard&) = delete;
  virtual ~Cellguard();

  // The process-wide instance, created on the first call.
  static Cellguard* GetInstance();

  virtual cellguard* New();
  virtual void Destroy(cellguard* jail);

  // Changes user, then group; the group is not tried when the user change
  // failed. True when both worked.
  virtual bool DropRoot(cellguard* jail, const char* user, const char* group);

  // These three report nothing: a failure there is the jail library's to
  // handle (its calls return no result).
  virtual void UseSeccompFilter(cellguard* jail, const char* path);
  virtual void UseCapabilities(cellguard* jail, uint64_t capmask);
  virtual void Enter(cellguard* jail);

  // Starts args[0] in the jail; *pid receives the child's id.
  virtual bool Run(cellguard* jail, std::vector<char*> args, int32_t* pid);
  // Run, then waits: *status receives the child's wait status. False when
  // the child did not start or waiting for it failed.
  virtual bool RunSync(cellguard* jail, std::vector<char*> args,
                       int32_t* status);
  // Run with a pipe to the child's standard input (*stdin_fd, ours to
  // close), or with pipes to all three standard descriptors.
  virtual bool RunPipe(cellguard* jail, std::vector<char*> args, int32_t* pid,
                       int32_t* stdin_fd);
  virtual bool RunPipes(cellguard* jail, std::vector<char*> args,
                        int32_t* pid, int32_t* stdin_fd, int32_t* stdout_fd,
                        int32_t* stderr_fd);

  // The runs above, then Destroy(jail) whatever their result.
  virtual bool RunAndDestroy(cellguard* jail, std::vector<char*> args,
                             int32_t* pid);
  virtual bool RunSyncAndDestroy(cellguard* jail, std::vector<char*> args,
                                 int32_t* status);
  virtual bool RunPipeAndDestroy(cellguard* jail, std::vector<char*> args,
                                 int32_t* pid, int32_t* stdin_fd);
  virtual bool RunPipesAndDestroy(cellguard* jail, std::vector<char*> args,
                                  int32_t* pid, int32_t* stdin_fd,
                                  int32_t* stdout_fd, int32_t* stderr_fd);
};

}  // namespace hearthos

#endif  // SYSTEM_CELLGUARD_CELLGUARD_H_
