/*
 * Tests MmapFileResource by writing small files into the test temp directory, mapping them, and
 * checking reads, seeks, character input and cloning against expected positions and log lines. The
 * fixture helper writes one file per test and opens it read-only while its log is captured and
 * dropped. Each test then captures its own log and matches the texts filtered by level. The
 * failure cases expect OpenFile to return null with an exact sequence of error lines. They also
 * expect a failed Open after a good one to leave an empty, closed resource.
 */
#include "engine/common/core/mmap_file_resource.h"

#include <unistd.h>

#include <cstdio>
#include <string>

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

// The process id in the name keeps test processes that share TempDir from writing over each
// other's files. Within one process, a second call with the same name overwrites the file. Returns
// the path that was written.
std::string WriteTempFile(const std::string& name,
                          const std::string& contents) {
  const std::string path = ::testing::TempDir() + "mmap_test_" +
                           std::to_string(getpid()) + "_" + name;
  FILE* file = fopen(path.c_str(), "wb");
  fwrite(contents.data(), 1, contents.size(), file);
  fclose(file);
  return path;
}

class MmapFileResourceTest : public ::testing::Test {
 protected:
  // The path is kept in path_ so it outlives the call. The capture swallows the "Mem-mapping" info
  // line. EXPECT_NE is used because gtest's ASSERT macros only work in functions returning void,
  // so callers assert again on the result.
  std::unique_ptr<MmapFileResource> Open(const std::string& contents) {
    path_ = WriteTempFile("data", contents);
    ScopedLogCapture quiet;
    auto resource = MmapFileResource::OpenFile(path_, false);
    EXPECT_NE(resource, nullptr);
    return resource;
  }

  std::string path_;
};

// Reads share one cursor: GetChar returns 'h' and moves to 1, so Data() then points at 'e'. Data()
// is the current position, not the start of the mapping. On a read-only mapping, Write and
// WriteRaw report 0 elements while Flush still returns true.
TEST_F(MmapFileResourceTest, OpensAndReadsInPlace) {
  const std::string path = WriteTempFile("hello", "hello");
  ScopedLogCapture log;
  auto resource = MmapFileResource::OpenFile(path, false);
  ASSERT_NE(resource, nullptr);
  EXPECT_THAT(log.Texts(kLogLevelInfo),
              ElementsAre(HasSubstr("] Mem-mapping " + path + " ...")));
  EXPECT_EQ(resource->GetName(), path);
  EXPECT_EQ(resource->Size(), 5);
  EXPECT_TRUE(resource->IsMemoryResource());
  EXPECT_EQ(std::string(resource->Data(), 5), "hello");
  EXPECT_EQ(resource->GetChar(), 'h');
  EXPECT_EQ(resource->Data()[0], 'e');
  EXPECT_EQ(resource->Tell(), 1);
  EXPECT_EQ(resource->Write("x", 1, 1), 0);
  EXPECT_EQ(resource->WriteRaw("x", 1, 1), 0);
  EXPECT_TRUE(resource->Flush());
}

