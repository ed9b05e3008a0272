/*
 * Tests MarisaStringTrie by building it from a small map, saving it, and loading it back both in
 * place from memory and through a stdio stream. The same lookups must agree on all three tries.
 * Further tests check the errors Build logs and show that a truncated record fails in the value
 * dictionary.
 */
#include "engine/common/core/marisa_string_trie.h"

#include <map>
#include <string>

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

// "noun" is shared by two keys, and "silent" has an empty value, so the false-on-empty-value case
// of Lookup is covered.
const std::map<std::string, std::string> kPairs = {{"cat", "noun"},
                                                   {"run", "verb"},
                                                   {"dog", "noun"},
                                                   {"quickly", "adverb"},
                                                   {"silent", ""}};

TEST(MarisaStringTrieTest, MapsKeysToValuesAndSurvivesSaving) {
  MarisaStringTrie trie;
  ASSERT_TRUE(trie.AddAll(kPairs, 5));
  const std::string bytes =
      SaveToBytes([&](FileResource* f) { return trie.Save(f); });

  MarisaStringTrie mapped;
  MemoryFileResource memory(bytes);
  ASSERT_TRUE(mapped.Load(&memory));
  // Loading from memory must consume exactly the saved bytes, so the two parts leave nothing
  // unread after them.
  EXPECT_EQ(memory.Tell(), static_cast<int64_t>(bytes.size()));
  MarisaStringTrie read;
  ASSERT_TRUE(read.Load(StdioResourceOver(bytes).get()));

  // The built trie and both loaded copies must give identical answers.
  for (const MarisaStringTrie* t : {&trie, &mapped, &read}) {
    std::string value;
    ASSERT_TRUE(t->Lookup("dog", &value));
    EXPECT_EQ(value, "noun");
    ASSERT_TRUE(t->Lookup("quickly", &value));
    EXPECT_EQ(value, "adverb");
    EXPECT_FALSE(t->Lookup("silent", &value));  // empty value
    EXPECT_FALSE(t->Lookup("cow", &value));
  }
}

TEST(MarisaStringTrieTest, BuildNeedsPairsMatchingTheKeys) {
  ScopedLogCapture log;
  MarisaStringTrie empty;
  EXPECT_FALSE(empty.Build(5));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("No data to build from!")));

  log.Clear();
  MarisaStringTrie reserved;
  reserved.Add("a", "b");
  reserved.Reserve(10);  // drops the pair from the build input
  EXPECT_FALSE(reserved.Build(5));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Invalid number of keys!")));
}

TEST(MarisaStringTrieTest, DamagedValueDictionaryFails) {
  MarisaStringTrie trie;
  ASSERT_TRUE(trie.AddAll(kPairs, 5));
  const std::string bytes =
      SaveToBytes([&](FileResource* f) { return trie.Save(f); });
  ScopedLogCapture log;
  MarisaStringTrie loaded;
  // Cutting 4 bytes from the end damages only the part written last, the value dictionary. The key
  // trie still loads, and the second error message is the one logged.
  MemoryFileResource memory(bytes.substr(0, bytes.size() - 4));
  EXPECT_FALSE(loaded.Load(&memory));
  EXPECT_THAT(log.Texts(kLogLevelError).back(),
              HasSubstr("Failed to load values dict!"));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
