/*
 * Compiles the example lexicon into a CompressedLexicon, saves it and loads it back from memory.
 * keys_ receives every word's pronunciation key, so tests can predict the decimal ids of words
 * that are not fixed. The tests cover lookups against the source, decimal and all-digit fixed ids
 * and the byte layout. They also read a file written by the first generation's MarisaLexicon and
 * have it read one written here.
 */
#include "gen2/phonology/lexicon/compressed_lexicon.h"

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "engine/common/core/tree_map.h"
#include "engine/phonology/lexicon/marisa_lexicon.h"
#include "engine/phonology/lexicon/testing/test_lexicon.h"
#include "gen2/phonology/lexicon/lexicon_header.h"
#include "gen2/phonology/lexicon/testing/test_lexicons.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Keeps the words' order, so comparisons also check that order.
std::vector<std::string> CompressedIds(const std::vector<LexicalWord>& words) {
  std::vector<std::string> ids;
  for (const LexicalWord& word : words) ids.push_back(word.id());
  return ids;
}

// Reads four bytes in host byte order; memcpy lets the offset be unaligned.
uint32_t CompressedUint32At(const std::string& bytes, size_t offset) {
  uint32_t value = 0;
  memcpy(&value, bytes.data() + offset, 4);
  return value;
}

// Compile is left to each test because each chooses its own fixed and removed sets. file_ comes
// before lexicon_, so the lexicon is destroyed first.
class CompressedLexiconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(phonology_.Setup(TestPhonologyDefinitions()));
  }

  // Compiles the entries, saves them and loads them back from memory.
  void Compile(const LexiconProto& proto, const std::set<std::string>& fixed,
               const std::set<std::string>& removed = {}) {
    // source_ keeps the entries, so tests can compare the loaded lexicon against them.
    ASSERT_TRUE(source_.AddEntries(proto));
    CompressedLexicon compiled(&phonology_);
    ScopedLogCapture log;
    ASSERT_TRUE(compiled.Compile(source_, fixed, removed, &keys_));
    saved_ = SaveToBytes([&](FileResource* f) { return compiled.Save(f); });
    file_ = std::make_unique<MemoryFileResource>(saved_);
    ASSERT_TRUE(lexicon_.Load(file_.get()));
    EXPECT_THAT(log.TextsAbove(kLogLevelDebug), IsEmpty());
  }

  // A word whose pronunciation key is 12 is expected under the id "12".
  std::string Numeric(const std::string& id) {
    return Uint32ToString(keys_.at(id));
  }

  Phonology phonology_;
  FlexibleLexicon source_;
  std::map<std::string, uint32_t> keys_;
  std::string saved_;
  std::unique_ptr<MemoryFileResource> file_;
  CompressedLexicon lexicon_{&phonology_};
};

TEST_F(CompressedLexiconTest, AnswersLikeItsSource) {
  // "gone" is removed, so it is known as a spelling but has no words.
  Compile(ExampleLexicon(), ExampleFixedIds(), {"gone"});
  EXPECT_EQ(lexicon_.type(), LexiconRS2::kCompressed);
  std::vector<std::string> spellings;
  source_.Spellings(&spellings);
  for (const std::string& spelling : spellings) {
    std::vector<LexicalWord> expected, words;
    source_.LookupSpelling(spelling, &expected);
    // A fixed first word yields only the fixed words.
    if (spelling == "wind") expected.resize(1);
    ASSERT_TRUE(lexicon_.LookupSpelling(spelling, &words)) << spelling;
    ASSERT_EQ(words.size(), expected.size()) << spelling;
    for (size_t i = 0; i < words.size(); ++i) {
      const std::string& id = expected[i].id();
      EXPECT_EQ(words[i].id(),
                ExampleFixedIds().count(id) != 0 ? id : Numeric(id));
      // Even a numeric id is also the word's one spelling.
      EXPECT_EQ(words[i].spelling("en.0"), words[i].id());
      EXPECT_EQ(Describe(words[i]), Describe(expected[i]));
      LexicalWord word;
      ASSERT_TRUE(lexicon_.LookupWordId(words[i].id(), &word));
      EXPECT_EQ(Describe(word), Describe(expected[i]));
      EXPECT_TRUE(lexicon_.HasWordId(words[i].id()));
    }
    EXPECT_TRUE(lexicon_.HasSpelling(spelling));
  }
  std::vector<LexicalWord> words;
  ASSERT_TRUE(lexicon_.LookupSpelling("ab", &words));
  EXPECT_EQ(words.size(), 12u);
  ASSERT_TRUE(lexicon_.LookupSpelling("ab1", &words));
  EXPECT_THAT(CompressedIds(words), ElementsAre(Numeric("ab1_word")));
  // A removed spelling is known, without words.
  EXPECT_TRUE(lexicon_.HasSpelling("gone"));
  EXPECT_FALSE(lexicon_.LookupSpelling("gone", &words));
}

