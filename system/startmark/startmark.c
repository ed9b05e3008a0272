#include "system/startmark/startmark.h"

#include <fcntl.h>
#include <libgen.h>
#include <stdbool.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sysvol.h"

#define PATH_BUFFER_SIZE 4096
#define COPY_CHUNK_SIZE 256
#define EVENT_NAME_IN_PATH 63

static const char kDefaultOutputDirectory[] = "/tmp";
static const char kDefaultUptimeFileName[] = "/proc/uptime";
static const char kKernelMarkFile[] = "/sys/kernel/debug/bootstage/mark";

static const char *output_directory = kDefaultOutputDirectory;
static const char *uptime_file_name = kDefaultUptimeFileName;
static const char *disk_file_name = NULL;

/* Opens the snapshot file at `path` for appending, or returns -1. It is
 * never reached through a symbolic link and must be a regular file of ours
 * with no other name (a hard link would append to the file it names): the
 * default directory is world-writable. */
static int open_output(const char *path) {
  int fd = openat(AT_FDCWD, path,
                  O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK |
                      O_CLOEXEC,
                  0644);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
      st.st_uid != geteuid()) {
    close(fd);
    return -1;
  }
  return fd;
}

/* Appends the current content of `input` to the `kind` file of the event. */
static void append_logdata(const char *input, const char *kind,
                           const char *event_name) {
  if (input == NULL || kind == NULL || event_name == NULL) return;
  int in = open(input, O_RDONLY | O_CLOEXEC);
  if (in < 0) return;
  char path[PATH_BUFFER_SIZE];
  int length = snprintf(path, sizeof(path), "%s/%s-%.*s", output_directory,
                        kind, EVENT_NAME_IN_PATH, event_name);
  int out = length >= 0 && length < PATH_BUFFER_SIZE ? open_output(path) : -1;
  if (out < 0) {
    close(in);
    return;
  }
  char chunk[COPY_CHUNK_SIZE];
  ssize_t n;
  while ((n = read(in, chunk, sizeof(chunk))) > 0) {
    if (write(out, chunk, n) != n) break;
  }
  close(out);
  close(in);
}

/* Formats into `path` the statistics file of the root device's disk;
 * false when the device is unknown or the path does not fit. */
static bool find_disk_file(char *path, size_t size) {
  char device[PATH_BUFFER_SIZE];
  if (sysvol(device, sizeof(device), true, false) < 0) return false;
  device[sizeof(device) - 1] = '\0';
  const char *name = basename(device);
  if (name == NULL) return false;
  /* Only a partition's directory has its disk's statistics one level up;
   * a whole disk has them in its own directory. */
  char partition[PATH_BUFFER_SIZE];
  int length = snprintf(partition, sizeof(partition),
                        "/sys/class/block/%s/partition", name);
  bool is_partition = length >= 0 && length < PATH_BUFFER_SIZE &&
                      access(partition, F_OK) == 0;
  length = snprintf(path, size,
                    is_partition ? "/sys/class/block/%s/../stat"
                                 : "/sys/class/block/%s/stat",
                    name);
  return length >= 0 && (size_t)length < size;
}

void startmark_log(const char *event_name) {
  if (event_name == NULL) return;
  int mark = open(kKernelMarkFile, O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (mark >= 0) {
    ssize_t ignored = write(mark, event_name, strlen(event_name));
    (void)ignored;
    close(mark);
  }
  /* The name becomes part of a file name: it must not leave the directory. */
  if (strchr(event_name, '/') != NULL) return;

  append_logdata(uptime_file_name, "uptime", event_name);

  char disk_path[PATH_BUFFER_SIZE];
  const char *disk_file = disk_file_name;
  if (disk_file == NULL && find_disk_file(disk_path, sizeof(disk_path))) {
    disk_file = disk_path;
  }
  append_logdata(disk_file, "disk", event_name);
}

void startmark_set_output_directory_for_test(const char *dir) {
  output_directory = dir ? dir : kDefaultOutputDirectory;
}

void startmark_set_uptime_file_name_for_test(const char *file) {
  uptime_file_name = file ? file : kDefaultUptimeFileName;
}

void startmark_set_disk_file_name_for_test(const char *file) {
  disk_file_name = file;
}
