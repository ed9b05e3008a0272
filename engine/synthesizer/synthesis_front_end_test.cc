/*
 * Tests the front end through a stub synthesizer whose Synthesize runs SynthesizeWordIds and then
 * ConvertToUnits. The fixture loads the voice parameters from a test data file, overrides a few of
 * them, builds a three-word lexicon and compiles the attributes. AddWord gives each word its own
 * phrase and token. The cases cover phoneme and unit building, user lexicon priority, diphone
 * units, empty input, HMM labelling and which methods trigger it, failure messages, and how
 * voicemod bundles are spread.
 */
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/ling_arch/testing/test_utterance.h"
#include "engine/phonology/lexicon/testing/test_lexicon.h"
#include "engine/synthesizer/synthesizer.h"
#include "engine/synthesizer/testing/stub_synthesizer.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;

class FrontEndSynthesizer : public StubSynthesizer {
 public:
  bool Synthesize(SynthesisOutput* output) override {
    return SynthesizeWordIds(output) &&
           ConvertToUnits(output, 1, nullptr, nullptr);
  }
};

// Whether any specification item has a label.
bool HasLabels(const LinguisticUtterance& utterance) {
  // Scans the units and stops at the first one carrying "hmm_label".
  for (const LinguisticItem* unit = utterance.specification_stream()->head();
       unit != nullptr; unit = unit->next()) {
    if (unit->features().Contains("hmm_label")) return true;
  }
  return false;
}

class FrontEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream in(LYRRA_TEST_SOURCE_DIR
                     "/../ling_arch/tests/data/voice_params.txt");
    std::stringstream text;
    text << in.rdbuf();
    std::istringstream lines(text.str());
    // Each line is parsed as its own definition, so a failing line is named in the assertion
    // message.
    for (std::string line; std::getline(lines, line);) {
      ASSERT_TRUE(TreeMap::ParseDefinition(line, &params_, nullptr)) << line;
    }
    // Parsed after the file, these values take effect over the file's, as the diphone test's later
    // unit_type shows.
    Define("language \"en-US\" ; unit_type \"phone\" ; "
           "specification.segment.this { \"name\" } ;");
    // One pronunciation per word. The "." gives tip two syllables, and the digits do not appear in
    // the phoneme names checked below.
    lexicon_ = MakeCombinedLexicon(
        {{"sil", {"sil"}}, {"pat", {"p a1 t"}}, {"tip", {"t i1 . p e0"}}});
    synthesizer_.set_params(&params_);
    synthesizer_.set_lexicon(lexicon_.get());
    // Params must be set before this call, since compiling needs them.
    ASSERT_TRUE(synthesizer_.CompileLinguisticAttributes());
    // Every test starts from an empty utterance to which AddWord appends.
    output_.utterance.reset(new LinguisticUtterance);
  }

  void Define(const std::string& definitions) {
    ASSERT_TRUE(TreeMap::ParseDefinition(definitions, &params_, nullptr));
  }

  // A word of its own token and phrase.
  LinguisticItem* AddWord(const std::string& definitions) {
    LinguisticUtterance* utt = output_.utterance.get();
    LinguisticItem* phrase = utt->phrase_stream()->AppendNew();
    LinguisticItem* token = utt->token_stream()->AppendNew();
    LinguisticItem* word = utt->word_stream()->AppendNew();
    EXPECT_TRUE(
        TreeMap::ParseDefinition(definitions, &word->features(), nullptr));
    // These links let a unit's parent chain reach its phrase through the token.
    phrase->SetLastDaughter(token);
    token->SetLastDaughter(word);
    return word;
  }

  TreeMap params_;
  std::unique_ptr<CombinedLexicon> lexicon_;
  FrontEndSynthesizer synthesizer_;
  SynthesisOutput output_;
};

