/*
 * Tests startmark_log by pointing its output directory, uptime file and disk file at a fresh
 * mkdtemp tree, then checking which files appear and what they hold. The setters keep the pointers
 * they are given, so the fixture's strings must outlive every mark, and TearDown restores the
 * defaults before removing the tree. StartmarkSystemTest instead runs in a private mount namespace
 * with scratch mounts over /tmp, the debug file system and /sys/class/block. That lets the default
 * paths and the kernel mark file be exercised without touching the real system.
 */
#include "system/startmark/startmark.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "sysvol.h"
#include "system/testing/private_mounts.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A missing file gives an empty string.
std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void Write(const std::string& path, const std::string& text) {
  std::ofstream(path) << text;
}

// Returns the names sorted and skips every name starting with a dot, including "." and ".."; a
// directory that cannot be opened gives an empty list.
std::vector<std::string> List(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (!d) return names;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] != '.') names.push_back(e->d_name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

class StartmarkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so the buffer must be writable.
    char root[] = "/tmp/startmark_test.XXXXXX";
    ASSERT_NE(mkdtemp(root), nullptr);
    root_ = root;
    out_ = root_ + "/out";
    uptime_ = root_ + "/uptime";
    disk_ = root_ + "/disk";
    ASSERT_EQ(mkdir(out_.c_str(), 0755), 0);
    Write(uptime_, "12.34 56.78\n");
    Write(disk_, "1 2 3 4\n");
    // The setters store pointers into the member strings, which stay unchanged until TearDown.
    startmark_set_output_directory_for_test(out_.c_str());
    startmark_set_uptime_file_name_for_test(uptime_.c_str());
    startmark_set_disk_file_name_for_test(disk_.c_str());
  }

  void TearDown() override {
    startmark_set_output_directory_for_test(nullptr);
    startmark_set_uptime_file_name_for_test(nullptr);
    startmark_set_disk_file_name_for_test(nullptr);
    sysvol_answer_for_test(nullptr, false);
    // The path is single-quoted for the shell; a mkdtemp name contains no quote.
    std::string command = "rm -rf '" + root_ + "'";
    ASSERT_EQ(system(command.c_str()), 0);
  }

  std::string root_, out_, uptime_, disk_;
};