TEST_F(CompressedLexiconTest, DigitIdsAreRecordNumbers) {
  Compile(ExampleLexicon(), ExampleFixedIds());
  LexicalWord word;
  ASSERT_TRUE(lexicon_.LookupWordId("12", &word));
  EXPECT_EQ(word.id(), "12");
  EXPECT_EQ(word.spelling("en.0"), "12");
  // 13 records; 4294967308 is 2^32 + 12.
  ScopedLogCapture log;
  // The capture also shows that these misses log nothing above debug; the NumWords error is
  // checked only afterwards.
  for (const std::string& id : {"13", "99", "4294967308", "", "dog", "sil0"}) {
    EXPECT_FALSE(lexicon_.LookupWordId(id, &word)) << id;
    EXPECT_FALSE(lexicon_.HasWordId(id)) << id;
  }
  EXPECT_THAT(log.TextsAbove(kLogLevelDebug), IsEmpty());
  ASSERT_TRUE(lexicon_.LookupWordId("sil", &word));
  EXPECT_EQ(Describe(word), "sil #0");
  EXPECT_TRUE(lexicon_.HasWordId("sil"));
  EXPECT_EQ(lexicon_.NumWords(), -1);
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Unimplemented for compressed lexicons!")));
}

// A fixed id "7" is found as itself; the word whose number it is stays
// reachable by being fixed too.
TEST_F(CompressedLexiconTest, AllDigitFixedIdKeepsItsWord) {
  LexiconProto proto = ExampleLexicon();
  proto.mutable_w(0)->set_id("7");
  Compile(proto, {"7"});
  // The check only means something when the renamed word's own key is not 7.
  ASSERT_NE(keys_.at("7"), 7u);
  LexicalWord word;
  ASSERT_TRUE(lexicon_.LookupWordId("7", &word));
  EXPECT_EQ(Describe(word), "k ae1 t #0");
  std::string shadowed;
  // Finds the word whose key is 7, the one a numeric reading of "7" would point at.
  for (const auto& key : keys_) {
    if (key.second == 7) shadowed = key.first;
  }
  ASSERT_TRUE(lexicon_.LookupWordId(shadowed, &word));
  EXPECT_EQ(Describe(word), Describe(*source_.FindWord(shadowed)));
}

// Walks the saved file block by block and checks that the blocks end exactly at the end of the
// file.
TEST_F(CompressedLexiconTest, ByteLayout) {
  Compile(ExampleLexicon(), ExampleFixedIds());
  const std::string header = "GLOSS_WAY lexicon\nFormat 05\n";
  ASSERT_EQ(saved_.compare(0, header.size(), header), 0);
  size_t offset = header.size();
  // Reads a trie block: a uint32 length n, n bytes, then zero padding to a multiple of four
  // counted from the header's end.
  auto trie_block = [&]() {
    const uint32_t n = CompressedUint32At(saved_, offset);
    offset += 4 + n;
    for (; (offset - header.size()) % 4 != 0; ++offset) {
      EXPECT_EQ(saved_[offset], '\0');
    }
  };
  // Each key-value block starts with its total size, counting that size field itself. For example,
  // a 4 + 12 byte trie, the 16 bytes and three 8-byte entries give 4 + 16 + 16 + 4 + 24 = 64.
  for (int block = 0; block < 3; ++block) {
    const size_t start = offset;
    const uint32_t total = CompressedUint32At(saved_, offset);
    offset += 4;
    trie_block();
    // These 16 bytes are skipped unread; the entry count follows them.
    offset += 16;
    offset += 4 + 8 * CompressedUint32At(saved_, offset);
    EXPECT_EQ(offset - start, total) << block;
  }
  // The coder's two trie blocks, then the removed-spellings and fixed-id tries.
  for (int block = 0; block < 4; ++block) trie_block();
  EXPECT_EQ(offset, saved_.size());
}

