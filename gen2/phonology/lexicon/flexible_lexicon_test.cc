/*
 * Tests FlexibleLexicon against a testdata lexicon loaded into a memory resource, and against
 * small hand-built lexicons. They check lookups, the order of homograph lists, replacement and
 * removal of words, filtering, merging, vowel lists that outlive a cleared lexicon, error messages
 * that name the resource, and that insertion and lookup time grows roughly linearly.
 */
#include "gen2/phonology/lexicon/flexible_lexicon.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

std::string ReadTestData(const std::string& name) {
  std::ifstream in(std::string(LYRRA_TEST_SOURCE_DIR) + "/testdata/" + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Ids(const std::vector<LexicalWord>& words) {
  std::vector<std::string> ids;
  for (const LexicalWord& word : words) ids.push_back(word.id());
  return ids;
}

// The word has a single spelling "en.0" and no pronunciations.
LexicalWord MakeWord(const std::string& id, const std::string& spelling) {
  LexicalWord word;
  word.set_id(id);
  word.SetSpelling("en.0", spelling);
  return word;
}

class FlexibleLexiconTest : public ::testing::Test {
 protected:
  // The testdata file holds "cat" twice, so exactly one duplicate warning and no error are
  // expected.
  void SetUp() override {
    MemoryFileResource file(ReadTestData("en_lexicon.textproto"),
                            "en_lexicon.textproto");
    ScopedLogCapture log;
    ASSERT_TRUE(lexicon_.Load(&file));
    EXPECT_THAT(log.Texts(kLogLevelWarning),
                ElementsAre(HasSubstr("Word \"cat\" already in the lexicon!")));
    EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());
  }

  std::vector<std::string> SpellingIds(const std::string& spelling) {
    std::vector<LexicalWord> words;
    lexicon_.LookupSpelling(spelling, &words);
    return Ids(words);
  }

  FlexibleLexicon lexicon_;
};

TEST_F(FlexibleLexiconTest, LoadsTheTextForm) {
  EXPECT_EQ(lexicon_.type(), LexiconRS2::kFlexible);
  // Six words are left once the second "cat" has been skipped.
  EXPECT_EQ(lexicon_.NumWords(), 6);
  EXPECT_EQ(lexicon_.legal_vowels().size(), 10u);
  LexicalWord cat;
  ASSERT_TRUE(lexicon_.LookupWordId("cat", &cat));
  EXPECT_EQ(cat.c(), "");
  EXPECT_EQ(cat.pronunciation("default")->ToString(), "k aa1 t");
  EXPECT_FALSE(lexicon_.HasSpelling("dog"));
  EXPECT_EQ(lexicon_.FindWord("lead_v")->syn(), LexiconProto_Entry::CONTENT);
  EXPECT_FALSE(lexicon_.HasWordId("dog"));
  EXPECT_EQ(lexicon_.FindWord("dog"), nullptr);
  EXPECT_EQ(lexicon_.FindSpelling("dog"), nullptr);
}

TEST_F(FlexibleLexiconTest, ListsHomographsInIdOrder) {
  EXPECT_THAT(SpellingIds("lead"), ElementsAre("lead_n", "lead_v"));
  EXPECT_THAT(SpellingIds("color"), ElementsAre("color", "colour"));
  // "tata" appears twice because one word carries that text under two spelling ids.
  EXPECT_THAT(SpellingIds("tata"), ElementsAre("tata", "tata"));
  EXPECT_THAT(lexicon_.HomographSpellings(),
              ElementsAre("color", "lead", "tata"));
  std::vector<std::string> spellings = {"first"};
  lexicon_.Spellings(&spellings);
  // The ascending texts follow the "first" that was already in the vector.
  EXPECT_THAT(spellings, ElementsAre("first", "cat", "color", "colour",
                                     "lead", "tata"));
}

TEST_F(FlexibleLexiconTest, UnknownSpellingEmptiesTheAnswer) {
  // Three placeholder words show that LookupSpelling empties the vector on a miss.
  std::vector<LexicalWord> words(3);
  EXPECT_FALSE(lexicon_.LookupSpelling("dog", &words));
  EXPECT_THAT(words, IsEmpty());
  LexicalWord word = MakeWord("kept", "kept");
  EXPECT_FALSE(lexicon_.LookupWordId("dog", &word));
  EXPECT_EQ(word.id(), "kept");
}

TEST_F(FlexibleLexiconTest, InsertWordReplacesTheStoredWord) {
  // Replacing lead_n with a word spelled "led" takes it out of the "lead" list and starts a new
  // "led" list.
  lexicon_.InsertWord(MakeWord("lead_n", "led"));
  EXPECT_THAT(SpellingIds("lead"), ElementsAre("lead_v"));
  EXPECT_THAT(SpellingIds("led"), ElementsAre("lead_n"));
  // The stored copy is the new word, which MakeWord built without pronunciations.
  EXPECT_EQ(lexicon_.FindWord("lead_n")->num_pronunciations(), 0);
  lexicon_.InsertWord(MakeWord("lead_n", "lead"));
  // The re-inserted lead_n goes last, and "led" disappears with the word it belonged to.
  EXPECT_THAT(SpellingIds("lead"), ElementsAre("lead_v", "lead_n"));
  EXPECT_FALSE(lexicon_.HasSpelling("led"));
  lexicon_.InsertWord(MakeWord("lead_v", "lead"));
  EXPECT_THAT(SpellingIds("lead"), ElementsAre("lead_n", "lead_v"));
  // Replacements keep the count unchanged.
  EXPECT_EQ(lexicon_.NumWords(), 6);
}

TEST_F(FlexibleLexiconTest, RemoveWordKeepsSharedSpellings) {
  lexicon_.RemoveWord("cat");
  EXPECT_FALSE(lexicon_.HasSpelling("cat"));
  lexicon_.RemoveWord("lead_n");
  EXPECT_THAT(SpellingIds("lead"), ElementsAre("lead_v"));
  lexicon_.RemoveWord("tata");
  EXPECT_FALSE(lexicon_.HasSpelling("tata"));
  lexicon_.RemoveWord("nothing");
  // Six words less cat, lead_n and tata leave three; removing the unknown "nothing" does nothing.
  EXPECT_EQ(lexicon_.NumWords(), 3);
}

TEST_F(FlexibleLexiconTest, FiltersPronunciationsByLocale) {
  // colour has no pronunciation id containing "en-US", so it goes along with its spelling, leaving
  // five words.
  lexicon_.FilterPronunciations("en-US");
  EXPECT_FALSE(lexicon_.HasWordId("colour"));
  EXPECT_FALSE(lexicon_.HasSpelling("colour"));
  EXPECT_THAT(SpellingIds("color"), ElementsAre("color"));
  EXPECT_THAT(lexicon_.FindWord("lead_v")->PronunciationIds(),
              ElementsAre("en-US.0"));
  EXPECT_EQ(lexicon_.NumWords(), 5);
}

TEST_F(FlexibleLexiconTest, AddLexiconRefusesKnownIds) {
  FlexibleLexicon other;
  other.InsertWord(MakeWord("bat", "bat"));
  ASSERT_TRUE(lexicon_.AddLexicon(other));
  EXPECT_THAT(SpellingIds("bat"), ElementsAre("bat"));
  ScopedLogCapture log;
  // The second merge meets "bat", added by the first one, and fails with an error.
  EXPECT_FALSE(lexicon_.AddLexicon(other));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Word bat already exists in lexicon.")));
}

TEST_F(FlexibleLexiconTest, CopiesOutliveTheLexiconsVowels) {
  LexicalWord copy;
  ASSERT_TRUE(lexicon_.LookupWordId("cat", &copy));
  lexicon_.Clear();
  EXPECT_EQ(lexicon_.NumWords(), 0);
  EXPECT_THAT(lexicon_.legal_vowels(), IsEmpty());
  // The copy still parses with the vowels it was built with, although the lexicon's own list is
  // now empty.
  EXPECT_TRUE(copy.mutable_pronunciation("en-US.0")->Parse("k ae1 . t ax0"));
}

TEST(FlexibleLexiconLoadTest, NeedsLegalVowels) {
  const std::string text =
      "header: \"CombinedLexicon\"\n"
      "w { id: \"cat\" p { id: \"en-US.0\" v: \"k ae1 t\" }"
      " s { id: \"en.0\" v: \"cat\" } c: \"\" }\n";
  FlexibleLexicon lexicon;
  {
    ScopedLogCapture log;
    MemoryFileResource file(text, "plain.textproto");
    // The text has no legal_vowels and none were set, so the load fails with the resource named.
    EXPECT_FALSE(lexicon.Load(&file));
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr(
                    "Flexible Lexicon must have 'legal_vowels' defined in "
                    "lexicon proto \"plain.textproto\"")));
  }
  // Once a list is set, the same text loads.
  lexicon.SetLegalVowels({"ae1"});
  MemoryFileResource file(text, "plain.textproto");
  EXPECT_TRUE(lexicon.Load(&file));
  EXPECT_TRUE(lexicon.HasSpelling("cat"));
}