TEST_F(StartmarkTest, EachMarkAppendsBothSnapshots) {
  // With a zero umask the file mode is exactly the 0644 passed to open.
  mode_t old_mask = umask(0);
  startmark_log("boot-start");
  umask(old_mask);
  EXPECT_THAT(List(out_), ElementsAre("disk-boot-start", "uptime-boot-start"));
  EXPECT_EQ(Read(out_ + "/uptime-boot-start"), "12.34 56.78\n");
  Write(uptime_, "13.00 57.00\n");
  // The second mark appends to the file rather than replacing it.
  startmark_log("boot-start");
  EXPECT_EQ(Read(out_ + "/uptime-boot-start"), "12.34 56.78\n13.00 57.00\n");
  EXPECT_EQ(Read(out_ + "/disk-boot-start"), "1 2 3 4\n1 2 3 4\n");
  struct stat st;
  ASSERT_EQ(stat((out_ + "/uptime-boot-start").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(StartmarkTest, CopiesInputsLongerThanOneChunk) {
  std::string big;
  // The numbers 0 to 299 with spaces come to 20 + 270 + 800 = 1090 bytes, more than four 256-byte
  // copy chunks.
  for (int i = 0; i < 300; ++i) big += std::to_string(i) + " ";
  Write(disk_, big);
  startmark_log("big");
  EXPECT_EQ(Read(out_ + "/disk-big"), big);
}

TEST_F(StartmarkTest, LongNamesAreCutTo63Bytes) {
  // The "%.*s" in the path keeps 63 of the 100 bytes.
  std::string name(100, 'n');
  startmark_log(name.c_str());
  std::string cut(63, 'n');
  EXPECT_THAT(List(out_), ElementsAre("disk-" + cut, "uptime-" + cut));
}

TEST_F(StartmarkTest, MissingInputsSkipTheirSnapshot) {
  // The setters keep the pointers: the strings must outlive the marks.
  const std::string missing = root_ + "/missing", none = root_ + "/none";
  startmark_set_disk_file_name_for_test(missing.c_str());
  startmark_set_uptime_file_name_for_test(missing.c_str());
  startmark_log("e");
  EXPECT_THAT(List(out_), IsEmpty());
  // No output directory: nothing is written, nothing ends.
  startmark_set_uptime_file_name_for_test(uptime_.c_str());
  startmark_set_output_directory_for_test(none.c_str());
  startmark_log("e");
  // A directory of 5000 bytes cannot fit in the 4096-byte path buffer, so the mark skips opening
  // anything.
  std::string long_dir(5000, 'd');
  startmark_set_output_directory_for_test(long_dir.c_str());
  startmark_log("e");
  // Nothing was created anywhere in the tree.
  EXPECT_THAT(List(root_), ElementsAre("disk", "out", "uptime"));
}

TEST_F(StartmarkTest, NamesThatLeaveTheDirectoryWriteNothing) {
  ASSERT_EQ(mkdir((out_ + "/uptime-x").c_str(), 0755), 0);
  // Without the '/' check the uptime path would be out/uptime-x/../../escaped, which is
  // root/escaped; the directory made above shows nothing was written through it either.
  startmark_log("x/../../escaped");
  EXPECT_THAT(List(out_), ElementsAre("uptime-x"));
  EXPECT_THAT(List(out_ + "/uptime-x"), IsEmpty());
  EXPECT_THAT(List(root_), ElementsAre("disk", "out", "uptime"));
}

TEST_F(StartmarkTest, OnlyRegularFilesOfOursAreAppendedTo) {
  std::string target = root_ + "/target";
  Write(target, "kept\n");
  ASSERT_EQ(symlink(target.c_str(), (out_ + "/uptime-e").c_str()), 0);
  // The symbolic link fails O_NOFOLLOW; the FIFO fails the nonblocking open or the regular-file
  // check, so the mark does not hang.
  ASSERT_EQ(mkfifo((out_ + "/disk-e").c_str(), 0666), 0);
  startmark_log("e");
  EXPECT_EQ(Read(target), "kept\n");
  // Nor is a file with a second name, which may lie anywhere.
  ASSERT_EQ(link(target.c_str(), (out_ + "/uptime-g").c_str()), 0);
  // The second name raises the link count to 2, so the file is refused.
  startmark_log("g");
  EXPECT_EQ(Read(target), "kept\n");
  // A file someone else owns is left alone too.
  Write(out_ + "/uptime-f", "theirs\n");
  // Only root can give the file to another owner.
  if (geteuid() == 0) {
    ASSERT_EQ(chown((out_ + "/uptime-f").c_str(), 12345, 12345), 0);
    startmark_log("f");
    EXPECT_EQ(Read(out_ + "/uptime-f"), "theirs\n");
  }
}

// Marks with the default output directory and input files, and the kernel
// mark file, in a private mount namespace with scratch /tmp, debug file
// system and block-device class directory.
class StartmarkSystemTest : public StartmarkTest {
 protected:
  void SetUp() override {
    std::string why;
    if (!system_testing::EnterPrivateMountNamespace(&why)) {
      // Without a private namespace the scratch mounts would cover the real directories, so the
      // test is skipped.
      GTEST_SKIP() << "no private mount namespace (" << why << ")";
    }
    for (const char* dir : {"/tmp", "/sys/kernel/debug", "/sys/class/block"}) {
      ASSERT_TRUE(system_testing::MountScratch(dir, &why)) << why;
    }
    ASSERT_EQ(mkdir("/sys/kernel/debug/bootstage", 0755), 0);
    Write("/sys/kernel/debug/bootstage/mark", "");
    // vdz is a disk with partition vdz1, linked as in sysfs; the stat file
    // above vdz must never be read.
    ASSERT_EQ(mkdir("/sys/class/block/vdz", 0755), 0);
    ASSERT_EQ(mkdir("/sys/class/block/vdz/vdz1", 0755), 0);
    Write("/sys/class/block/vdz/stat", "disk stat\n");
    Write("/sys/class/block/vdz/vdz1/stat", "partition stat\n");
    Write("/sys/class/block/vdz/vdz1/partition", "1\n");
    // The partition's path vdz1/../stat must resolve through the link to vdz/stat; reading this
    // file would mean ".." was applied to the name itself.
    Write("/sys/class/block/stat", "wrong\n");
    ASSERT_EQ(symlink("vdz/vdz1", "/sys/class/block/vdz1"), 0);
    StartmarkTest::SetUp();
  }

  void TearDown() override {
    // A skipped SetUp never created the tree, so there is nothing to remove.
    if (!IsSkipped()) StartmarkTest::TearDown();
  }
};

TEST_F(StartmarkSystemTest, KernelMarkGetsTheWholeName) {
  std::string name(100, 'k');
  startmark_log(name.c_str());
  // The kernel mark gets all 100 bytes; only file names are cut to 63.
  EXPECT_EQ(Read("/sys/kernel/debug/bootstage/mark"), name);
}

TEST_F(StartmarkSystemTest, KernelMarkIsNotWrittenThroughALink) {
  const char mark[] = "/sys/kernel/debug/bootstage/mark";
  const std::string target = root_ + "/target";
  Write(target, "kept\n");
  ASSERT_EQ(unlink(mark), 0);
  // The mark file is opened with O_NOFOLLOW, so the link's target stays untouched.
  ASSERT_EQ(symlink(target.c_str(), mark), 0);
  startmark_log("linked");
  EXPECT_EQ(Read(target), "kept\n");
}

TEST_F(StartmarkSystemTest, NullSettersRestoreTheDefaults) {
  startmark_set_output_directory_for_test(nullptr);
  startmark_set_uptime_file_name_for_test(nullptr);
  startmark_set_disk_file_name_for_test(nullptr);
  // With the defaults in place the snapshots go to the scratch /tmp, and the partition vdz1 leads
  // to its disk's statistics.
  sysvol_answer_for_test("/dev/vdz1", true);
  startmark_log("boot-start");
  std::string uptime = Read("/tmp/uptime-boot-start");
  EXPECT_THAT(uptime, ::testing::MatchesRegex("[0-9.]+ [0-9.]+\n"));
  EXPECT_EQ(Read("/tmp/disk-boot-start"), "disk stat\n");
}

TEST_F(StartmarkSystemTest, DiskStatisticsOfPartitionAndWholeDisk) {
  startmark_set_disk_file_name_for_test(nullptr);
  // For partition vdz1 the path goes one level up to vdz/stat, while the whole disk vdz has no
  // partition file and reads its own stat.
  sysvol_answer_for_test("/dev/vdz1", true);
  startmark_log("part");
  sysvol_answer_for_test("/dev/vdz", true);
  startmark_log("disk");
  // With no device answered the disk lookup fails, so "none" gets only its uptime snapshot.
  sysvol_answer_for_test(nullptr, true);
  startmark_log("none");
  EXPECT_EQ(Read(out_ + "/disk-part"), "disk stat\n");
  EXPECT_EQ(Read(out_ + "/disk-disk"), "disk stat\n");
  EXPECT_THAT(List(out_), ElementsAre("disk-disk", "disk-part", "uptime-disk",
                                      "uptime-none", "uptime-part"));
}

}  // namespace
