/*
 * Runs LexiconChecker against a toy language built from kClusters, whose onsets are k, t and s t
 * and whose codas are n and n t. The fixture loads those parameters once per test, and Make builds
 * a checker over them with an optional lexicon. Syllables and Stress split a blank-separated
 * string into tokens, run one check, and reduce each finding to "message@position[part]" through
 * Summary. Tests of the whole-lexicon walks capture the log and compare the lines printed at print
 * level, one per faulty word plus the total.
 */
#include "engine/phonology/phonotactics/lexicon_checker_lyrra1.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/tree_map.h"
#include "engine/phonology/lexicon/testing/test_lexicon.h"
#include "engine/phonology/phonotactics/testing/toy_language_params.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Onsets k, t and s t; the only codas are n and n t.
const char kClusters[] =
    "phonotactics.onset.1.k { \"c_k\" } ;\n"
    "phonotactics.onset.1.t { \"c_t\" } ;\n"
    "phonotactics.onset.2.st { \"c_s\" \"c_t\" } ;\n"
    "phonotactics.coda.1.n { \"c_nasal\" } ;\n"
    "phonotactics.coda.2.nt { \"c_nasal\" \"c_t\" } ;\n"
    "phonotactics.spelling_definition \"^[a-z]+$\" ;\n";

// message@position[part] of each finding.
std::vector<std::string> Summary(const std::vector<CheckError>& errors) {
  // A whole-pronunciation finding shows as "@-1[]", because its position is -1 and its part is
  // empty.
  std::vector<std::string> texts;
  for (const CheckError& e : errors) {
    texts.push_back(e.message + "@" + IntToString(e.position) + "[" + e.part +
                    "]");
  }
  return texts;
}

class LexiconCheckerTest : public ::testing::Test {
 protected:
  // The tree is kept by every checker that Make builds, so params_ must stay alive longer than
  // they do; the fixture member does.
  void SetUp() override {
    params_ = ToyLanguageParams(kClusters);
    ASSERT_NE(params_, nullptr);
  }

  // A checker over `lexicon` (may be null).
  std::unique_ptr<LexiconChecker> Make(const Lexicon* lexicon) {
    // Init failing only marks the test as failed; the checker is still returned, so the later
    // expectations still run.
    auto checker = std::make_unique<LexiconChecker>();
    EXPECT_TRUE(checker->Init(params_.get(), lexicon));
    return checker;
  }

  std::vector<std::string> Syllables(const std::string& tokens) {
    // The checker is a temporary that lives until the end of the full expression, which is long
    // enough for CheckSyllables to return its findings.
    return Summary(Make(nullptr)->CheckSyllables("v", SplitString(tokens, ' ')));
  }

  std::vector<std::string> Stress(const std::string& tokens,
                                  const std::string& syntax) {
    return Summary(
        Make(nullptr)->CheckStress("v", "w", SplitString(tokens, ' '), syntax));
  }

  std::unique_ptr<TreeMap> params_;
};

