/*
 * Tests the in-memory file resource over one shared 27-byte text registered under two names, one
 * of them twice, plus a bulk registration and a death test for a missing name. Contents registers
 * lazily on first use and keeps the text alive for the whole binary, since resources point into
 * its bytes and the registry cannot be emptied. Every fixture test starts with a fresh resource
 * opened on the first "/voices/a.cfg" entry, which covers the whole text.
 */
#include "plugin/memory_file/capsa_memory_file_resource.h"

#include <unistd.h>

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

// Registered once for the whole test binary: the registry only grows.
const std::string& Contents() {
  static const std::string* contents = [] {
    auto* text = new std::string("0123456789line one\nline two");
    RegisterMemoryFile("/voices/a.cfg", text->data(), text->size());
    // "/voices/b.cfg" is the four bytes "line" that start at offset 10.
    RegisterMemoryFile("/voices/b.cfg", text->data() + 10, 4);
    RegisterMemoryFile("/voices/a.cfg", text->data(), 3);  // never found
    return text;
  }();
  return *contents;
}

class CapsaMemoryFileResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Contents();
    ASSERT_TRUE(resource_.Open("/voices/a.cfg", false, nullptr));
  }
  CapsaMemoryFileResource resource_;
};

TEST_F(CapsaMemoryFileResourceTest, OpensTheFirstEntryOfANameForReadingOnly) {
  // The first entry wins, so the size is 27, not the 3 of the duplicate.
  EXPECT_EQ(resource_.Size(), static_cast<int64_t>(Contents().size()));
  EXPECT_EQ(resource_.GetName(), "/voices/a.cfg");
  EXPECT_TRUE(resource_.IsMemoryResource());
  EXPECT_EQ(resource_.Data(), Contents().data());
  CapsaMemoryFileResource other;
  EXPECT_TRUE(other.Eof());
  EXPECT_EQ(other.GetChar(), -1);
  EXPECT_FALSE(other.Open("/voices/b.cfg", true, nullptr));
  // Opening for reading finds the four-byte entry.
  EXPECT_TRUE(OpenMemoryFile("/voices/b.cfg", false)->Size() == 4);
  EXPECT_EQ(resource_.Write("x", 1, 1), 0);
}

TEST_F(CapsaMemoryFileResourceTest, SeekClampsToTheBuffer) {
  const int64_t size = resource_.Size();
  struct Case {
    int whence;
    int64_t offset;
    int64_t expected;
  };
  // Each case starts where the previous one left off, so the whence 1 cases depend on order: from
  // 4, +3 gives 7, then -2 gives 5. Whence 5 is unknown and keeps size - 3; whence 2 with
  // INT64_MIN does not overflow but goes negative and clamps to 0.
  const Case kCases[] = {
      {0, 4, 4},        {1, 3, 7},  {1, -2, 5},     {0, size + 10, size},
      {2, -3, size - 3}, {5, 99, size - 3},          {0, -5, 0},
      {1, -100, 0},     {2, 1, size}, {2, INT64_MIN, 0}, {1, INT64_MAX, size},
  };
  for (const Case& c : kCases) {
    EXPECT_TRUE(resource_.Seek(c.whence, c.offset));
    EXPECT_EQ(resource_.Tell(), c.expected)
        << "whence " << c.whence << " offset " << c.offset;
  }
  // The last case leaves the cursor at size, so the resource is at its end.
  EXPECT_TRUE(resource_.Eof());
  resource_.Rewind();
  EXPECT_EQ(resource_.Tell(), 0);
}

TEST_F(CapsaMemoryFileResourceTest, ReadsWholeElementsAndLogsPastTheEnd) {
  ScopedLogCapture log;
  // Position 17 of 27 leaves 10 bytes: 2 whole int32 values, then 2 bytes too few for another.
  ASSERT_TRUE(resource_.Seek(2, -10));
  int32_t values[3] = {};
  EXPECT_EQ(resource_.Read(values, 4, 3), 2);
  EXPECT_EQ(resource_.Tell(), resource_.Size() - 2);
  EXPECT_EQ(resource_.Read(values, 4, 1), 0);
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Attempt to read beyond buffer, going anyway")));
  // A zero element size returns 0 before the length check, so it adds no second log line.
  EXPECT_EQ(resource_.Read(values, 0, 1), 0);
}

TEST_F(CapsaMemoryFileResourceTest, CharactersAndLines) {
  EXPECT_EQ(resource_.UngetChar('z'), 'z');  // at the start: stays there
  EXPECT_EQ(resource_.Tell(), 0);
  EXPECT_EQ(resource_.GetChar(), '0');
  resource_.UngetChar('0');
  EXPECT_EQ(resource_.GetChar(), '0');
  ASSERT_TRUE(resource_.Seek(0, 10));
  char line[64];
  EXPECT_STREQ(resource_.GetLine(line, sizeof(line)), "line one\n");
  // Size 5 leaves room for 4 bytes and the terminator.
  EXPECT_STREQ(resource_.GetLine(line, 5), "line");
  EXPECT_STREQ(resource_.GetLine(line, sizeof(line)), " two");
  EXPECT_EQ(resource_.GetLine(line, sizeof(line)), nullptr);
  // A null result leaves the buffer as the previous call filled it.
  EXPECT_STREQ(line, " two");
  EXPECT_EQ(resource_.GetChar(), -1);
  // UngetChar steps back even with -1, so the last byte 'o' is read again.
  resource_.UngetChar(-1);
  EXPECT_EQ(resource_.GetChar(), 'o');

  std::unique_ptr<FileResource> clone = resource_.Clone();
  // Clone copies pointers and size but not the name.
  EXPECT_EQ(clone->GetName(), "");
  EXPECT_EQ(clone->Tell(), resource_.Tell());
}

TEST(CapsaMemoryFileRegistryTest, HoldsMoreThanTwentyFourFiles) {
  static const char kByte = 'q';
  const int before = MemoryFileCount();
  for (int i = 0; i < 30; ++i) {
    // 30 entries, more than 24, all pointing at the same static byte.
    RegisterMemoryFile("/many/" + std::to_string(i), &kByte, 1);
  }
  EXPECT_EQ(MemoryFileCount(), before + 30);
  EXPECT_EQ(OpenMemoryFile("/many/29", false)->GetChar(), 'q');
}

TEST(CapsaMemoryFileRegistryDeathTest, UnregisteredNameListsTheFilesAndExits) {
  Contents();
  // The output lists "/voices/a.cfg" twice because duplicate registrations are all kept, in order.
  EXPECT_EXIT(
      {
        // Standard output to standard error, where the death test looks.
        dup2(2, 1);
        OpenMemoryFile("/voices/missing.cfg", false);
      },
      ::testing::ExitedWithCode(1),
      "File not found: /voices/missing.cfg\nFiles loaded:\n  /voices/a.cfg\n"
      "  /voices/b.cfg\n  /voices/a.cfg\n");
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
