/*
 * Tests the phoneme-level linguistic features that LinguisticAttributes compiles from a voice
 * parameter tree and then computes for utterances built from a compact text notation. The fixture
 * loads the test voice parameters, compiles them once per test, and reads one feature across every
 * phoneme as a blank-joined string, so each expectation lists one value per phoneme in stream
 * order. Failures show up both as "!" entries and as captured error log lines, which many tests
 * check in order. Later tests cover direct helpers: token-level counts, marked-item counts, phone
 * position labels, and agreement between plain walks and an UtteranceIndex.
 */
#include "engine/ling_arch/linguistic_attributes.h"

#include <memory>
#include <string>

#include "engine/common/core/logger.h"
#include "engine/common/core/simple_file_resource.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/ling_arch/testing/test_utterance.h"
#include "engine/ling_arch/utterance_index.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Reads the test voice parameter file into `params`; false if the file cannot be opened or the
// tree does not load.
bool LoadParams(TreeMap* params) {
  std::unique_ptr<SimpleFileResource> file =
      SimpleFileResource::OpenFile(
          LYRRA_TEST_SOURCE_DIR "/tests/data/voice_params.txt", false);
  return file != nullptr && params->Load(file.get());
}

// Loads a parameter tree from inline text through an in-memory file, so a test can build small or
// deliberately broken parameter sets.
bool ParseParams(const std::string& text, TreeMap* params) {
  MemoryFileResource file(text);
  return params->Load(&file);
}

class AttributesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An ASSERT in SetUp ends the test at once, so no test body runs against a partially loaded
    // tree or uncompiled attributes.
    ASSERT_TRUE(LoadParams(&params_));
    ASSERT_TRUE(attributes_.CompileFeatures(params_));
  }

  // The feature's value for every phoneme of `text`, joined by blanks; "!"
  // for a failure.
  std::string Values(const std::string& text, const std::string& name) {
    std::unique_ptr<LinguisticUtterance> utt = MakeTestUtterance(text);
    // The marker string matches no expected value list, so a notation error still fails the
    // comparing test.
    if (utt == nullptr) return "<bad text>";
    return Values(*utt, name);
  }
  std::string Values(const LinguisticUtterance& utt, const std::string& name) {
    std::string values;
    for (const LinguisticItem* p = utt.phoneme_stream()->head(); p != nullptr;
         p = p->next()) {
      std::string value;
      // The value is reset on each pass, so a failed phoneme adds exactly one "!" and the next
      // phoneme never sees an earlier result.
      if (!attributes_.CalculateFeature(utt, name, p, &value)) value = "!";
      // The separator goes in only after the first value, so the string has no leading or trailing
      // blank.
      values += (values.empty() ? "" : " ") + value;
    }
    return values;
  }

  TreeMap params_;
  LinguisticAttributes attributes_;
};

TEST_F(AttributesTest, CompiledClassesAndMaps) {
  // The counts and indices below are fixed by the test voice parameter file. In name_mapping "sil"
  // has index 13 of 14, so it is the last entry.
  EXPECT_EQ(attributes_.NumFeatures(), 72);
  EXPECT_TRUE(attributes_.PhoneHasFeature("p", "stop", true));
  EXPECT_FALSE(attributes_.PhoneHasFeature("a", "stop", true));
  EXPECT_TRUE(attributes_.WordHasFeature("of", "function", true));
  EXPECT_EQ(attributes_.name_mapping().Size(), 14);
  EXPECT_EQ(attributes_.name_mapping().GetIndex("sil"), 13);
  EXPECT_EQ(attributes_.stress_mapping().GetIndex("2"), 2);
  EXPECT_EQ(attributes_.word_type_mapping().GetIndex("content"), 2);
  EXPECT_EQ(attributes_.emphasis_mapping().GetIndex("strong"), 1);
  EXPECT_EQ(attributes_.vowel_mapping().GetEntry(2), "none");
  EXPECT_EQ(attributes_.manner_mapping().Size(), 3);
  EXPECT_EQ(attributes_.retroflex_mapping().Size(), 0);  // needs "retroflex_"
  EXPECT_EQ(attributes_.diphthong_mapping().Size(), 0);
  EXPECT_EQ(attributes_.height_mapping().Size(), 0);
  // With `true` as the last argument a missing feature definition is logged; the "label" query
  // passes `false` and so adds nothing to the two expected lines.
  ScopedLogCapture log;
  EXPECT_FALSE(attributes_.PhoneHasFeature("3", "size", true));
  EXPECT_FALSE(attributes_.PhoneHasFeature("x", "label", false));
  EXPECT_FALSE(attributes_.WordHasFeature("2", "count", true));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("Missing feature definition in phone_def: "
                                   "size"),
                          EndsWith("Missing feature definition in word_type: "
                                   "count")));
  // A second compilation changes nothing.
  TreeMap other;
  // The second tree defines a different phone set; the unchanged size of 14 shows that the earlier
  // compilation is kept and the call still reports success.
  ASSERT_TRUE(ParseParams("phone_defs.all { \"z\" } ;", &other));
  EXPECT_TRUE(attributes_.CompileFeatures(other));
  EXPECT_EQ(attributes_.name_mapping().Size(), 14);
}

