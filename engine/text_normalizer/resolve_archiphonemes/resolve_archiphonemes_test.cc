/*
 * Tests the two French archiphoneme modules on small utterances built from word definitions,
 * against a toy French phonology and lexicon. Each case runs a module's Process and compares the
 * words' pronunciations, joined by " | ", along with the error lines logged. Further tests cover
 * lookup failures, the user lexicon's precedence, which log level carries word names, and the
 * message Setup gives for each missing phonology path.
 */
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/ling_arch/testing/test_utterance.h"
#include "engine/text_normalizer/resolve_archiphonemes/resolve_final_schwa_fr.h"
#include "engine/text_normalizer/resolve_archiphonemes/resolve_liaisons_fr.h"
#include "engine/text_normalizer/resolve_variants/testing/toy_french.h"
#include "engine/text_normalizer/resolve_variants/testing/word_feature_text.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Joins every word's "pron" with " | ". The cases show a word without one as "-".
std::string Prons(const SynthesisOutput& output) {
  return WordFeatureText(output, "pron", " | ");
}

class ArchiphonemeTest : public ::testing::Test {
 protected:
  ArchiphonemeTest()
      : params_(ToyFrenchParams()), lexicon_(ToyFrenchLexicon()) {}

  // Replaces the utterance on each call but otherwise keeps output_, so a user lexicon set on it
  // stays in force until it is cleared. Returns "" when the text builds no utterance.
  std::string Resolve(TextNormalizerModule* module, const std::string& text) {
    output_.utterance = MakeTestUtterance(text, false);
    EXPECT_NE(output_.utterance, nullptr) << text;
    if (output_.utterance == nullptr) return "";
    EXPECT_TRUE(module->Process(&output_));
    return Prons(output_);
  }

  std::unique_ptr<TreeMap> params_;
  std::unique_ptr<CombinedLexicon> lexicon_;
  SynthesisOutput output_;
};

TEST_F(ArchiphonemeTest, FinalSchwaByContext) {
  ResolveFinalSchwaFr module(params_.get(), lexicon_.get());
  ASSERT_TRUE(module.Setup());
  // Worked: "m e1 . r @*0" ends in schwa, symbol and marker and contains a ".". At the end, the
  // four characters " @*0" go and the last "." is removed, giving "m e1 r". Before "t a1", whose
  // first character is no vowel, only the "*" goes.
  const struct {
    const char* text;
    const char* prons;
  } cases[] = {
      // Two syllables: the schwa drops at the end, before "sil", before a
      // vowel, and stays (without its symbol) before a consonant.
      {"w(pron \"m e1 . r @*0\" ;)", "m e1 r"},
      {"w(pron \"m e1 . r @*0\" ;) sil(variant \"0\" ;)", "m e1 r | sil"},
      {"w(pron \"m e1 . r @*0\" ;) v(pron \"a1\" ;)", "m e1 r | a1"},
      {"w(pron \"m e1 . r @*0\" ;) v(pron \"t a1\" ;)", "m e1 . r @0 | t a1"},
      {"w(pron \"p a1 . t i1 . r @*0\" ;)", "p a1 . t i1 r"},
      // No syllable boundary: the schwa stays.
      {"w(pron \"r @*0\" ;)", "r @0"},
      {"w(pron \"r @*0\" ;) v(pron \"a1\" ;)", "r @0 | a1"},
      // Shorter than four characters, or four that hold no final marked
      // schwa: only pass 2 touches them.
      {"w(pron \"@*0\" ;)", "@0"},
      {"w(pron \"@*0t\" ;)", "@0t"},
      // The marked schwa before one more phone stays.
      {"w(pron \"a1 . r @*0 t\" ;)", "a1 . r @0 t"},
      // Pass 2 removes one stray symbol.
      {"w(pron \"t* a1 t*\" ;)", "t a1 t*"},
      // Looked up by name and variant: mute.0 of "porte" before a vowel.
      {"porte(variant \"mute.0\" ;) ami(variant \"0\" ;)",
       "p o1 r t | a1 . m i1"},
      {"porte(variant \"unmute.0\" ;)", "p o1 r . t @0"},
  };
  for (const auto& c : cases) {
    ScopedLogCapture log;
    EXPECT_EQ(Resolve(&module, c.text), c.prons) << c.text;
    EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty()) << c.text;
  }
}

