/*
 * Exercises SimpleFileResource against real files in the test temp directory. It covers writing
 * through the base-class helpers and reading back through seeks, pushback, lines, raw reads and
 * tokens. It also covers end-of-file state on an empty file, and the log lines and state left by
 * failed opens. ScopedLogCapture collects the logged errors so their text and order can be
 * checked.
 */
#include "engine/common/core/simple_file_resource.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/file_util.h"
#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The process id keeps the paths of concurrent test runs apart.
std::string TempPath(const std::string& name) {
  return ::testing::TempDir() + "simple_test_" + std::to_string(getpid()) +
         "_" + name;
}

std::string ReadFile(const std::string& path) {
  std::string contents;
  // When the read fails, this returns a marker that cannot equal any expected contents.
  return ReadFileToString(path, &contents) ? contents : "<missing>";
}

TEST(SimpleFileResourceTest, WritesAndReadsBack) {
  const std::string path = TempPath("rw");
  {
    auto out = SimpleFileResource::OpenFile(path, true);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetName(), path);
    ScopedLogCapture log;
    EXPECT_EQ(out->Write("abcd", 2, 2), 2);
    EXPECT_EQ(out->Write("x", 1, 0), 0);
    EXPECT_THAT(log.messages(), IsEmpty());
    EXPECT_EQ(out->Write(nullptr, 1, 1), 0);
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr("] Data pointer is NULL on write to \"" +
                                      path + "\"")));
    EXPECT_EQ(out->Printf(" %d\n", 12), 4);
    EXPECT_EQ(out->PutChar('z'), 'z');
    EXPECT_EQ(out->PutString("\nend"), 1);
    // Flushing first lets the clone, which opens its own stream, see the bytes written so far.
    EXPECT_TRUE(out->Flush());

    // A clone of a writing resource reads.
    std::unique_ptr<FileResource> clone = out->Clone();
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->Write("x", 1, 1), 0);
    EXPECT_EQ(ReadToken(clone.get()), "abcd");
  }
  // Once the scope has destroyed the writer, the file holds 4 + 4 + 1 + 4 = 13 bytes.
  EXPECT_EQ(ReadFile(path), "abcd 12\nz\nend");

  auto in = SimpleFileResource::OpenFile(path, false);
  ASSERT_NE(in, nullptr);
  EXPECT_FALSE(in->IsMemoryResource());
  EXPECT_EQ(in->Data(), nullptr);
  ASSERT_TRUE(in->Seek(0, 3));
  EXPECT_EQ(in->Size(), 13);
  EXPECT_EQ(in->Tell(), 3);
  EXPECT_FALSE(in->Seek(5, 0));
  EXPECT_EQ(in->Tell(), 3);
  EXPECT_EQ(in->UngetChar('X'), 'X');
  EXPECT_EQ(in->GetChar(), 'X');
  // The pushed-back 'X' has been consumed and the position is 3 again, so the line is the rest of
  // the first line.
  EXPECT_EQ(ReadLine(in.get()), "d 12");
  char buffer[8];
  EXPECT_EQ(in->Read(buffer, 2, 4), 2);  // "z\nen" then a partial "d".
  EXPECT_EQ(std::string(buffer, 4), "z\nen");
  EXPECT_TRUE(in->Eof());
  in->Rewind();
  // Rewind clears the end-of-file state left by the short read.
  EXPECT_FALSE(in->Eof());
  std::string all;
  EXPECT_EQ(in->ReadToString(&all, -1), 13);
  ASSERT_TRUE(in->Seek(2, 0));
  EXPECT_EQ(ReadToken(in.get()), "");
  // Stdio lets a seek pass the end.
  EXPECT_TRUE(in->Seek(0, 100));
}

TEST(SimpleFileResourceTest, EofOnlyAfterReadingPastTheEnd) {
  const std::string path = TempPath("empty");
  // The returned temporary is destroyed at once, which closes the stream and leaves an empty file.
  ASSERT_NE(SimpleFileResource::OpenFile(path, true), nullptr);
  auto in = SimpleFileResource::OpenFile(path, false);
  ASSERT_NE(in, nullptr);
  EXPECT_FALSE(in->Eof());
  EXPECT_EQ(in->GetChar(), -1);
  EXPECT_TRUE(in->Eof());
  char line[4];
  EXPECT_EQ(in->GetLine(line, sizeof(line)), nullptr);
}

TEST(SimpleFileResourceTest, OpenFailures) {
  const std::string missing = TempPath("missing");
  {
    ScopedLogCapture log;
    EXPECT_EQ(SimpleFileResource::OpenFile(missing, false), nullptr);
    // Open logs its fopen failure before OpenFile adds its own line.
    EXPECT_THAT(
        log.Texts(kLogLevelError),
        ElementsAre(
            HasSubstr("] Failed to fopen path \"" + missing + "\""),
            HasSubstr("] Failed to open \"" + missing + "\" for reading")));
  }
  const std::string no_dir = TempPath("no/such/dir");
  ScopedLogCapture log;
  // No parent directory exists, so even "wb" cannot create the file.
  EXPECT_EQ(SimpleFileResource::OpenFile(no_dir, true), nullptr);
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Failed to fopen path"),
                          HasSubstr("] Failed to open \"" + no_dir +
                                    "\" for writing")));
  SimpleFileResource closed;
  EXPECT_FALSE(closed.Open(missing, false, nullptr));
  // set_name runs only after a successful fopen.
  EXPECT_EQ(closed.GetName(), "");
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