TEST(FlexibleLexiconLoadTest, BrokenFilesNameTheResource) {
  const std::string header =
      "header: \"CombinedLexicon\" legal_vowels: \"ae1\"\n";
  // The first two cases fail in the text parser and get the resource-level message; the third
  // parses, but its pronunciation has no vowel.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {header + "w { id: \"cat\" }",
       "Error in reading lexicon \"broken.textproto\""},
      {header + "w { id: \"cat\" c: \"\" unknown: 1 }",
       "Error in reading lexicon \"broken.textproto\""},
      {header + "w { id: \"cat\" c: \"\" p { id: \"en-US.0\" v: \"k t\" } }",
       "Error in reading word \"cat\" from lexicon \"broken.textproto\": "
       "Syllable is missing a vowel: k t"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    ScopedLogCapture log;
    FlexibleLexicon lexicon;
    MemoryFileResource file(c.first, "broken.textproto");
    EXPECT_FALSE(lexicon.Load(&file));
    EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(HasSubstr(c.second)));
  }
}

TEST(FlexibleLexiconLoadTest, ReadsNoFileByPath) {
  ScopedLogCapture log;
  FlexibleLexicon lexicon;
  // No file is opened; the path only appears in the error.
  EXPECT_FALSE(lexicon.LoadFile("/tmp/en.textproto"));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr(
                  "Failed to load lexicon from /tmp/en.textproto")));
}

