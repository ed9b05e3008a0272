/*
 * Reads the process's own stat line from procfs into memory, walks past a given number of
 * blank-separated fields and scans the remainder with a caller-supplied scanf format. The two
 * memory getters call it with fixed field indices and turn any failure into -1.
 */
#include "base/proc_stat.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "base/logging.h"

bool ReadProcStat(int field_index, const char* format, ...) {
  FILE* file = fopen("/proc/self/stat", "r");
  if (file == nullptr) return false;
  const int fd = fileno(file);
  // Asserts that the descriptor behind the fresh FILE is at the start of the file before it is
  // read with raw read calls.
  CHECK_EQ(0, lseek(fd, 0, 1));
  std::string data;
  char chunk[4096];
  while (true) {
    const ssize_t n = read(fd, chunk, sizeof(chunk));
    if (n <= 0) break;
    data.append(chunk, n);
    // A short read whose last byte is a newline means the whole line has arrived, so the loop
    // stops without another read.
    if (n < static_cast<ssize_t>(sizeof(chunk)) && chunk[n - 1] == '\n') break;
  }
  fclose(file);

  size_t pos = 0;
  // Each pass skips leading blanks and then one field, leaving pos on the blank after it, which
  // the numeric scanf conversions skip. Index 0 scans from the first field.
  for (int field = 0; field < field_index; ++field) {
    while (pos < data.size() && data[pos] == ' ') ++pos;
    while (pos < data.size() && data[pos] != ' ') ++pos;
    // Running off the end is logged but not returned. The scan then sees an empty string and
    // returns EOF, and the second log line reports the failure.
    if (pos >= data.size()) {
      LOG(ERROR) << "/proc/self/stat error reading junk field";
      break;
    }
  }
  va_list ap;
  va_start(ap, format);
  const int scanned = vsscanf(data.c_str() + pos, format, ap);
  va_end(ap);
  if (scanned <= 0) {
    LOG(ERROR) << "/proc/self/stat error reading field " << field_index;
    return false;
  }
  return true;
}

int64_t GetProcessVirtualSize() {
  long long value;
  if (!ReadProcStat(22, "%lld", &value)) return -1;
  return value;
}

int64_t GetProcessResidentSize() {
  long long pages;
  if (!ReadProcStat(23, "%lld", &pages)) return -1;
  // The page count plus three pages of slack is converted to bytes with the system page size.
  return (pages + 3) * sysconf(_SC_PAGESIZE);
}