// A missing file logs its lookup failure and then the generic open failure. An empty file cannot
// be mapped. An existing file asked for writing logs only the open failure.
TEST_F(MmapFileResourceTest, OpenFailures) {
  const std::string missing = ::testing::TempDir() + "mmap_test_missing_" +
                              std::to_string(getpid());
  const std::string empty = WriteTempFile("empty", "");
  const std::string present = WriteTempFile("present", "x");
  const struct {
    std::string path;
    bool writable;
    std::vector<std::string> errors;
  } cases[] = {
      {missing, false,
       {"Can't find file \"" + missing + "\"",
        "Failed to open \"" + missing + "\" for reading"}},
      {empty, false,
       {"Can't mmap file \"" + empty + "\"",
        "Failed to open \"" + empty + "\" for reading"}},
      {present, true, {"Failed to open \"" + present + "\" for reading"}},
  };
  for (const auto& c : cases) {
    ScopedLogCapture log;
    EXPECT_EQ(MmapFileResource::OpenFile(c.path, c.writable), nullptr);
    const std::vector<std::string> errors = log.Texts(kLogLevelError);
    // ASSERT ends the loop on a count mismatch, so indexing c.errors below stays in range. The
    // path in the message names the failing case.
    ASSERT_EQ(errors.size(), c.errors.size()) << c.path;
    for (size_t i = 0; i < errors.size(); ++i) {
      EXPECT_THAT(errors[i], HasSubstr("] " + c.errors[i]));
    }
  }

  ScopedLogCapture log;
  MmapFileResource resource;
  // Calling Open directly for writing fails without logging anything. Eof is true on a resource
  // that was never opened.
  EXPECT_FALSE(resource.Open(present, true, nullptr));
  EXPECT_THAT(log.messages(), IsEmpty());
  EXPECT_TRUE(resource.Eof());

  // A failed Open after a good one (a directory maps nothing) leaves a
  // closed resource, not the old size without its bytes.
  const std::string longer = WriteTempFile("longer", "0123456789");
  // Each round first maps the 10-byte file, so both writable flags are tried against a live
  // mapping.
  for (const bool writable : {false, true}) {
    ScopedLogCapture quiet;
    ASSERT_TRUE(resource.Open(longer, false, nullptr));
    EXPECT_FALSE(resource.Open(::testing::TempDir(), writable, nullptr));
    EXPECT_EQ(resource.Size(), 0);
    EXPECT_TRUE(resource.Eof());
    char buffer[4];
    EXPECT_EQ(resource.Read(buffer, 1, 4), 0);
    EXPECT_EQ(resource.GetChar(), -1);
  }
}

// With 10 bytes, Seek(0, 10) lands exactly at the end and is allowed, while 11 fails and leaves
// Tell at 10. Seek(2, -4) counts from the end, giving 10 - 4 = 6. Origin 3 returns true without
// moving. After Rewind, Seek(1, -1) counts from position 0 and fails by 1 byte.
TEST_F(MmapFileResourceTest, SeekStaysInsideTheMapping) {
  auto resource = Open("0123456789");
  ASSERT_NE(resource, nullptr);
  ScopedLogCapture log;
  EXPECT_TRUE(resource->Seek(0, 10));
  EXPECT_TRUE(resource->Eof());
  EXPECT_FALSE(resource->Seek(0, 11));
  EXPECT_EQ(resource->Tell(), 10);
  EXPECT_TRUE(resource->Seek(2, -4));
  EXPECT_EQ(resource->Tell(), 6);
  EXPECT_FALSE(resource->Eof());
  EXPECT_TRUE(resource->Seek(3, 100));
  EXPECT_EQ(resource->Tell(), 6);
  resource->Rewind();
  EXPECT_FALSE(resource->Seek(1, -1));
  EXPECT_EQ(resource->Tell(), 0);
  // A huge offset neither wraps around nor prints a truncated distance.
  EXPECT_FALSE(resource->Seek(2, INT64_MAX));
  EXPECT_FALSE(resource->Seek(2, INT64_MIN));
  EXPECT_EQ(resource->Tell(), 0);
  // One error line for each failing seek, in order: 11 from the start, -1 from 0, and the two huge
  // offsets. Successful seeks log nothing.
  EXPECT_THAT(
      log.Texts(kLogLevelError),
      ElementsAre(
          HasSubstr("] Attempt to seek beyond buffer end (by 1 bytes)!"),
          HasSubstr("] Attempt to seek before buffer start (by 1 bytes)!"),
          HasSubstr("(by 2147483647 bytes)!"),
          HasSubstr("(by 2147483647 bytes)!")));
}

