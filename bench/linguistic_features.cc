// Time to compute every registered linguistic feature for every phoneme of
// a sentence of 100, 200 and 400 words, as the specification builder does
// (with the utterance index installed; range(1) 1) and by the plain walks
// (range(1) 0): with the index the time per phoneme stays flat as the
// sentence grows. BM_UnstressedRun does the same for the stress-distance
// and in-word features of one word of 250, 500 and 1000 syllables, all
// unstressed but the first.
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

// Builds synthetic utterances from a compact text form with MakeTestUtterance, compiles the
// feature set in kParams once in Attributes(), then times CalculateFeature for each listed feature
// name on each phoneme. Before any timed loop, a benchmark compares a feature-based string with a
// direct computation from the utterance's streams, and skips with an error if they differ.
// ScopedUtteranceIndex is installed around the checks, and around the timed loop when asked for.
// The Direct benchmarks time the direct computations alone on the same utterances.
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
  // The four syllable spellings cycle with the word index; ":1" marks the stressed syllables.
  const char* const syllables[] = {"p-a:1", "t-i", "k-o-n:1", "s-a"};
  std::string text = "sil";
  for (int w = 0; w < words; ++w) {
    // A phrase bar comes before every eighth word, starting with word 0, so 100 words give 13
    // phrases.
    text += w % 8 == 0 ? " | " : " ";
    // Every fifth word is "the", the one word listed as a function word in kParams; the others are
    // named by their index, e.g. word 7 becomes "w7".
    text += w % 5 == 0 ? "the" : "w" + std::to_string(w);
    text += "=";
    text += syllables[w % 4];
    // Every third word gets a second syllable, so word 0 spells "the=p-a:1.t-i".
    if (w % 3 == 0) text += std::string(".") + syllables[(w + 1) % 4];
  }
  return text + " | sil";
}

const LinguisticAttributes& Attributes() {
  // Compiled on first use and never freed, so every benchmark shares one attribute set; a failure
  // to parse or compile aborts the whole run.
  static const LinguisticAttributes* const attributes = [] {
    TreeMap params;
    if (!TreeMap::ParseDefinition(kParams, &params, nullptr)) abort();
    auto* a = new LinguisticAttributes();
    if (!a->CompileFeatures(params)) abort();
    return a;
  }();
  return *attributes;
}

// The order of these names fixes the order of values in the joined string, and each name must be
// compiled by Attributes() or AllFeatures aborts.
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
      // Any failed feature aborts, so a timed run never measures a partial result.
      if (!Attributes().CalculateFeature(utt, name, p, &value)) abort();
      values += value;
      values += ' ';
    }
  }
  return values;
}

// The peer: word positions in the utterance and counts from arrays.
std::string DirectWordPositions(const LinguisticUtterance& utt) {
  // The words are copied into an array once, so a word's position is just its array index.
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
    // Zero-based position over the word count, e.g. "0/100 " for the first word of a 100-word
    // sentence; the feature output must give the same text for the check to pass.
    values += std::to_string(index) + "/" + std::to_string(words.size()) + " ";
  }
  return values;
}

std::string FeatureWordPositions(const LinguisticUtterance& utt) {
  std::string values;
  for (const LinguisticItem* p = utt.phoneme_stream()->head(); p != nullptr;
       p = p->next()) {
    std::string position, count;
    // Return values are ignored: a failed feature leaves the string empty, and the mismatch then
    // shows up in the comparison.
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
  // Computed before any index exists, so it is the plain-walk result that both indexed
  // computations are held to.
  const std::string walked = FeatureWordPositions(*utt);
  {
    // This index lives only for the check block, so the choice at range(1) alone decides what the
    // timed loop uses.
    ScopedUtteranceIndex index(utt.get());
    if (DirectWordPositions(*utt) != walked ||
        FeatureWordPositions(*utt) != walked) {
      state.SkipWithError("features and direct positions disagree");
      return;
    }
  }
  // Counted outside the timed loop so the counters cost nothing per iteration.
  const int phonemes = utt->phoneme_stream()->Size();
  std::unique_ptr<ScopedUtteranceIndex> index;
  // With range(1) nonzero the index, built with the attributes, stays installed for the whole
  // timed loop and is destroyed when the function returns.
  if (state.range(1) != 0) {
    index.reset(new ScopedUtteranceIndex(utt.get(), &Attributes()));
  }
  for (auto _ : state) benchmark::DoNotOptimize(AllFeatures(*utt));
  state.counters["phonemes"] = phonemes;
  // The iteration-invariant rate multiplies by iterations and divides by elapsed time, giving
  // phonemes per second; kInvert turns that into seconds per phoneme.
  state.counters["per_phoneme"] = benchmark::Counter(
      phonemes, benchmark::Counter::kIsIterationInvariantRate |
                    benchmark::Counter::kInvert);
}
// Six runs: each sentence size with the index (1) and without (0).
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
  // Installed once for the whole timed loop, without the attributes argument.
  ScopedUtteranceIndex index(utt.get());
  for (auto _ : state) benchmark::DoNotOptimize(FeatureWordPositions(*utt));
}
BENCHMARK(BM_FeatureWordPositions)->Arg(100)->Arg(200)->Arg(400);

