/*
 * Checks the memory getters on the running process, the pid read from field 0, and the two log
 * lines produced when the field index runs past the end of the line.
 */
#include "base/proc_stat.h"

#include <unistd.h>

#include "gtest/gtest.h"

namespace {

TEST(ProcStatTest, ReadsMemoryFigures) {
  const int64_t virtual_size = GetProcessVirtualSize();
  const int64_t resident = GetProcessResidentSize();
  EXPECT_GT(virtual_size, 0);
  // The resident figure includes three pages of slack, so it must exceed three pages.
  EXPECT_GT(resident, 3 * sysconf(_SC_PAGESIZE));
  int pid = 0;
  ASSERT_TRUE(ReadProcStat(0, "%d", &pid));
  EXPECT_EQ(getpid(), pid);
}

TEST(ProcStatTest, FieldsBeyondTheEndAreLogged) {
  long long value = 0;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(ReadProcStat(500, "%lld", &value));
  EXPECT_EQ(
      "ERROR: /proc/self/stat error reading junk field\n"
      "ERROR: /proc/self/stat error reading field 500\n",
      testing::internal::GetCapturedStderr());
}

}  // namespace
