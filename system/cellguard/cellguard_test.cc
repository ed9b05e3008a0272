/*
 * Tests the Cellguard wrapper against a recording jail library: each test drives a Cellguard and
 * then compares the recorder's list of library calls, such as "new()" or "destroy(j1)", with the
 * exact sequence expected. Scripted results from SetResult make chosen library calls fail. Run
 * calls really fork and exec the program, so tests wait on real children and talk to them through
 * real pipes. The later tests check that the composite operations go through the overridable Run
 * and Destroy, and that GetInstance builds one lazy singleton per AtExitManager.
 */
#include "system/cellguard/cellguard.h"

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "cellguard_recorder.h"
#include "gmock/gmock.h"
#include "groundwork/at_exit.h"
#include "groundwork/lazy_instance.h"
#include "groundwork/thread_restrictions.h"
#include "gtest/gtest.h"

namespace hearthos {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Builds the mutable argv vector the wrapper takes; a nullptr in the list stays as a terminating
// entry, and Args({}) gives an empty vector.
std::vector<char*> Args(std::initializer_list<const char*> words) {
  std::vector<char*> args;
  for (const char* w : words) args.push_back(const_cast<char*>(w));
  return args;
}

class CellguardTest : public ::testing::Test {
 protected:
  // Clears recorded calls and scripted results and restarts jail ids at 1, so the first New of
  // every test is recorded as j1.
  void SetUp() override { cellguard_recorder::Reset(); }

