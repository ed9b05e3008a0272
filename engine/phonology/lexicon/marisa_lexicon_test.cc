/*
 * Tests compile small combined lexicons, built by MakeCombinedLexicon from a word ID, a
 * pronunciation list and a spelling list, into a MarisaLexicon and check its answers. The
 * fixture's Compile loads a configuration naming the explicit word IDs, builds a fresh lexicon and
 * records every word's pronunciation key in keys_; Numeric turns a key into the numeric word ID a
 * caller would see. The cases cover lookups, concurrent readers, silence and misses, unsupported
 * operations, Compare, the choice of fixed word IDs, all-digit fixed IDs, explicit IDs without
 * entries, and the WriteWordIdMap and SpellingKey formats.
 */
#include "engine/phonology/lexicon/marisa_lexicon.h"

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "engine/common/core/tree_map.h"
#include "engine/phonology/lexicon/lexicon_compression_helper.h"
#include "engine/phonology/lexicon/testing/test_lexicon.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::Pair;

// Phones a b c d e k t, and the explicit word IDs `explicit_ids`.
std::unique_ptr<TreeMap> CompileParams(const std::string& explicit_ids) {
  // explicit_ids is pasted verbatim into text_norm.numbers, which all_explicit_wordids names, so
  // the quoted IDs become fixed; an empty string gives an empty list. EXPECT is used because a
  // helper returning a value cannot ASSERT.
  auto params = std::make_unique<TreeMap>();
  MemoryFileResource file(
      "phone_defs.all_with_stress { \"a\" \"b\" \"c\" \"d\" \"e\" \"k\" \"t\" \"sil\" "
      "} ;\n"
      "text_norm.numbers { " + explicit_ids + " } ;\n"
      "text_norm.all_explicit_wordids { \"text_norm.numbers\" } ;\n");
  EXPECT_TRUE(params->Load(&file));
  return params;
}

// "cat" and "kat" share the list "k a t" and so one key, "read_now" and "read_past" share the
// spelling "read", "bed" has two variants, "four" has four, and "one" has the two spellings "one"
// and "an".
std::unique_ptr<CombinedLexicon> MarisaSource() {
  return MakeCombinedLexicon({
      {"sil", {"sil"}},
      {"cat", {"k a t"}, {"cat"}},
      {"kat", {"k a t"}, {"kat"}},
      {"bed", {"b e d", "b a d"}, {"bed"}},
      {"read_now", {"e d"}, {"read"}},
      {"read_past", {"e d", "a d"}, {"read"}},
      {"four", {"a", "b", "c", "d"}, {"four"}},
      {"one", {"a"}, {"one", "an"}},
  });
}

class MarisaLexiconTest : public ::testing::Test {
 protected:
  // An ASSERT failure in this void helper ends only the helper, so the calling test goes on with a
  // half-built lexicon.
  void Compile(const CombinedLexicon& source, const std::string& explicit_ids,
               const std::set<std::string>& pruned = {}) {
    params_ = CompileParams(explicit_ids);
    lexicon_ = std::make_unique<MarisaLexicon>();
    ASSERT_TRUE(lexicon_->Build(*params_, source, pruned, &keys_, false));
  }

  // keys_.at throws for a word ID the build did not encode.
  std::string Numeric(const std::string& word_id) {
    return Uint32ToString(keys_.at(word_id));
  }

  std::unique_ptr<TreeMap> params_;
  std::unique_ptr<MarisaLexicon> lexicon_;
  std::map<std::string, uint32_t> keys_;
};

