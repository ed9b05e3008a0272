// English cardinals through the verbaliser beside plain transducer calls,
// on one composed rule for 0 to 999999: 10000 random numbers rewritten by
// VerbalizeEn::CardinalWords (the grammar's rewrite and the sign and
// failure handling around it), the same rewrites as a plain composition,
// shortest path and printing, and the whole verbalisation pass over 10000
// cardinal tokens (per token: the rewrite, the word items and the lexicon
// check). Both rewrites must give the same words.

#include "engine/text_normalizer/verbalize/verbalize_en.h"

#include <benchmark/benchmark.h>
#include <fst/compose.h>
#include <fst/shortest-path.h>
#include <fst/string.h>
#include <fst/vector-fst.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/common/compat/grammar/testing/grammar_builder.h"
#include "engine/common/core/logger.h"
#include "engine/common/core/project_file.h"
#include "engine/common/core/tree_map.h"
#include "engine/phonology/lexicon/testing/test_lexicon.h"
#include "engine/synthesizer/synthesis_output.h"
#include "engine/text_normalizer/verbalize/testing/english_cardinal_fst.h"
#include "engine/text_normalizer/verbalize/testing/test_verbalizer.h"

namespace {

using namespace speech::lyrra;

// Numbers rewritten per iteration. It is also the item count reported by each benchmark.
constexpr int kNumbers = 10000;

// One transducer serves both the verbaliser's archive and PlainRewrite, so both paths rewrite with
// the same rule.
const fst::StdVectorFst& Rule() {
  static const fst::StdVectorFst* const rule =
      new fst::StdVectorFst(EnglishCardinalFst());
  return *rule;
}

const std::vector<int64_t>& Numbers() {
  // Seed 7 and the inclusive range 0 to 999999 give the same list of numbers on every run.
  static const std::vector<int64_t>* const numbers = [] {
    std::mt19937 random(7);
    std::uniform_int_distribution<int64_t> number(0, 999999);
    auto* made = new std::vector<int64_t>;
    for (int i = 0; i < kNumbers; ++i) made->push_back(number(random));
    return made;
  }();
  return *numbers;
}

// A set-up English verbaliser whose CARDINAL_NUMBER_NAME is the rule.
struct English {
  English() {
    SetLogLevel(kLogLevelError);
    // Log level is raised to errors before set-up. The parsed parameters fill params, which the
    // verbaliser is given below.
    TreeMap::ParseDefinition(
        "language \"en-US\" ; language_code \"en\" ;"
        "text_norm.verbalize.en.measure.m { \"metre\" \"metres\" } ;"
        "text_norm.verbalize.en.currency.usd { \"us\" } ;"
        "text_norm.verbalize.en.phrase_punct { \".\" } ;",
        &params, nullptr);
    // The word list covers every word the cardinal rule can print, for the verbalisation pass's
    // lexicon check.
    lexicon = MakeWordListLexicon(
        {"zero",     "one",      "two",      "three",   "four",    "five",
         "six",      "seven",    "eight",    "nine",    "ten",     "eleven",
         "twelve",   "thirteen", "fourteen", "fifteen", "sixteen", "seventeen",
         "eighteen", "nineteen", "twenty",   "thirty",  "forty",   "fifty",
         "sixty",    "seventy",  "eighty",   "ninety",  "hundred", "thousand"});
    verbalizer.reset(new VerbalizeEn(&params, lexicon.get()));
    // The archive holds the rule under CARDINAL_NUMBER_NAME, and the project file names the
    // grammar the verbaliser loads from this factory.
    ArchiveFactory factory(compat::testing::WriteArchive(
        {compat::testing::Entry("CARDINAL_NUMBER_NAME", Rule())}));
    ProjectFile project;
    project.SetString("TextNormNumberGrammar", "grammar.far");
    // Setup must succeed before Init is attempted. If either fails, the run aborts.
    if (!verbalizer->Setup() ||
        !verbalizer->Init(&project, &factory, nullptr)) {
      std::abort();
    }
  }
  TreeMap params;
  std::unique_ptr<CombinedLexicon> lexicon;
  std::unique_ptr<VerbalizeEn> verbalizer;
};

English& TheEnglish() {
  static English* const english = new English();
  return *english;
}

// Compiles the digits into a linear acceptor, composes it with the rule, keeps the single shortest
// path and prints its output as a string. For 42 the input is the string "42".
std::string PlainRewrite(const fst::StdFst& rule, const std::string& input) {
  fst::StdVectorFst input_fst;
  fst::StringCompiler<fst::StdArc>()(input, &input_fst);
  fst::StdVectorFst lattice, path;
  fst::Compose(input_fst, rule, &lattice);
  fst::ShortestPath(lattice, &path);
  std::string output;
  fst::StringPrinter<fst::StdArc>()(path, &output);
  return output;
}

// Aborts on an empty result or on any number where the verbaliser and the plain rewrite give
// different words.
void CheckRewritesAgree() {
  const VerbalizeEn& english = *TheEnglish().verbalizer;
  for (int64_t n : Numbers()) {
    const std::string words = english.CardinalWords(n);
    if (words.empty() || words != PlainRewrite(Rule(), std::to_string(n))) {
      std::abort();
    }
  }
}

void BM_Cardinals_VerbalizeEn(benchmark::State& state) {
  // Called before the timed loop, so the check is not counted in the timing.
  CheckRewritesAgree();
  const VerbalizeEn& english = *TheEnglish().verbalizer;
  for (auto _ : state) {
    for (int64_t n : Numbers()) {
      const std::string words = english.CardinalWords(n);
      benchmark::DoNotOptimize(words.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kNumbers);
}
BENCHMARK(BM_Cardinals_VerbalizeEn)->Unit(benchmark::kMillisecond);

void BM_Cardinals_PlainOpenFst(benchmark::State& state) {
  const fst::StdVectorFst& rule = Rule();
  for (auto _ : state) {
    for (int64_t n : Numbers()) {
      const std::string words = PlainRewrite(rule, std::to_string(n));
      benchmark::DoNotOptimize(words.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kNumbers);
}
BENCHMARK(BM_Cardinals_PlainOpenFst)->Unit(benchmark::kMillisecond);

// The whole pass over an utterance of 10000 cardinal tokens, reported per
// token.
void BM_Cardinals_VerbalizationPass(benchmark::State& state) {
  VerbalizeEn& english = *TheEnglish().verbalizer;
  for (auto _ : state) {
    // Building the 10000 tokens is paused out of the timing, so only Process is measured.
    state.PauseTiming();
    SynthesisOutput output;
    output.utterance.reset(new LinguisticUtterance());
    for (int64_t n : Numbers()) {
      LinguisticItem* token = output.utterance->token_stream()->AppendNew();
      TreeMap& features = token->features();
      features.SetString("name", std::to_string(n));
      features.SetString("type", "NAW");
      features.SetString("status", "ok");
      features.SetString("semiotic_class", "cardinal");
      // The parsed value is stored as an integer feature beside the token's name string.
      features.AddFeats("parse")->Set("number", Val::NewInt(n));
    }
    state.ResumeTiming();
    english.Process(&output);
    benchmark::DoNotOptimize(output.utterance->word_stream()->tail());
  }
  state.SetItemsProcessed(state.iterations() * kNumbers);
  // Iteration-invariant rate, inverted, turns total time over kNumbers tokens per iteration into
  // seconds per token.
  state.counters["seconds_per_token"] = benchmark::Counter(
      kNumbers, benchmark::Counter::kIsIterationInvariantRate |
                    benchmark::Counter::kInvert);
}
BENCHMARK(BM_Cardinals_VerbalizationPass)->Unit(benchmark::kMillisecond);

}  // namespace
