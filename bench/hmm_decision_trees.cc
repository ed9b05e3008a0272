// HMM decision-tree look-ups: MatchPattern beside the C library's fnmatch
// over full-context-like labels, regular beside compact FindPdf on random
// trees of about 1500 nodes with 2000 questions per stream, loading the
// compact stored form in place beside parsing the TREES text, and parsing
// one tree of 1000, 4000 and 16000 question nodes (time per node should
// stay flat).

#include <fnmatch.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "engine/hmm/decision_trees/compact_decision_tree_registry.h"
#include "engine/hmm/decision_trees/regular_decision_tree_registry.h"
#include "engine/hmm/decision_trees/testing/random_trees.h"
#include "engine/hmm/labels/patt_match_question.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

// Each label is looked up in every stream's trees for every state. That makes 4 x 5 = 20 FindPdf
// calls per label.
const std::vector<ModelType> kStreams = {kDur, kMcp, kMe, kLf0};
constexpr int kStates = 5;

// 1000 labels of about 200 bytes.
const std::vector<std::string>& Labels() {
  // Built once and shared by the matching and FindPdf rows.
  static const auto* const labels =
      new std::vector<std::string>(RandomLabels(5, 1000, 38));
  return *labels;
}

// A tree with 750 question nodes has 751 leaves, so 1501 nodes in all.
RandomTreeOptions Options() {
  RandomTreeOptions options;
  options.questions = 2000;
  options.question_nodes = 750;
  options.states = kStates;
  return options;
}

const std::string& TreesText() {
  static const auto* const text =
      new std::string(RandomTreesSection(9, Options()));
  return *text;
}

const RegularDecisionTreeRegistry& Regular() {
  // Parses the TREES text once and aborts if it fails. Compact and Patterns both build on this
  // registry.
  static const RegularDecisionTreeRegistry* const registry = [] {
    auto* regular = new RegularDecisionTreeRegistry;
    MemoryFileResource resource(TreesText());
    if (!regular->Load(&resource, kStreams)) std::abort();
    return regular;
  }();
  return *registry;
}

const CompactDecisionTreeRegistry& Compact() {
  static const CompactDecisionTreeRegistry* const registry = [] {
    auto* compact = new CompactDecisionTreeRegistry;
    // Compiled from the regular registry, so both forms hold the same trees and CompactSum can be
    // compared with RegularSum.
    if (!compact->Compile(Regular())) std::abort();
    return compact;
  }();
  return *registry;
}

const std::string& CompactBytes() {
  // Captures whatever Compact().Save writes, to be loaded back in place.
  static const auto* const bytes = new std::string(SaveToBytes(
      [](FileResource* out) { return Compact().Save(out, {}); }));
  return *bytes;
}

// Every pattern of the 2000 questions of one stream's set.
const std::vector<std::string>& Patterns() {
  // Only the kMcp stream's questions are used. A single question may yield several patterns.
  static const auto* const patterns = [] {
    auto* all = new std::vector<std::string>;
    const QuestionList& questions = Regular().at(kMcp)->questions();
    for (int i = 0; i < questions.size(); ++i) {
      for (const std::string& p : QuestionPatterns(*questions.RawQuestion(i))) {
        all->push_back(p);
      }
    }
    return all;
  }();
  return *patterns;
}

template <bool kOurs>
int64_t CountMatches() {
  int64_t matches = 0;
  for (const std::string& label : Labels()) {
    for (const std::string& pattern : Patterns()) {
      // fnmatch returns 0 on a match. FNM_NOESCAPE makes a backslash an ordinary character.
      matches += kOurs ? MatchPattern(label.c_str(), pattern.c_str())
                       : fnmatch(pattern.c_str(), label.c_str(),
                                 FNM_NOESCAPE) == 0;
    }
  }
  return matches;
}

template <bool kOurs>
void BM_Match(benchmark::State& state) {
  // Both counts run the full label-by-pattern loops once before timing.
  if (CountMatches<true>() != CountMatches<false>()) {
    state.SkipWithError("MatchPattern and fnmatch disagree");
    return;
  }
  int64_t matches = 0;
  for (auto _ : state) matches += CountMatches<kOurs>();
  benchmark::DoNotOptimize(matches);
  // Items are label-pattern pairs: 1000 labels times the number of patterns, per iteration.
  state.SetItemsProcessed(state.iterations() * Labels().size() *
                          Patterns().size());
}
void BM_MatchPattern(benchmark::State& state) { BM_Match<true>(state); }
void BM_Fnmatch(benchmark::State& state) { BM_Match<false>(state); }
BENCHMARK(BM_MatchPattern)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fnmatch)->Unit(benchmark::kMillisecond);