// Read returns whole elements. A count of 0 returns 0 silently. Read(2, 1) takes "01". Read(4, 3)
// asks for 12 bytes at position 2, but only 8 remain, so it copies two 4-byte elements,
// "23456789", warns once and ends at 10.
TEST_F(MmapFileResourceTest, ReadTruncatesToWholeElements) {
  auto resource = Open("0123456789");
  ASSERT_NE(resource, nullptr);
  char buffer[16] = {};
  ScopedLogCapture log;
  EXPECT_EQ(resource->Read(buffer, 4, 0), 0);
  EXPECT_THAT(log.messages(), IsEmpty());

  EXPECT_EQ(resource->Read(buffer, 2, 1), 1);
  EXPECT_EQ(resource->Read(buffer, 4, 3), 2);
  EXPECT_EQ(std::string(buffer, 8), "23456789");
  EXPECT_EQ(resource->Tell(), 10);
  EXPECT_THAT(log.Texts(kLogLevelWarning),
              ElementsAre(HasSubstr("] Attempt to read over buffer boundary, "
                                    "truncating read")));

  ASSERT_TRUE(resource->Seek(0, 8));
  log.Clear();
  // At 8, only 2 bytes are left, so no 4-byte element fits. It returns 0, keeps Tell at 8, and
  // logs both the truncation warning and an error giving the length, position, element size and
  // count.
  EXPECT_EQ(resource->Read(buffer, 4, 1), 0);
  EXPECT_EQ(resource->Tell(), 8);
  EXPECT_EQ(log.Texts(kLogLevelWarning).size(), 1u);
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr(
                  "] Attempt to read beyond buffer, length = 10, cur_pos_ = "
                  "8, sizeof_element = 4, count = 1")));

  // A count whose byte total overflows is still a short read.
  resource->Rewind();
  // From 0, the 10 bytes give 5 whole 2-byte elements. The following zero-count read at the end
  // returns 0.
  EXPECT_EQ(resource->Read(buffer, 2, INT64_MAX / 2 + 1), 5);
  EXPECT_EQ(resource->Read(buffer, 1, 0), 0);
}

TEST_F(MmapFileResourceTest, Characters) {
  auto resource = Open("abcdefg");
  ASSERT_NE(resource, nullptr);
  // UngetChar at position 0 returns the character but cannot step back, so Tell stays 0.
  EXPECT_EQ(resource->UngetChar('z'), 'z');
  EXPECT_EQ(resource->Tell(), 0);
  char line[8];
  // A size of 5 copies at most 4 characters plus the terminator.
  EXPECT_EQ(resource->GetLine(line, 5), line);
  EXPECT_STREQ(line, "abcd");
  EXPECT_EQ(resource->Tell(), 4);
  EXPECT_EQ(resource->UngetChar('q'), 'q');
  // The earlier UngetChar('q') at 4 only stepped back over 'd'. The mapped bytes are unchanged, so
  // GetChar gives 'd', not 'q'.
  EXPECT_EQ(resource->GetChar(), 'd');
  EXPECT_EQ(resource->GetLine(line, 8), line);
  EXPECT_STREQ(line, "efg");
  EXPECT_EQ(resource->GetChar(), -1);
  // At the end, GetLine returns null and ReadToken yields an empty string.
  EXPECT_EQ(resource->GetLine(line, 8), nullptr);
  EXPECT_EQ(ReadToken(resource.get()), "");

  auto lines = Open("ab\ncd");
  ASSERT_NE(lines, nullptr);
  // GetLine keeps the newline in the copied line. With size 1, it stores only the terminator and
  // still returns line.
  EXPECT_EQ(lines->GetLine(line, 8), line);
  EXPECT_STREQ(line, "ab\n");
  EXPECT_EQ(lines->GetLine(line, 1), line);
  EXPECT_STREQ(line, "");
}

// The clone starts at 0 with the full 201 bytes even though its source sits at 100. Seek(2, -1)
// reaches the final 'b'. The source's position stays 100, so the two cursors are independent.
TEST_F(MmapFileResourceTest, CloneStartsAtTheBeginning) {
  auto resource = Open(std::string(200, 'a') + "b");
  ASSERT_NE(resource, nullptr);
  ASSERT_TRUE(resource->Seek(0, 100));
  ScopedLogCapture quiet;
  std::unique_ptr<FileResource> clone = resource->Clone();
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->Tell(), 0);
  EXPECT_EQ(clone->Size(), 201);
  EXPECT_TRUE(clone->IsMemoryResource());
  EXPECT_TRUE(clone->Seek(2, -1));
  EXPECT_EQ(clone->GetChar(), 'b');
  EXPECT_EQ(resource->Tell(), 100);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
