/*
 * Tests the dictionary's queries and its record format. The empty record is four zero bytes. A
 * saved record loads with identical answers from both a memory resource and a stdio file, and
 * saves back byte for byte. Damaged records fail with a specific logged error and leave no trie.
 * Answers turns every query over a fixed set of keys into strings, so two dictionaries can be
 * compared in one expectation.
 */
#include "engine/common/core/marisa_dictionary.h"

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
using ::testing::UnorderedElementsAre;
using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

// The id Lookup stores on a miss.
constexpr uint32_t kNotFound = 0xFFFFFFFFu;

// The value's four bytes in host order, used to write size fields by hand.
std::string Uint32(uint32_t v) {
  return std::string(reinterpret_cast<const char*>(&v), 4);
}

std::string Saved(const MarisaDictionary& d) {
  return SaveToBytes([&](FileResource* f) { return d.Save(f); });
}

// An ASSERT in a void helper only returns from the helper, so the caller carries on after a failed
// build.
void Build(MarisaDictionary* d, const std::vector<std::string>& keys) {
  for (const std::string& key : keys) d->AddKey(key);
  ASSERT_TRUE(d->Build(5));
}

// Answers of every query over the keys and some misses, to compare two
// dictionaries.
std::vector<std::string> Answers(const MarisaDictionary& d) {
  std::vector<std::string> answers;
  for (const char* key : {"", "a", "ab", "abc", "abd", "b", "xyz", "zz"}) {
    // Preset so the line shows whether Lookup wrote the id; without a trie it stays 12345.
    uint32_t id = 12345;
    std::string restored, longest = "-";
    const bool found = d.Lookup(key, &id);
    // Uses whatever id Lookup left, including the not-found id after a miss.
    d.ReverseLookup(id, &restored);
    // The appended q makes the text differ from every key, so the longest match is a true prefix
    // of it.
    d.FindLongest(std::string(key) + "q", &longest);
    std::vector<std::string> keys;
    std::vector<uint32_t> ids;
    d.PredictiveSearch(key, &keys, &ids);
    std::string line = std::string(key) + ":" + std::to_string(found) + "," +
                       std::to_string(id) + "," + restored + "," + longest;
    for (size_t i = 0; i < keys.size(); ++i) {
      line += " " + keys[i] + "=" + std::to_string(ids[i]);
    }
    answers.push_back(line);
  }
  // The key count ends the list, which catches dictionaries that differ only in size.
  answers.push_back(std::to_string(d.NumKeys()));
  return answers;
}

TEST(MarisaDictionaryTest, EmptyDictionaryIsFourZeroBytes) {
  MarisaDictionary d;
  EXPECT_EQ(d.SerializedSize(), 4u);
  const std::string bytes = Saved(d);
  // With no trie, Save writes just N = 0 and no padding.
  EXPECT_EQ(bytes, std::string(4, '\0'));

  MemoryFileResource memory(bytes);
  MarisaDictionary loaded;
  ASSERT_TRUE(loaded.Load(&memory));
  EXPECT_FALSE(loaded.Contains("a"));
  uint32_t id = 7;
  EXPECT_FALSE(loaded.Lookup("a", &id));
  // Lookup without a trie leaves the id untouched.
  EXPECT_EQ(id, 7u);
  std::string key = "kept";
  EXPECT_FALSE(loaded.ReverseLookup(0, &key));
  EXPECT_EQ(key, "kept");
}