TEST_F(FrontEndTest, BuildsPhonemesAndSpecificationsFromTheLexicons) {
  AddWord("name \"pat\" ; variant \"0\" ; unit_exclude \"x\" ; "
          "model_exclude \"m\" ; unit_include \"i\" ;");
  AddWord("name \"sil\" ; variant \"0\" ;");
  AddWord("name \"tip\" ; variant \"0\" ; unit_exclude \"y\" ;");
  AddWord("name \"sil\" ; variant \"0\" ;");
  // Synthesize also runs the unit conversion, so this checks that the whole path succeeds.
  ASSERT_TRUE(synthesizer_.Synthesize(&output_));
  const LinguisticUtterance& utt = *output_.utterance;
  EXPECT_EQ(StreamNames(*utt.phoneme_stream()), "p a t sil t i p e sil");
  // Five syllables: one each for pat and the two sils, and two for tip.
  EXPECT_EQ(utt.syllable_stream()->Size(), 5);
  // Nine units, one per phoneme, because the fixture sets unit_type to phone.
  EXPECT_EQ(utt.specification_stream()->Size(), 9);
  for (const LinguisticItem* phoneme = utt.phoneme_stream()->head();
       phoneme != nullptr; phoneme = phoneme->next()) {
    // Each phoneme has exactly one unit, and the unit points back to it.
    ASSERT_NE(phoneme->first_daughter(), nullptr);
    EXPECT_EQ(phoneme->first_daughter(), phoneme->last_daughter());
    EXPECT_EQ(phoneme->first_daughter()->parent(), phoneme);
  }
  // Each specification carries exactly the marks of its own word, the
  // first word's included.
  for (const LinguisticItem* unit = utt.specification_stream()->head();
       unit != nullptr; unit = unit->next()) {
    // Three parents up from a unit: phoneme, syllable, word.
    const TreeMap& word = unit->parent()->parent()->parent()->features();
    for (const char* mark : {"unit_exclude", "model_exclude", "unit_include"}) {
      SCOPED_TRACE(mark);
      ASSERT_EQ(unit->features().Contains(mark), word.Contains(mark));
      if (word.Contains(mark)) {
        EXPECT_EQ(unit->features().Get(mark)->GetString(),
                  word.Get(mark)->GetString());
      }
    }
  }
  EXPECT_EQ(
      utt.specification_stream()->ItemAt(0)->features().Get("unit_exclude")
          ->GetString(),
      "x");
  // The fixture's parameters ask for none of the labelling methods, so no unit is labelled.
  EXPECT_FALSE(HasLabels(utt));
}

TEST_F(FrontEndTest, UserLexiconComesFirst) {
  // A pronunciation of pat that differs from the voice lexicon's, so the phoneme order shows which
  // lexicon answered.
  output_.user_lexicon.SetProto(
      MakeCombinedLexicon({{"pat", {"t a1 p"}}})->proto());
  AddWord("name \"pat\" ; variant \"0\" ;");
  ASSERT_TRUE(synthesizer_.SynthesizeWordIds(&output_));
  EXPECT_EQ(StreamNames(*output_.utterance->phoneme_stream()), "t a p");
}

TEST_F(FrontEndTest, DiphoneUnitsSkipTheFirstPhoneme) {
  Define("unit_type \"diphone\" ;");
  AddWord("name \"pat\" ; variant \"0\" ;");
  ASSERT_TRUE(synthesizer_.SynthesizeWordIds(&output_));
  const LinguisticUtterance& utt = *output_.utterance;
  // pat's three phonemes give only two units.
  EXPECT_EQ(utt.specification_stream()->Size(), 2);
  EXPECT_EQ(utt.phoneme_stream()->head()->first_daughter(), nullptr);
}

TEST_F(FrontEndTest, EmptyWordStreamSucceeds) {
  Define("synthesis_method \"hmm\" ; hts_features.stress \"S\" ;");
  // hts_features lets the generator run. With no words there are no units, so MakeSpecification is
  // skipped and the call succeeds.
  ASSERT_TRUE(synthesizer_.SynthesizeWordIds(&output_));
  EXPECT_EQ(output_.utterance->phoneme_stream()->Size(), 0);
  EXPECT_EQ(output_.utterance->specification_stream()->Size(), 0);
}

TEST_F(FrontEndTest, HmmMethodsLabelEverySpecification) {
  Define("synthesis_method \"hmm\" ; hts_features.stress \"S\" ;");
  AddWord("name \"pat\" ; variant \"0\" ;");
  ASSERT_TRUE(synthesizer_.SynthesizeWordIds(&output_));
  std::vector<std::string> labels;
  for (const LinguisticItem* unit =
           output_.utterance->specification_stream()->head();
       unit != nullptr; unit = unit->next()) {
    labels.push_back(unit->features().Get("hmm_label")->GetString());
  }
  // One label per unit, in unit order.
  EXPECT_THAT(labels, ElementsAre("^sil-p+a=", "^p-a+t=", "^a-t+sil="));
}

