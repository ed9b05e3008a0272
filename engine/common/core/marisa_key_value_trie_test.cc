/*
 * Tests the key-value trie, built over a dictionary plus a compressed value array. It checks that
 * later values win, that an empty trie saves as a fixed 28-byte record, that a record loads alike
 * from memory and stdio and saves back unchanged, and that Compare reports the first difference.
 * The failure tests forge records, either by splicing parts of saved ones or by writing fields by
 * hand. Each failed Load must log its reason and leave no key to find.
 */
#include "engine/common/core/marisa_key_value_trie.h"

#include <random>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// The value's four bytes in host order, used to write a size field by hand.
std::string TrieUint32(uint32_t v) {
  return std::string(reinterpret_cast<const char*>(&v), 4);
}

template <typename V>
std::string Saved(const MarisaKeyValueTrie<V>& trie) {
  return SaveToBytes([&](FileResource* f) { return trie.Save(f); });
}

// The same bytes as either a memory resource or a stdio file, so every load test covers both read
// paths.
std::unique_ptr<FileResource> Over(const std::string& bytes, bool in_memory) {
  if (in_memory) return std::make_unique<MemoryFileResource>(bytes);
  return StdioResourceOver(bytes);
}

// The key dictionary's and the value array's records of a saved trie.
std::pair<std::string, std::string> SplitRecord(const std::string& bytes) {
  // After skipping the 4-byte total size, loading the key dictionary shows through Tell where its
  // record ends and the value record begins.
  MemoryFileResource file(bytes.substr(4));
  MarisaDictionary keys;
  EXPECT_TRUE(keys.Load(&file));
  return {bytes.substr(4, file.Tell()), bytes.substr(4 + file.Tell())};
}

// 500 keys with values that need 17 bits.
void BuildLarge(MarisaKeyValueTrie<uint32_t>* trie) {
  // A fixed seed keeps the values, and so the saved bytes, the same on every run.
  std::mt19937 random(11);
  for (int i = 0; i < 500; ++i) {
    // 7919 shares no factor with 1000, so the 500 values of i give 500 distinct keys; values below
    // 100000 need 17 bits.
    trie->Add("key" + std::to_string(i * 7919 % 1000), random() % 100000);
  }
  ASSERT_TRUE(trie->Build(5));
}

TEST(MarisaKeyValueTrieTest, LaterValueWins) {
  MarisaKeyValueTrie<uint16_t> trie;
  trie.Add("b", 7);
  trie.Add("a", 3);
  // Build writes values by key id in insertion order, so the second b overwrites 7.
  trie.Add("b", 9);
  ASSERT_TRUE(trie.Build(5));
  EXPECT_EQ(trie.NumKeys(), 2u);
  uint16_t value = 0;
  ASSERT_TRUE(trie.Lookup("b", &value));
  EXPECT_EQ(value, 9);
  ASSERT_TRUE(trie.Lookup("a", &value));
  EXPECT_EQ(value, 3);
  value = 42;
  EXPECT_FALSE(trie.Lookup("c", &value));
  // A miss leaves the output value untouched.
  EXPECT_EQ(value, 42);
}

TEST(MarisaKeyValueTrieTest, EmptyTrieRecord) {
  MarisaKeyValueTrie<uint32_t> trie;
  // With no pairs and no keys, Build still runs and stores an empty value array.
  ASSERT_TRUE(trie.Build(5));
  const std::string bytes = Saved(trie);
  ASSERT_EQ(bytes.size(), 28u);
  // T is 28, and the empty dictionary record is a single zero size field.
  EXPECT_EQ(bytes.substr(0, 8), TrieUint32(28) + TrieUint32(0));
  EXPECT_EQ(bytes.substr(24), TrieUint32(0));  // no value words
  // A trie that was never built saves the same record.
  EXPECT_EQ(Saved(MarisaKeyValueTrie<uint32_t>()).substr(0, 4), TrieUint32(28));

  for (bool in_memory : {true, false}) {
    MarisaKeyValueTrie<uint32_t> loaded;
    ASSERT_TRUE(loaded.Load(Over(bytes, in_memory).get()));
    uint32_t value;
    // After loading an empty trie, even the empty key is unknown.
    EXPECT_FALSE(loaded.Lookup("", &value));
    EXPECT_EQ(loaded.NumKeys(), 0u);
  }
}

