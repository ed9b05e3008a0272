// Time to compute every registered linguistic feature for every phoneme of
// a sentence of 100, 200 and 400 words, as the specification builder does
// (with the utterance index installed; range(1) 1) and by the plain walks
// (range(1) 0): with the index the time per phoneme stays flat as the
// sentence grows.
//
// No public library computes these features, so the peer is a direct
// computation of a few of them (positions and counts) from arrays laid out
// once per sentence; the benchmark checks that both agree.

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/common/core/logger.h"
#include "engine/common/core/tree_map.h"
#include "engine/ling_arch/linguistic_attributes.h"
#include "engine/ling_arch/testing/test_utterance.h"
#include "engine/ling_arch/utterance_index.h"

namespace speech {
namespace lyrra {
namespace {

const char kParams[] =
    "phone_defs.all { \"a\" \"i\" \"o\" \"p\" \"t\" \"k\" \"s\" \"n\" } ; "
    "phone_defs.vowel { \"a\" \"i\" \"o\" } ; "
    "phone_defs.consonant { \"p\" \"t\" \"k\" \"s\" \"n\" } ; "
    "phone_defs.stop { \"p\" \"t\" \"k\" } ; "
    "phone_defs.fricative { \"s\" } ; phone_defs.nasal { \"n\" } ; "
    "phone_defs.approximant { \"r\" } ; phone_defs.lateral { \"l\" } ; "
    "phone_defs.affricate { \"c\" } ; "
    "phone_defs.word_type { \"the\" } ; "
    "word_type.function { \"the\" } ; features.stress { \"0\" \"1\" } ;";

// "sil | w0=p-a:1.t-i w1=... | ... | sil": phrases of eight words.
std::string Sentence(int words) {
  const char* const syllables[] = {"p-a:1", "t-i", "k-o-n:1", "s-a"};
  std::string text = "sil";
  for (int w = 0; w < words; ++w) {
    text += w % 8 == 0 ? " | " : " ";
    text += w % 5 == 0 ? "the" : "w" + std::to_string(w);
    text += "=";
    text += syllables[w % 4];
    if (w % 3 == 0) text += std::string(".") + syllables[(w + 1) % 4];
  }
  return text + " | sil";
}

const LinguisticAttributes& Attributes() {
  static const LinguisticAttributes* const attributes = [] {
    TreeMap params;
    if (!TreeMap::ParseDefinition(kParams, &params, nullptr)) abort();
    auto* a = new LinguisticAttributes();
    if (!a->CompileFeatures(params)) abort();
    return a;
  }();
  return *attributes;
}

const char* const kFeatures[] = {
    "name", "stress", "left_stress", "phrasing", "word_type", "manner",
    "forward_position_of_phoneme_in_syllable",
    "backward_position_of_syllable_in_word",
    "forward_position_of_syllable_in_phrase",
    "backward_position_of_syllable_in_phrase",
    "forward_position_of_word_in_phrase", "backward_position_of_word_in_phrase",
    "forward_position_of_word_in_utterance",
    "forward_position_of_phrase_in_utterance",
    "backward_position_of_phrase_in_utterance",
    "num_syllables_in_phrase", "num_words_in_phrase",
    "num_syllables_in_utterance", "num_words_in_utterance",
    "num_phrases_in_utterance",
    "num_stressed_syllables_before_this_in_phrase",
    "num_stressed_syllables_after_this_in_phrase",
    "num_syllables_to_next_stressed_syllable",
    "num_content_words_after_this_in_phrase",
    "num_words_to_next_content_word", "syllable_vowel_name",
};

// Every feature of every phoneme, joined.
std::string AllFeatures(const LinguisticUtterance& utt) {
  std::string values;
  for (const LinguisticItem* p = utt.phoneme_stream()->head(); p != nullptr;
       p = p->next()) {
    for (const char* name : kFeatures) {
      std::string value;
      if (!Attributes().CalculateFeature(utt, name, p, &value)) abort();
      values += value;
      values += ' ';
    }
  }
  return values;
}

// The peer: word positions in the utterance and counts from arrays.
std::string DirectWordPositions(const LinguisticUtterance& utt) {
  std::vector<const LinguisticItem*> words;
  for (const LinguisticItem* w = utt.word_stream()->head(); w != nullptr;
       w = w->next()) {
    words.push_back(w);
  }
  std::string values;
  size_t index = 0;
  for (const LinguisticItem* p = utt.phoneme_stream()->head(); p != nullptr;
       p = p->next()) {
    while (words[index] != p->parent()->parent()) ++index;
    values += std::to_string(index) + "/" + std::to_string(words.size()) + " ";
  }
  return values;
}

std::string FeatureWordPositions(const LinguisticUtterance& utt) {
  std::string values;
  for (const LinguisticItem* p = utt.phoneme_stream()->head(); p != nullptr;
       p = p->next()) {
    std::string position, count;
    Attributes().CalculateFeature(utt, "forward_position_of_word_in_utterance",
                                  p, &position);
    Attributes().CalculateFeature(utt, "num_words_in_utterance", p, &count);
    values += position + "/" + count + " ";
  }
  return values;
}

void BM_AllFeatures(benchmark::State& state) {
  std::unique_ptr<LinguisticUtterance> utt =
      MakeTestUtterance(Sentence(static_cast<int>(state.range(0))));
  if (utt == nullptr) abort();
  const std::string walked = FeatureWordPositions(*utt);
  {
    ScopedUtteranceIndex index(utt.get());
    if (DirectWordPositions(*utt) != walked ||
        FeatureWordPositions(*utt) != walked) {
      state.SkipWithError("features and direct positions disagree");
      return;
    }
  }
  const int phonemes = utt->phoneme_stream()->Size();
  std::unique_ptr<ScopedUtteranceIndex> index;
  if (state.range(1) != 0) index.reset(new ScopedUtteranceIndex(utt.get(), &Attributes()));
  for (auto _ : state) benchmark::DoNotOptimize(AllFeatures(*utt));
  state.counters["phonemes"] = phonemes;
  state.counters["per_phoneme"] = benchmark::Counter(
      phonemes, benchmark::Counter::kIsIterationInvariantRate |
                    benchmark::Counter::kInvert);
}
BENCHMARK(BM_AllFeatures)
    ->ArgsProduct({{100, 200, 400}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

void BM_DirectWordPositions(benchmark::State& state) {
  std::unique_ptr<LinguisticUtterance> utt =
      MakeTestUtterance(Sentence(static_cast<int>(state.range(0))));
  if (utt == nullptr) abort();
  for (auto _ : state) benchmark::DoNotOptimize(DirectWordPositions(*utt));
}
BENCHMARK(BM_DirectWordPositions)->Arg(100)->Arg(200)->Arg(400);

void BM_FeatureWordPositions(benchmark::State& state) {
  std::unique_ptr<LinguisticUtterance> utt =
      MakeTestUtterance(Sentence(static_cast<int>(state.range(0))));
  if (utt == nullptr) abort();
  ScopedUtteranceIndex index(utt.get());
  for (auto _ : state) benchmark::DoNotOptimize(FeatureWordPositions(*utt));
}
BENCHMARK(BM_FeatureWordPositions)->Arg(100)->Arg(200)->Arg(400);

}  // namespace
}  // namespace lyrra
}  // namespace speech
