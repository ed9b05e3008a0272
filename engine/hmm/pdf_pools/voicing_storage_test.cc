/*
 * Checks the voicing storage against hand-worked bit patterns: offsets and packed words after
 * Build, the saved byte form, and loading both by copy and in place from memory. It also covers
 * the word count at edge sizes and refuses files whose counts, length or totals do not match.
 * Errors are captured so each refusal can be shown to log at most once.
 */
#include "engine/hmm/pdf_pools/voicing_storage.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "engine/hmm/pdf_pools/pool_test_bytes.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Records by state with the given counts, voiced at the listed
// (state, position) pairs.
std::vector<std::vector<StandardF0Pdf>> Records(
    const std::vector<uint16_t>& counts,
    const std::vector<std::pair<int, int>>& voiced) {
  std::vector<std::vector<StandardF0Pdf>> records;
  for (uint16_t count : counts) records.emplace_back(count);
  for (const auto& at : voiced) records[at.first][at.second].voiced = true;
  return records;
}

TEST(VoicingStorageTest, BuildsOffsetsAndBits) {
  const std::vector<uint16_t> counts = {3, 2};
  VoicingStorage storage;
  // Counts {3, 2} put state 1 at offset 3, so voiced (0, 1) is bit 1 and (1, 0) is bit 3, and the
  // single word is 2 + 8 = 10.
  ASSERT_TRUE(storage.Build(Records(counts, {{0, 1}, {1, 0}}), counts.data(),
                            2));
  EXPECT_EQ(storage.offsets()[0], 0);
  EXPECT_EQ(storage.offsets()[1], 3);
  EXPECT_EQ(storage.bits().size(), 5u);
  EXPECT_EQ(storage.bits().word_count(), 1u);
  EXPECT_EQ(storage.bits().Word(0), 10u);
  // Three 32-bit values are saved: word count 1, bit count 5 and the word, 12 bytes in all.
  EXPECT_EQ(storage.SerializedSize(), 12u);
  EXPECT_TRUE(storage.IsVoiced(0, 1));
  EXPECT_TRUE(storage.IsVoiced(1, 0));
  // State 1 position 1 is bit 4.
  EXPECT_FALSE(storage.IsVoiced(1, 1));
  EXPECT_EQ(storage.offsets()[1] + 1, 4);

  std::string expected;
  AppendUint32s({1, 5, 10}, &expected);
  const std::string saved =
      SaveToBytes([&](FileResource* out) { return storage.Save(out); });
  EXPECT_EQ(saved, expected);

  std::unique_ptr<FileResource> file = StdioResourceOver(saved);
  VoicingStorage copied;
  ASSERT_TRUE(copied.Load(file.get(), counts.data(), 2));
  EXPECT_TRUE(copied.Compare(storage));
  EXPECT_TRUE(copied.IsVoiced(1, 0));

  // In place from memory: same bits, but not equal to a copy.
  MemoryFileResource memory(saved);
  VoicingStorage mapped;
  ASSERT_TRUE(mapped.Load(&memory, counts.data(), 2));
  // A mapped load points into the memory resource instead of owning a copy. Compare counts
  // ownership, so it fails against the copied storage even though the bits are equal.
  EXPECT_FALSE(mapped.bits().owns());
  EXPECT_TRUE(mapped.IsVoiced(0, 1));
  ScopedLogCapture capture;
  EXPECT_FALSE(mapped.Compare(copied));
  EXPECT_THAT(capture.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Voicing differs!")));
}

TEST(VoicingStorageTest, WordCounts) {
  const std::vector<uint16_t> thirty_two = {32};
  VoicingStorage full;
  ASSERT_TRUE(full.Build(Records(thirty_two, {}), thirty_two.data(), 1));
  // A full word of 32 bits still takes a second word, since the word count is B / 32 + 1.
  EXPECT_EQ(full.bits().word_count(), 2u);

  const std::vector<uint16_t> empty = {0, 0};
  VoicingStorage none;
  ASSERT_TRUE(none.Build(Records(empty, {}), empty.data(), 2));
  EXPECT_EQ(none.bits().size(), 0u);
  // No PDFs still give one word, so the saved form is the same 12 bytes as for five bits.
  EXPECT_EQ(none.bits().word_count(), 1u);
  EXPECT_EQ(none.SerializedSize(), 12u);

  VoicingStorage never_built;
  EXPECT_EQ(never_built.bits().word_count(), 0u);
  // Without any words only the word count and bit count are saved, 8 bytes.
  EXPECT_EQ(never_built.SerializedSize(), 8u);
}

TEST(VoicingStorageTest, LoadRefusesWhatTheCountsDoNotMatch) {
  ScopedLogCapture capture;
  struct Case {
    const char* name;
    std::vector<uint16_t> counts;
    std::string bytes;
  };
  std::string five_bits;
  AppendUint32s({1, 5, 10}, &five_bits);
  std::string many_words;
  AppendUint32s({0x10000000, 5}, &many_words);
  // Each case fails a different check. The first has 6 PDFs against 5 stored bits. The second has
  // a word count whose words run past the end of the bytes. The third has a PDF total of 65535 + 1
  // = 65536, which the 16-bit offsets cannot hold. The last is a file cut at 10 of its 12 bytes.
  const Case cases[] = {
      {"bit count", {3, 3}, five_bits},
      {"words past the end", {3, 2}, many_words},
      {"16-bit offsets", {0xFFFF, 1}, five_bits},
      {"short", {3, 2}, five_bits.substr(0, 10)},
  };
  for (const Case& c : cases) {
    for (bool in_memory : {false, true}) {
      capture.Clear();
      std::unique_ptr<FileResource> file =
          in_memory ? std::unique_ptr<FileResource>(
                          new MemoryFileResource(c.bytes))
                    : StdioResourceOver(c.bytes);
      VoicingStorage storage;
      // Every case has two states, and each refusal is checked both by copy and in place.
      EXPECT_FALSE(storage.Load(file.get(), c.counts.data(), 2)) << c.name;
      EXPECT_LE(capture.Texts(kLogLevelError).size(), 1u) << c.name;
    }
  }
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