  // Each test gets its own exit manager, so a singleton created during a test is released when the
  // fixture is torn down.
  base::AtExitManager exit_manager_;
  Cellguard guard_;
};

// DropRoot expands to change_user, change_group and no_new_privs in that order, UseSeccompFilter
// to two calls, and the capability mask is recorded in hex.
TEST_F(CellguardTest, EachOperationMakesItsJailCalls) {
  cellguard* jail = guard_.New();
  ASSERT_NE(jail, nullptr);
  EXPECT_TRUE(guard_.DropRoot(jail, "nobody", "nogroup"));
  guard_.UseSeccompFilter(jail, "/etc/filter.policy");
  guard_.UseCapabilities(jail, 0x1234567890ULL);
  guard_.Enter(jail);
  guard_.Destroy(jail);
  EXPECT_THAT(cellguard_recorder::Calls(),
              ElementsAre("new()", "change_user(j1, nobody)",
                          "change_group(j1, nogroup)", "no_new_privs(j1)",
                          "use_seccomp_filter(j1)",
                          "parse_seccomp_filters(j1, /etc/filter.policy)",
                          "use_caps(j1, 0x1234567890)", "enter(j1)",
                          "destroy(j1)"));
}

// With change_user at -1 nothing after it is called; on the second try change_user passes,
// change_group's -22 fails, and no_new_privs is never recorded.
TEST_F(CellguardTest, DropRootStopsAfterAFailedUserChange) {
  cellguard* jail = guard_.New();
  cellguard_recorder::SetResult("change_user", -1);
  EXPECT_FALSE(guard_.DropRoot(jail, "nobody", "nogroup"));
  cellguard_recorder::SetResult("change_user", 0);
  cellguard_recorder::SetResult("change_group", -22);
  EXPECT_FALSE(guard_.DropRoot(jail, "nobody", "nogroup"));
  guard_.Destroy(jail);
  EXPECT_THAT(cellguard_recorder::Calls(),
              ElementsAre("new()", "change_user(j1, nobody)",
                          "change_user(j1, nobody)", "change_group(j1, nogroup)",
                          "destroy(j1)"));
}

// Status is in waitpid form, hence WIFEXITED and WEXITSTATUS; the recorded argv shows no
// terminator because the recorder stops at the first null.
TEST_F(CellguardTest, RunSyncWaitsForTheChild) {
  cellguard* jail = guard_.New();
  int32_t status = -1;
  EXPECT_TRUE(guard_.RunSync(jail, Args({"/bin/true", nullptr}), &status));
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // Without the terminating null the wrapper adds it.
  EXPECT_TRUE(guard_.RunSync(jail, Args({"/bin/false"}), &status));
  // /bin/false exits with code 1.
  EXPECT_EQ(WEXITSTATUS(status), 1);
  guard_.Destroy(jail);
  EXPECT_THAT(cellguard_recorder::Calls(),
              ElementsAre("new()", "run_pid(j1, /bin/true, [/bin/true])",
                          "run_pid(j1, /bin/false, [/bin/false])", "destroy(j1)"));
}

// run_pid scripted to -2 means the recorder never forks, so RunSync must return false without
// waiting and leave status at 12345.
TEST_F(CellguardTest, RunSyncOfAProgramThatDoesNotStartDoesNotWait) {
  cellguard* jail = guard_.New();
  cellguard_recorder::SetResult("run_pid", -2);
  int32_t status = 12345;
  EXPECT_FALSE(guard_.RunSync(jail, Args({"/bin/true", nullptr}), &status));
  EXPECT_EQ(status, 12345);
  guard_.Destroy(jail);
}

// Both an empty vector and one holding only the terminator are refused before the library is
// reached, so only new and destroy are recorded.
TEST_F(CellguardTest, EmptyArgumentListsAreRefused) {
  cellguard* jail = guard_.New();
  int32_t pid = 0, in = 0, out = 0, err = 0;
  for (const std::vector<char*>& args : {Args({}), Args({nullptr})}) {
    EXPECT_FALSE(guard_.Run(jail, args, &pid));
    EXPECT_FALSE(guard_.RunSync(jail, args, &pid));
    EXPECT_FALSE(guard_.RunPipe(jail, args, &pid, &in));
    EXPECT_FALSE(guard_.RunPipes(jail, args, &pid, &in, &out, &err));
  }
  guard_.Destroy(jail);
  EXPECT_THAT(cellguard_recorder::Calls(), ElementsAre("new()", "destroy(j1)"));
}

// Reads until end of file or a read error; end of file comes only once every write end, the
// child's and the parent's, is closed.
std::string ReadAll(int fd) {
  std::string text;
  char buf[256];
  ssize_t n;
  while ((n = read(fd, buf, sizeof(buf))) > 0) text.append(buf, n);
  return text;
}

// The jail is destroyed right after the child starts, yet the child and its three pipes stay
// usable.
TEST_F(CellguardTest, RunPipesConnectsAllThreeDescriptors) {
  cellguard* jail = guard_.New();
  int32_t pid = -1, in = -1, out = -1, err = -1;
  ASSERT_TRUE(guard_.RunPipesAndDestroy(jail, Args({"/bin/cat", nullptr}), &pid,
                                        &in, &out, &err));
  ASSERT_EQ(write(in, "through the jail", 16), 16);
  // Closing stdin gives cat end of file, so it exits and its stdout then reaches end of file.
  close(in);
  EXPECT_EQ(ReadAll(out), "through the jail");
  EXPECT_EQ(ReadAll(err), "");
  int status;
  // Reaps the child; a status of 0 means a normal exit with code 0.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_EQ(status, 0);
  close(out);
  close(err);
  EXPECT_THAT(cellguard_recorder::Calls(),
              ElementsAre("new()", "run_pid_pipes(j1, /bin/cat, [/bin/cat])",
                          "destroy(j1)"));
}

// The shell reads one line and exits 0 only if that line is "ok", so a zero status proves the
// write reached its stdin.
TEST_F(CellguardTest, RunPipeGivesTheChildsInput) {
  cellguard* jail = guard_.New();
  int32_t pid = -1, in = -1;
  ASSERT_TRUE(guard_.RunPipeAndDestroy(
      jail, Args({"/bin/sh", "-c", "read line; test \"$line\" = ok", nullptr}),
      &pid, &in));
  ASSERT_EQ(write(in, "ok\n", 3), 3);
  close(in);
  int status;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_EQ(status, 0);
}

// Every run call is scripted to fail, yet each AndDestroy variant still destroys its jail; the ids
// j1 to j4 show one fresh jail per call, and RunSync goes through run_pid like Run.
TEST_F(CellguardTest, AndDestroyVariantsDestroyAlsoOnFailure) {
  const char* run_calls[] = {"run_pid", "run_pid_pipe", "run_pid_pipes"};
  for (const char* call : run_calls) cellguard_recorder::SetResult(call, -1);
  int32_t pid, in, out, err;
  EXPECT_FALSE(guard_.RunAndDestroy(guard_.New(), Args({"/bin/true"}), &pid));
  EXPECT_FALSE(guard_.RunSyncAndDestroy(guard_.New(), Args({"/bin/true"}), &pid));
  EXPECT_FALSE(guard_.RunPipeAndDestroy(guard_.New(), Args({"/bin/true"}), &pid, &in));
  EXPECT_FALSE(guard_.RunPipesAndDestroy(guard_.New(), Args({"/bin/true"}), &pid,
                                         &in, &out, &err));
  EXPECT_THAT(cellguard_recorder::Calls(),
              ElementsAre("new()", "run_pid(j1, /bin/true, [/bin/true])", "destroy(j1)",
                          "new()", "run_pid(j2, /bin/true, [/bin/true])", "destroy(j2)",
                          "new()", "run_pid_pipe(j3, /bin/true, [/bin/true])", "destroy(j3)",
                          "new()", "run_pid_pipes(j4, /bin/true, [/bin/true])",
                          "destroy(j4)"));
}

// Overrides Run and Destroy and records what the composite operations call.
class OverridingCellguard : public Cellguard {
 public:
  // Records the program name and reports given_pid as the started child.
  bool Run(cellguard*, std::vector<char*> args, int32_t* pid) override {
    calls.push_back(std::string("Run ") + args[0]);
    *pid = given_pid;
    return run_result;
  }
  void Destroy(cellguard*) override { calls.push_back("Destroy"); }