TEST(AttributesCompileTest, WithoutPhoneDefinitions) {
  LinguisticAttributes attributes;
  TreeMap params;
  ScopedLogCapture log;
  // An empty tree has no phone_defs, so compilation fails and leaves the object marked as not
  // compiled.
  EXPECT_FALSE(attributes.CompileFeatures(params));
  EXPECT_FALSE(attributes.compiled());
  LinguisticUtterance utt;
  std::string value = "kept";
  // On an uncompiled object the lookup fails before `value` is touched. A failed calculation
  // leaves the caller's string as it was.
  EXPECT_FALSE(attributes.CalculateFeature(utt, "stress", nullptr, &value));
  EXPECT_EQ(value, "kept");
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("] phone_defs not defined"),
                          EndsWith("] Couldn't find definition for feature: "
                                   "stress")));
}

TEST(AttributesCompileTest, ListsOfTheWrongKindFail) {
  LinguisticAttributes attributes;
  TreeMap params;
  // features.stress is given a bare number instead of a braced list of strings, which compilation
  // rejects.
  ASSERT_TRUE(ParseParams(
      "phone_defs.all { \"a\" } ;\nword_type.x { \"y\" } ;\n"
      "features.stress 1 ;\n",
      &params));
  ScopedLogCapture log;
  EXPECT_FALSE(attributes.CompileFeatures(params));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("Parameter 'stress' is not a list of "
                                   "strings")));
  // Compilation stops at the bad parameter, so no feature is left registered.
  EXPECT_EQ(attributes.NumFeatures(), 0);
}

void AttributesStderrSink(int level, const char*, const char* text) {
  // Writes each log line to stderr, where EXPECT_DEATH looks for its pattern.
  fprintf(stderr, "%d %s\n", level, text);
}

TEST(AttributesCompileDeathTest, MissingSourceIsFatal) {
  TreeMap params;
  ASSERT_TRUE(ParseParams(
      "phone_defs.all { \"a\" } ;\nword_type.x { \"y\" } ;\n"
      "features.stress { \"0\" } ;\nfeatures.vowel { \"v\" } ;\n",
      &params));
  // The sink is installed inside the death statement, so it takes effect only in the child process
  // that is expected to die. The parameters define vowel but not description, and compilation
  // treats that as fatal.
  EXPECT_DEATH(
      {
        Logger::GetInstance().SetSink(AttributesStderrSink);
        LinguisticAttributes attributes;
        attributes.CompileFeatures(params);
      },
      "Feature 'description' not defined!");
}

