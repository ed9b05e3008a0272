/*
 * Builds index bytes with the test voice writer, reads them from memory and checks positions,
 * names, first-match lookup and the 256-byte comparison limit. Every malformed file must give
 * false with exactly one error log, and no earlier entry may remain readable afterwards.
 */
#include "engine/unit_selection/audio/collection_resource_index.h"

#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tools/us_test_voice/index_writer.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using us_test_voice::IndexFile;
using us_test_voice::IndexOf;

// The memory file lives only for this call. Read copies the entries into its own buffer, so the
// index stays usable afterwards.
bool ReadIndex(const std::string& bytes, CollectionResourceIndex* index) {
  MemoryFileResource file(bytes);
  return index->Read(&file);
}

TEST(CollectionResourceIndexTest, FindsEntriesByNameAndPosition) {
  const std::string long_name(256, 'x');  // fills its record, no NUL
  CollectionResourceIndex index;
  ASSERT_TRUE(ReadIndex(
      IndexOf({"sip_1", "tea_2", long_name, "sip_1"}).Render(), &index));
  EXPECT_EQ(index.count(), 4u);
  EXPECT_EQ(index.version(), 1);
  EXPECT_EQ(index.GetEntryName(1), "tea_2");
  EXPECT_EQ(index.GetEntryName(2), long_name);
  // Index 4 equals the count, so it is out of range.
  EXPECT_EQ(index.GetEntryName(4), "");
  EXPECT_EQ(index.FindEntry("tea_2"), 1);
  EXPECT_EQ(index.FindEntry("sip_1"), 0);  // the lower of two
  // Only the first 256 bytes are compared, so the extra tail still matches record 2.
  EXPECT_EQ(index.FindEntry(long_name + "tail"), 2);
  EXPECT_EQ(index.FindEntry("tea"), -1);
}

TEST(CollectionResourceIndexTest, EmptyIndexFindsNothing) {
  CollectionResourceIndex index;
  ASSERT_TRUE(ReadIndex(IndexOf({}).Render(), &index));
  EXPECT_EQ(index.FindEntry("sip_1"), -1);
  EXPECT_EQ(index.GetEntryName(0), "");
  EXPECT_FALSE(index.Read(nullptr));
}

TEST(CollectionResourceIndexTest, BadFilesAreRefusedWithOneError) {
  IndexFile version2 = IndexOf({"a"});
  version2.version = 2;
  IndexFile bad_magic = IndexOf({"a"});
  bad_magic.magic = 1;
  IndexFile huge = IndexOf({});
  // 2^24 records of 256 bytes come to 4 GiB, far beyond the 8 spare bytes, so the size check
  // refuses them before anything is allocated.
  huge.count = 1u << 24;
  IndexFile overflowing = IndexOf({"a"});
  // The 64-bit product 0xFFFFFFFF * 256 does not wrap, so it still compares as larger than the one
  // record present.
  overflowing.count = 0xFFFFFFFF;
  const std::string two = IndexOf({"a", "b"}).Render();
  const struct {
    std::string bytes;
    const char* message;
  } kCases[] = {
      {version2.Render(),
       "Invalid CollectionResourceIndex file: expected VERSION_1 index data"},
      {bad_magic.Render(),
       "Invalid CollectionResourceIndex file, magic number mismatch"},
      {two.substr(0, 7), "CollectionResourceIndex: Failed to read file header"},
      {two.substr(0, 10),
       "CollectionResourceIndex: Failed to read index count"},
      {two.substr(0, two.size() - 1),
       "CollectionResourceIndex: Failed to read index data"},
      {huge.Render() + std::string(8, 'x'),
       "CollectionResourceIndex: Failed to read index data"},
      {overflowing.Render(),
       "CollectionResourceIndex: Failed to read index data"},
  };
  for (const auto& c : kCases) {
    CollectionResourceIndex index;
    // A good index is loaded first so the checks below show that the failed Read dropped it.
    ASSERT_TRUE(ReadIndex(IndexOf({"kept"}).Render(), &index));
    ScopedLogCapture log;
    EXPECT_FALSE(ReadIndex(c.bytes, &index)) << c.message;
    EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(HasSubstr(c.message)));
    EXPECT_EQ(index.FindEntry("kept"), -1);
    EXPECT_EQ(index.GetEntryName(0), "");
  }
  // A version-2 file is refused, yet version() reports 2 because the byte is stored before it is
  // checked.
  CollectionResourceIndex index;
  ScopedLogCapture log;
  ReadIndex(version2.Render(), &index);
  EXPECT_EQ(index.version(), 2);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