int64_t RegularSum() {
  int64_t sum = 0;
  const RegularDecisionTreeRegistry& registry = Regular();
  for (const std::string& label : Labels()) {
    // The return value of FindPdf is ignored, and pdf stays 0 if it is not written. The sum of pdf
    // indices is the checksum that BM_FindPdf compares.
    for (const auto& entry : registry) {
      for (uint16_t s = 0; s < kStates; ++s) {
        int32_t pdf = 0;
        entry.second->FindPdf(&registry, label, s, &pdf);
        sum += pdf;
      }
    }
  }
  return sum;
}

int64_t CompactSum() {
  int64_t sum = 0;
  const CompactDecisionTreeRegistry& registry = Compact();
  for (const std::string& label : Labels()) {
    for (const auto& entry : registry) {
      for (uint16_t s = 0; s < kStates; ++s) {
        // The compact form writes a uint16_t index where the regular form writes an int32_t.
        uint16_t pdf = 0;
        entry.second->FindPdf(registry, label, s, &pdf);
        sum += pdf;
      }
    }
  }
  return sum;
}

template <bool kCompact>
void BM_FindPdf(benchmark::State& state) {
  if (RegularSum() != CompactSum()) {
    state.SkipWithError("compact and regular trees disagree");
    return;
  }
  int64_t sum = 0;
  for (auto _ : state) sum += kCompact ? CompactSum() : RegularSum();
  benchmark::DoNotOptimize(sum);
  // 1000 labels x 4 streams x 5 states = 20000 lookups per iteration. With kInvert, the counter is
  // time per lookup.
  const int64_t lookups = Labels().size() * kStreams.size() * kStates;
  state.SetItemsProcessed(state.iterations() * lookups);
  state.counters["ns_per_lookup"] = benchmark::Counter(
      static_cast<double>(state.iterations() * lookups),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
void BM_RegularFindPdf(benchmark::State& state) { BM_FindPdf<false>(state); }
void BM_CompactFindPdf(benchmark::State& state) { BM_FindPdf<true>(state); }
BENCHMARK(BM_RegularFindPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompactFindPdf)->Unit(benchmark::kMillisecond);

void BM_ParseTreesText(benchmark::State& state) {
  for (auto _ : state) {
    MemoryFileResource resource(TreesText());
    RegularDecisionTreeRegistry registry;
    // On failure, the error is set but the iterations continue.
    if (!registry.Load(&resource, kStreams)) state.SkipWithError("load");
  }
  state.SetBytesProcessed(state.iterations() * TreesText().size());
}
BENCHMARK(BM_ParseTreesText)->Unit(benchmark::kMillisecond);

// One stream holding one tree of range(0) question nodes.
void BM_ParseTreeOfSize(benchmark::State& state) {
  RandomTreeOptions options;
  options.questions = 200;
  options.question_nodes = static_cast<int>(state.range(0));
  options.states = 1;
  options.streams = {kMcp};
  const std::string text = RandomTreesSection(11, options);
  for (auto _ : state) {
    MemoryFileResource resource(text);
    RegularDecisionTreeRegistry registry;
    if (!registry.Load(&resource, options.streams)) {
      state.SkipWithError("load");
      return;
    }
  }
  // n question nodes, each with two children, give n + 1 leaves, so 2n + 1 nodes. For example,
  // 1000 gives 2001.
  const int64_t nodes = 2 * state.range(0) + 1;
  state.counters["ns_per_node"] = benchmark::Counter(
      static_cast<double>(state.iterations() * nodes),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ParseTreeOfSize)
    ->Arg(1000)
    ->Arg(4000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond);

void BM_LoadCompactInPlace(benchmark::State& state) {
  // The resource is built once outside the loop. Rewind returns it to the start so each iteration
  // loads the same bytes into a new registry.
  MemoryFileResource resource(CompactBytes());
  for (auto _ : state) {
    resource.Rewind();
    CompactDecisionTreeRegistry registry;
    if (!registry.Load(&resource, {})) state.SkipWithError("load");
  }
  state.SetBytesProcessed(state.iterations() * CompactBytes().size());
}
BENCHMARK(BM_LoadCompactInPlace)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