TEST_F(ArchiphonemeTest, FinalSchwaLookupFailures) {
  ResolveFinalSchwaFr module(params_.get(), lexicon_.get());
  ASSERT_TRUE(module.Setup());
  ScopedLogCapture log;
  // "zzz" is in no lexicon, so "table" before it drops its schwa; "table"
  // has no variant and is looked up as "0".
  EXPECT_EQ(Resolve(&module, "table zzz(variant \"0\" ;)"), "t a1 b l | -");
  // The error for word 1 comes before the one for word 0 because the module walks the words from
  // the last to the first.
  EXPECT_THAT(
      log.Texts(kLogLevelError),
      ElementsAre(EndsWith("Word 1 is not in any lexicon. Hence, it does not "
                           "have a pronunciation"),
                  EndsWith("Missing variant_id for word 0. Setting it to "
                           "0.")));
}

TEST_F(ArchiphonemeTest, UserLexiconComesFirst) {
  ResolveFinalSchwaFr module(params_.get(), lexicon_.get());
  ASSERT_TRUE(module.Setup());
  output_.user_lexicon.SetProto(
      MakeToyLexicon({{"table", {{"0", "t a1 . b @*0"}}}})->proto());
  // "t a1 b" comes from the user entry, with its final schwa dropped at the end, and not from the
  // voice lexicon's "table", which gives "t a1 b l" in the previous test.
  EXPECT_EQ(Resolve(&module, "table(variant \"0\" ;)"), "t a1 b");

  // With a compressed voice lexicon the variant is looked up as it is.
  const std::unique_ptr<MarisaLexicon> compressed =
      CompressToyLexicon(*lexicon_, {"porte"});
  ASSERT_NE(compressed, nullptr);
  TreeMap params;
  params.CopyFrom(*params_);
  // The copied params drop "language" before the module is built on them; the value is deleted
  // first because the map holds pointers.
  delete params.features()["language"];
  params.features().erase("language");
  ResolveFinalSchwaFr on_compressed(&params, compressed.get());
  ASSERT_TRUE(on_compressed.Setup());
  // The user lexicon set above is still on output_, so it is cleared before the compressed lexicon
  // is asked.
  output_.user_lexicon.Clear();
  EXPECT_EQ(Resolve(&on_compressed, "porte(variant \"0\" ;)"), "p o1 r t");
  EXPECT_EQ(Resolve(&on_compressed, "porte(variant \"1\" ;)"),
            "p o1 r . t @0");
}

TEST_F(ArchiphonemeTest, LiaisonByContext) {
  ResolveLiaisonsFr module(params_.get(), lexicon_.get());
  ASSERT_TRUE(module.Setup());
  const struct {
    const char* text;
    const char* prons;
  } cases[] = {
      {"w(pron \"l e1 z*\" ;) v(pron \"a1 . m i1\" ;)", "l e1 z | a1 . m i1"},
      {"w(pron \"l e1 z*\" ;) v(pron \"t a1\" ;)", "l e1 | t a1"},
      {"w(pron \"l e1 z*\" ;) sil(variant \"0\" ;)", "l e1 | sil"},
      {"w(pron \"l e1 z*\" ;)", "l e1"},
      {"w(pron \"l e1 z*\" ;) v(pron \"a1\" ; proper true ;)", "l e1 | a1"},
      // A final symbol after a phone that is no liaison phone stays.
      {"w(pron \"l e1 k*\" ;) v(pron \"a1\" ;)", "l e1 k* | a1"},
      {"w(pron \"z*\" ;) v(pron \"t a1\" ;)", "z* | t a1"},
      {"w(pron \"z*\" ;) v(pron \"a1\" ;)", "z | a1"},
      {"w(pron \"a\" ;) v(pron \"\" ;)", "a | "},
      // Looked up by name and variant.
      {"petit(variant \"liased.0\" ;) ami(variant \"0\" ;)",
       "p @0 . t i1 t | a1 . m i1"},
      {"les(variant \"liased.0\" ;) hibou(variant \"0\" ;)",
       "l e1 z | i1 . b u1"},
  };
  for (const auto& c : cases) {
    ScopedLogCapture log;
    EXPECT_EQ(Resolve(&module, c.text), c.prons) << c.text;
    EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty()) << c.text;
  }
}