TEST_F(AttributesTest, UnknownAndFailingFeatures) {
  auto utt = MakeTestUtterance("w=x");
  ASSERT_NE(utt, nullptr);
  const LinguisticItem* x = utt->phoneme_stream()->head();
  std::string value;
  ScopedLogCapture log;
  // Feature names are matched exactly, so the capitalised "Stress" has no definition.
  EXPECT_FALSE(attributes_.CalculateFeature(*utt, "Stress", x, &value));
  // "x" is not in the test phone set, so manner can only fail. The log shows the missing
  // "affricate" class first, then the lookup failure, then the generic calculation failure.
  EXPECT_FALSE(attributes_.CalculateFeature(*utt, "manner", x, &value));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("] Couldn't find definition for feature: "
                                   "Stress"),
                          EndsWith("Missing feature definition in phone_def: "
                                   "affricate"),
                          EndsWith("] Cannot find manner feature for \"x\""),
                          EndsWith("] Failed to calculate feature for "
                                   "manner")));
  // The Manner accessor reports the same failure as an empty string, while a known fricative gives
  // its class name.
  EXPECT_EQ(attributes_.Manner("x"), "");
  EXPECT_EQ(attributes_.Manner("s"), "fricative");
}

TEST_F(AttributesTest, PhoneClassFeatures) {
  ScopedLogCapture log;
  // Each row lists one feature's values for the fourteen phonemes of a single word followed by
  // silence. The parenthesised part on l sets its voicing_type directly, which is why the l column
  // of that row reads "v". The unknown phoneme x gives "!" wherever a phone class is needed.
  const struct {
    const char* feature;
    const char* values;  // for the phonemes p a e ai o r s k n l t x i sil
  } cases[] = {
      {"description",
       "consonant vowel vowel vowel vowel consonant consonant consonant "
       "consonant consonant consonant ! vowel sil"},
      {"quantity", "none short short long short none none none none none none "
                   "none long sil"},
      {"voicing", "unvoiced voiced voiced voiced voiced voiced unvoiced "
                  "unvoiced voiced voiced unvoiced ! voiced sil"},
      {"vpos", "none central front ! back none none none none none none none "
               "front sil"},
      {"diphthong", "none none none diphthong none none none none none none "
                    "none ! none sil"},
      {"tar_rounding", "unrounded unrounded unrounded unrounded rounded "
                       "unrounded unrounded unrounded unrounded unrounded "
                       "unrounded ! unrounded sil"},
      {"manner_group", "obstruent sonorant sonorant sonorant sonorant "
                       "sonorant obstruent obstruent sonorant sonorant "
                       "obstruent ! sonorant sil"},
      {"onset_consonant", "onset_consonant none none none none none none none "
                          "none none onset_consonant none none none"},
      {"semi_vowel", "none none none none none semi_vowel none none none none "
                     "none none none none"},
      {"lax", "none none lax none none none none none none none none none none "
              "none"},
      {"liquid", "none none none none none none none none none none none none "
                 "none none"},
      {"voicing_type", "unvoiced none none none none none unvoiced unvoiced "
                       "none v unvoiced none none unvoiced"},
      {"sonorant_pollution", "0 v v v r 0 0 0 0 0 0 0 0 0"},
  };
  // SCOPED_TRACE names the feature in any failure, since every row runs against the same
  // utterance.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.feature);
    EXPECT_EQ(Values("w=p-a-e-ai-o-r-s-k-n-l(voicing_type \"v\" ;)-t-x-i "
                     "sil",
                     c.feature),
              c.values);
  }
  // liquid still yields "none" for every phoneme, but its missing definition is logged.
  EXPECT_THAT(log.Texts(kLogLevelError),
              Contains(EndsWith("Missing feature definition in phone_def: "
                                "liquid")));
  EXPECT_THAT(log.Texts(kLogLevelError),
              Contains(EndsWith("No description feature for: x")));
}

TEST_F(AttributesTest, SonorantPollutionBeforeNasalsAndAtTheEnd) {
  // Traced: a before the nasal n gives "n"; i before the lateral l gives "l"; l gives "v"; and the
  // final a, with nothing after it, gives "0".
  EXPECT_EQ(Values("w=a-n-i-l-o-t-a", "sonorant_pollution"),
            "n 0 l v 0 0 0");
}

