/*
 * Checks that Phonotactics::Load reads the toy language's definitions and derives its vowel and
 * stress sets. It also checks that clusters are judged against the loaded cluster maps, and that
 * malformed or missing definitions are reported as error-level log lines followed by a summary
 * line. Each test builds a TreeMap, either from the toy base plus cluster text or from its own
 * minimal text, and loads a fresh Phonotactics from it.
 */
#include "engine/phonology/phonotactics/phonotactics.h"

#include <memory>
#include <string>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/tree_map.h"
#include "engine/phonology/phonotactics/testing/toy_language_params.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The number in each key is the cluster length, and its list names one phoneme class per position,
// so onset.2.stop_r accepts any member of c_stop followed by r. LoadFailures rejects a key whose
// number differs from its list length.
const char kPhonotacticsClusters[] =
    "phonotactics.onset.1.t { \"c_t\" } ;\n"
    "phonotactics.onset.1.r { \"c_r\" } ;\n"
    "phonotactics.onset.2.st { \"c_s\" \"c_t\" } ;\n"
    "phonotactics.onset.2.stop_r { \"c_stop\" \"c_r\" } ;\n"
    "phonotactics.coda.1.stop { \"c_stop\" } ;\n"
    "phonotactics.coda.2.nt { \"c_nasal\" \"c_t\" } ;\n";

TEST(PhonotacticsTest, LoadsToyLanguage) {
  std::unique_ptr<TreeMap> params = ToyLanguageParams(kPhonotacticsClusters);
  ASSERT_NE(params, nullptr);
  Phonotactics phonotactics;
  ScopedLogCapture log;
  ASSERT_TRUE(phonotactics.Load(params.get()));
  EXPECT_TRUE(log.messages().empty());
  // Load keeps the caller's pointer rather than a copy of the tree.
  EXPECT_EQ(phonotactics.params(), params.get());
  EXPECT_NE(phonotactics.phonotactics_params(), nullptr);
  // The set comes back sorted: "the" and "of" were given in the other order.
  EXPECT_THAT(phonotactics.function_words(), ElementsAre("of", "the"));
  // The full vowels a e i o er together with the schwa ax.
  EXPECT_THAT(phonotactics.vowels(),
              ElementsAre("a", "ax", "e", "er", "i", "o"));
  EXPECT_EQ(phonotactics.legalizing_vowel(), "e");
  EXPECT_EQ(phonotactics.wordid_definition(), "^[a-z_0-9]+$");
  EXPECT_EQ(phonotactics.max_onset(), 2);
  EXPECT_EQ(phonotactics.max_coda(), 2);
  // No stress rules configured: the seven optional sets and the marker are
  // empty.
  EXPECT_THAT(phonotactics.stress_spelling_vowels(), IsEmpty());
  EXPECT_THAT(phonotactics.primary_in_first_if_startswith(), IsEmpty());
  EXPECT_THAT(phonotactics.primary_in_second_if_startswith(), IsEmpty());
  EXPECT_THAT(phonotactics.primary_in_thirdlast_if_endswith(), IsEmpty());
  EXPECT_THAT(phonotactics.primary_in_secondlast_if_endswith(), IsEmpty());
  EXPECT_THAT(phonotactics.primary_in_last_if_endswith(), IsEmpty());
  EXPECT_THAT(phonotactics.phonemes_marking_primary(), IsEmpty());
  EXPECT_EQ(phonotactics.wordid_diacritics_marker(), "");

  // Empty clusters are legal in both positions. {"s"} fails because s appears only as the first
  // member of the two-phone st onset. {"b","r"} passes through stop_r since c_stop holds b, while
  // the reverse order matches no definition. {"n"} fails because the only one-phone coda is
  // c_stop, and a three-phone onset is longer than max_onset.
  EXPECT_TRUE(phonotactics.IsLegalCluster({}, "onset"));
  EXPECT_TRUE(phonotactics.IsLegalCluster({}, "coda"));
  EXPECT_TRUE(phonotactics.IsLegalCluster({"t"}, "onset"));
  EXPECT_FALSE(phonotactics.IsLegalCluster({"s"}, "onset"));
  EXPECT_TRUE(phonotactics.IsLegalCluster({"b", "r"}, "onset"));
  EXPECT_FALSE(phonotactics.IsLegalCluster({"r", "b"}, "onset"));
  EXPECT_TRUE(phonotactics.IsLegalCluster({"n", "t"}, "coda"));
  EXPECT_FALSE(phonotactics.IsLegalCluster({"n"}, "coda"));
  EXPECT_FALSE(phonotactics.IsLegalCluster({"s", "t", "r"}, "onset"));
  // Stress marks are not stripped.
  EXPECT_FALSE(phonotactics.IsLegalCluster({"t1"}, "onset"));
}

