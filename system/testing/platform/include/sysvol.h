// Test stand-in for the root-device lookup library.
#ifndef SYSTEM_TESTING_PLATFORM_INCLUDE_SYSVOL_H_
#define SYSTEM_TESTING_PLATFORM_INCLUDE_SYSVOL_H_

#include <stdbool.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Writes the root file system's device path ("/dev/vda1") into `path`;
// returns 0, or -1 when it is unknown or does not fit. The flags are the
// real library's (full device, strip partition) and ignored here.
int sysvol(char *path, size_t size, bool full, bool strip_partition);

// Test control: later calls answer `path` (null: -1) instead of looking the
// device up through /sys/dev/block. sysvol_answer_for_test(0, 0) restores
// the lookup.
void sysvol_answer_for_test(const char *path, bool scripted);

#ifdef __cplusplus
}
#endif

#endif  // SYSTEM_TESTING_PLATFORM_INCLUDE_SYSVOL_H_
