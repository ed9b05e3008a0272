// Stand-in root-device lookup: the device of "/" found through
// /sys/dev/block/MAJOR:MINOR/uevent, unless a test scripted the answer.
#include "sysvol.h"

#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <string>

namespace {

// Set by sysvol_answer_for_test; scripted_null separates a null answer (-1) from an empty path.
bool scripted = false;
std::string scripted_path;
bool scripted_null = false;

// Copies the terminating NUL as well, so size must be at least length + 1: "/dev/vda1" needs 10;
// on -1 the output is left untouched.
int Answer(const std::string& path, char* out, size_t size) {
  if (path.size() + 1 > size) return -1;
  memcpy(out, path.c_str(), path.size() + 1);
  return 0;
}

}  // namespace

extern "C" {

int sysvol(char* path, size_t size, bool full, bool strip_partition) {
  (void)full;
  (void)strip_partition;
  // A scripted answer skips the lookup entirely.
  if (scripted) return scripted_null ? -1 : Answer(scripted_path, path, size);
  struct stat st;
  if (stat("/", &st) != 0) return -1;
  char uevent[64];
  snprintf(uevent, sizeof(uevent), "/sys/dev/block/%u:%u/uevent",
           major(st.st_dev), minor(st.st_dev));
  FILE* f = fopen(uevent, "r");
  if (!f) return -1;
  char line[256];
  int result = -1;
  // Only the first DEVNAME= line counts; a file without one gives -1.
  while (fgets(line, sizeof(line), f)) {
    if (strncmp(line, "DEVNAME=", 8) != 0) continue;
    std::string name(line + 8);
    while (!name.empty() && name.back() == '\n') name.pop_back();
    result = Answer("/dev/" + name, path, size);
    break;
  }
  fclose(f);
  return result;
}

// A false scripted_answer brings back the real lookup, whatever path says.
void sysvol_answer_for_test(const char* path, bool scripted_answer) {
  scripted = scripted_answer;
  scripted_null = path == nullptr;
  scripted_path = path ? path : "";
}

}  // extern "C"