// Each full vowel takes each full stress mark and each schwa vowel each reduced mark, giving a1 a2
// e1 e2 and ax0, and nuclei adds the bare vowels to these. The duplicate "a" in
// open_syllable_vowel collapses. The onset.none and coda.none entries supply the onset and coda
// keys that Load requires.
TEST(PhonotacticsTest, DerivedSets) {
  TreeMap params;
  MemoryFileResource file(
      "word_type.function { \"x\" } ;\n"
      "phone_defs.all { \"a\" \"e\" \"ax\" } ;\n"
      "phone_defs.legalizing_vowel \"a\" ;\n"
      "phonotactics.max_onset 0 ; phonotactics.max_coda 0 ;\n"
      "phonotactics.def.open_syllable_vowel { \"a\" \"ax\" \"a\" } ;\n"
      "phonotactics.def.closed_syllable_vowel { \"e\" } ;\n"
      "phonotactics.def.full_vowels { \"a\" \"e\" } ;\n"
      "phonotactics.def.schwa_vowels { \"ax\" } ;\n"
      "phonotactics.def.full_stress { 1 2 } ;\n"
      "phonotactics.def.reduced_stress { 0 } ;\n"
      "phonotactics.def.all_stress { 0 1 2 } ;\n"
      "phonotactics.wordid_definition \".\" ;\n"
      "phonotactics.onset.none \"\" ; phonotactics.coda.none \"\" ;\n"
      "phonotactics.stress_spelling_vowels { \"A\" } ;\n"
      "stress_defs.primary_in_last_if_endswith { \"t a\" } ;\n"
      "stress_defs.primary_in_first_if_startswith { \"t\" 3 } ;\n"
      "stress_defs.phonemes_marking_primary \"ts\" ;\n"
      "stress_defs.wordid_diacritics_marker \"#\" ;\n");
  ASSERT_TRUE(params.Load(&file));
  Phonotactics phonotactics;
  ASSERT_TRUE(phonotactics.Load(&params));
  EXPECT_THAT(phonotactics.stressed_vowels(),
              ElementsAre("a1", "a2", "ax0", "e1", "e2"));
  EXPECT_THAT(phonotactics.nuclei(),
              ElementsAre("a", "a1", "a2", "ax", "ax0", "e", "e1", "e2"));
  EXPECT_THAT(phonotactics.open_syllable_vowels(), ElementsAre("a", "ax"));
  EXPECT_THAT(phonotactics.all_stress(), ElementsAre("0", "1", "2"));
  EXPECT_THAT(phonotactics.stress_spelling_vowels(), ElementsAre("A"));
  // A string holding a blank stays one entry.
  EXPECT_THAT(phonotactics.primary_in_last_if_endswith(), ElementsAre("t a"));
  // Integers read as decimal texts, a lone string as a list of one.
  EXPECT_THAT(phonotactics.primary_in_first_if_startswith(),
              ElementsAre("3", "t"));
  EXPECT_THAT(phonotactics.phonemes_marking_primary(), ElementsAre("ts"));
  EXPECT_EQ(phonotactics.wordid_diacritics_marker(), "#");
}

// Each case adds faulty definitions to the toy base, and Load must fail with exactly two errors:
// the specific one, then the summary. The second case defines coda lengths 1 and 3 but none of
// length 2. The fourth defines an onset entry but no coda.
TEST(PhonotacticsTest, LoadFailures) {
  struct Case {
    std::string extra;
    std::string error;
  } cases[] = {
      {"phonotactics.onset.1.t { \"c_t\" } ;\n"
       "phonotactics.onset.2.long { \"c_s\" \"c_t\" \"c_r\" } ;\n",
       "onset cluster definition 2.long has length 3: should have length 2"},
      {"phonotactics.onset.1.t { \"c_t\" } ;\n"
       "phonotactics.onset.2.st { \"c_s\" \"c_t\" } ;\n"
       "phonotactics.max_coda 3 ;\n"
       "phonotactics.coda.1.t { \"c_t\" } ;\n"
       "phonotactics.coda.3.t { \"c_t\" \"c_t\" \"c_t\" } ;\n",
       "Missing definitions for clusters of size 2 in \"coda\" definitions"},
      {"phonotactics.onset.1.t { \"c_q\" } ;\n",
       "Missing definition for phoneme list 'c_q', defined in onset cluster "
       "1.t"},
      {"phonotactics.max_onset 0 ; phonotactics.max_coda 0 ;\n"
       "phonotactics.onset.x \"\" ;\n",
       "Missing definition for \"coda\" in phonotactics params"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    std::unique_ptr<TreeMap> params = ToyLanguageParams(c.extra);
    ASSERT_NE(params, nullptr);
    Phonotactics phonotactics;
    ScopedLogCapture log;
    EXPECT_FALSE(phonotactics.Load(params.get()));
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr(c.error),
                            HasSubstr("Fatal errors in phonotactics "
                                      "definitions")));
  }
}

// With only two paths given, Load logs eleven errors, the first for the missing legalizing vowel,
// and phones() stays empty even though phone_defs.all was given.
TEST(PhonotacticsTest, MissingRequiredPaths) {
  TreeMap params;
  MemoryFileResource file(
      "word_type.function { \"x\" } ;\n"
      "phone_defs.all { \"a\" } ;\n");
  ASSERT_TRUE(params.Load(&file));
  Phonotactics phonotactics;
  ScopedLogCapture log;
  EXPECT_FALSE(phonotactics.Load(&params));
  const std::vector<std::string> errors = log.Texts(kLogLevelError);
  ASSERT_EQ(errors.size(), 11u);
  EXPECT_THAT(errors[0], HasSubstr("Params does not contain "
                                   "'phone_defs.legalizing_vowel' definition"));
  EXPECT_THAT(phonotactics.phones(), IsEmpty());
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