// "sil | w=p-a:1.t-a.t-a... | sil".
std::unique_ptr<LinguisticUtterance> UnstressedRun(int syllables) {
  // One word whose first syllable is stressed and every added ".t-a" is not, so 250 gives one
  // stressed syllable followed by 249 unstressed ones.
  std::string word = "w=p-a:1";
  for (int s = 1; s < syllables; ++s) word += ".t-a";
  std::unique_ptr<LinguisticUtterance> utt =
      MakeTestUtterance("sil | " + word + " | sil");
  if (utt == nullptr) abort();
  return utt;
}

const char* const kRunFeatures[] = {
    "num_syllables_to_previous_stressed_syllable",
    "num_syllables_to_next_stressed_syllable",
    "forward_position_of_syllable_in_word",
    "backward_position_of_syllable_in_word", "num_syllables_in_word",
};

std::string RunFeatures(const LinguisticUtterance& utt) {
  std::string values;
  for (const LinguisticItem* p = utt.phoneme_stream()->head(); p != nullptr;
       p = p->next()) {
    for (const char* name : kRunFeatures) {
      std::string value;
      if (!Attributes().CalculateFeature(utt, name, p, &value)) abort();
      values += value + " ";
    }
  }
  return values;
}

// The peer: the same five numbers from the syllable count alone. The
// edge syllables are the silences, the first of the word is stressed.
std::string DirectRunFeatures(const LinguisticUtterance& utt) {
  // The syllable stream also holds the two silence syllables, so n is the number of syllables in
  // the word.
  const int n = utt.syllable_stream()->Size() - 2;
  std::string values;
  auto add = [&values](int a, int b, int c, int d, int e) {
    for (int x : {a, b, c, d, e}) values += std::to_string(x) + " ";
  };
  // The leading silence is 0 syllables after a stressed one and 1 before the word's stressed first
  // syllable, and counts as position 1 of 1.
  add(0, 1, 1, 1, 1);  // the first silence
  for (int s = 0; s < n; ++s) {
    // Each syllable of the word has two phonemes, a consonant and a vowel, so its five values
    // appear twice.
    for (int phoneme = 0; phoneme < 2; ++phoneme) {
      // For syllable s: s syllables back to the stressed first syllable, 0 to the next, position
      // s+1 from the front and n-s from the back of n; with n = 250 and s = 3 this gives "3 0 4
      // 247 250".
      add(s, 0, s + 1, n - s, n);
    }
  }
  // The trailing silence lies n syllables after the word's stressed first syllable.
  add(n, 0, 1, 1, 1);  // the last silence
  return values;
}

void BM_UnstressedRun(benchmark::State& state) {
  std::unique_ptr<LinguisticUtterance> utt =
      UnstressedRun(static_cast<int>(state.range(0)));
  // Installed before the check, so the check and the timed loop both see the indexed results.
  ScopedUtteranceIndex index(utt.get(), &Attributes());
  if (RunFeatures(*utt) != DirectRunFeatures(*utt)) {
    state.SkipWithError("features and direct numbers disagree");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(RunFeatures(*utt));
  state.counters["per_phoneme"] = benchmark::Counter(
      utt->phoneme_stream()->Size(),
      benchmark::Counter::kIsIterationInvariantRate |
          benchmark::Counter::kInvert);
}
BENCHMARK(BM_UnstressedRun)->Arg(250)->Arg(500)->Arg(1000)->Unit(
    benchmark::kMillisecond);

void BM_DirectRunFeatures(benchmark::State& state) {
  std::unique_ptr<LinguisticUtterance> utt =
      UnstressedRun(static_cast<int>(state.range(0)));
  // Uses only the syllable count, so this peer's time does not grow with any walk over the stress
  // pattern.
  for (auto _ : state) benchmark::DoNotOptimize(DirectRunFeatures(*utt));
}
BENCHMARK(BM_DirectRunFeatures)->Arg(250)->Arg(500)->Arg(1000)->Unit(
    benchmark::kMillisecond);

}  // namespace
}  // namespace lyrra
}  // namespace speech
