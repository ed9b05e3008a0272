/*
 * Tests Syllabifier's syllabification, stress assignment and legalization on the toy language plus
 * fixed onset and coda maps, comparing blank-separated text forms case by case. A fixture builds a
 * fresh parameter tree and syllabifier on each call, so options added as extra definition text
 * apply only to the case that passes them.
 */
#include "engine/phonology/phonotactics/syllabifier.h"

#include <list>
#include <memory>
#include <string>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/tree_map.h"
#include "engine/phonology/phonotactics/testing/toy_language_params.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Onsets t, r, st and tr; codas t, st and nt. No map has three phones, and the base caps both at
// 2.
const char kSyllabifierClusters[] =
    "phonotactics.onset.1.t { \"c_t\" } ;\n"
    "phonotactics.onset.1.r { \"c_r\" } ;\n"
    "phonotactics.onset.2.st { \"c_s\" \"c_t\" } ;\n"
    "phonotactics.onset.2.tr { \"c_t\" \"c_r\" } ;\n"
    "phonotactics.coda.1.t { \"c_t\" } ;\n"
    "phonotactics.coda.2.st { \"c_s\" \"c_t\" } ;\n"
    "phonotactics.coda.2.nt { \"c_nasal\" \"c_t\" } ;\n";

class SyllabifierTest : public ::testing::Test {
 protected:
  // A syllabifier over the toy language with `extra` definitions.
  Syllabifier* Make(const std::string& extra = "") {
    // params_ is kept as a member because the syllabifier holds the tree's pointer; each call
    // replaces both objects.
    params_ = ToyLanguageParams(kSyllabifierClusters + extra);
    EXPECT_NE(params_, nullptr);
    syllabifier_ = std::make_unique<Syllabifier>();
    EXPECT_TRUE(syllabifier_->Init(params_.get()));
    return syllabifier_.get();
  }

  std::unique_ptr<TreeMap> params_;
  std::unique_ptr<Syllabifier> syllabifier_;
};

TEST_F(SyllabifierTest, Syllabify) {
  const Syllabifier* s = Make();
  EXPECT_EQ(s->separator(), ".");
  // Adjacent vowels get a separator between them, and stressed vowels such as a1 count as nuclei.
  const std::pair<std::string, std::string> cases[] = {
      {"k a t a", "k a . t a"},
      {"a k s t a", "a k . s t a"},
      {"a i", "a . i"},
      // A word-initial run longer than the longest onset stays whole.
      {"s t r a", "s t r a"},
      {"k s t", "k s t"},
      // A split inside a word-initial run would drop phones.
      {"s k t a", "s k t a"},
      {"a s k t a", "a s k . t a"},
      {"", ""},
      {"a", "a"},
      {"k a1 t a2", "k a1 . t a2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(s->Syllabify(c.first), c.second) << c.first;
  }
  EXPECT_THAT(s->Syllabify(std::vector<std::string>{"k", "a", "t", "a"}),
              ElementsAre("k", "a", ".", "t", "a"));
}

// In kitAb the one vowel letter before A makes syllable 2 primary, while in Akitab the accent at
// byte 0 gives syllable 1. In tAtsi no vowel letter precedes A, so the accent step returns 1
// before the markers are tried.
TEST_F(SyllabifierTest, AssignStressByRules) {
  struct Case {
    std::string extra, pron, spelling, stressed;
  } cases[] = {
      {"", "k a . t a", "", "k a1 . t a2"},
      {"phonotactics.def.all_stress { \"0\" \"2\" } ;\n", "k a . t a", "",
       "k a2 . t a2"},
      {"stress_defs.primary_in_last_if_endswith { \"t a\" } ;\n", "k a . t a",
       "", "k a2 . t a1"},
      // The named syllable's vowel is a schwa: the rule does not fire.
      {"stress_defs.primary_in_last_if_endswith { \"t ax\" } ;\n",
       "k a . t ax", "", "k a1 . t ax0"},
      {"stress_defs.primary_in_second_if_startswith { \"k\" } ;\n",
       "k a . t a . k i", "", "k a2 . t a1 . k i2"},
      {"stress_defs.primary_in_thirdlast_if_endswith { \"i\" } ;\n",
       "k a . t a . k i", "", "k a1 . t a2 . k i2"},
      {"stress_defs.primary_in_secondlast_if_endswith { \"i\" } ;\n",
       "k a . t a . k i", "", "k a2 . t a1 . k i2"},
      {"", "k ax . t a", "", "k ax0 . t a1"},
      {"phonotactics.stress_spelling_vowels { \"A\" } ;\n", "k i . t a b",
       "kitAb", "k i2 . t a1 b"},
      {"phonotactics.stress_spelling_vowels { \"A\" } ;\n", "k i . t a b",
       "Akitab", "k i1 . t a2 b"},
      // The spelling accent decides even over a marker phone.
      {"phonotactics.stress_spelling_vowels { \"A\" } ;\n"
       "stress_defs.phonemes_marking_primary { \"ts\" } ;\n",
       "t a . ts i", "tAtsi", "t a1 . ts i2"},
      // Marker phones match by their first byte: the first t.
      {"stress_defs.phonemes_marking_primary { \"ts\" } ;\n", "t a . ts i", "",
       "t a1 . ts i2"},
      {"stress_defs.phonemes_marking_primary { \"ts\" } ;\n", "k a . ts i", "",
       "k a2 . ts i1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra + c.pron);
    EXPECT_EQ(Make(c.extra)->AssignStress(c.pron, c.spelling), c.stressed);
  }
}

TEST_F(SyllabifierTest, AssignStressForcesPrimaryStress) {
  const Syllabifier* s = Make();
  ScopedLogCapture log(kLogLevelDebug);
  // With only schwa vowels no "1" is placed, so the first vowel becomes e1. The info line gives
  // only the spelling's length, and TextsAbove checks that only the debug line carries the
  // spelling.
  EXPECT_EQ(s->AssignStress("k ax . t ax", "kata"), "k e1 . t ax0");
  EXPECT_THAT(log.Texts(kLogLevelInfo),
              ElementsAre(HasSubstr("No primary stress assigned to: k ax t "
                                    "ax, spelling of 4 bytes")));
  EXPECT_THAT(log.Texts(kLogLevelDebug),
              ElementsAre(HasSubstr("No primary stress assigned to: k ax t "
                                    "ax, spelling: kata")));
  EXPECT_THAT(log.TextsAbove(kLogLevelDebug),
              Each(Not(HasSubstr("kata"))));
  log.Clear();
  // Without vowels the input comes back unchanged and an error is logged.
  EXPECT_EQ(s->AssignStress("k t", "kt"), "k t");
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("No vowels found for pron: k t in stress "
                                    "asignnent!")));
}

TEST_F(SyllabifierTest, Legalize) {
  const Syllabifier* s = Make();
  // n t is a legal coda with no vowel, so e goes in front. In a n s t the coda s t is legal but n
  // s t is too long, so e follows n.
  const std::pair<std::string, std::string> cases[] = {
      {"", "e"},
      {"n t", "e n t"},
      {"a k s t", "a k e s t"},
      {"s t r a", "e s t r a"},
      {"a t a", "a t a"},
      {"a n s t", "a n e s t"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(s->Legalize(c.first), c.second) << c.first;
  }
  std::list<std::string> list = {"a", "k", "s", "t"};
  s->Legalize(&list);
  EXPECT_THAT(list, ElementsAre("a", "k", "e", "s", "t"));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
