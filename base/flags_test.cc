/*
 * Tests the flag parser against flags defined here and the shared registry's v, tmpdir, help and
 * helpshort. It covers dash counts, base-0 and saturating integers, bool and string forms,
 * stopping at the first non-flag, argv compaction, fatal bad options, help exits and the grouped
 * usage text. The fixture restores every flag it touches, because flags are process-wide and the
 * tests share them.
 */
#include "base/flags.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

DEFINE_bool(flags_test_switch, false, "a switch");
DEFINE_string(flags_test_name, "/tmp/", "a name");
DEFINE_int64(flags_test_count, 5, "a count");
DEFINE_double(flags_test_ratio, 0.5, "a ratio");

namespace {

using ::testing::ExitedWithCode;

// Runs SetFlags over "prog" and args; returns what is left of argv.
std::vector<std::string> Parse(std::vector<std::string> args,
                               bool remove_flags = false) {
  args.insert(args.begin(), "prog");
  // The pointers alias the strings in args, which outlive the SetFlags call, and a null entry ends
  // the array as in a real argv.
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(&arg[0]);
  argv.push_back(nullptr);
  int argc = static_cast<int>(args.size());
  char** argv_ptr = argv.data();
  SetFlags(&argc, &argv_ptr, remove_flags);
  return std::vector<std::string>(argv_ptr, argv_ptr + argc);
}

class FlagsTest : public ::testing::Test {
 protected:
  // Captures tmpdir's value when the fixture is built, so TearDown can restore it whatever a test
  // parses.
  const std::string tmpdir_ = FLAGS_tmpdir;
  void TearDown() override {
    FLAGS_v = 0;
    FLAGS_tmpdir = tmpdir_;
    FLAGS_flags_test_switch = false;
    FLAGS_flags_test_name = "/tmp/";
    FLAGS_flags_test_count = 5;
    FLAGS_flags_test_ratio = 0.5;
  }
};

TEST_F(FlagsTest, ParsesEachType) {
  // Under base 0, 017 is 15 and 0x10 is 16; values past the 32-bit range saturate to INT32_MAX and
  // INT32_MIN.
  struct Case {
    std::string arg;
    int v;
  } cases[] = {{"--v=3", 3},          {"-v=3", 3},
               {"---v=3", 3},         {"--v=0x10", 16},
               {"--v=017", 15},       {"--v=-4", -4},
               {"--v=99999999999", 2147483647},
               {"--v=-99999999999", -2147483647 - 1}};
  for (const Case& c : cases) {
    Parse({c.arg});
    EXPECT_EQ(c.v, FLAGS_v) << c.arg;
  }
  Parse({"--flags_test_switch"});
  EXPECT_TRUE(FLAGS_flags_test_switch);
  Parse({"--flags_test_switch=0"});
  EXPECT_FALSE(FLAGS_flags_test_switch);
  Parse({"--flags_test_switch=true"});
  EXPECT_TRUE(FLAGS_flags_test_switch);
  // A string flag given without '=' receives the empty value.
  Parse({"--tmpdir"});
  EXPECT_EQ("", FLAGS_tmpdir);
  // Only the first '=' splits the name from the value, so the value keeps its own '='.
  Parse({"--flags_test_name=a=b"});
  EXPECT_EQ("a=b", FLAGS_flags_test_name);
  Parse({"--flags_test_count=-9000000000", "--flags_test_ratio=1e-3"});
  EXPECT_EQ(-9000000000, FLAGS_flags_test_count);
  EXPECT_EQ(1e-3, FLAGS_flags_test_ratio);
}

TEST_F(FlagsTest, ParsingStopsAtFirstNonFlag) {
  EXPECT_EQ((std::vector<std::string>{"prog", "--v=2", "file", "--v=4"}),
            Parse({"--v=2", "file", "--v=4"}));
  EXPECT_EQ(2, FLAGS_v);
  // The lone "-" stops parsing, so the --v=5 after it is never applied.
  Parse({"-", "--v=5"});
  EXPECT_EQ(2, FLAGS_v);
}

TEST_F(FlagsTest, RemoveFlagsKeepsProgramNameAndRest) {
  EXPECT_EQ((std::vector<std::string>{"prog", "file", "--x"}),
            Parse({"--v=2", "file", "--x"}, true));
  EXPECT_EQ((std::vector<std::string>{"prog"}), Parse({"--v=1"}, true));
  EXPECT_EQ((std::vector<std::string>{"prog", "-", "x"}),
            Parse({"-", "x"}, true));
}

TEST_F(FlagsTest, BadOptionsAreFatal) {
  // Each is rejected: bool refuses "yes", int32 refuses an empty value and "12a", "--" has an
  // empty name that no registry holds, the unknown name matches no registry, and int64 refuses
  // 1.5.
  const char* bad[] = {"--help=yes", "--v", "--", "--v=12a", "--no_such_flag",
                       "--flags_test_count=1.5"};
  for (const char* arg : bad) {
    EXPECT_EXIT(Parse({arg}), ExitedWithCode(1),
                std::string("^FATAL: SetFlags: Bad option: ") + arg + "\n$")
        << arg;
  }
}

TEST_F(FlagsTest, HelpPrintsUsageAndExitsOne) {
  // The empty pattern requires only the exit status, since the usage goes to standard output.
  EXPECT_EXIT(Parse({"--help"}), ExitedWithCode(1), "");
  EXPECT_EXIT(Parse({"--helpshort"}), ExitedWithCode(1), "");
}

TEST_F(FlagsTest, LongUsageGroupsFlagsByFile) {
  SetFlagUsage("usage: prog");
  testing::internal::CaptureStdout();
  ShowFlagUsage(true);
  const std::string usage = testing::internal::GetCapturedStdout();
  SetFlagUsage("");
  EXPECT_EQ(0u, usage.find("usage: prog\n")) << usage;
  // The flags from one file form one group, sorted by usage line, which for these flags means by
  // name.
  const std::string group = std::string("\nFlags from: ") + __FILE__ +
                            "\n"
                            "  --flags_test_count: type = int64, default = 5\n"
                            "  a count\n"
                            "  --flags_test_name: type = string, default = "
                            "\"/tmp/\"\n"
                            "  a name\n"
                            "  --flags_test_ratio: type = double, default = "
                            "0.5\n"
                            "  a ratio\n"
                            "  --flags_test_switch: type = bool, default = "
                            "false\n"
                            "  a switch\n";
  EXPECT_NE(std::string::npos, usage.find(group)) << usage;
  // The transducer library's options share the registries.
  EXPECT_NE(std::string::npos, usage.find("  --fst_error_fatal: type = bool"));
  EXPECT_NE(std::string::npos, usage.find("  --v: type = int32, default = 0\n"));
  // The long usage ends with a blank line after its last group.
  EXPECT_EQ("\n\n", usage.substr(usage.size() - 2));

  testing::internal::CaptureStdout();
  ShowFlagUsage(false);
  // The short usage prints only the usage text, now empty, and its newline.
  EXPECT_EQ("\n", testing::internal::GetCapturedStdout());
}

}  // namespace