TEST_F(MarisaLexiconTest, Lookups) {
  std::unique_ptr<CombinedLexicon> source = MarisaSource();
  Compile(*source, "\"one\"", {"pruned"});
  const MarisaLexicon& lexicon = *lexicon_;
  EXPECT_EQ(lexicon.type(), 4);

  // Words with equal variant lists share a numeric word ID.
  EXPECT_EQ(Numeric("cat"), Numeric("kat"));
  EXPECT_THAT(lexicon.GetWordIdsForSpelling("cat"), ElementsAre(Numeric("cat")));
  EXPECT_THAT(lexicon.GetWordIdsForSpelling("kat"), ElementsAre(Numeric("cat")));
  // Homographs and explicit word IDs stay fixed.
  EXPECT_THAT(lexicon.GetWordIdsForSpelling("read"),
              ElementsAre("read_now", "read_past"));
  // "one" is fixed only through the explicit list, since its spelling "an" has a single word ID.
  EXPECT_THAT(lexicon.GetWordIdsForSpelling("an"), ElementsAre("one"));

  const std::string bed = Numeric("bed");
  EXPECT_TRUE(lexicon.ContainsWordId(bed));
  EXPECT_TRUE(lexicon.ContainsPron(bed, "anything"));
  EXPECT_EQ(lexicon.NumVariants(bed), 2);
  EXPECT_THAT(lexicon.GetPronunciations(bed), ElementsAre("b e d", "b a d"));
  EXPECT_THAT(lexicon.GetPronunciationMap(bed),
              ElementsAre(Pair("0", "b e d"), Pair("1", "b a d")));
  EXPECT_EQ(lexicon.GetPronunciation(bed, 0), "b e d");
  EXPECT_EQ(lexicon.GetPronunciation(bed, 1), "b a d");
  // Variant 2 of a two-variant word is past the end and gives the empty text.
  EXPECT_EQ(lexicon.GetPronunciation(bed, 2), "");
  EXPECT_EQ(lexicon.GetPronunciationById(bed, "1"), "b a d");
  EXPECT_THAT(lexicon.GetPhonemes(bed, 0), ElementsAre("b", "e", "d"));

  // A fixed word ID and its pronunciation key read the same.
  EXPECT_THAT(lexicon.GetPhonemes("read_past", 1), ElementsAre("a", "d"));
  EXPECT_THAT(lexicon.GetPhonemes(Numeric("read_past"), 1), ElementsAre("a", "d"));
  EXPECT_EQ(lexicon.NumVariants("read_past"), 2);
  EXPECT_THAT(lexicon.GetPronunciations("one"), ElementsAre("a"));

  // Words with four variants keep them all.
  const std::string four = Numeric("four");
  EXPECT_EQ(lexicon.NumVariants(four), 4);
  EXPECT_THAT(lexicon.GetPronunciations(four), ElementsAre("a", "b", "c", "d"));
  EXPECT_EQ(lexicon.GetPronunciationMap(four).size(), 4u);
  EXPECT_THAT(lexicon.GetPhonemes(four, 3), ElementsAre("d"));

  // Pruned spellings are known but have no word IDs.
  EXPECT_TRUE(lexicon.ContainsSpelling("pruned"));
  EXPECT_THAT(lexicon.GetWordIdsForSpelling("pruned"), IsEmpty());
  EXPECT_FALSE(lexicon.ContainsSpelling("___"));
}

// Four threads repeat the same lookups 200 times each on one lexicon and count the rounds that
// differ from a single-threaded run; each thread writes only its own slot of wrong.
TEST_F(MarisaLexiconTest, ThreadsLookUpOneLexiconAtOnce) {
  std::unique_ptr<CombinedLexicon> source = MarisaSource();
  Compile(*source, "\"one\"");
  const std::vector<std::string> spellings = {"cat", "bed", "read", "four",
                                              "an", "none"};
  std::vector<std::string> expected;
  for (const std::string& spelling : spellings) {
    for (const std::string& id : lexicon_->GetWordIdsForSpelling(spelling)) {
      expected.push_back(JoinStringsWith(lexicon_->GetPronunciations(id), "|"));
    }
  }
  std::vector<int> wrong(4, 0);
  std::vector<std::thread> threads;
  for (size_t t = 0; t < wrong.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 200; ++round) {
        std::vector<std::string> answers;
        for (const std::string& spelling : spellings) {
          for (const std::string& id :
               lexicon_->GetWordIdsForSpelling(spelling)) {
            answers.push_back(
                JoinStringsWith(lexicon_->GetPronunciations(id), "|"));
          }
        }
        if (answers != expected) ++wrong[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // cat 1, bed 1, read 2, four 1, an 1 and none 0 give 6 answers.
  EXPECT_EQ(expected.size(), 6u);
  EXPECT_THAT(wrong, ::testing::Each(0));
}

TEST_F(MarisaLexiconTest, SilenceAndMisses) {
  std::unique_ptr<CombinedLexicon> source = MakeCombinedLexicon({{"cat", {"k a t"}, {"cat"}}});
  params_ = CompileParams("");
  lexicon_ = std::make_unique<MarisaLexicon>();
  // "sil" is always fixed; this lexicon has no entry for it.
  ASSERT_TRUE(lexicon_->Build(*params_, *source, {}, &keys_, true));
  const MarisaLexicon& lexicon = *lexicon_;
  // "sil" is answered before any table, so it reads as present without an entry.
  EXPECT_TRUE(lexicon.ContainsWordId("sil"));
  EXPECT_EQ(lexicon.NumVariants("sil"), 1);
  EXPECT_THAT(lexicon.GetPhonemes("sil", 0), ElementsAre("sil"));
  EXPECT_THAT(lexicon.GetPronunciations("sil"), ElementsAre("sil"));
  EXPECT_TRUE(lexicon.ContainsSpelling("___"));

  // From here on log lines are captured, to show which misses stay silent.
  ScopedLogCapture log;
  // Silent misses: absent spellings and fixed word IDs, the empty word ID.
  EXPECT_THAT(lexicon.GetWordIdsForSpelling("dog"), IsEmpty());
  EXPECT_FALSE(lexicon.ContainsWordId("dog"));
  EXPECT_EQ(lexicon.NumVariants("dog"), 0);
  EXPECT_FALSE(lexicon.ContainsWordId(""));
  EXPECT_THAT(lexicon.GetPronunciations(""), IsEmpty());
  EXPECT_EQ(lexicon.NumVariants(""), 0);
  EXPECT_EQ(lexicon.GetPronunciation("", 0), "");
  // Numbers too large for a key.
  EXPECT_FALSE(lexicon.ContainsWordId("99999999999999999999"));
  EXPECT_FALSE(lexicon.ContainsWordId("4294967296"));
  EXPECT_TRUE(log.messages().empty());
  // Numeric word IDs past the last key are misses, logged by the coder.
  EXPECT_FALSE(lexicon.ContainsWordId("4294967295"));
  EXPECT_FALSE(lexicon.ContainsWordId("1"));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Failed to restore key for word ID"),
                          HasSubstr("Failed to restore key for word ID")));
}

