/*
 * Runs one French sentence through the whole normaliser pipeline with a toy lexicon. Tokens are
 * classified, turned into words and given variants, and then their liaisons and final schwas are
 * settled, in the order listed in text_norm.modules. The test reads back each word's name, variant
 * and pronunciation; the sentence comes out framed by a silence word at each end.
 */
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/testing/log_capture.h"
#include "engine/text_normalizer/classify_tokens/classify_tokens_basic.h"
#include "engine/text_normalizer/core/brutal_tokens_to_words.h"
#include "engine/text_normalizer/core/text_normalizer.h"
#include "engine/text_normalizer/resolve_archiphonemes/resolve_final_schwa_fr.h"
#include "engine/text_normalizer/resolve_archiphonemes/resolve_liaisons_fr.h"
#include "engine/text_normalizer/resolve_variants/resolve_variants_fr.h"
#include "engine/text_normalizer/resolve_variants/testing/toy_french.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;

TEST(FrenchChainTest, SentenceGetsVariantsAndPronunciations) {
  std::unique_ptr<TreeMap> params = ToyFrenchParams(
      "text_norm.encoding \"C.UTF-8\" ; text_norm.modules { "
      "\"ClassifyTokensBasic\" \"BrutalTokensToWords\" \"ResolveVariantsFr\" "
      "\"ResolveLiaisonsFr\" \"ResolveFinalSchwaFr\" } ;");
  ASSERT_NE(params, nullptr);
  std::unique_ptr<CombinedLexicon> lexicon = ToyFrenchLexicon();
  // Keeps the modules' objects, and so their registrations, linked in.
  SynthesisOutput empty;
  ClassifyTokensBasic(params.get(), lexicon.get()).Process(&empty);
  BrutalTokensToWords(params.get(), lexicon.get()).Process(&empty);
  ResolveVariantsFr(params.get(), lexicon.get()).Process(&empty);
  ResolveLiaisonsFr(params.get(), lexicon.get()).Process(&empty);
  ResolveFinalSchwaFr(params.get(), lexicon.get()).Process(&empty);
  TextNormalizer normalizer;
  normalizer.set_params(params.get());
  normalizer.set_lexicon(lexicon.get());
  // The controller is set up with the same params and lexicon the normaliser was given, before any
  // text goes through it.
  ASSERT_TRUE(normalizer.controller()->Setup(params.get(), lexicon.get()));

  markup::Sentence sentence;
  sentence.add_say()->set_text("les ami porte hibou");
  std::unique_ptr<SynthesisOutput> output;
  {
    // The tokenizer's own configuration is not given here.
    ScopedLogCapture log;
    output = normalizer.NormalizeText(&sentence);
  }
  ASSERT_NE(output, nullptr);
  std::vector<std::string> words;
  // Walks the word stream from head to tail and joins each word's name, variant and pron into one
  // line, so the expectation reads in sentence order.
  for (const LinguisticItem* word = output->utterance->word_stream()->head();
       word != nullptr; word = word->next()) {
    words.push_back(word->features().Get("name")->GetString() + " " +
                    word->features().Get("variant")->GetString() + " / " +
                    word->features().Get("pron")->GetString());
  }
  // "les" makes its liaison before a vowel; "porte" drops its final schwa
  // before one.
  EXPECT_THAT(words, ElementsAre("sil 0 / sil", "les liased.0 / l e1 z",
                                 "ami 0 / a1 . m i1", "porte mute.0 / p o1 r t",
                                 "hibou 0 / i1 . b u1", "sil 0 / sil"));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