// The example's words without syntax classes, in the first generation's
// word lists, and its parameters naming the same phones. Its compiler
// always keeps "sil".
std::vector<TestWord> FirstGenerationWords(const LexiconProto& proto) {
  std::vector<TestWord> words = {{"sil", {"sil"}}};
  for (const LexiconProto_Entry& entry : proto.w()) {
    std::vector<std::string> prons, spellings;
    for (const auto& pron : entry.p()) prons.push_back(pron.v());
    for (const auto& spelling : entry.s()) spellings.push_back(spelling.v());
    // Each entry's pronunciation and spelling values are listed in proto order.
    words.emplace_back(entry.id(), prons, spellings);
  }
  return words;
}

std::unique_ptr<TreeMap> FirstGenerationParams() {
  std::string phones = "\"sil\"";
  for (const std::string& phone :
       SplitString(TestLegalVowels() + " p b t d k g l r s m n", ' ')) {
    phones += " \"" + phone + "\"";
  }
  auto params = std::make_unique<TreeMap>();
  // Text in the first generation's parameter syntax. It names the phone set, plus an empty
  // text_norm.numbers list that text_norm.all_explicit_wordids refers to.
  MemoryFileResource file("phone_defs.all_with_stress { " + phones +
                          " } ;\ntext_norm.numbers { } ;\n"
                          "text_norm.all_explicit_wordids { "
                          "\"text_norm.numbers\" } ;\n");
  EXPECT_TRUE(params->Load(&file));
  return params;
}

// Both generations give the same ids and pronunciations for every
// spelling of the example.
void ExpectSameAnswers(const FlexibleLexicon& source, const Lexicon& first,
                       CompressedLexicon* second) {
  std::vector<std::string> spellings;
  source.Spellings(&spellings);
  for (const std::string& spelling : spellings) {
    std::vector<LexicalWord> words;
    ASSERT_TRUE(second->LookupSpelling(spelling, &words)) << spelling;
    // The ids, including numeric ones, must match the first generation's in order.
    EXPECT_EQ(CompressedIds(words), first.GetWordIdsForSpelling(spelling));
    for (const LexicalWord& word : words) {
      std::vector<std::string> prons;
      for (const auto& pron : word.pronunciations()) {
        // Pronunciations are compared as text, in the order the word lists them.
        prons.push_back(pron.second.ToString());
      }
      EXPECT_EQ(prons, first.GetPronunciations(word.id())) << word.id();
    }
  }
}

TEST_F(CompressedLexiconTest, SharesFilesWithTheFirstGeneration) {
  LexiconProto proto = ExampleLexicon();
  // Cleared because the first generation's words carry no syntax classes.
  for (LexiconProto_Entry& entry : *proto.mutable_w()) entry.clear_syn();
  std::unique_ptr<CombinedLexicon> combined =
      MakeCombinedLexicon(FirstGenerationWords(proto));
  std::unique_ptr<TreeMap> params = FirstGenerationParams();
  ScopedLogCapture log;
  MarisaLexicon first;
  std::map<std::string, uint32_t> first_keys;
  ASSERT_TRUE(first.Build(*params, *combined, {}, &first_keys, false));
  const std::string first_file =
      SaveToBytes([&](FileResource* f) { return first.Save(f); });

  // Theirs read here.
  MemoryFileResource theirs(first_file);
  CompressedLexicon here(&phonology_);
  ASSERT_TRUE(here.Load(&theirs));
  FlexibleLexicon source;
  ASSERT_TRUE(source.AddEntries(proto));
  ExpectSameAnswers(source, first, &here);

  // Ours, with the first generation's fixed ids, read there.
  std::set<std::string> fixed;
  // Every word of each spelling that HomographSpellings returns is fixed.
  for (const std::string& spelling : source.HomographSpellings()) {
    for (const LexicalWord* word : *source.FindSpelling(spelling)) {
      fixed.insert(word->id());
    }
  }
  Compile(proto, fixed);
  MemoryFileResource ours(saved_);
  int type;
  // Reading the header first means `there` starts loading at the first block.
  ASSERT_TRUE(ReadLexiconHeader(&ours, &type));
  MarisaLexicon there;
  ASSERT_TRUE(there.Load(&ours, false));
  ExpectSameAnswers(source, there, &lexicon_);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