TEST_F(ArchiphonemeTest, LiaisonLookupFailures) {
  ResolveLiaisonsFr module(params_.get(), lexicon_.get());
  ASSERT_TRUE(module.Setup());
  ScopedLogCapture log;
  // A next word in no lexicon has no "pron": no liaison.
  EXPECT_EQ(Resolve(&module, "les(variant \"liased.0\" ;) zzz(variant \"0\" ;)"),
            "l e1 | -");
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("Word 1 is not in any lexicon. Hence, it "
                                   "does not have a pronunciation")));
  log.Clear();
  EXPECT_EQ(Resolve(&module, "ami"), "a1 . m i1");
  // This module reports a missing variant as a warning, where ResolveFinalSchwaFr reports it as an
  // error.
  EXPECT_THAT(log.Texts(kLogLevelWarning),
              ElementsAre(EndsWith("Missing variant_id for word 0. Setting "
                                   "it to 0.")));
}

TEST_F(ArchiphonemeTest, WordNamesGoToDebugLinesOnly) {
  ResolveLiaisonsFr liaisons(params_.get(), lexicon_.get());
  ResolveFinalSchwaFr schwa(params_.get(), lexicon_.get());
  for (TextNormalizerModule* module :
       std::vector<TextNormalizerModule*>{&liaisons, &schwa}) {
    ASSERT_TRUE(module->Setup());
    // Lines above debug level must not hold the word's text, while the debug lines name it.
    // "qqword", the last word, is reported first because both modules walk from the end.
    ScopedLogCapture log(kLogLevelDebug);
    Resolve(module, "ami qqword");
    EXPECT_THAT(log.TextsAbove(kLogLevelDebug),
                Each(Not(HasSubstr("qq"))));
    EXPECT_THAT(log.Texts(kLogLevelDebug),
                ElementsAre(EndsWith("Missing variant_id for \"qqword\". "
                                     "Setting it to 0."),
                            EndsWith("qqword is not in any lexicon. Hence, it "
                                     "does not have a pronunciation"),
                            EndsWith("Missing variant_id for \"ami\". "
                                     "Setting it to 0.")));
  }
}

TEST_F(ArchiphonemeTest, SetupNamesWhatIsMissing) {
  const struct {
    bool final_schwa;
    const char* path;
    const char* message;
  } cases[] = {
      {true, "symbol", "Phonology file does note contain an archiphoneme symbol."},
      {true, "schwa", "Phonology file does note contain a schwa phoneme."},
      {true, "vowels", "Phonology file does not contain a vector of vowels."},
      {true, "stress", "Phonology file does note contain a stress marker."},
      {false, "symbol", "Phonology file does note contain an archiphoneme symbol"},
      {false, "liaisons",
       "Phonology file does not contain a vector of liaison phonemes"},
      {false, "vowels", "Phonology file does not contain a vector of vowels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Each case starts from fresh params and removes one path under phone_defs.archiphonemes,
    // deleting its value before erasing the entry. Setup then stops at that path with exactly one
    // error.
    std::unique_ptr<TreeMap> params = ToyFrenchParams();
    TreeMap* archiphonemes =
        params->GetPath("phone_defs.archiphonemes")->GetFeats();
    delete archiphonemes->features()[c.path];
    archiphonemes->features().erase(c.path);
    std::unique_ptr<TextNormalizerModule> module;
    if (c.final_schwa) {
      module = std::make_unique<ResolveFinalSchwaFr>(params.get(),
                                                     lexicon_.get());
    } else {
      module =
          std::make_unique<ResolveLiaisonsFr>(params.get(), lexicon_.get());
    }
    ScopedLogCapture log;
    EXPECT_FALSE(module->Setup());
    EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(EndsWith(c.message)));
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