TEST(MarisaKeyValueTrieTest, LoadsAlikeFromMemoryAndStdio) {
  MarisaKeyValueTrie<uint32_t> trie;
  BuildLarge(&trie);
  const std::string bytes = Saved(trie);
  // T counts the whole record, including its own 4 bytes.
  EXPECT_EQ(bytes.substr(0, 4), TrieUint32(bytes.size()));
  for (bool in_memory : {true, false}) {
    SCOPED_TRACE(in_memory ? "memory" : "stdio");
    std::unique_ptr<FileResource> file = Over(bytes + "next", in_memory);
    MarisaKeyValueTrie<uint32_t> loaded;
    ASSERT_TRUE(loaded.Load(file.get()));
    EXPECT_EQ(file->Tell(), static_cast<int64_t>(bytes.size()));
    // Compare walks every id, so a match here means equal keys and equal values.
    EXPECT_TRUE(loaded.Compare(trie));
    for (int i = 0; i < 1000; ++i) {
      const std::string key = "key" + std::to_string(i);
      uint32_t a = 0, b = 0;
      ASSERT_EQ(trie.Lookup(key, &a), loaded.Lookup(key, &b)) << key;
      ASSERT_EQ(a, b) << key;
    }
    EXPECT_EQ(Saved(loaded), bytes);
  }
}

TEST(MarisaKeyValueTrieTest, WrongSelfSizeIsCorrupt) {
  MarisaKeyValueTrie<uint16_t> trie;
  trie.Add("x", 1);
  ASSERT_TRUE(trie.Build(5));
  std::string bytes = Saved(trie);
  const uint32_t size = bytes.size();
  // T is one more than the bytes the parts take. Each part still loads, so only the final
  // byte-count check can catch this.
  bytes.replace(0, 4, TrieUint32(size + 1));
  for (bool in_memory : {true, false}) {
    ScopedLogCapture log;
    MarisaKeyValueTrie<uint16_t> loaded;
    EXPECT_FALSE(loaded.Load(Over(bytes, in_memory).get()));
    EXPECT_THAT(
        log.Texts(kLogLevelError),
        ElementsAre(HasSubstr("Corrupt trie structure: Expected " +
                              std::to_string(size + 1) + " bytes, got " +
                              std::to_string(size) + "!")));
    uint16_t value;
    // The failed load cleared the keys, so x is not found.
    EXPECT_FALSE(loaded.Lookup("x", &value));
  }
}

TEST(MarisaKeyValueTrieTest, Compare) {
  MarisaKeyValueTrie<uint16_t> a, same, changed, other_keys, smaller;
  for (auto* t : {&a, &same, &changed, &other_keys}) {
    t->Add("", 1);  // the empty key has an id like any other
    t->Add("one", 2);
  }
  a.Add("two", 3);
  same.Add("two", 3);
  changed.Add("two", 4);
  other_keys.Add("zwei", 3);
  smaller.Add("one", 2);
  for (auto* t : {&a, &same, &changed, &other_keys, &smaller}) {
    ASSERT_TRUE(t->Build(5));
  }
  ScopedLogCapture log;
  EXPECT_TRUE(a.Compare(a));
  EXPECT_TRUE(a.Compare(same));
  // Comparing equal tries logs nothing.
  EXPECT_THAT(log.messages(), IsEmpty());

  EXPECT_FALSE(a.Compare(changed));
  EXPECT_THAT(log.Texts(kLogLevelInfo),
              ElementsAre(HasSubstr("Values mismatch for key \"two\"!")));
  log.Clear();
  EXPECT_FALSE(a.Compare(other_keys));
  EXPECT_THAT(log.Texts(kLogLevelInfo),
              ElementsAre(HasSubstr("Mapping keys mismatch")));
  log.Clear();
  // Sizes are compared before any entry, so 3 keys against 1 fails at once.
  EXPECT_FALSE(a.Compare(smaller));
  EXPECT_THAT(log.Texts(kLogLevelInfo),
              ElementsAre(HasSubstr("Mismatching sizes (3 vs. 1)!")));
}