TEST(MarisaDictionaryTest, Queries) {
  MarisaDictionary d;
  // Six adds, including a repeated a and the empty key.
  for (const char* key : {"a", "b", "a", "ab", "abc", ""}) d.AddKey(key);
  EXPECT_EQ(d.NumKeys(), 6u);  // pending, duplicates included
  ASSERT_TRUE(d.Build(5));
  EXPECT_EQ(d.NumKeys(), 5u);

  uint32_t id = 0;
  EXPECT_FALSE(d.Lookup("abd", &id));
  // A miss still writes the not-found id.
  EXPECT_EQ(id, kNotFound);
  ASSERT_TRUE(d.Lookup("ab", &id));
  std::string key;
  EXPECT_TRUE(d.ReverseLookup(id, &key));
  EXPECT_EQ(key, "ab");
  EXPECT_FALSE(d.ReverseLookup(kNotFound, &key));

  // The empty key has an id but restores to an empty text.
  ASSERT_TRUE(d.Lookup("", &id));
  EXPECT_FALSE(d.ReverseLookup(id, &key));
  EXPECT_TRUE(d.Contains(""));

  std::vector<std::string> keys = {"old"};
  std::vector<uint32_t> ids = {1};
  // The stale entries are cleared before the new matches are added.
  EXPECT_TRUE(d.PredictiveSearch("a", &keys, &ids));
  EXPECT_THAT(keys, UnorderedElementsAre("a", "ab", "abc"));
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_FALSE(d.PredictiveSearch("q", &keys, &ids));
  EXPECT_THAT(keys, IsEmpty());

  std::string prefix;
  EXPECT_TRUE(d.FindLongest("abzz", &prefix));
  EXPECT_EQ(prefix, "ab");
  // The empty key is a prefix of everything.
  EXPECT_TRUE(d.FindLongest("zz", &prefix));
  EXPECT_EQ(prefix, "");
}

TEST(MarisaDictionaryTest, SavedRecordLoadsAlikeFromMemoryAndStdio) {
  MarisaDictionary d;
  Build(&d, {"a", "ab", "abc", "b", "xyz"});
  const std::string bytes = Saved(d);
  ASSERT_EQ(bytes.size(), d.SerializedSize());
  EXPECT_EQ(bytes.size() % 4, 0u);
  // The size field equals SerializedSize - 4 only because this image is already a multiple of 4
  // long, so no padding follows it.
  EXPECT_EQ(bytes.substr(0, 4), Uint32(d.SerializedSize() - 4));

  // The trailing bytes check that Load stops exactly at the end of the record.
  MemoryFileResource memory(bytes + "next");
  MarisaDictionary mapped;
  ASSERT_TRUE(mapped.Load(&memory));
  EXPECT_EQ(memory.Tell(), static_cast<int64_t>(bytes.size()));

  auto stdio = StdioResourceOver(bytes + "next");
  MarisaDictionary read;
  ASSERT_TRUE(read.Load(stdio.get()));
  EXPECT_EQ(stdio->Tell(), static_cast<int64_t>(bytes.size()));

  EXPECT_EQ(Answers(mapped), Answers(d));
  EXPECT_EQ(Answers(read), Answers(d));
  // Saving a loaded dictionary again reproduces the record byte for byte.
  EXPECT_EQ(Saved(mapped), bytes);
  EXPECT_EQ(Saved(read), bytes);
}

TEST(MarisaDictionaryTest, ImageLengthIsPaddedToFourBytes) {
  MarisaDictionary d;
  Build(&d, {"one", "two"});
  const std::string image = Saved(d).substr(4);
  // A record whose image field is one byte longer than the trie needs: the
  // length is not a multiple of 4, so 3 padding bytes follow.
  const uint32_t n = image.size() + 1;
  // The image is a multiple of 4 long, so n leaves a remainder of 1 and takes 3 zero bytes. The
  // stray J sits inside the image field, and the library still accepts the image.
  const std::string record = Uint32(n) + image + "J" + std::string(3, '\0');
  for (bool in_memory : {true, false}) {
    SCOPED_TRACE(in_memory ? "memory" : "stdio");
    MarisaDictionary loaded;
    std::unique_ptr<FileResource> file =
        in_memory ? std::unique_ptr<FileResource>(
                        new MemoryFileResource(record + "next"))
                  : StdioResourceOver(record + "next");
    ASSERT_TRUE(loaded.Load(file.get()));
    EXPECT_EQ(file->Tell(), static_cast<int64_t>(record.size()));
    // size_ is taken from the record's n, so SerializedSize is 4 + n + 3, the full record.
    EXPECT_EQ(loaded.SerializedSize(), record.size());
    EXPECT_TRUE(loaded.Contains("two"));
  }
}