TEST_F(LexiconCheckerTest, CheckSyllables) {
  // The only codas are n and n t, so t after the vowel (index 2) is illegal.
  EXPECT_THAT(Syllables("k a t ."), ElementsAre("illegal coda@2[t]"));
  // Two markers in a row leave an empty syllable; the finding is at the second marker (index 3),
  // and its part is the whole token list.
  EXPECT_THAT(Syllables("k a . . t a ."),
              ElementsAre("expected vowel in@3[k a . . t a .]"));
  // Each unknown phone is reported with its own index, and no syllable finding follows, because
  // structure is checked only when every phone is known.
  EXPECT_THAT(Syllables("k q a zz ."),
              ElementsAre("illegal phoneme@1[q]", "illegal phoneme@3[zz]"));
  EXPECT_THAT(Syllables("t e ."),
              ElementsAre("this vowel can not be used word finally@1[e]"));
  EXPECT_THAT(Syllables("k a i ."), ElementsAre("second vowel found@1[i]"));
  EXPECT_THAT(Syllables("t e . a ."),
              ElementsAre("Closed syllable vowel found before vowel@1[e]"));
  // Three consonants before the vowel are reported at the last of them (index 2), with the whole
  // cluster as the part.
  EXPECT_THAT(Syllables("s t k a ."),
              ElementsAre("onset contains too many phonemes@2[s t k]"));
  // r belongs to no onset class, and the finding sits at the onset's first phone, index 0.
  EXPECT_THAT(Syllables("r a ."), ElementsAre("illegal onset@0[r]"));
  // The coda n t s ends at index 4; at most n t is allowed.
  EXPECT_THAT(Syllables("k a n t s ."),
              ElementsAre("coda contains too many phonemes@4[n t s]"));
  // The syllables s t a n t and k a use the two-phone onset and the two-phone coda, so nothing is
  // reported.
  EXPECT_THAT(Syllables("s t a n t . k a ."), IsEmpty());
  EXPECT_THAT(Syllables(""), IsEmpty());

  // Checks the fields that Summary drops: item is the variant ID passed in, and context is the
  // tokens joined by single blanks.
  const std::vector<CheckError> errors =
      Make(nullptr)->CheckSyllables("en-US.0", {"k", "a", "t", "."});
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].item, "en-US.0");
  EXPECT_EQ(errors[0].context, "k a t .");
}

TEST_F(LexiconCheckerTest, CheckStress) {
  // A monosyllabic content word with a0 breaks three rules at once: the vowel-level rule at index
  // 1, and two whole-word rules at -1.
  EXPECT_THAT(
      Stress("k a0", "CONTENT"),
      ElementsAre("Stress 0 found on non-schwa phoneme@1[a0]",
                  "only single syllable function words may have stress 0@-1[]",
                  "single syllable content words can only have stress 1@-1[]"));
  // The digit test runs 0 first: the base is a1, not a vowel.
  EXPECT_THAT(Stress("k a10 t", "FUNCTION"),
              ElementsAre("stress number found on non-vowel phoneme@1[a10]"));
  // With an empty syntax class, a polysyllable without any stress digit also fails the rule for
  // polysyllabic words.
  EXPECT_THAT(
      Stress("k a . t a", ""),
      ElementsAre("No stress number found in syllable@1[a]",
                  "No stress number found in syllable@4[a]",
                  "polysyllabic words must have a vowel with stress level 1@-1[]"));
  // With "FUNCTION_AR" as the class, the same tokens give only the two per-syllable findings.
  EXPECT_THAT(Stress("k a . t a", "FUNCTION_AR"),
              ElementsAre("No stress number found in syllable@1[a]",
                          "No stress number found in syllable@4[a]"));
  // Two a1 vowels are one primary stress too many, which is a single whole-pronunciation finding.
  EXPECT_THAT(
      Stress("k a1 . t a1", "CONTENT"),
      ElementsAre("Only one primary stress allowed in each pronunciation@-1[]"));
  // ax is treated as schwa here, so ax1 fails and a2 is accepted.
  EXPECT_THAT(Stress("k ax1 . t a2", "CONTENT"),
              ElementsAre("Non 0 stress found on schwa phoneme@1[ax1]"));
  // Stress 3 is not a legal mark, and it also fails the rule that a monosyllabic content word has
  // stress 1.
  EXPECT_THAT(
      Stress("k a3", "CONTENT"),
      ElementsAre("Illegal stress value found on vowel@1[a3]",
                  "single syllable content words can only have stress 1@-1[]"));
  // Secondary stress on every vowel of a polysyllable still lacks the required stress level 1.
  EXPECT_THAT(
      Stress("k a2 . t a2", "CONTENT"),
      ElementsAre("polysyllabic words must have a vowel with stress level 1@-1[]"));
  EXPECT_THAT(Stress("k ax0 . t a1", "CONTENT"), IsEmpty());
}

