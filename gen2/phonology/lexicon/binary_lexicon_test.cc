/*
 * Compiles the example lexicon into a BinaryLexicon, saves it to bytes and loads it back from
 * memory, then checks the loaded lexicon against its FlexibleLexicon source. The checks cover word
 * and spelling lookups, misses, refusing ids in spelling-key form, the built-in "sil" word and the
 * saved byte layout. The fixture declares file_ before lexicon_, so lexicon_ is destroyed first
 * and never outlives the bytes its tries read in place.
 */
#include "gen2/phonology/lexicon/binary_lexicon.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "gen2/phonology/lexicon/testing/test_lexicons.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Keeps the words' order, so comparing two results also checks that they list their words in the
// same order.
std::vector<std::string> BinaryIds(const std::vector<LexicalWord>& words) {
  std::vector<std::string> ids;
  for (const LexicalWord& word : words) ids.push_back(word.id());
  return ids;
}

// Reads four bytes in host byte order; memcpy lets the offset be unaligned.
uint32_t BinaryUint32At(const std::string& bytes, size_t offset) {
  uint32_t value = 0;
  memcpy(&value, bytes.data() + offset, 4);
  return value;
}

// The example lexicon compiled, saved and loaded back from memory.
class BinaryLexiconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(phonology_.Setup(TestPhonologyDefinitions()));
    ASSERT_TRUE(source_.AddEntries(ExampleLexicon()));
    BinaryLexicon compiled(&phonology_);
    // The capture starts after the phonology and source are set up, so only compile, save and load
    // messages are checked; debug messages are allowed.
    ScopedLogCapture log;
    ASSERT_TRUE(compiled.Compile(source_));
    // saved_ is kept so ByteLayout can walk the same bytes the lexicon was loaded from.
    saved_ = SaveToBytes([&](FileResource* f) { return compiled.Save(f); });
    file_ = std::make_unique<MemoryFileResource>(saved_);
    ASSERT_TRUE(lexicon_.Load(file_.get()));
    EXPECT_THAT(log.TextsAbove(kLogLevelDebug), IsEmpty());
  }

  Phonology phonology_;
  FlexibleLexicon source_;
  std::string saved_;
  std::unique_ptr<MemoryFileResource> file_;
  BinaryLexicon lexicon_{&phonology_};
};

TEST_F(BinaryLexiconTest, AnswersLikeItsSource) {
  EXPECT_EQ(lexicon_.type(), LexiconRS2::kBinary);
  for (const auto& entry : source_.words()) {
    LexicalWord word;
    ASSERT_TRUE(lexicon_.LookupWordId(entry.first, &word)) << entry.first;
    EXPECT_EQ(Describe(word), Describe(*entry.second));
    EXPECT_EQ(word.id(), entry.first);
    // Whatever spellings the source gives a word, the loaded word has exactly one, and it equals
    // its id.
    EXPECT_THAT(word.SpellingList(), ElementsAre("en.0"));
    EXPECT_EQ(word.spelling("en.0"), entry.first);
    EXPECT_EQ(word.PronunciationIds().front(), "en-US.0");
    EXPECT_TRUE(lexicon_.HasWordId(entry.first));
  }
  std::vector<std::string> spellings;
  source_.Spellings(&spellings);
  for (const std::string& spelling : spellings) {
    std::vector<LexicalWord> expected, words;
    source_.LookupSpelling(spelling, &expected);
    ASSERT_TRUE(lexicon_.LookupSpelling(spelling, &words)) << spelling;
    // Compares both the ids and their order against the source.
    EXPECT_EQ(BinaryIds(words), BinaryIds(expected));
    for (size_t i = 0; i < words.size(); ++i) {
      EXPECT_EQ(Describe(words[i]), Describe(expected[i]));
    }
    EXPECT_TRUE(lexicon_.HasSpelling(spelling));
  }
  // "ab" has twelve words, "ab1" one of its own.
  std::vector<LexicalWord> words;
  ASSERT_TRUE(lexicon_.LookupSpelling("ab", &words));
  EXPECT_EQ(words.size(), 12u);
  ASSERT_TRUE(lexicon_.LookupSpelling("ab1", &words));
  EXPECT_THAT(BinaryIds(words), ElementsAre("ab1_word"));
}

TEST_F(BinaryLexiconTest, Misses) {
  LexicalWord word;
  std::vector<LexicalWord> words;
  // Ids ending in "?" are refused even when their stem is a known spelling, as the assertion on
  // "cat" below shows.
  for (const std::string& key : {"", "dog", "cat?", "cat0?", "ab10"}) {
    EXPECT_FALSE(lexicon_.LookupWordId(key, &word)) << key;
    EXPECT_FALSE(lexicon_.LookupSpelling(key, &words)) << key;
    EXPECT_FALSE(lexicon_.HasSpelling(key)) << key;
  }
  EXPECT_FALSE(lexicon_.HasWordId(""));
  EXPECT_FALSE(lexicon_.HasWordId("cat0?"));
  EXPECT_TRUE(lexicon_.HasSpelling("cat"));
  // Captured only around NumWords, so its error is the only text logged.
  ScopedLogCapture log;
  EXPECT_EQ(lexicon_.NumWords(), -1);
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Unimplemented for binary lexicons!")));
}

TEST_F(BinaryLexiconTest, RefusesWordIdsOfSpellingKeyForm) {
  FlexibleLexicon source;
  LexiconProto proto = ExampleLexicon();
  // Renaming the first word to end in "?" must make the whole compile fail with the logged error.
  proto.mutable_w(0)->set_id("what?");
  ASSERT_TRUE(source.AddEntries(proto));
  BinaryLexicon lexicon(&phonology_);
  ScopedLogCapture log;
  EXPECT_FALSE(lexicon.Compile(source));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Spelling ID already exists as a word")));
}

TEST_F(BinaryLexiconTest, SilenceEvenWhenEmpty) {
  BinaryLexicon empty(&phonology_);
  FlexibleLexicon none;
  ASSERT_TRUE(empty.Compile(none));
  // Checks both the freshly compiled empty lexicon and the loaded one, so "sil" needs neither a
  // stored record nor a loaded file.
  for (BinaryLexicon* lexicon : {&empty, &lexicon_}) {
    LexicalWord word;
    ASSERT_TRUE(lexicon->LookupWordId("sil", &word));
    EXPECT_EQ(Describe(word), "sil #0");
    EXPECT_EQ(word.spelling("en.0"), "sil");
  }
}

TEST_F(BinaryLexiconTest, ByteLayout) {
  const std::string header = "GLOSS_WAY lexicon\nFormat 06\n";
  ASSERT_EQ(saved_.compare(0, header.size(), header), 0);
  size_t offset = header.size();
  // The records, the mapping and the dictionary are trie blocks.
  for (int block = 0; block < 3; ++block) {
    const uint32_t n = BinaryUint32At(saved_, offset);
    ASSERT_GT(n, 0u);
    offset += 4 + n;
    for (; (offset - header.size()) % 4 != 0; ++offset) {
      EXPECT_EQ(saved_[offset], '\0');
    }
  }
  // The id table: decode key, word count, words.
  const uint32_t words = BinaryUint32At(saved_, offset + 16);
  EXPECT_GT(words, 0u);
  EXPECT_EQ(offset + 20 + 8 * words, saved_.size());
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