TEST(MarisaKeyValueTrieTest, BuildWithoutPairsKeepsALoadedTrie) {
  MarisaKeyValueTrie<uint32_t> trie;
  BuildLarge(&trie);
  const std::string bytes = Saved(trie);
  for (bool in_memory : {true, false}) {
    std::unique_ptr<FileResource> file = Over(bytes, in_memory);
    MarisaKeyValueTrie<uint32_t> loaded;
    ASSERT_TRUE(loaded.Load(file.get()));
    // Without pairs Build returns early, keeping the loaded keys and their values.
    ASSERT_TRUE(loaded.Build(5));
    EXPECT_TRUE(loaded.Compare(trie));
  }
}

TEST(MarisaKeyValueTrieTest, ValuesThatDoNotCoverTheKeysFail) {
  MarisaKeyValueTrie<uint32_t> many, few;
  BuildLarge(&many);
  few.Add("a", 70000);
  ASSERT_TRUE(few.Build(5));
  // The keys of `many` followed by the values of `few`.
  const std::string body =
      SplitRecord(Saved(many)).first + SplitRecord(Saved(few)).second;
  // T matches the spliced body, so the framing check passes and only the coverage check can fail.
  const std::string spliced = TrieUint32(4 + body.size()) + body;

  for (bool in_memory : {true, false}) {
    ScopedLogCapture log;
    MarisaKeyValueTrie<uint32_t> loaded;
    EXPECT_FALSE(loaded.Load(Over(spliced, in_memory).get()));
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr("Values do not cover the 500 keys")));
    uint32_t value;
    // Once the load fails, a key of many is not found.
    EXPECT_FALSE(loaded.Lookup("key7", &value));
  }
}

// The value record's key is read before its words are found missing; the
// trie must not keep it (its widths above 64 bits would shift out of
// range when the reader takes it).
TEST(MarisaKeyValueTrieTest, CutValuesWithADamagedKeyFail) {
  const std::string values =
      std::string(8, '\0') + std::string(8, '\xFF') + TrieUint32(1000);
  // An empty key dictionary followed by the cut-off value record.
  const std::string body = TrieUint32(0) + values;
  const std::string bytes = TrieUint32(4 + body.size()) + body;
  for (bool in_memory : {true, false}) {
    ScopedLogCapture log;
    MarisaKeyValueTrie<uint32_t> loaded;
    EXPECT_FALSE(loaded.Load(Over(bytes, in_memory).get()));
    // The first message, with its exclamation mark, is logged while the value record is read; the
    // second is the trie's own.
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr("Failed to read values!"),
                            HasSubstr("Failed to read values")));
    uint32_t value;
    EXPECT_FALSE(loaded.Lookup("", &value));
  }
}

TEST(MarisaKeyValueTrieTest, EveryTruncationFailsCleanly) {
  MarisaKeyValueTrie<uint32_t> trie;
  BuildLarge(&trie);
  const std::string bytes = Saved(trie);
  // Silences whatever the trie library prints for cut-off images.
  CaptureStderr();
  for (size_t n = 0; n < bytes.size();
       n += n < 64 || n > bytes.size() - 64 ? 1 : 37) {
    for (bool in_memory : {true, false}) {
      ScopedLogCapture log;
      MarisaKeyValueTrie<uint32_t> loaded;
      ASSERT_FALSE(loaded.Load(Over(bytes.substr(0, n), in_memory).get())) << n;
      // Each failure must log a reason.
      EXPECT_FALSE(log.Texts(kLogLevelError).empty()) << n;
    }
  }
  GetCapturedStderr();
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
