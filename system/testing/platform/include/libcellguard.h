// Test stand-in for the process-jail library's interface: the calls the
// jail wrapper makes, with the real library's shapes.
#ifndef SYSTEM_TESTING_PLATFORM_INCLUDE_LIBCELLGUARD_H_
#define SYSTEM_TESTING_PLATFORM_INCLUDE_LIBCELLGUARD_H_

#include <stdint.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

// Opaque: callers hold only pointers that cellguard_new returns, and they release them with
// cellguard_destroy.
struct cellguard;

struct cellguard *cellguard_new(void);
void cellguard_destroy(struct cellguard *j);
// These calls return an int result, which the recorder's SetResult can script; every call is
// recorded as one line.
int cellguard_change_user(struct cellguard *j, const char *user);
int cellguard_change_group(struct cellguard *j, const char *group);
void cellguard_no_new_privs(struct cellguard *j);
void cellguard_use_seccomp_filter(struct cellguard *j);
void cellguard_parse_seccomp_filters(struct cellguard *j, const char *path);
// capmask is a bit mask of the capabilities to keep.
void cellguard_use_caps(struct cellguard *j, uint64_t capmask);
void cellguard_enter(const struct cellguard *j);
// On success, the child's pid is stored in *pchild_pid; per the recorder, a run call with a
// non-zero result starts nothing.
int cellguard_run_pid(struct cellguard *j, const char *filename,
                      char *const argv[], pid_t *pchild_pid);
int cellguard_run_pid_pipe(struct cellguard *j, const char *filename,
                           char *const argv[], pid_t *pchild_pid,
                           int *pstdin_fd);
// Besides the pid, this variant returns descriptors for the child's stdin, stdout and stderr.
int cellguard_run_pid_pipes(struct cellguard *j, const char *filename,
                            char *const argv[], pid_t *pchild_pid,
                            int *pstdin_fd, int *pstdout_fd, int *pstderr_fd);

#ifdef __cplusplus
}
#endif

#endif  // SYSTEM_TESTING_PLATFORM_INCLUDE_LIBCELLGUARD_H_