TEST_F(AttributesTest, ArticulatoryClasses) {
  ScopedLogCapture log;
  const struct {
    const char* feature;
    // For ai, height fails while the target-based forms still yield "open", which is the case that
    // separates them.
    const char* values;  // for p a ai s i sil
  } cases[] = {
      {"manner", "stop none none fricative none sil"},
      {"poa", "labial none none alveolar none sil"},
      {"height", "none open ! none close sil"},
      {"tar_height", "none open open none close sil"},
      {"diphthong_tar_height", "none open open none close sil"},
      {"tar_vpos", "none central front none front sil"},
      {"diphthong_tar_vpos", "none central front none front sil"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.feature);
    EXPECT_EQ(Values("w=p-a-ai-s-i sil", c.feature), c.values);
  }
}

TEST_F(AttributesTest, SyllableVowelName) {
  // Every phoneme of the first syllable reports its vowel "a"; the s-t syllable has no vowel and
  // reports "sil", as does the silence.
  EXPECT_EQ(Values("w=p-a-i.s-t sil", "syllable_vowel_name"),
            "a a a sil sil sil");
}

TEST_F(AttributesTest, StressDistances) {
  // Five one-phoneme syllables with stress 0 1 0 0 1. Traced: the first syllable is 1 step from
  // the next stressed one, the second is 3 steps from the fifth, and the last has none after it,
  // giving 0. The previous distances mirror this, with 0 where no earlier stressed syllable
  // exists.
  const std::string text = "w=p:0.p:1.p:0.p:0.p:1";
  EXPECT_EQ(Values(text, "num_syllables_to_next_stressed_syllable"),
            "1 3 2 1 0");
  EXPECT_EQ(Values(text, "num_syllables_to_previous_stressed_syllable"),
            "0 0 1 2 3");
}

TEST_F(AttributesTest, ContentWords) {
  const std::string text = "sil | the=t cat=k sat=s | sil";
  // Phonemes are sil t k s sil. The function word "the" sees both content words after it, "cat"
  // sees one, "sat" none; the silences take the counts at the phrase edges.
  EXPECT_EQ(Values(text, "num_content_words_after_this_in_phrase"),
            "2 2 1 0 0");
  EXPECT_EQ(Values(text, "num_content_words_before_this_in_phrase"),
            "0 0 0 1 2");
  // Only "the" is followed by a content word, one word on; every other phoneme gets 0.
  EXPECT_EQ(Values(text, "num_words_to_next_content_word"), "1 0 0 0 0");
  EXPECT_EQ(Values(text, "num_words_to_previous_content_word"), "0 0 1 0 0");
  // Here the values run a=0, the=0 and of=1.
  EXPECT_EQ(Values("a=k the=t of=o", "num_words_to_previous_content_word"),
            "0 0 1");
}

TEST_F(AttributesTest, PhraseCounts) {
  const std::string text = "sil | a=k | b=k | c=k | sil";
  // Three phrases sit between silences. Each silence takes the position of the phrase next to it,
  // so the leading sil counts as 1 and the trailing sil as the last phrase.
  EXPECT_EQ(Values(text, "num_phrases_in_utterance"), "3 3 3 3 3");
  EXPECT_EQ(Values(text, "forward_position_of_phrase_in_utterance"),
            "1 1 2 3 3");
  EXPECT_EQ(Values(text, "backward_position_of_phrase_in_utterance"),
            "3 3 2 1 1");
  EXPECT_EQ(Values("sil | a=k | b=k | sil",
                   "forward_position_of_phrase_in_utterance"),
            "1 1 2 2");
}

