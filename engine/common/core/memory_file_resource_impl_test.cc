/*
 * Tests MemoryFileResourceImpl over SimpleFileResource: seeks past either bound and the distances
 * they log, reads that are cut short, reading single characters and lines, cloning, writes, and
 * Open reading a real file into a buffer of its own.
 */
#include "engine/common/core/memory_file_resource_impl.h"

#include <cstdint>
#include <cstdio>

#include "engine/common/core/logger.h"
#include "engine/common/core/simple_file_resource.h"
#include "engine/common/core/testing/log_capture.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Resource = MemoryFileResourceImpl<SimpleFileResource>;

TEST(MemoryFileResourceImplTest, Seek) {
  const char data[] = "0123456789";
  // Lends 10 bytes, leaving out the terminating NUL.
  Resource file(data, 10);
  EXPECT_EQ("buffer", file.GetName());
  ScopedLogCapture log;
  // Seeking to the end is allowed: Tell is 10 and Eof is true.
  EXPECT_TRUE(file.Seek(2, 0));
  EXPECT_EQ(10, file.Tell());
  EXPECT_TRUE(file.Eof());
  // One past the end logs "by 1"; the next seek, one before the start, logs "by 1" too.
  EXPECT_FALSE(file.Seek(2, 1));
  EXPECT_FALSE(file.Seek(0, -1));
  // Offsets that overflow the target are refused, not wrapped.
  EXPECT_FALSE(file.Seek(2, INT64_MAX));
  // From position 10, INT64_MIN + 10 does not overflow, so it is not clamped. Its distance before
  // the start, INT64_MAX - 9, is still reported as 2147483647.
  EXPECT_FALSE(file.Seek(1, INT64_MIN));
  // The position is still 10 after all four refused seeks.
  EXPECT_EQ(10, file.Tell());
  EXPECT_THAT(
      log.Texts(kLogLevelError),
      ElementsAre(HasSubstr("Attempt to seek beyond buffer end (by 1 bytes)!"),
                  HasSubstr("Attempt to seek before buffer start (by 1 "
                            "bytes)!"),
                  HasSubstr("beyond buffer end (by 2147483647 bytes)!"),
                  HasSubstr("before buffer start (by 2147483647 bytes)!")));
}

TEST(MemoryFileResourceImplTest, Read) {
  const char data[] = "0123456789";
  Resource file(data, 10);
  char out[16] = {};
  ScopedLogCapture log(kLogLevelWarning);
  file.Seek(0, 8);
  // From position 8 only 2 of the 4 bytes asked for remain, so those 2 are copied with a warning.
  EXPECT_EQ(2, file.Read(out, 1, 4));
  EXPECT_EQ(10, file.Tell());
  // At the end nothing is available, so a warning and then an error are logged and 0 is returned.
  EXPECT_EQ(0, file.Read(out, 1, 4));
  EXPECT_EQ(10, file.Tell());
  file.Rewind();
  // With 4-byte elements only 10 / 4 = 2 whole ones fit, so 8 bytes are read and the last 2 are
  // left.
  EXPECT_EQ(2, file.Read(out, 4, 3));
  EXPECT_EQ(8, file.Tell());
  // A zero element size returns 0 at once and logs nothing.
  EXPECT_EQ(0, file.Read(out, 0, 3));
  // A count whose byte size overflows copies what is left.
  EXPECT_EQ(2, file.Read(out, 1, int64_t{1} << 62));
  // From 8 the read copies the 2 bytes left, counted as (10 - 8) / 1, without forming the
  // overflowing byte size.
  EXPECT_EQ(10, file.Tell());
  const std::vector<std::string> warnings = log.Texts(kLogLevelWarning);
  // One warning each comes from the three reads that were cut short and one from the read made at
  // the end.
  EXPECT_EQ(4u, warnings.size());
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("length = 10, cur_pos_ = 10, "
                                    "sizeof_element = 1, count = 4")));
}

TEST(MemoryFileResourceImplTest, CharactersLinesAndClones) {
  // The 0xFF byte checks that GetChar returns 255 rather than -1, since it converts through
  // unsigned char.
  const char data[] = "ab\n\xFF";
  Resource file(data, 4);
  char line[8];
  EXPECT_STREQ("ab\n", file.GetLine(line, sizeof(line)));
  EXPECT_EQ(255, file.GetChar());
  EXPECT_EQ(-1, file.GetChar());
  // At the end no byte is stored, so GetLine returns null.
  EXPECT_EQ(nullptr, file.GetLine(line, sizeof(line)));
  // UngetChar steps back over the 0xFF byte without storing 'x', so the next GetChar returns 255
  // again.
  EXPECT_EQ('x', file.UngetChar('x'));
  EXPECT_EQ(255, file.GetChar());
  file.Seek(0, 0);
  // At position 0 there is nothing to step back over, so the position stays 0.
  EXPECT_EQ('q', file.UngetChar('q'));
  EXPECT_EQ(0, file.Tell());
  // With n of 1 only the terminator is written, and text is returned, not null.
  EXPECT_EQ(line, file.GetLine(line, 1));
  EXPECT_STREQ("", line);
  file.Seek(0, 3);
  // The clone starts at 0, whatever the position of its source.
  std::unique_ptr<FileResource> clone = file.Clone();
  EXPECT_EQ(0, clone->Tell());
  EXPECT_EQ('a', clone->GetChar());
  EXPECT_TRUE(clone->IsMemoryResource());
  EXPECT_EQ(0, file.WriteRaw("x", 1, 1));
}

TEST(MemoryFileResourceImplTest, Open) {
  const std::string path = ::testing::TempDir() + "/memory_resource_test";
  FILE* out = fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, out);
  fputs("hello", out);
  fclose(out);
  Resource file;
  ScopedLogCapture log;
  // Open with writable fails before anything is opened, and it logs nothing.
  EXPECT_FALSE(file.Open(path, true, nullptr));
  EXPECT_TRUE(log.messages().empty());
  ASSERT_TRUE(file.Open(path, false, nullptr));
  EXPECT_EQ(path, file.GetName());
  EXPECT_EQ(5, file.Size());
  EXPECT_EQ('h', file.GetChar());
  // A second Open replaces the buffer.
  ASSERT_TRUE(file.Open(path, false, nullptr));
  // The new buffer starts at position 0.
  EXPECT_EQ(0, file.Tell());
  // The path cannot be opened by the inner SimpleFileResource, which gives the "Failed to fopen
  // path" error.
  EXPECT_FALSE(file.Open(path + ".missing", false, nullptr));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ::testing::Contains(HasSubstr("Failed to fopen path")));
  remove(path.c_str());
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
