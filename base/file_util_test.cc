/*
 * Tests binary round trips, truncation, empty files, failures that leave the output untouched, a
 * full device, the status facade and the fatal checked forms.
 */
#include "base/file_util.h"

#include <string>

#include "gtest/gtest.h"

namespace {

std::string TempFile(const char* name) { return testing::TempDir() + name; }

TEST(FileUtilTest, ReadAndWriteWholeFiles) {
  const std::string path = TempFile("file_util_test_a");
  // The explicit length of 15 keeps the embedded NUL and the 0xff byte, so the round trip must be
  // byte-exact.
  const std::string data("bytes\0and\xff more", 15);
  ASSERT_TRUE(WriteStringToFile(data, path));
  // Starting from "old" shows that a read replaces the output rather than appending to it.
  std::string read = "old";
  ASSERT_TRUE(ReadFileToString(path, &read));
  EXPECT_EQ(data, read);

  ASSERT_TRUE(WriteStringToFile("xy", path));  // truncates
  ASSERT_TRUE(ReadFileToString(path, &read));
  EXPECT_EQ("xy", read);

  ASSERT_TRUE(WriteStringToFile("", path));
  ASSERT_TRUE(ReadFileToString(path, &read));
  EXPECT_EQ("", read);
  EXPECT_TRUE(FileExists(path));

  std::string untouched = "keep";
  EXPECT_FALSE(ReadFileToString(TempFile("file_util_test_missing"), &untouched));
  EXPECT_EQ("keep", untouched);
  EXPECT_FALSE(FileExists(TempFile("file_util_test_missing")));
  // A path under a missing directory cannot be created, so fopen for writing fails.
  EXPECT_FALSE(WriteStringToFile("x", TempFile("no_such_dir/file")));
  // A directory path fails either when it is opened or when it is read; either way *output keeps
  // its value.
  EXPECT_FALSE(ReadFileToString(testing::TempDir(), &untouched));
  EXPECT_EQ("keep", untouched);
}

TEST(FileUtilTest, WriteReportsAFullDevice) {
  // Everything written to /dev/full fails with ENOSPC, at the latest when
  // the close flushes.
  if (!FileExists("/dev/full")) GTEST_SKIP();
  EXPECT_FALSE(WriteStringToFile("data", "/dev/full"));
}

TEST(FileUtilTest, FacadeReportsThroughStatus) {
  const std::string path = TempFile("file_util_test_b");
  EXPECT_TRUE(SetFileContents(path, "abc", FileDefaults()).success_);
  std::string read;
  EXPECT_TRUE(GetFileContents(path, &read, FileDefaults()).success_);
  EXPECT_EQ("abc", read);
  EXPECT_FALSE(
      GetFileContents(TempFile("file_util_test_missing"), &read, FileDefaults())
          .success_);
}

TEST(FileUtilDeathTest, CheckedFormsNameTheFile) {
  std::string out;
  const std::string missing = TempFile("file_util_test_missing");
  // The death tests expect exit status 1 and the check text followed directly by the streamed file
  // name, with no separator.
  EXPECT_EXIT(ReadFileToStringChecked(missing, &out), testing::ExitedWithCode(1),
              "^FATAL: Check failed: ReadFileToString\\(filename, "
              "output\\)file_name: .*file_util_test_missing\n$");
  EXPECT_EXIT(WriteStringToFileChecked("x", TempFile("no_such_dir/f")),
              testing::ExitedWithCode(1),
              "^FATAL: Check failed: WriteStringToFile\\(data, "
              "filename\\)file_name: .*no_such_dir/f\n$");
}

}  // namespace