TEST(FlexibleLexiconLoadTest, BuildsWordsFromEntries) {
  FlexibleLexicon lexicon;
  lexicon.SetLegalVowels({"ae1"});
  LexiconProto_Entry entry;
  entry.set_id("cat");
  entry.set_c("");
  entry.add_p()->set_v("k ae1 t");
  std::unique_ptr<LexicalWord> word = lexicon.LexicalWordFromEntry(entry);
  ASSERT_NE(word, nullptr);
  EXPECT_EQ(word->pronunciation("default")->ToString(), "k ae1 t");
  // Without a vowel, "k t" does not parse, so the entry yields null.
  entry.mutable_p(0)->set_v("k t");
  ScopedLogCapture log;
  EXPECT_EQ(lexicon.LexicalWordFromEntry(entry), nullptr);
}

// Inserts and looks up `count` words; returns the seconds it took.
double InsertAndLookUp(int count) {
  const auto start = std::chrono::steady_clock::now();
  FlexibleLexicon lexicon;
  for (int i = 0; i < count; ++i) {
    const std::string key = "w" + std::to_string(i);
    lexicon.InsertWord(MakeWord(key, key));
  }
  LexicalWord word;
  std::vector<LexicalWord> words;
  for (int i = 0; i < count; ++i) {
    const std::string key = "w" + std::to_string(i);
    EXPECT_TRUE(lexicon.LookupWordId(key, &word));
    EXPECT_TRUE(lexicon.LookupSpelling(key, &words));
  }
  EXPECT_EQ(lexicon.NumWords(), count);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                       start)
      .count();
}

TEST(FlexibleLexiconScaleTest, InsertsAndLookUpsGrowLinearly) {
  // Sanitizer builds are too slow for the absolute second of a release
  // build; eight times the words taking less than 30 times as long rules
  // out work that grows with the square.
  const double small = InsertAndLookUp(5000);
  const double large = InsertAndLookUp(40000);
  // Linear growth gives about 8 times the time, with a little more from map lookups, while square
  // growth gives about 64 times; the 0.05 s guards against a tiny `small`.
  EXPECT_LT(large, 30 * small + 0.05);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
