/*
 * Tests Phonology against an en-US definitions file. A fixture sets it up and demands that no log
 * message appears, then checks the locale, stress lists, phoneme features, voicing partners,
 * clusters, rhymes and stress levels. Other tests edit the parsed definitions before Setup to show
 * how Setup handles conflicting or broken input and which errors it logs, in which order. The last
 * tests cover the stress digit helpers.
 */
#include "gen2/phonology/phonotactics/phonology.h"

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "gen2/arch/whole_message.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Matcher;

std::string EnUsBytes() {
  std::ifstream in(EN_US_PHONOLOGY_PATH, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Uses EXPECT rather than ASSERT because gtest's fatal assertions only compile in functions that
// return void.
PhonologyDefinitions EnUs() {
  PhonologyDefinitions definitions;
  EXPECT_TRUE(ParseWholeMessage(EnUsBytes(), &definitions));
  return definitions;
}

class EnUsPhonologyTest : public ::testing::Test {
 protected:
  // The capture spans Setup and requires no messages at all, so any warning the file causes fails
  // every fixture test.
  void SetUp() override {
    ScopedLogCapture log;
    ASSERT_TRUE(phonology_.Setup(EnUsBytes()));
    EXPECT_THAT(log.messages(), IsEmpty());
  }

  Phonology phonology_;
};

TEST_F(EnUsPhonologyTest, NamesItsLocaleAndStressedVowels) {
  EXPECT_EQ(phonology_.locale(), "en-US");
  EXPECT_EQ(phonology_.legalizing_vowel(), "ax");
  EXPECT_TRUE(phonology_.wordid_pattern().FullMatch("cat_1"));
  EXPECT_FALSE(phonology_.spelling_pattern().FullMatch("Cat"));
  // Levels come in stress definition order, not sorted; stressed_vowels follows the same order,
  // and ax appears only at level 0.
  EXPECT_THAT(phonology_.stress_def_levels(), ElementsAre(1, 2, 0));
  EXPECT_THAT(phonology_.stressed_vowels(),
              ElementsAre("ae1", "aa1", "iy1", "ae2", "aa2", "iy2", "ae0",
                          "aa0", "iy0", "ax0"));
  EXPECT_EQ(phonology_.legal_vowels()->names(), phonology_.stressed_vowels());
  EXPECT_EQ(StressedVowelList(phonology_.definitions()),
            phonology_.stressed_vowels());
  // Vowels returns a std::set, so the names come back sorted, unlike the definition order above.
  EXPECT_THAT(phonology_.Vowels(), ElementsAre("aa", "ae", "ax", "iy"));
  EXPECT_EQ(phonology_.Consonants().size(), 13u);
}

// x is defined only as a foreign phoneme, so IsPhoneme and the feature queries treat it as
// unknown, and IsVowel gives false.
TEST_F(EnUsPhonologyTest, AnswersPhonemeFeatures) {
  EXPECT_TRUE(phonology_.IsPhoneme("p"));
  EXPECT_FALSE(phonology_.IsPhoneme("x"));
  EXPECT_TRUE(phonology_.IsForeignPhoneme("x"));
  EXPECT_FALSE(phonology_.IsVowel("x"));
  EXPECT_TRUE(phonology_.IsFullVowel("ae"));
  EXPECT_FALSE(phonology_.IsFullVowel("ax"));
  EXPECT_TRUE(phonology_.IsSchwa("ax"));
  EXPECT_TRUE(phonology_.IsOpenSyllableVowel("iy"));
  EXPECT_TRUE(phonology_.IsRounded("r"));
  EXPECT_FALSE(phonology_.IsVoiced("f"));
  EXPECT_EQ(phonology_.GetLength("aa"), PhonemeDefinition::LONG);
  EXPECT_EQ(phonology_.GetHeight("nope"), PhonemeDefinition::UNDEFINED_HEIGHT);
  EXPECT_EQ(phonology_.GetManner("n"), PhonemeDefinition::NASAL);
  EXPECT_EQ(phonology_.GetPlaceOfArticulation("k"), PhonemeDefinition::VELAR);
  EXPECT_EQ(phonology_.GetPosition("ae"), PhonemeDefinition::FRONT);
}

TEST_F(EnUsPhonologyTest, FindsVoicingCounterparts) {
  struct Case {
    std::string name;
    bool found;
    std::string counterpart;
  };
  // f states no voicing: only v, which states it true, is its partner,
  // while v's partner would have to state false.
  const std::vector<Case> cases = {
      {"p", true, "b"}, {"d", true, "t"}, {"s", true, "z"},
      {"f", true, "v"}, {"v", false, "-"}, {"n", false, "-"},
      {"ae", false, "-"},
  };
  for (const Case& c : cases) {
    // Starting from "-" shows that a false result leaves the output untouched.
    std::string counterpart = "-";
    EXPECT_EQ(phonology_.GetVoicingCounterpart(c.name, &counterpart), c.found)
        << c.name;
    EXPECT_EQ(counterpart, c.counterpart) << c.name;
  }
  // Unlike a known name without a partner, an unknown name also logs an error.
  ScopedLogCapture log;
  std::string counterpart;
  EXPECT_FALSE(phonology_.GetVoicingCounterpart("x", &counterpart));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Phoneme 'x' not found")));
}

TEST_F(EnUsPhonologyTest, ChecksOnsetsAndCodas) {
  using Phones = std::vector<std::string>;
  struct Case {
    Phones phones;
    bool foreign;
    bool onset;
    bool coda;
  };
  // Each case gives one foreign flag for both checks. A cluster only matches a sequence of its own
  // length, so "s r" fails where "s t r" passes, and x is legal only when foreign clusters are
  // allowed.
  const std::vector<Case> cases = {
      {{}, false, true, true},
      {{"s", "t", "r"}, false, true, false},
      {{"s", "r"}, false, false, false},
      {{"t", "r"}, false, true, false},
      {{"n", "t"}, false, false, true},
      {{"s", "t", "r", "r"}, true, false, false},
      {{"x"}, false, false, false},
      {{"x"}, true, true, false},
      {{"x", "t"}, true, false, true},
      {{"ae"}, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.phones));
    EXPECT_EQ(phonology_.IsLegalOnset(c.phones, c.foreign), c.onset);
    EXPECT_EQ(phonology_.IsLegalCoda(c.phones, c.foreign), c.coda);
  }
}

TEST_F(EnUsPhonologyTest, ChecksRhymes) {
  struct Case {
    std::string vowel;
    std::string consonant;
    bool legal;
  };
  // ae takes a consonant, so the empty consonant is illegal after it. ax bans r. aa permits only
  // "" and r, so t fails. iy is in neither list and takes anything.
  const std::vector<Case> cases = {
      {"ae", "t", true}, {"ae", "", false}, {"ax", "r", false},
      {"ax", "", true},  {"aa", "r", true}, {"aa", "", true},
      {"aa", "t", false}, {"iy", "", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(phonology_.IsLegalRhyme(c.vowel, c.consonant), c.legal)
        << c.vowel << " " << c.consonant;
  }
  EXPECT_THAT(phonology_.PermittedCodas("aa"), ElementsAre("", "r"));
  EXPECT_THAT(phonology_.BannedCodas("ax"), ElementsAre("r"));
  EXPECT_THAT(phonology_.BannedCodas("iy"), IsEmpty());

  // The open syllable has no coda, so its rhyme takes the next syllable's first onset consonant;
  // bare has no onset, and a null next leaves the empty consonant, both illegal after ae.
  LexicalSyllable open(phonology_.legal_vowels());
  ASSERT_TRUE(open.Parse("k ae1"));
  LexicalSyllable closed(phonology_.legal_vowels());
  ASSERT_TRUE(closed.Parse("t ax0 n"));
  LexicalSyllable bare(phonology_.legal_vowels());
  ASSERT_TRUE(bare.Parse("ax0"));
  EXPECT_TRUE(phonology_.HasLegalRhyme(open, &closed));
  EXPECT_FALSE(phonology_.HasLegalRhyme(open, &bare));
  EXPECT_FALSE(phonology_.HasLegalRhyme(open, nullptr));
  // closed supplies its own coda n after ax, which nothing bans.
  EXPECT_TRUE(phonology_.HasLegalRhyme(closed, nullptr));
}

TEST_F(EnUsPhonologyTest, ListsVowelsByStress) {
  EXPECT_THAT(phonology_.VowelsWithStress(0),
              ElementsAre("aa", "ae", "ax", "iy"));
  // An undefined level has no vowels, and IsStressAllowed answers false for it.
  EXPECT_THAT(phonology_.VowelsWithStress(3), IsEmpty());
  EXPECT_TRUE(phonology_.IsStressAllowed(2, "iy"));
  EXPECT_FALSE(phonology_.IsStressAllowed(2, "ax"));
  EXPECT_FALSE(phonology_.IsStressAllowed(5, "iy"));
}

// The extra ban on aa r overlaps the permitted list for aa; Setup only warns and still succeeds.
// The ban wins for r, while the empty consonant stays permitted.
TEST(PhonologyTest, ARhymeInBothListsOnlyWarns) {
  PhonologyDefinitions definitions = EnUs();
  Rhyme* rhyme = definitions.add_banned_rhyme();
  rhyme->set_vowel("aa");
  rhyme->add_coda("r");
  ScopedLogCapture log;
  Phonology phonology;
  EXPECT_TRUE(phonology.Setup(definitions));
  EXPECT_THAT(log.Texts(kLogLevelWarning),
              ElementsAre(HasSubstr("Vowel aa appears in both banned and "
                                    "permitted rhyme lists.")));
  EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());
  EXPECT_FALSE(phonology.IsLegalRhyme("aa", "r"));
  EXPECT_TRUE(phonology.IsLegalRhyme("aa", ""));
}

// A second definition of level 1 replaces the first in VowelsWithStress, while the level list and
// stressed_vowels keep both entries: 10 plus 1 gives 11, ending in "aa1".
TEST(PhonologyTest, LaterStressDefinitionOfALevelWins) {
  PhonologyDefinitions definitions = EnUs();
  StressDefinition* again = definitions.add_stress_def();
  again->set_stress(1);
  again->set_vowels("aa");
  Phonology phonology;
  ASSERT_TRUE(phonology.Setup(definitions));
  EXPECT_THAT(phonology.VowelsWithStress(1), ElementsAre("aa"));
  EXPECT_THAT(phonology.stress_def_levels(), ElementsAre(1, 2, 0, 1));
  EXPECT_EQ(phonology.stressed_vowels().size(), 11u);
  EXPECT_EQ(phonology.stressed_vowels().back(), "aa1");
}

struct BrokenCase {
  std::string name;
  std::function<void(PhonologyDefinitions*)> breakage;
  bool setup;
  // Matched with ElementsAreArray, so the count of error-level messages must also agree.
  std::vector<std::string> errors;  // each a part of one error, in order
};

void AddMergeRule(PhonologyDefinitions* definitions,
                  const std::string& original,
                  const std::string& replacement) {
  MergeCompounds* rule = definitions->add_compound_merge_rules();
  rule->set_original(original);
  rule->set_replacement(replacement);
}

// The onset case shows that Setup reports both bad onset groups but no error for the coda's w.
// Only the mixed foreign group is reported. Merge-rule tokens are split on single blanks, so "t.t"
// and the empty token between two blanks count as unknown consonants. A merge rule without
// boundaries only logs, and Setup still succeeds. Each bad pattern logs two errors.
TEST(PhonologyTest, ReportsBrokenDefinitions) {
  const std::vector<BrokenCase> cases = {
      {"unknown onset phonemes; the coda is not checked",
       [](PhonologyDefinitions* d) {
         d->mutable_onset(0)->set_group(0, "p q");
         d->mutable_onset(1)->set_group(1, "q");
         d->mutable_coda(0)->set_group(0, "w");
       },
       false,
       {"Cluster definition contains illegal phonemes: 'p q'\n",
        "Cluster definition contains illegal phonemes: 'q'\n"}},
      {"a foreign group mixing native and foreign phonemes",
       [](PhonologyDefinitions* d) {
         d->add_foreign_onset()->add_group("s x");
         d->add_foreign_onset()->add_group("p t");
       },
       false,
       {"Cluster definition contains illegal foreign phonemes: 's x'\n"}},
      {"an inventory vowel without stress",
       [](PhonologyDefinitions* d) {
         PhonemeDefinition* uw = d->add_phoneme_def();
         uw->set_name("uw");
         uw->set_vowel(true);
       },
       false,
       {"Vowel not found in stress definition: uw"}},
      {"a consonant with stress",
       [](PhonologyDefinitions* d) { d->mutable_stress_def(0)->set_vowels(
                                         "ae aa iy p"); },
       false,
       {"Vowel not found in phoneme definitions p"}},
      {"a merge rule without blanks",
       [](PhonologyDefinitions* d) { AddMergeRule(d, "t.t", ".t"); },
       false,
       {"Consonant in compound rule does not exist, separate them with a "
        "single space: t.t"}},
      {"a merge rule with two blanks",
       [](PhonologyDefinitions* d) { AddMergeRule(d, "t  . t", ". t"); },
       false,
       {"Consonant in compound rule does not exist, separate them with a "
        "single space: "}},
      {"a merge rule naming a vowel",
       [](PhonologyDefinitions* d) { AddMergeRule(d, "t . ae", ". t"); },
       false,
       {"single space: ae"}},
      {"merge rules without boundaries only log",
       [](PhonologyDefinitions* d) { AddMergeRule(d, "t t", "t"); },
       true,
       {"Original should have a syllable boundary: \"t t\"",
        "Replacement should have a syllable boundary: \"t\""}},
      {"a word id pattern that does not compile",
       [](PhonologyDefinitions* d) { d->set_wordid_definition("(a"); },
       false,
       {"Error in compiling regexp '(a'",
        "Failed to compile wordid_definition regex: (a"}},
      {"a spelling pattern that does not compile",
       [](PhonologyDefinitions* d) { d->set_spelling_definition("[a"); },
       false,
       {"Error in compiling regexp '[a'",
        "Failed to compile spelling_definition regex: [a"}},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh copy, so earlier breakages do not add up.
    PhonologyDefinitions definitions = EnUs();
    c.breakage(&definitions);
    ScopedLogCapture log;
    Phonology phonology;
    EXPECT_EQ(phonology.Setup(definitions), c.setup);
    std::vector<Matcher<std::string>> errors;
    for (const std::string& error : c.errors) {
      errors.push_back(HasSubstr(error));
    }
    EXPECT_THAT(log.Texts(kLogLevelError), ElementsAreArray(errors));
  }
}

// A failed cluster check still leaves the locale, the patterns and the stress tables built.
TEST(PhonologyTest, ClusterFailureStillBuildsTheTables) {
  PhonologyDefinitions definitions = EnUs();
  definitions.mutable_onset(0)->set_group(0, "q");
  Phonology phonology;
  ScopedLogCapture log;
  EXPECT_FALSE(phonology.Setup(definitions));
  EXPECT_EQ(phonology.locale(), "en-US");
  EXPECT_TRUE(phonology.wordid_pattern().FullMatch("cat"));
  EXPECT_TRUE(phonology.IsStressAllowed(1, "ae"));
}

// Four bytes that are not one whole definitions message: Setup returns false, logs no error and
// leaves the locale empty.
TEST(PhonologyTest, RefusesBytesThatAreNoDefinitions) {
  ScopedLogCapture log;
  Phonology phonology;
  EXPECT_FALSE(phonology.Setup(std::string("\x0a\x02" "en", 4)));
  EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());
  EXPECT_EQ(phonology.locale(), "");
}

TEST(StressDigitTest, SplitsAndRemovesDigits) {
  struct Case {
    std::string phone;
    std::string split;
    int stress;
  };
  // Stress is taken from the last character only: "1a2" gives 2 and loses both digits. An empty
  // phone keeps the sentinel 7 rather than getting -1.
  const std::vector<Case> cases = {
      {"a1", "a", 1}, {"a", "a", -1}, {"1a2", "a", 2}, {"", "", 7},
  };
  for (const Case& c : cases) {
    std::string phone = c.phone;
    int stress = 7;
    SplitStressDigit(&phone, &stress);
    EXPECT_EQ(phone, c.split) << c.phone;
    EXPECT_EQ(stress, c.stress) << c.phone;
  }
  EXPECT_EQ(RemoveStressDigits("e21x"), "ex");
}

// The double blank yields an empty piece, which becomes the bare level "1".
TEST(StressDigitTest, StressedVowelListKeepsEmptyPieces) {
  PhonologyDefinitions definitions;
  StressDefinition* stress_def = definitions.add_stress_def();
  stress_def->set_stress(1);
  stress_def->set_vowels("a  e");
  EXPECT_THAT(StressedVowelList(definitions), ElementsAre("a1", "1", "e1"));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