TEST_F(FrontEndTest, LabelsOnlyForTheHmmMethods) {
  struct Case {
    const char* definitions;
    bool labels;
  };
  const Case cases[] = {
      {"synthesis_method \"hmm\" ;", true},
      {"synthesis_method \"cougar\" ;", true},
      {"synthesis_method \"embedded_hmm\" ;", true},
      {"synthesis_method \"unit_selection\" ; target_cost_method "
       "\"barracuda\" ;",
       true},
      {"synthesis_method \"unit_selection\" ; prosody_method \"hmm\" ;", true},
      {"synthesis_method \"unit_selection\" ;", false},
  };
  // Each case gets a copy of the fixture params with its own definitions added, plus a fresh empty
  // utterance.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.definitions);
    TreeMap params;
    params.CopyFrom(params_);
    ASSERT_TRUE(TreeMap::ParseDefinition(c.definitions, &params, nullptr));
    synthesizer_.set_params(&params);
    // Without "hts_features" the label generator refuses to run.
    SynthesisOutput output;
    output.utterance.reset(new LinguisticUtterance);
    // Success is expected exactly when the case needs no labels.
    EXPECT_EQ(synthesizer_.SynthesizeWordIds(&output), !c.labels);
  }
  // Restores the fixture params, because the synthesizer still points at the loop's local map,
  // which is gone.
  synthesizer_.set_params(&params_);
}

TEST_F(FrontEndTest, FailuresAreLogged) {
  AddWord("name \"pat\" ; variant \"0\" ;");
  AddWord("name \"unknown\" ; variant \"0\" ;");
  ScopedLogCapture log;
  // unknown is in neither lexicon, so fetching its pronunciation fails on the second word.
  EXPECT_FALSE(synthesizer_.SynthesizeWordIds(&output_));
  EXPECT_THAT(log.Texts(kLogLevelError).back(),
            EndsWith("Failed to fetch pronunciation for \"unknown\" from lexicon"));
  // The word before keeps what it got.
  EXPECT_EQ(output_.utterance->specification_stream()->Size(), 3);

  // A labelling method without hts_features fails even on an empty utterance.
  Define("synthesis_method \"hmm\" ;");
  SynthesisOutput empty;
  empty.utterance.reset(new LinguisticUtterance);
  log.Clear();
  EXPECT_FALSE(synthesizer_.SynthesizeWordIds(&empty));
  EXPECT_THAT(log.Texts(kLogLevelError).back(),
              EndsWith("Failed to add HMM features to utterance"));
}

TEST_F(FrontEndTest, VoicemodPartsMoveToTheirItems) {
  // The first word's bundles are never spread.
  LinguisticItem* first =
      AddWord("name \"sil\" ; variant \"0\" ; voicemod.word.pitch 1 ;");
  LinguisticItem* word = AddWord(
      "name \"tip\" ; variant \"0\" ; voicemod.phrase.rate 2 ; "
      "voicemod.word.pitch 3 ; voicemod.syllable.1.loud 4 ; "
      "voicemod.phoneme.2.long 5 ; voicemod_command.phrase.stop 6 ;");
  ASSERT_TRUE(synthesizer_.SynthesizeWordIds(&output_));
  const LinguisticUtterance& utt = *output_.utterance;
  EXPECT_TRUE(first->features().HasPath("voicemod.word.pitch"));
  // Only the word-level part stays on the word, with the level dropped from its path.
  EXPECT_EQ(word->features().Get("voicemod")->GetFeats()->ToString(),
            "pitch 3 ; ");
  // An emptied bundle leaves the word.
  EXPECT_FALSE(word->features().Contains("voicemod_command"));
  // Phrase 1 belongs to the second word, and that word's phrase parts land there.
  const TreeMap& phrase = utt.phrase_stream()->ItemAt(1)->features();
  EXPECT_TRUE(phrase.HasPath("voicemod.rate"));
  EXPECT_TRUE(phrase.HasPath("voicemod_command.stop"));
  // Part numbers count from zero within the word. Syllable 1 is tip's second syllable, ItemAt(2),
  // and phoneme 2 is its p, ItemAt(3).
  EXPECT_FALSE(
      utt.syllable_stream()->ItemAt(1)->features().HasPath("voicemod"));
  EXPECT_TRUE(
      utt.syllable_stream()->ItemAt(2)->features().HasPath("voicemod.loud"));
  EXPECT_TRUE(
      utt.phoneme_stream()->ItemAt(3)->features().HasPath("voicemod.long"));
  EXPECT_FALSE(utt.phoneme_stream()->ItemAt(2)->features().HasPath("voicemod"));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