TEST_F(MarisaLexiconTest, WordWithoutPronunciationsReadsAsAbsent) {
  std::unique_ptr<CombinedLexicon> source = MakeCombinedLexicon(
      {{"sil", {"sil"}}, {"mute", {}, {"mute"}}, {"cat", {"k a t"}, {"cat"}}});
  Compile(*source, "");
  const std::vector<std::string> ids = lexicon_->GetWordIdsForSpelling("mute");
  ASSERT_EQ(ids.size(), 1u);
  ScopedLogCapture log;
  EXPECT_FALSE(lexicon_->ContainsWordId(ids[0]));
  EXPECT_EQ(lexicon_->NumVariants(ids[0]), 0);
  // "cat" is neither fixed, having a one-ID spelling and no explicit entry, nor all digits, so
  // only its numeric ID reads.
  EXPECT_THAT(lexicon_->GetPronunciations("cat"), IsEmpty());
  EXPECT_THAT(lexicon_->GetPronunciations(Numeric("cat")), ElementsAre("k a t"));
}

// Each of the six calls logs one error; errors[5] comes from GetAllSpellings, which uses the
// "currently" wording.
TEST_F(MarisaLexiconTest, UnsupportedOperations) {
  std::unique_ptr<CombinedLexicon> source = MarisaSource();
  Compile(*source, "");
  ScopedLogCapture log;
  EXPECT_THAT(lexicon_->GetSpellings("cat"), IsEmpty());
  EXPECT_EQ(lexicon_->ReservedText(), "");
  EXPECT_EQ(lexicon_->NumEntries(), 0);
  EXPECT_EQ(lexicon_->GetEntryText("cat"), "");
  EXPECT_THAT(lexicon_->GetAllWordIds(), IsEmpty());
  EXPECT_THAT(lexicon_->GetAllSpellings(), IsEmpty());
  const std::vector<std::string> errors = log.Texts(kLogLevelError);
  ASSERT_EQ(errors.size(), 6u);
  EXPECT_THAT(errors[0], HasSubstr("Operation not supported by this type of lexicon"));
  EXPECT_THAT(errors[5],
              HasSubstr("Operation (currently) not supported by this type of "
                        "lexicon"));
  log.Clear();
  // GetSyntax and FindHomographs are not overridden here; the test expects 0 and an empty result.
  EXPECT_EQ(lexicon_->GetSyntax("cat"), 0);
  EXPECT_THAT(lexicon_->FindHomographs(), IsEmpty());
}

