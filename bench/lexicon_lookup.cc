// Look-ups per second on a 100k-word lexicon: a spelling to its word IDs
// and the first pronunciation of the first one. The compressed lexicon
// (compiled, saved and loaded in place through LexiconLoader), the combined
// lexicon it was compiled from, and beside them the trie library called
// directly (a trie of the spellings whose key IDs index an array of
// pronunciations). Set-up checks that all three give the same answers.
//
//   build/<release>/bench/bench_lexicon_lookup

#include <benchmark/benchmark.h>
#include <marisa.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "engine/common/core/tree_map.h"
#include "engine/common/core/val.h"
#include "engine/phonology/lexicon/combined_lexicon.h"
#include "engine/phonology/lexicon/lexicon_loader.h"
#include "engine/phonology/lexicon/marisa_lexicon.h"
#include "engine/phonology/lexicon/testing/test_lexicon.h"

namespace {

using namespace speech::lyrra;

constexpr int kWords = 100000;
constexpr int kQueries = 1 << 16;

const std::vector<std::string>& Phones() {
  static const std::vector<std::string> phones = [] {
    std::vector<std::string> v = {"sil"};
    for (char c = 'a'; c <= 'z'; ++c) {
      v.push_back(std::string(1, c));
      v.push_back(std::string(1, c) + "1");
    }
    return v;
  }();
  return phones;
}

// Distinct spellings of 4 to 14 letters, each with one or two
// pronunciations of 3 to 10 phones.
const std::vector<TestWord>& Words() {
  static const std::vector<TestWord> words = [] {
    std::mt19937 rng(1);
    std::set<std::string> seen;
    std::vector<TestWord> v = {{"sil", {"sil"}}};
    while (v.size() < kWords) {
      std::string spelling(4 + rng() % 11, 'a');
      for (char& c : spelling) c = 'a' + rng() % 26;
      if (!seen.insert(spelling).second) continue;
      std::vector<std::string> prons(1 + rng() % 2);
      for (std::string& pron : prons) {
        for (int n = 3 + rng() % 8; n > 0; --n) {
          if (!pron.empty()) pron += ' ';
          pron += Phones()[1 + rng() % (Phones().size() - 1)];
        }
      }
      v.emplace_back(spelling + "_1", prons, std::vector<std::string>{spelling});
    }
    return v;
  }();
  return words;
}

const std::vector<std::string>& Queries() {
  static const std::vector<std::string> queries = [] {
    std::mt19937 rng(2);
    std::vector<std::string> v;
    for (int i = 0; i < kQueries; ++i) {
      v.push_back(Words()[1 + rng() % (kWords - 1)].spellings[0]);
    }
    return v;
  }();
  return queries;
}

const CombinedLexicon& Source() {
  static const std::unique_ptr<CombinedLexicon> lexicon =
      MakeCombinedLexicon(Words());
  return *lexicon;
}

// The compiled file.
const std::string& Compiled() {
  static const std::string bytes = [] {
    TreeMap params;
    params.SetPath("phone_defs.all_with_stress", new Val(Phones()));
    params.SetPath("text_norm.all_explicit_wordids",
                   new Val(std::vector<std::string>()));
    MarisaLexicon lexicon;
    std::map<std::string, uint32_t> keys;
    if (!lexicon.Build(params, Source(), {}, &keys, false)) abort();
    return SaveToBytes([&](FileResource* f) { return lexicon.Save(f); });
  }();
  return bytes;
}

std::string Lookup(const Lexicon& lexicon, const std::string& spelling) {
  const std::vector<std::string> ids = lexicon.GetWordIdsForSpelling(spelling);
  return ids.empty() ? "" : lexicon.GetPronunciation(ids[0], 0);
}

// The trie library with an array of first pronunciations by key ID.
struct DirectPeer {
  DirectPeer() {
    marisa::Keyset keyset;
    for (const TestWord& word : Words()) {
      for (const std::string& s : word.spellings) keyset.push_back(s.data(), s.size());
    }
    trie.build(keyset, 5);
    prons.resize(trie.num_keys());
    marisa::Agent agent;
    for (const TestWord& word : Words()) {
      for (const std::string& s : word.spellings) {
        agent.set_query(s.data(), s.size());
        if (trie.lookup(agent)) prons[agent.key().id()] = word.pronunciations[0];
      }
    }
  }
  std::string Lookup(const std::string& spelling, marisa::Agent* agent) const {
    agent->set_query(spelling.data(), spelling.size());
    return trie.lookup(*agent) ? prons[agent->key().id()] : "";
  }
  marisa::Trie trie;
  std::vector<std::string> prons;
};

const DirectPeer& Peer() {
  static const DirectPeer peer;
  return peer;
}

// Every query answered alike by the three.
bool Agree(const Lexicon& lexicon) {
  marisa::Agent agent;
  for (const std::string& q : Queries()) {
    const std::string ours = Lookup(lexicon, q);
    if (ours.empty() || ours != Lookup(Source(), q) ||
        ours != Peer().Lookup(q, &agent)) {
      return false;
    }
  }
  return true;
}

void BM_MarisaLexicon(benchmark::State& state) {
  MemoryFileResource file(Compiled());
  std::unique_ptr<Lexicon> lexicon = LexiconLoader::Load(&file);
  if (lexicon == nullptr || !Agree(*lexicon)) {
    state.SkipWithError("load failed or answers differ");
    return;
  }
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Lookup(*lexicon, Queries()[i]));
    i = (i + 1) % kQueries;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["file_bytes"] = Compiled().size();
}
BENCHMARK(BM_MarisaLexicon);

void BM_CombinedLexicon(benchmark::State& state) {
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Lookup(Source(), Queries()[i]));
    i = (i + 1) % kQueries;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CombinedLexicon);

void BM_MarisaDirect(benchmark::State& state) {
  const DirectPeer& peer = Peer();
  marisa::Agent agent;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(peer.Lookup(Queries()[i], &agent));
    i = (i + 1) % kQueries;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MarisaDirect);

}  // namespace
