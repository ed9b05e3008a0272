// Process memory figures from the Linux file /proc/self/stat.

#ifndef BASE_PROC_STAT_H_
#define BASE_PROC_STAT_H_

#include <cstdint>

// Skips field_index blank-separated fields of /proc/self/stat, then scans
// the rest with the scanf format into the given pointers. False when the
// file cannot be opened (silently) or nothing scans (logged).
bool ReadProcStat(int field_index, const char* format, ...)
    __attribute__((format(scanf, 2, 3)));

// Virtual memory size in bytes, or -1.
int64_t GetProcessVirtualSize();
// Resident size in bytes (with three pages of slack), or -1.
int64_t GetProcessResidentSize();

#endif  // BASE_PROC_STAT_H_