TEST_F(AttributesTest, ProsodicFeatures) {
  ScopedLogCapture log;
  // The parenthesised settings mark "the" as strongly emphasised and "of" as a question, which
  // drives the emphasis and phrasing rows.
  const std::string text =
      "the(emphasis \"strong\" ;)=t-e:1.k-a:0 "
      "of(question true ;)=o:2 sil";
  const struct {
    const char* feature;
    const char* values;  // for t e k a o sil
  } cases[] = {
      {"name", "t e k a o sil"},
      {"stress", "1 1 0 0 2 sil"},
      {"right_stress", "1 1 0 0 2 sil"},
      {"left_stress", "-1 1 1 0 0 2"},
      {"emphasis", "strong strong strong strong false false"},
      {"phrasing", "mid mid mid mid s-final-q sil"},
      {"word_type", "the the the the of sil"},
      {"tobi_end_tone", "L L L L L L"},
      {"word_pos", "content content content content content content"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.feature);
    EXPECT_EQ(Values(text, c.feature), c.values);
  }
  // Traced: b's k precedes a syllable that is silence and gets "p-final"; c's k precedes the
  // utterance-final sil and gets "s-final".
  EXPECT_EQ(Values("a=k b=k:0.sil c=k sil", "phrasing"),
            "mid p-final sil s-final sil");
  EXPECT_EQ(Values("cat=k", "word_type"), "content");
}

TEST_F(AttributesTest, ProsodicFeatureErrors) {
  // The first two words carry no usable stress. Stress fails for both, and phrasing fails for "a"
  // because it looks at the stress of the next syllable.
  auto utt = MakeTestUtterance("a=k:_ b=k:_ c=k");
  ASSERT_NE(utt, nullptr);
  ScopedLogCapture log;
  EXPECT_EQ(Values(*utt, "stress"), "! ! 0");
  EXPECT_EQ(Values(*utt, "phrasing"), "! s-final s-final");
  EXPECT_THAT(
      log.Texts(kLogLevelError),
      ElementsAre(
          EndsWith("Bad lexicon entry for word \"a\" (no stress!)"),
          EndsWith("Failed to calculate feature for stress"),
          EndsWith("Bad lexicon entry for word \"b\" (no stress!)"),
          EndsWith("Failed to calculate feature for stress"),
          EndsWith("word \"a\": phone \"k\": Next syllable does not contain "
                   "stress!"),
          EndsWith("Failed to calculate feature for phrasing")));
  // A phoneme without a syllable.
  LinguisticUtterance bare;
  // A phoneme appended straight to the stream has no syllable above it. stress falls back to "sil"
  // and left_stress to -1 rather than failing.
  bare.phoneme_stream()->AppendNew()->features().SetString("name", "k");
  EXPECT_EQ(Values(bare, "stress"), "sil");
  EXPECT_EQ(Values(bare, "left_stress"), "-1");
  log.Clear();
  LinguisticItem unnamed;
  std::string value;
  // An item with no "name" feature makes even the plain name lookup fail, logging both the missing
  // feature and the calculation failure.
  EXPECT_FALSE(attributes_.CalculateFeature(bare, "name", &unnamed, &value));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("Feature 'name' not found"),
                          EndsWith("Failed to calculate feature for name")));
}