  std::vector<std::string> calls;
  bool run_result = true;
  int32_t given_pid = getpid();  // a child we can never wait for
};

// RunSync and the AndDestroy variants call the overridden Run and Destroy; the pipe variants
// record no Run but still call the overridden Destroy, even when the library fails.
TEST_F(CellguardTest, CompositeOperationsHonourOverrides) {
  OverridingCellguard guard;
  Cellguard* base = &guard;
  int32_t pid, in, out, err, status;
  // waitpid of our own id fails, so RunSync reports false after Run.
  EXPECT_FALSE(base->RunSync(nullptr, Args({"/a"}), &status));
  EXPECT_TRUE(base->RunAndDestroy(nullptr, Args({"/b"}), &pid));
  // Destroy is still called although the wait after Run fails.
  EXPECT_FALSE(base->RunSyncAndDestroy(nullptr, Args({"/c"}), &status));
  guard.run_result = false;
  EXPECT_FALSE(base->RunAndDestroy(nullptr, Args({"/d"}), &pid));
  cellguard_recorder::SetResult("run_pid_pipe", -1);
  cellguard_recorder::SetResult("run_pid_pipes", -1);
  EXPECT_FALSE(base->RunPipeAndDestroy(nullptr, Args({"/e"}), &pid, &in));
  EXPECT_FALSE(base->RunPipesAndDestroy(nullptr, Args({"/f"}), &pid, &in, &out, &err));
  EXPECT_THAT(guard.calls, ElementsAre("Run /a", "Run /b", "Destroy", "Run /c",
                                       "Destroy", "Run /d", "Destroy", "Destroy",
                                       "Destroy"));
}

// Pids -1 and 0 would make waitpid wait for any child or for the process group, so the wrapper
// must refuse them itself.
TEST_F(CellguardTest, RunSyncWithoutAChildIdFails) {
  OverridingCellguard guard;
  int32_t status = 12345;
  // The no-id value the wrapper starts from, and 0 ("our process group").
  for (int32_t pid : {-1, 0}) {
    guard.given_pid = pid;
    EXPECT_FALSE(guard.RunSync(nullptr, Args({"/a"}), &status)) << pid;
  }
  // Nor is a child of someone else's taken instead.
  const pid_t other = fork();
  // The unrelated child exits with 7 at once, so a wait for any child would reap it.
  if (other == 0) _exit(7);
  ASSERT_GT(other, 0);
  for (int32_t pid : {-1, 0}) {
    guard.given_pid = pid;
    EXPECT_FALSE(guard.RunSync(nullptr, Args({"/a"}), &status)) << pid;
  }
  EXPECT_EQ(status, 12345);
  int other_status;
  // The child can still be reaped with its code 7, so the refused RunSync calls did not take it.
  ASSERT_EQ(waitpid(other, &other_status, 0), other);
  EXPECT_EQ(WEXITSTATUS(other_status), 7);
}

// Eight threads race on GetInstance; all must get the same pointer, exactly one lazy instance must
// be completed, and no thread-restriction assert may fail.
TEST_F(CellguardTest, OneInstanceAcrossThreads) {
  int failed_before = base::ThreadRestrictions::FailedAssertsForTest();
  int created_before = base::internal::LazyInstancesCompletedForTest();
  std::vector<Cellguard*> seen(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&seen, i] { seen[i] = Cellguard::GetInstance(); });
  }
  for (std::thread& t : threads) t.join();
  ASSERT_NE(seen[0], nullptr);
  EXPECT_THAT(seen, ElementsAreArray(std::vector<Cellguard*>(8, seen[0])));
  EXPECT_EQ(Cellguard::GetInstance(), seen[0]);
  EXPECT_EQ(base::internal::LazyInstancesCompletedForTest(), created_before + 1);
  EXPECT_EQ(base::ThreadRestrictions::FailedAssertsForTest(), failed_before);
}

// With singletons disallowed GetInstance still returns the instance, but it counts one failed
// assert.
TEST_F(CellguardTest, GetInstanceAssertsSingletonsAllowed) {
  int failed_before = base::ThreadRestrictions::FailedAssertsForTest();
  base::ThreadRestrictions::SetSingletonAllowedForTest(false);
  Cellguard* instance = Cellguard::GetInstance();
  base::ThreadRestrictions::SetSingletonAllowedForTest(true);
  EXPECT_NE(instance, nullptr);
  EXPECT_EQ(base::ThreadRestrictions::FailedAssertsForTest(), failed_before + 1);
}

// This test has no fixture so that it controls both exit managers: when the first one goes out of
// scope it releases the instance, and the next GetInstance completes a second lazy instance.
TEST(CellguardExitTest, ExitProcessingReleasesTheInstance) {
  int created_before;
  {
    base::AtExitManager exit_manager;
    Cellguard::GetInstance();
    created_before = base::internal::LazyInstancesCompletedForTest();
  }
  base::AtExitManager exit_manager;
  EXPECT_NE(Cellguard::GetInstance(), nullptr);
  EXPECT_EQ(base::internal::LazyInstancesCompletedForTest(), created_before + 1);
}

}  // namespace
}  // namespace hearthos
