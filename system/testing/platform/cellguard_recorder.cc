// Stand-in jail library. Run calls really start the program (fork and
// execve, with pipes for the pipe variants) so that callers can wait for it.
#include "cellguard_recorder.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <sstream>

#include "libcellguard.h"

// Holds only an id, which names the jail in records as j1, j2 and so on.
struct cellguard {
  int id;
};

namespace cellguard_recorder {
namespace {

// Guards calls, results and next_id, because the library calls may come from several threads.
std::mutex mu;
std::vector<std::string> calls;
std::map<std::string, int> results;
int next_id = 1;

// A null jail is recorded as "null".
std::string Name(const cellguard* j) {
  return j ? "j" + std::to_string(j->id) : "null";
}

// Records one call and returns its scripted result (0 by default).
int Record(const std::string& call, const std::string& args) {
  std::lock_guard<std::mutex> lock(mu);
  calls.push_back(call + "(" + args + ")");
  auto it = results.find(call);
  return it == results.end() ? 0 : it->second;
}

// Stops at the first null, so argv must be null-terminated; the terminator itself is not shown.
std::string Argv(char* const argv[]) {
  std::string text = "[";
  for (int i = 0; argv[i] != nullptr; ++i) text += (i ? " " : "") + std::string(argv[i]);
  return text + "]";
}

// Forks and execs `filename`; each non-null fd pointer gets the parent's end
// of a pipe to the child's descriptor 0, 1 or 2.
int Spawn(const char* filename, char* const argv[], pid_t* pid, int* in,
          int* out, int* err) {
  // Each pointer in this table selects the pipe for descriptor 0, 1 or 2, in that order.
  int* parent_ends[3] = {in, out, err};
  int pipes[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
  for (int i = 0; i < 3; ++i) {
    // The pipes are created close-on-exec so that no pipe end leaks past execv; dup2 gives the
    // child copies without that flag.
    if (parent_ends[i] && pipe2(pipes[i], O_CLOEXEC) != 0) return -1;
  }
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    for (int i = 0; i < 3; ++i) {
      // The child's stdin takes the pipe's read end [0]; its stdout and stderr take the write end
      // [1].
      if (parent_ends[i]) dup2(pipes[i][i == 0 ? 0 : 1], i);
    }
    execv(filename, argv);
    // Reached only if execv fails; 127 then becomes the child's exit status.
    _exit(127);
  }
  for (int i = 0; i < 3; ++i) {
    if (!parent_ends[i]) continue;
    // The parent closes the child's end so the reader sees end of file once the child is done.
    close(pipes[i][i == 0 ? 0 : 1]);
    *parent_ends[i] = pipes[i][i == 0 ? 1 : 0];
  }
  if (pid) *pid = child;
  return 0;
}

int Run(const char* call, cellguard* j, const char* filename,
        char* const argv[], pid_t* pid, int* in, int* out, int* err) {
  int result = Record(call, Name(j) + ", " + filename + ", " + Argv(argv));
  // A scripted nonzero result is returned without forking, so no child exists to wait for.
  if (result != 0) return result;
  return Spawn(filename, argv, pid, in, out, err);
}

}  // namespace

// Restores the empty state and restarts jail ids at 1.
void Reset() {
  std::lock_guard<std::mutex> lock(mu);
  calls.clear();
  results.clear();
  next_id = 1;
}

void SetResult(const std::string& call, int result) {
  std::lock_guard<std::mutex> lock(mu);
  results[call] = result;
}

std::vector<std::string> Calls() {
  std::lock_guard<std::mutex> lock(mu);
  return calls;
}

}  // namespace cellguard_recorder

using cellguard_recorder::Name;
using cellguard_recorder::Record;

extern "C" {

// The id is taken under the lock and Record is called only after the lock is released, because
// Record locks the same non-recursive mutex.
cellguard* cellguard_new(void) {
  int id;
  {
    std::lock_guard<std::mutex> lock(cellguard_recorder::mu);
    id = cellguard_recorder::next_id++;
  }
  Record("new", "");
  return new cellguard{id};
}

void cellguard_destroy(cellguard* j) {
  Record("destroy", Name(j));
  delete j;
}

int cellguard_change_user(cellguard* j, const char* user) {
  return Record("change_user", Name(j) + ", " + user);
}

int cellguard_change_group(cellguard* j, const char* group) {
  return Record("change_group", Name(j) + ", " + group);
}

void cellguard_no_new_privs(cellguard* j) { Record("no_new_privs", Name(j)); }

void cellguard_use_seccomp_filter(cellguard* j) {
  Record("use_seccomp_filter", Name(j));
}

void cellguard_parse_seccomp_filters(cellguard* j, const char* path) {
  Record("parse_seccomp_filters", Name(j) + ", " + path);
}

// Recorded in hex with a 0x prefix, so 0x1234567890ULL appears as "0x1234567890".
void cellguard_use_caps(cellguard* j, uint64_t capmask) {
  std::ostringstream mask;
  mask << std::hex << "0x" << capmask;
  Record("use_caps", Name(j) + ", " + mask.str());
}

void cellguard_enter(const cellguard* j) { Record("enter", Name(j)); }

// The pipe pointers are null, so the child inherits all three descriptors of the caller.
int cellguard_run_pid(cellguard* j, const char* filename, char* const argv[],
                      pid_t* pid) {
  return cellguard_recorder::Run("run_pid", j, filename, argv, pid, nullptr,
                                 nullptr, nullptr);
}

int cellguard_run_pid_pipe(cellguard* j, const char* filename,
                           char* const argv[], pid_t* pid, int* in) {
  return cellguard_recorder::Run("run_pid_pipe", j, filename, argv, pid, in,
                                 nullptr, nullptr);
}

int cellguard_run_pid_pipes(cellguard* j, const char* filename,
                            char* const argv[], pid_t* pid, int* in, int* out,
                            int* err) {
  return cellguard_recorder::Run("run_pid_pipes", j, filename, argv, pid, in,
                                 out, err);
}

}  // extern "C"