TEST_F(AttributesTest, PositionsAndCounts) {
  // Phrase: one token of words with 2 and 1 syllables, then a second token.
  const std::string text =
      "sil | a=p-a-t:1.k+b=o:0 c=s-i:1 | d=n-e | sil";
  const struct {
    const char* feature;
    // Phonemes in order are sil p a t k o s i n e sil. Token a+b has syllables p-a-t, k and o;
    // there are five syllables and two silences, so 7 in the utterance. The words are a, b, c, d
    // and the two silences, so 6 words. Word positions in the utterance start at 0 on the leading
    // silence.
    const char* values;  // sil p a t k o s i n e sil
  } cases[] = {
      {"forward_position_of_phoneme_in_syllable", "1 1 2 3 1 1 1 2 1 2 1"},
      {"backward_position_of_phoneme_in_syllable", "1 3 2 1 1 1 2 1 2 1 1"},
      {"num_phonemes_in_syllable", "1 3 3 3 1 1 2 2 2 2 1"},
      {"forward_position_of_syllable_in_word", "1 1 1 1 2 1 1 1 1 1 1"},
      {"backward_position_of_syllable_in_word", "1 2 2 2 1 1 1 1 1 1 1"},
      {"num_syllables_in_word", "1 2 2 2 2 1 1 1 1 1 1"},
      {"forward_position_of_syllable_in_phrase", "1 1 1 1 2 3 4 4 1 1 1"},
      {"backward_position_of_syllable_in_phrase", "1 4 4 4 3 2 1 1 1 1 1"},
      {"num_syllables_in_phrase", "1 4 4 4 4 4 4 4 1 1 1"},
      {"forward_position_of_word_in_phrase", "1 1 1 1 1 2 3 3 1 1 1"},
      {"backward_position_of_word_in_phrase", "1 3 3 3 3 2 1 1 1 1 1"},
      {"num_words_in_phrase", "1 3 3 3 3 3 3 3 1 1 1"},
      {"forward_position_of_word_in_utterance", "0 1 1 1 1 2 3 3 4 4 5"},
      {"num_words_in_utterance", "6 6 6 6 6 6 6 6 6 6 6"},
      {"num_syllables_in_utterance", "7 7 7 7 7 7 7 7 7 7 7"},
      {"num_stressed_syllables_before_this_in_phrase",
       "0 1 1 1 1 1 2 2 0 0 0"},
      {"num_stressed_syllables_after_this_in_phrase",
       "0 1 1 1 1 1 0 0 0 0 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.feature);
    EXPECT_EQ(Values(text, c.feature), c.values);
  }
}

TEST_F(AttributesTest, IndexGivesTheWalksValues) {
  // Every feature here is one an index can answer, so each is checked with and without one.
  const char* const features[] = {
      "forward_position_of_syllable_in_phrase",
      "backward_position_of_syllable_in_phrase",
      "forward_position_of_word_in_phrase",
      "backward_position_of_word_in_phrase",
      "forward_position_of_word_in_utterance",
      "forward_position_of_phrase_in_utterance",
      "backward_position_of_phrase_in_utterance",
      "num_syllables_in_phrase", "num_words_in_phrase",
      "num_syllables_in_utterance", "num_words_in_utterance",
      "num_phrases_in_utterance",
      "num_stressed_syllables_before_this_in_phrase",
      "num_stressed_syllables_after_this_in_phrase",
      "num_content_words_after_this_in_phrase",
      "num_content_words_before_this_in_phrase",
      "num_words_to_next_content_word", "num_words_to_previous_content_word",
      "num_syllables_to_previous_stressed_syllable",
      "num_syllables_to_next_stressed_syllable",
      "forward_position_of_phoneme_in_syllable",
      "backward_position_of_phoneme_in_syllable", "num_phonemes_in_syllable",
      "forward_position_of_syllable_in_word",
      "backward_position_of_syllable_in_word", "num_syllables_in_word"};
  // Each utterance is indexed once whole, and once after `Break` moved a
  // link the index must notice (the walks then answer).
  const auto check = [&](LinguisticUtterance* utt, const std::string& text) {
    for (const char* feature : features) {
      // The value is taken before the index exists, so it comes from walking the item links.
      const std::string walked = Values(*utt, feature);
      // The scoped index lives for one loop pass only. The check after the loop confirms the
      // utterance holds no index once every scope has closed.
      ScopedUtteranceIndex index(utt, &attributes_);
      EXPECT_EQ(Values(*utt, feature), walked) << text << " " << feature;
    }
    EXPECT_EQ(utt->index(), nullptr);
  };
  for (const char* text :
       {"sil | a=p-a-t:1.k+b=o:0 c=s-i:1 | d=n-e | sil",
        "sil | a=k | b=k:1.t | sil | c=k | sil", "a=k:1 b=t.k:1",
        "the=t of=o cat=k sil the=t sat=s of=o",
        "sil | a=k:1.t.t.t.t.t b=t.t.k-o-n:1 | sil", "a=k.t b=t"}) {
    auto utt = MakeTestUtterance(text);
    ASSERT_NE(utt, nullptr);
    check(utt.get(), text);
    // A phoneme and a syllable taken by items outside the streams, and a
    // syllable whose prev() skips one.
    LinguisticItem phoneme_owner, syllable_owner;
    LinguisticItem* syllable = utt->syllable_stream()->head();
    // Traced on the first text: the first syllable's last phoneme gets a second owner outside the
    // streams; the second syllable is taken the same way; and the third syllable's prev() skips
    // straight back to the first.
    phoneme_owner.SetFirstDaughter(syllable->last_daughter());
    if (syllable->next() != nullptr) {
      syllable_owner.SetFirstDaughter(syllable->next());
      LinguisticItem* third = syllable->next()->next();
      if (third != nullptr) third->set_prev(syllable);
    }
    check(utt.get(), std::string(text) + " (broken)");
  }
}

TEST_F(AttributesTest, TokenLevelQuantities) {
  // Token a+b spans syllables p, t and k, so k is third and p is third from the end. The phrase
  // holds tokens a+b, c and d, so n, at phoneme index 4, is in token 3. Token e in the second
  // phrase brings the utterance to 4.
  auto utt = MakeTestUtterance("a=p.t+b=k c=s d=n | e=o");
  ASSERT_NE(utt, nullptr);
  const LinguisticItem* p = utt->phoneme_stream()->head();
  const LinguisticItem* k = p->next()->next();
  const LinguisticItem* n = utt->phoneme_stream()->ItemAt(4);
  std::string value;
  ASSERT_TRUE(attributes_.ForwardPositionOfSyllableInToken(*utt, k, &value));
  EXPECT_EQ(value, "3");
  ASSERT_TRUE(attributes_.BackwardPositionOfSyllableInToken(*utt, p, &value));
  EXPECT_EQ(value, "3");
  ASSERT_TRUE(attributes_.NumSyllablesInToken(*utt, p, &value));
  EXPECT_EQ(value, "3");
  ASSERT_TRUE(attributes_.ForwardPositionOfTokenInPhrase(*utt, n, &value));
  EXPECT_EQ(value, "3");
  ASSERT_TRUE(attributes_.BackwardPositionOfTokenInPhrase(*utt, p, &value));
  EXPECT_EQ(value, "3");
  ASSERT_TRUE(attributes_.NumTokensInPhrase(*utt, p, &value));
  EXPECT_EQ(value, "3");
  ASSERT_TRUE(attributes_.NumTokensInUtterance(*utt, p, &value));
  EXPECT_EQ(value, "4");
}

TEST_F(AttributesTest, MarkedCounts) {
  // Syllable stresses are 1 1 0. For the middle syllable, two stressed syllables share its word,
  // two are at or before it and none after. For the head, one is at or before it (itself) and one
  // after.
  auto utt = MakeTestUtterance("w=p:1.t:1.k:0");
  ASSERT_NE(utt, nullptr);
  const LinguisticItem* middle = utt->syllable_stream()->ItemAt(1);
  EXPECT_EQ(attributes_.NumMarkedInParent(middle, "stress"), 2);
  EXPECT_EQ(attributes_.NumMarkedInParentUpTo(middle, "stress"), 2);
  EXPECT_EQ(attributes_.NumMarkedInParentAfter(middle, "stress"), 0);
  EXPECT_EQ(attributes_.NumMarkedInGrandparent(middle, "stress"), 2);
  EXPECT_EQ(attributes_.NumMarkedInGrandparentUpTo(
                utt->syllable_stream()->head(), "stress"),
            1);
  EXPECT_EQ(attributes_.NumMarkedInGrandparentAfter(
                utt->syllable_stream()->head(), "stress"),
            1);
}

TEST_F(AttributesTest, PositionsThatCannotBeFoundFail) {
  auto utt = MakeTestUtterance("a=p-t b=k");
  ASSERT_NE(utt, nullptr);
  // Take t out of its syllable's range but leave its parent link.
  LinguisticItem* syllable = utt->syllable_stream()->head();
  LinguisticItem* t = syllable->last_daughter();
  // The syllable now ends at its first phoneme while t still names it as parent, so walking the
  // daughters never reaches t.
  syllable->SetLastDaughter(syllable->first_daughter());
  ScopedLogCapture log;
  std::string value = "kept";
  EXPECT_FALSE(attributes_.CalculateFeature(
      *utt, "forward_position_of_phoneme_in_syllable", t, &value));
  // Forward lookup fails with 0, and CalculateFeature reports the same case as a failure with a
  // logged position error.
  EXPECT_EQ(attributes_.ForwardPositionInParent(t), 0);
  EXPECT_EQ(attributes_.BackwardPositionInParent(t), 2);
  EXPECT_THAT(log.Texts(kLogLevelError),
              Contains(EndsWith("Cannot find the position of a given item.")));
  LinguisticUtterance bare;
  LinguisticItem* lone = bare.phoneme_stream()->AppendNew();
  EXPECT_FALSE(attributes_.CalculateFeature(
      bare, "forward_position_of_phrase_in_utterance", lone, &value));
  // A phoneme with no syllable, word, token or phrase gets the fixed -999 from the phrase position
  // helper, and the feature itself fails.
  EXPECT_EQ(attributes_.ForwardPhrasePosition(bare, lone), -999);
  EXPECT_THAT(log.Texts(kLogLevelError),
              Contains(EndsWith("Failed to find token in phrase")));
}

TEST_F(AttributesTest, PhonePositionLabels) {
  auto utt = MakeTestUtterance("sil k=k-a-t s=s-t-r-a e=p-a.t-i sil");
  ASSERT_NE(utt, nullptr);
  ASSERT_TRUE(attributes_.AssignPhonePositions(utt.get(), false, false));
  std::string labels;
  for (const LinguisticItem* p = utt->phoneme_stream()->head(); p != nullptr;
       p = p->next()) {
    labels += p->features().GetPath("mf.phon_pos")->GetString() + " ";
    // PhonePosition reports "sil" for the first and last phonemes whatever label was stored. Every
    // inner phoneme gets its stored mf.phon_pos label.
    EXPECT_EQ(attributes_.PhonePosition(*utt, p),
              p == utt->phoneme_stream()->head() || p->next() == nullptr
                  ? "sil"
                  : p->features().GetPath("mf.phon_pos")->GetString());
  }
  EXPECT_EQ(labels,
            "#sil# #i11 v f11# #i13 i23 i33 v# #i11 v i11 v# #sil# ");

  // With both flags set the labels go onto the specification stream instead. There is one entry
  // per phoneme, joining the previous label and the current one, with silence written "sil" and
  // the first entry "sil-sil".
  ASSERT_TRUE(attributes_.AssignPhonePositions(utt.get(), true, true));
  std::string diphones;
  for (const LinguisticItem* s = utt->specification_stream()->head();
       s != nullptr; s = s->next()) {
    diphones += s->features().GetPath("mf.phon_pos")->GetString() + " ";
  }
  EXPECT_EQ(diphones,
            "sil-sil sil-#i11 #i11-v v-f11# f11#-#i13 #i13-i23 i23-i33 "
            "i33-v# v#-#i11 #i11-v v-i11 i11-v# v#-sil ");
}

TEST_F(AttributesTest, PhonePositionsSkipPhonemesWithoutDaughters) {
  auto utt = MakeTestUtterance("w=s-t-a");
  ASSERT_NE(utt, nullptr);
  // The unique_ptr takes ownership of the first phoneme's daughter, so the unit is freed when the
  // test ends. Unlink first removes it from its stream.
  std::unique_ptr<LinguisticItem> unit(
      utt->phoneme_stream()->head()->first_daughter());
  unit->Unlink();
  ASSERT_TRUE(attributes_.AssignPhonePositions(utt.get(), true, true));
  // With s left without a daughter, only t and a have specification entries. t's entry pairs "sil"
  // with its own label instead of s's label.
  EXPECT_EQ(utt->specification_stream()->head()->features().GetPath(
                "mf.phon_pos")->GetString(),
            "sil-i12");
  EXPECT_EQ(utt->specification_stream()->tail()->features().GetPath(
                "mf.phon_pos")->GetString(),
            "i12-v#");
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