TEST_F(MarisaLexiconTest, ManyHomographsDoNotCollide) {
  // Eleven word IDs for "ab" and one for "ab1": "ab" + "10" is "ab1" + "0".
  std::vector<TestWord> words = {{"sil", {"sil"}}};
  // All eleven share the spelling "ab", so they are fixed with indexes 0 to 10, and index 10 takes
  // the 0x01 form.
  for (int i = 0; i < 11; ++i) {
    words.emplace_back("ab_" + std::string(1, static_cast<char>('a' + i)),
                       std::vector<std::string>{"a b"},
                       std::vector<std::string>{"ab"});
  }
  words.emplace_back("ab_one", std::vector<std::string>{"a b a"},
                     std::vector<std::string>{"ab1"});
  std::unique_ptr<CombinedLexicon> source = MakeCombinedLexicon(words);
  Compile(*source, "");
  EXPECT_EQ(lexicon_->GetWordIdsForSpelling("ab").size(), 11u);
  // 'a' + 10 is 'k', the last ID in sorted order.
  EXPECT_EQ(lexicon_->GetWordIdsForSpelling("ab").back(), "ab_k");
  // "ab1" has one word ID, so it comes back numeric; its key "ab10" must not be read as index 10
  // of "ab".
  EXPECT_THAT(lexicon_->GetWordIdsForSpelling("ab1"),
              ElementsAre(Numeric("ab_one")));
  EXPECT_TRUE(lexicon_->Compare(*source));
}

TEST_F(MarisaLexiconTest, Compare) {
  std::unique_ptr<CombinedLexicon> source = MarisaSource();
  Compile(*source, "");
  ScopedLogCapture log;
  EXPECT_TRUE(lexicon_->Compare(*source));
  EXPECT_TRUE(log.Texts(kLogLevelError).empty());

  MarisaLexicon other;
  // Another MarisaLexicon is not a combined lexicon, so Compare only warns and returns true.
  EXPECT_TRUE(lexicon_->Compare(other));
  EXPECT_THAT(log.Texts(kLogLevelWarning),
              ElementsAre(HasSubstr("Can only compare spelling-only lexicon "
                                    "against combined lexicon!")));

  std::unique_ptr<CombinedLexicon> changed = MarisaSource();
  // Word 3 is "bed", after "sil", "cat" and "kat"; its second variant becomes "b a t", so the
  // phone walk stops at position 2 with t against d.
  changed->GetProto()->mutable_w(3)->mutable_p(1)->set_v("b a t");
  changed->MakeWordIdIndex();
  log.Clear();
  EXPECT_FALSE(lexicon_->Compare(*changed));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("word ID \"bed\", variant 1: Mismatching "
                                    "phones (original: t vs. compressed: d)!")));
}

// Spelling "z" has two word IDs, so "c1" and "c2" are fixed; five keys are expected, one per word
// including "sil".
TEST_F(MarisaLexiconTest, CompilerChoosesFixedWordIds) {
  std::unique_ptr<CombinedLexicon> source = MakeCombinedLexicon({
      {"sil", {"sil"}},
      {"a", {"a"}, {"x"}},
      {"b", {"b"}, {"y"}},
      {"c1", {"c"}, {"z"}},
      {"c2", {"d"}, {"z"}},
  });
  params_ = CompileParams("");
  lexicon_ = std::make_unique<MarisaLexicon>();
  ScopedLogCapture log;
  ASSERT_TRUE(lexicon_->Build(*params_, *source, {}, &keys_, false));
  EXPECT_THAT(log.Texts(kLogLevelInfo),
              AllOf(Contains(HasSubstr("Extracted 2 homographs from combined "
                                       "lexicon.")),
                    Contains(HasSubstr("Will hardcode total of 3 word IDs.")),
                    Contains(HasSubstr("Done (3 spellings and 4 unique out of "
                                       "total 4 word IDs)")),
                    Contains(HasSubstr("===> Done. Compiled into:")),
                    Not(Contains(HasSubstr("pruned spellings")))));
  EXPECT_EQ(keys_.size(), 5u);
  EXPECT_THAT(lexicon_->GetWordIdsForSpelling("z"), ElementsAre("c1", "c2"));
  EXPECT_THAT(lexicon_->GetWordIdsForSpelling("x"), ElementsAre(Numeric("a")));
}

