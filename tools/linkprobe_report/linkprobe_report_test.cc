/*
 * Runs the built linkprobe-report program in a child process and checks its exit status, its
 * merged standard output and error, and the stash file it leaves. Each test enters a private mount
 * namespace and mounts a scratch directory over kLogDirectory, so logs are written and stashed
 * there and not in the real directory. A test is skipped when no namespace can be entered.
 * WriteLog sets modification times, so time order and name order can differ.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "system/testing/private_mounts.h"
#include "tools/linkprobe_report/net_log_stash.h"

namespace linkprobe {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Lines(int first, int last) {
  std::string text;
  for (int i = first; i <= last; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

struct Outcome {
  int status;
  std::string output;
};

// Runs the program with `args`, its standard error and output captured.
Outcome RunProgram(std::vector<std::string> args) {
  args.insert(args.begin(), LINKPROBE_REPORT_PROGRAM);
  std::vector<char*> argv;
  // These pointers point into `args`, which stays alive until execv.
  for (std::string& a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) return {-1, ""};
  pid_t child = fork();
  if (child == 0) {
    dup2(out[1], 1);
    // Standard output and standard error share one pipe, so the messages appear in the order they
    // were written.
    dup2(out[1], 2);
    close(out[0]);
    execv(argv[0], argv.data());
    // Reached only when execv fails; _exit keeps the child from running the test process's exit
    // handlers.
    _exit(127);
  }
  // The parent closes its write end so that the read loop sees end of file once the child exits;
  // if it stayed open, the loop would never end.
  close(out[1]);
  Outcome run{-1, ""};
  char buf[4096];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof(buf))) > 0) run.output.append(buf, n);
  close(out[0]);
  // This is the raw wait status: 0 means a normal exit with code 0, and WEXITSTATUS gives any
  // other exit code.
  waitpid(child, &run.status, 0);
  return run;
}

// Each test gets an empty /var/log of its own, in a private mount namespace.
class LinkprobeReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!system_testing::EnterPrivateMountNamespace(&why)) {
      GTEST_SKIP() << "no private mount namespace (" << why << ")";
    }
    ASSERT_TRUE(system_testing::MountScratch(kLogDirectory, &why)) << why;
  }

  // Writes the log `name` with modification time `mtime` (seconds).
  static void WriteLog(const std::string& name, const std::string& text,
                       time_t mtime) {
    std::string path = std::string(kLogDirectory) + "/" + name;
    std::ofstream(path) << text;
    struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }

  static bool Exists(const std::string& path) {
    struct stat st;
    // Uses lstat, so a symbolic link counts as existing even when its target does not.
    return lstat(path.c_str(), &st) == 0;
  }
};

TEST_F(LinkprobeReportTest, StashesTheLastLinesOldestLogFirst) {
  // Name order differs from time order.
  WriteLog("net.a.log", Lines(7001, 12000), 2000);
  WriteLog("net.z.log", Lines(1, 7000), 1000);
  WriteLog("net.log", "", 1500);
  WriteLog("other.log", "not a network log\n", 3000);
  Outcome run = RunProgram({"--verbose"});
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.output, HasSubstr("InitLog(5)"));
  EXPECT_THAT(run.output, HasSubstr("INFO: net.log stashed."));
  EXPECT_EQ(Read(kStashFile), Lines(2001, 12000));
  struct stat st;
  ASSERT_EQ(stat(kStashFile, &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(LinkprobeReportTest, NamesAreReadAsThemselves) {
  WriteLog("net. secret .log", "blank\n", 1000);
  WriteLog("net.*.log", "star\n", 2000);
  // A shell would expand this name; no "pwned" file may appear in the working directory or the log
  // directory.
  WriteLog("net.$(touch pwned).log", "dollar\n", 3000);
  WriteLog("secret", "never stashed\n", 500);
  Outcome run = RunProgram({});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Read(kStashFile), "blank\nstar\ndollar\n");
  EXPECT_FALSE(Exists("pwned"));
  EXPECT_FALSE(Exists(std::string(kLogDirectory) + "/pwned"));
}

TEST_F(LinkprobeReportTest, LinksAreNotFollowed) {
  const std::string dir = kLogDirectory;
  WriteLog("target", "target\n", 1000);
  WriteLog("net.real.log", "real\n", 2000);
  ASSERT_EQ(symlink((dir + "/target").c_str(), (dir + "/net.link.log").c_str()), 0);
  ASSERT_EQ(mkfifo((dir + "/net.fifo.log").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((dir + "/net.dir.log").c_str(), 0700), 0);
  // The stash path starts as a link to target; it must end as a regular file, with target
  // unchanged.
  ASSERT_EQ(symlink((dir + "/target").c_str(), kStashFile), 0);
  Outcome run = RunProgram({});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Read(dir + "/target"), "target\n");
  struct stat st;
  ASSERT_EQ(lstat(kStashFile, &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(Read(kStashFile), "real\n");
}

TEST_F(LinkprobeReportTest, WithoutLogsTheOldStashIsKept) {
  std::ofstream(kStashFile) << "old stash\n";
  Outcome run = RunProgram({});
  EXPECT_EQ(run.status, 0);
  EXPECT_THAT(run.output, HasSubstr("ERROR: Unable to stash net.log."));
  // "Unable to stash" does not contain "stashed", so this check finds only the success message.
  EXPECT_THAT(run.output, Not(HasSubstr("stashed")));
  EXPECT_EQ(Read(kStashFile), "old stash\n");
}

TEST_F(LinkprobeReportTest, HelpPrintsTheSwitchesAndStashesNothing) {
  WriteLog("net.log", "line\n", 1000);
  const char help[] =
      "INFO: \nAvailable Switches:\n  --help\n    Show this help message.\n"
      "  --upload\n    Upload the diagnostics logs.\n";
  // In both orders help wins: exit 0, no InitLog output and no stash created.
  for (auto args : {std::vector<std::string>{"--help"},
                    std::vector<std::string>{"--upload", "--help"}}) {
    Outcome run = RunProgram(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(run.output, HasSubstr(help));
    EXPECT_THAT(run.output, Not(HasSubstr("InitLog")));
    EXPECT_FALSE(Exists(kStashFile));
  }
}

TEST_F(LinkprobeReportTest, UploadStashesThenFails) {
  WriteLog("net.log", "line\n", 1000);
  Outcome run = RunProgram({"--upload"});
  EXPECT_EQ(WEXITSTATUS(run.status), 1);
  EXPECT_THAT(run.output, HasSubstr("INFO: net.log stashed."));
  EXPECT_THAT(run.output, HasSubstr("ERROR: Uploading the diagnostics logs is not supported."));
  EXPECT_EQ(Read(kStashFile), "line\n");
}

}  // namespace
}  // namespace linkprobe
