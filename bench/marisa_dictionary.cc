// Lookups per second of MarisaDictionary over 100k keys, mapped in place
// from a memory resource and read from a stdio resource, beside the trie
// library called directly and a std::unordered_map.
//
//   build/release/bench/bench_marisa_dictionary

#include "engine/common/core/marisa_dictionary.h"

#include <benchmark/benchmark.h>
#include <marisa.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"

namespace {

using speech::lyrra::FileResource;
using speech::lyrra::MarisaDictionary;
using speech::lyrra::MemoryFileResource;

// Makes 100000 distinct random keys and 65536 queries drawn from them, saves a MarisaDictionary
// built from the keys into one byte record, and times single lookups cycling through the queries.
// The record is loaded once through an in-memory resource and once through a stdio resource, and
// the trie library and a std::unordered_map built from the same keys are timed the same way.
constexpr int kKeys = 100000;
constexpr int kQueries = 1 << 16;

// Distinct lower-case words of 4 to 14 letters, and queries drawn from them.
const std::vector<std::string>& Keys() {
  // The fixed seed gives the same keys on every run; 4 + rng() % 11 gives lengths 4 to 14.
  static const std::vector<std::string> keys = [] {
    std::mt19937 rng(1);
    std::unordered_map<std::string, int> seen;
    std::vector<std::string> v;
    while (v.size() < kKeys) {
      std::string key(4 + rng() % 11, 'a');
      for (char& c : key) c = 'a' + rng() % 26;
      // A key already seen is dropped, so the loop runs until exactly kKeys distinct keys exist.
      if (seen.emplace(key, 0).second) v.push_back(key);
    }
    return v;
  }();
  return keys;
}

const std::vector<std::string>& Queries() {
  static const std::vector<std::string> queries = [] {
    std::mt19937 rng(2);
    std::vector<std::string> v;
    // Every query is drawn from the keys, so every lookup is a hit.
    for (int i = 0; i < kQueries; ++i) v.push_back(Keys()[rng() % kKeys]);
    return v;
  }();
  return queries;
}

const std::string& Record() {
  static const std::string record = [] {
    MarisaDictionary dictionary;
    for (const std::string& key : Keys()) dictionary.AddKey(key);
    dictionary.Build(5);
    // Serialized once and shared by both load benchmarks, so each loads the same bytes.
    return speech::lyrra::SaveToBytes(
        [&](FileResource* f) { return dictionary.Save(f); });
  }();
  return record;
}

void RunLookups(benchmark::State& state, const MarisaDictionary& dictionary) {
  size_t i = 0;
  uint32_t id;
  for (auto _ : state) {
    benchmark::DoNotOptimize(dictionary.Lookup(Queries()[i], &id));
    // Wraps after 65536 queries, so long runs reuse the same sequence.
    i = (i + 1) % kQueries;
  }
  // One lookup per iteration, so items per second equals lookups per second.
  state.SetItemsProcessed(state.iterations());
}

void BM_DictionaryMapped(benchmark::State& state) {
  MemoryFileResource memory(Record());
  MarisaDictionary dictionary;
  if (!dictionary.Load(&memory)) state.SkipWithError("load failed");
  RunLookups(state, dictionary);
}
BENCHMARK(BM_DictionaryMapped);

void BM_DictionaryRead(benchmark::State& state) {
  std::unique_ptr<FileResource> file =
      speech::lyrra::StdioResourceOver(Record());
  MarisaDictionary dictionary;
  if (!dictionary.Load(file.get())) state.SkipWithError("load failed");
  RunLookups(state, dictionary);
}
BENCHMARK(BM_DictionaryRead);

// The library alone, with one agent reused across lookups.
void BM_MarisaDirect(benchmark::State& state) {
  marisa::Keyset keyset;
  for (const std::string& key : Keys())
    keyset.push_back(key.data(), key.size());
  marisa::Trie trie;
  trie.build(keyset, 5);
  marisa::Agent agent;
  size_t i = 0;
  for (auto _ : state) {
    const std::string& query = Queries()[i];
    agent.set_query(query.data(), query.size());
    benchmark::DoNotOptimize(trie.lookup(agent));
    i = (i + 1) % kQueries;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MarisaDirect);

void BM_UnorderedMap(benchmark::State& state) {
  std::unordered_map<std::string, uint32_t> map;
  // Each key's id is its index in Keys().
  for (size_t id = 0; id < Keys().size(); ++id) map.emplace(Keys()[id], id);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.find(Queries()[i]));
    i = (i + 1) % kQueries;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnorderedMap);

}  // namespace