TEST_F(LexiconCheckerTest, CheckDuplicatePronunciations) {
  std::unique_ptr<LexiconChecker> checker = Make(nullptr);
  ScopedLogCapture log(0);
  // de-DE.1 differs from de-DE.0 only by its digit, de-DE.2 repeats it, and de-DE.3 also differs
  // by a marker, so it is reported as differing by syllable markers. fr-FR.0 repeats de-DE.0 yet
  // draws no finding.
  EXPECT_THAT(Summary(checker->CheckDuplicatePronunciations(
                  "cat", {{"de-DE.0", "k a1 t"},
                          {"de-DE.1", "k a2 t"},
                          {"de-DE.2", "k a1 t"},
                          {"de-DE.3", "k a . t"},
                          {"fr-FR.0", "k a1 t"}})),
              ElementsAre("pronunciations differ only by stress markers@0[k a2 t]",
                          "duplication pronunciation found@0[k a1 t]",
                          "pronunciations differ only by syllable markers@0[k a . t]"));
  // The findings' item is the word ID, and their context is empty, so the printed line shows "cat"
  // twice and an empty bracket.
  EXPECT_THAT(log.Texts(kLogLevelPrint),
              ElementsAre(HasSubstr("Error in \"cat\" cat: [ ] ")));
  // en-US variants whose only vowel is er may differ by stress.
  EXPECT_THAT(checker->CheckDuplicatePronunciations(
                  "her", {{"en-US.0", "h er1"}, {"en-US.1", "h er0"}}),
              IsEmpty());
  // The er exception does not cover other en-US words: k a1 t against k a0 t is still reported.
  EXPECT_THAT(Summary(checker->CheckDuplicatePronunciations(
                  "cat", {{"en-US.0", "k a1 t"}, {"en-US.1", "k a0 t"}})),
              ElementsAre("pronunciations differ only by stress markers@0[k a0 t]"));
}

TEST_F(LexiconCheckerTest, CheckFunctionWordAndPatterns) {
  std::unique_ptr<LexiconChecker> checker = Make(nullptr);
  // A lone full form draws two findings, and both carry the word ID as their part.
  EXPECT_THAT(Summary(checker->CheckFunctionWord("of", {{"a", "o1 f"}})),
              ElementsAre("Function word entry must contain full and reduced "
                          "pronunciations@0[of]",
                          "Function word missing reduced form@0[of]"));
  // Two reduced forms without a full one give only the missing-full finding.
  EXPECT_THAT(Summary(checker->CheckFunctionWord(
                  "of", {{"a", "ax0 f"}, {"b", "ax0 v"}})),
              ElementsAre("Function word missing full form@0[of]"));
  EXPECT_THAT(checker->CheckFunctionWord("of", {{"a", "o1 f"}, {"b", "ax0 f"}}),
              IsEmpty());

  EXPECT_THAT(checker->CheckWordId("cat_1"), IsEmpty());
  // "Cat!" fails the word-ID pattern; the finding keeps the word ID as its context.
  const std::vector<CheckError> bad_id = checker->CheckWordId("Cat!");
  ASSERT_EQ(bad_id.size(), 1u);
  EXPECT_EQ(bad_id[0].message, "Non-alpha numeric character in wordid definition");
  EXPECT_EQ(bad_id[0].context, "Cat!");
  EXPECT_THAT(checker->CheckSpelling("cat"), IsEmpty());
  // The spelling pattern ^[a-z]+$ from kClusters rejects the digit, and the part is left empty.
  EXPECT_THAT(Summary(checker->CheckSpelling("c4t")),
              ElementsAre("Illegal characters in spelling definition@0[]"));
}

TEST_F(LexiconCheckerTest, WithoutSpellingDefinitionEverySpellingIsReported) {
  // max_onset and max_coda of 1 mean only size "1" clusters are required. No spelling_definition
  // is given.
  params_ = ToyLanguageParams(
      "phonotactics.max_onset 1 ; phonotactics.max_coda 1 ;\n"
      "phonotactics.onset.1.k { \"c_k\" } ;\n"
      "phonotactics.coda.1.n { \"c_nasal\" } ;\n");
  ASSERT_NE(params_, nullptr);
  EXPECT_EQ(Make(nullptr)->CheckSpelling("cat").size(), 1u);
}

