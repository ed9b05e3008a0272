/* Boot-event marks: each mark is written to the kernel's boot-stage file and
 * stamped with snapshots of the uptime and of the root disk's statistics,
 * appended to "<dir>/uptime-<event>" and "<dir>/disk-<event>" (the event
 * name cut to 63 bytes). Every failure silently skips that part of a mark.
 *
 * The setters keep the pointer they are given (the caller keeps the string
 * alive) and change plain globals: set them before marking, from one thread.
 */
#ifndef SYSTEM_STARTMARK_STARTMARK_H_
#define SYSTEM_STARTMARK_STARTMARK_H_

#define STARTMARK_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* Records the event `event_name`. A name containing '/' gets no snapshots. */
STARTMARK_EXPORT void startmark_log(const char *event_name);

/* Output directory of the snapshots; null restores "/tmp". */
STARTMARK_EXPORT void startmark_set_output_directory_for_test(const char *dir);

/* Uptime file; null restores "/proc/uptime". */
STARTMARK_EXPORT void startmark_set_uptime_file_name_for_test(const char *file);

/* Disk statistics file; null restores the lookup of the root device. */
STARTMARK_EXPORT void startmark_set_disk_file_name_for_test(const char *file);

#ifdef __cplusplus
}
#endif

#endif /* SYSTEM_STARTMARK_STARTMARK_H_ */