TEST(MarisaDictionaryTest, BuildWithoutKeysKeepsTheLoadedTrie) {
  MarisaDictionary d;
  Build(&d, {"x", "y"});
  MemoryFileResource memory(Saved(d));
  MarisaDictionary loaded;
  ASSERT_TRUE(loaded.Load(&memory));
  // Without pending keys Build changes nothing and keeps the loaded trie.
  EXPECT_TRUE(loaded.Build(5));
  EXPECT_TRUE(loaded.Contains("y"));
}

TEST(MarisaDictionaryTest, EmptyRecordLeavesAnEmptyDictionary) {
  MarisaDictionary d;
  Build(&d, {"x", "y"});
  // A zero-length record replaces a built trie with nothing.
  MemoryFileResource memory(std::string(4, '\0'));
  ASSERT_TRUE(d.Load(&memory));
  EXPECT_FALSE(d.Contains("x"));
  EXPECT_EQ(d.NumKeys(), 0u);
  EXPECT_EQ(d.SerializedSize(), 4u);
}

TEST(MarisaDictionaryTest, FailedBuildLeavesNoTrie) {
  MarisaDictionary d;
  Build(&d, {"x"});
  // When the build fails, the trie holds x and y is only pending.
  d.AddKey("y");
  ScopedLogCapture log;
  CaptureStderr();
  EXPECT_FALSE(d.Build(0x7FFFFFFF));  // flags the trie library refuses
  // The trie library prints its own complaint in addition to the logged error.
  EXPECT_THAT(GetCapturedStderr(), HasSubstr("failed to build"));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Failed to build trie!")));
  // The failed build dropped the old trie, while both keys stay pending.
  EXPECT_FALSE(d.Contains("x"));
  EXPECT_EQ(d.NumKeys(), 2u);
  // With no trie, the saved record is the empty one.
  EXPECT_EQ(Saved(d), std::string(4, '\0'));
}

TEST(MarisaDictionaryTest, DamagedRecordsFail) {
  MarisaDictionary d;
  Build(&d, {"a", "ab", "abc"});
  const std::string bytes = Saved(d);
  const std::string image = bytes.substr(4);
  const struct {
    const char* name;
    std::string record;
    const char* error;
  } cases[] = {
      {"no size", "\x01", "Failed to read trie size"},
      {"image past the end", bytes.substr(0, bytes.size() - 8),
       "runs past the end"},
      {"huge size", Uint32(0xFFFFFFF0) + image, "runs past the end"},
      {"short image",
       Uint32(image.size() - 16) + image.substr(0, image.size() - 16),
       "Failed to memory map the trie"},
      {"not a trie", Uint32(image.size()) + std::string(image.size(), 'Z'),
       "Failed to memory map the trie"},
  };
  // Each case runs against both resource kinds, on a dictionary that already holds a trie, to show
  // the old trie does not survive the failure.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool in_memory : {true, false}) {
      SCOPED_TRACE(in_memory ? "memory" : "stdio");
      MarisaDictionary loaded;
      Build(&loaded, {"old"});
      std::unique_ptr<FileResource> file =
          in_memory
              ? std::unique_ptr<FileResource>(new MemoryFileResource(c.record))
              : StdioResourceOver(c.record);
      ScopedLogCapture log;
      CaptureStderr();
      EXPECT_FALSE(loaded.Load(file.get()));
      GetCapturedStderr();
      EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(HasSubstr(c.error)));
      // Only a record too short to hold its size fails before the old trie is dropped.
      if (std::string(c.name) != "no size") {
        EXPECT_FALSE(loaded.Contains("old"));
        // A SerializedSize of 4 means no trie is held.
        EXPECT_EQ(loaded.SerializedSize(), 4u);
      }
    }
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