TEST_F(LexiconCheckerTest, FormatErrors) {
  EXPECT_EQ(LexiconChecker::FormatErrors(
                {CheckError("illegal phoneme", "v", 1, "q",
                            std::vector<std::string>{"k", "q", "t", "."})},
                "cat"),
            "Error in \"cat\" v: [ k q t .]  illegal phoneme [q] at 1 ;");
  // Only the first finding's item and context open the line. A quote in the word ID is written
  // with a backslash before it.
  EXPECT_EQ(LexiconChecker::FormatErrors(
                {CheckError("m1", "i", 0, "p1", "c"),
                 CheckError("m2", "j", -1, "", "d")},
                "a\"b"),
            "Error in \"a\\\"b\" i: [ c]  m1 [p1] at 0 ; m2 [] at -1 ;");
  // Only digits 0 to 6 are removed, so b7 keeps its 7.
  EXPECT_EQ(LexiconChecker::StripStressDigits("a1 b7 c0 d6"), "a b7 c d");
  EXPECT_EQ(LexiconChecker::StripSyllableMarkers("k a . t a . s"), "k a t a s");
}

TEST_F(LexiconCheckerTest, CheckLexicon) {
  std::unique_ptr<CombinedLexicon> lexicon = MakeCombinedLexicon(
      {{"sil", {"sil"}},
       {"cat", {"k a1 t"}, {"cat"}, LexiconProto::Entry::CONTENT},
       {"tan", {"t a1 n"}, {"tan"}, LexiconProto::Entry::CONTENT},
       {"kiwi", {"q i1"}, {"kiwi"}, LexiconProto::Entry::FOREIGN},
       {"of", {"o1 f"}, {"of"}, LexiconProto::Entry::FUNCTION}});
  std::unique_ptr<LexiconChecker> checker = Make(lexicon.get());
  ScopedLogCapture log(0);
  // cat fails on its coda t. The findings for "of" list the function-word checks before the
  // pronunciation check, and f is not a known phone. The silence entry is not counted in the
  // total, as the second lexicon below shows.
  EXPECT_FALSE(checker->CheckLexicon());
  EXPECT_THAT(
      log.Texts(kLogLevelPrint),
      ElementsAre(
          "Error in \"cat\" en-US.0: [ k a t .]  illegal coda [t] at 2 ;\n",
          "Error in \"of\" : [ ]  Function word entry must contain full and "
          "reduced pronunciations [of] at 0 ; Function word missing reduced "
          "form [of] at 0 ; illegal phoneme [f] at 1 ;\n",
          "Total entries checked: 4\n"));

  log.Clear();
  EXPECT_FALSE(checker->CheckPronunciations());
  EXPECT_EQ(log.Texts(kLogLevelPrint).size(), 2u);

  std::unique_ptr<CombinedLexicon> silent =
      MakeCombinedLexicon({{"sil", {"sil"}}});
  checker = Make(silent.get());
  log.Clear();
  // A lexicon holding only the silence entry passes, and checks no entries.
  EXPECT_TRUE(checker->CheckLexicon());
  EXPECT_THAT(log.Texts(kLogLevelPrint),
              ElementsAre("Total entries checked: 0\n"));

  std::unique_ptr<CombinedLexicon> bad_silence =
      MakeCombinedLexicon({{"sil", {"s i1 l"}}});
  checker = Make(bad_silence.get());
  // With the total line switched off, the single printed line is the silence finding.
  checker->set_print_total(false);
  log.Clear();
  EXPECT_FALSE(checker->CheckPronunciations());
  EXPECT_THAT(log.Texts(kLogLevelPrint),
              ElementsAre(HasSubstr("definiton for wordid sil must contain "
                                    "only a sil phoneme [] at 0 ;")));
}

TEST_F(LexiconCheckerTest, WholeLexiconChecksNeedALexicon) {
  std::unique_ptr<LexiconChecker> checker = Make(nullptr);
  ScopedLogCapture log;
  // Each of the three walks logs the same error once, so three error lines are expected;
  // CheckDuplicates then returns no findings.
  EXPECT_FALSE(checker->CheckLexicon());
  EXPECT_FALSE(checker->CheckPronunciations());
  EXPECT_THAT(checker->CheckDuplicates(), IsEmpty());
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Lexicon not initializer properly"),
                          HasSubstr("Lexicon not initializer properly"),
                          HasSubstr("Lexicon not initializer properly")));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