TEST_F(MarisaLexiconTest, AllDigitFixedWordIdsReadTheirOwnEntries) {
  // Explicit word IDs "0" to "4" on the last five pronunciations; the
  // other words' numeric word IDs are the numbers 0 to 6.
  const char* const prons[] = {"a", "b", "c", "d", "e", "k", "t", "a b",
                               "a c", "a d", "b a", "b c"};
  std::vector<TestWord> words = {{"sil", {"sil"}}};
  for (int i = 0; i < 12; ++i) {
    // IDs "w0" to "w6" for i below 7, then "0" to "4"; word i has the spelling "s" followed by i.
    const std::string id = i < 7 ? "w" + IntToString(i) : IntToString(i - 7);
    words.emplace_back(id, std::vector<std::string>{prons[i]},
                       std::vector<std::string>{"s" + IntToString(i)});
  }
  std::unique_ptr<CombinedLexicon> source = MakeCombinedLexicon(words);
  Compile(*source, "\"0\" \"1\" \"2\" \"3\" \"4\"");
  // The fixture crosses keys and word IDs: "0" is not pronunciation key 0,
  // which another word has.
  ASSERT_NE(keys_.at("0"), 0u);
  ASSERT_EQ(keys_.at("w0"), 0u);

  // Fixed "k" reads its own entry, prons[k + 7], not pronunciation key k.
  for (int k = 0; k < 5; ++k) {
    EXPECT_THAT(lexicon_->GetPronunciations(IntToString(k)),
                ElementsAre(prons[k + 7]))
        << k;
  }
  // Every spelling's word ID reads its own word, also where the word's
  // number is the text of a fixed word ID.
  for (int i = 0; i < 12; ++i) {
    const std::string spelling = "s" + IntToString(i);
    const std::vector<std::string> ids =
        lexicon_->GetWordIdsForSpelling(spelling);
    ASSERT_EQ(ids.size(), 1u) << spelling;
    EXPECT_THAT(lexicon_->GetPronunciations(ids[0]), ElementsAre(prons[i]))
        << spelling << " has " << ids[0];
  }
  // "w0" is fixed because its key 0 is the text of fixed "0"; "w5" is expected to stay numeric.
  EXPECT_THAT(lexicon_->GetWordIdsForSpelling("s0"), ElementsAre("w0"));
  EXPECT_THAT(lexicon_->GetWordIdsForSpelling("s5"),
              ElementsAre(Numeric("w5")));
  EXPECT_TRUE(lexicon_->Compare(*source));
}

// "zwei" is explicit but has no entry: without skip_missing the build logs it and fails, and with
// it the build logs only that ID and succeeds.
TEST_F(MarisaLexiconTest, ExplicitWordIdWithoutEntry) {
  std::unique_ptr<CombinedLexicon> source =
      MakeCombinedLexicon({{"sil", {"sil"}}, {"a", {"a"}, {"x"}}});
  params_ = CompileParams("\"zwei\"");
  lexicon_ = std::make_unique<MarisaLexicon>();
  ScopedLogCapture log;
  EXPECT_FALSE(lexicon_->Build(*params_, *source, {}, &keys_, false));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Failed to locate encoding offset for word "
                                    "ID \"zwei\""),
                          HasSubstr("Failed to locate encoding offset for some "
                                    "words. Failing.")));
  log.Clear();
  MarisaLexicon skipping;
  EXPECT_TRUE(skipping.Build(*params_, *source, {}, &keys_, true));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("word ID \"zwei\"")));
}

// Given "zwei" first, the lines still come out in word-ID order, one "lex.wordid.<id> <key> ;" per
// entry; an empty map writes nothing.
TEST(WriteWordIdMapTest, Lines) {
  EXPECT_EQ(SaveToBytes([](FileResource* file) {
              return WriteWordIdMap(file, {{"zwei", 2}, {"eins", 17}});
            }),
            "lex.wordid.eins 17 ;\nlex.wordid.zwei 2 ;\n");
  EXPECT_EQ(SaveToBytes([](FileResource* file) {
              return WriteWordIdMap(file, {});
            }),
            "");
}

// The key of "ab" at index 110 is "ab", 0x01, "110", 0x01, while "ab1" at index 10 gives "ab1",
// 0x01, "10", 0x01, so the two differ.
TEST(SpellingKeyTest, Forms) {
  EXPECT_EQ(SpellingKey("ab", 0), "ab0");
  EXPECT_EQ(SpellingKey("ab", 9), "ab9");
  EXPECT_EQ(SpellingKey("ab", 10), "ab\x01" "10\x01");
  EXPECT_NE(SpellingKey("ab", 10), SpellingKey("ab1", 0));
  EXPECT_NE(SpellingKey("ab", 110), SpellingKey("ab1", 10));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
