// Loading a grammar archive of 40 number-like rules (each the union of 300
// digit strings with word outputs) and rewriting through one rule: the
// engine's archive reader and grammar manager beside the library's own
// archive reader and a plain composition, shortest path and printing.
// Both sides must read the same rules and give the same outputs.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fst/compose.h>
#include <fst/extensions/far/far.h>
#include <fst/shortest-path.h>
#include <fst/string.h>
#include <fst/vector-fst.h>

#include "engine/common/compat/grammar/grm_manager.h"
#include "engine/common/compat/grammar/testing/grammar_builder.h"
#include "engine/common/core/logger.h"
#include "engine/common/core/testing/memory_file_resource.h"

namespace {

using speech::lyrra::MemoryFileResource;
using speech::lyrra::compat::GrmManager;
using namespace speech::lyrra::compat::testing;

// 40 rules of 300 strings each.
constexpr int kRules = 40;
constexpr int kStringsPerRule = 300;

// Names run from RULE_100 to RULE_139, all the same width.
std::string RuleName(int i) { return "RULE_" + std::to_string(100 + i); }

const std::string& Archive() {
  static const std::string* const archive = [] {
    // The fixed seed makes the archive the same on every run. Input replays the same seed to
    // recover a known string.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> digits(1, 6);
    std::uniform_int_distribution<int> digit(0, 9);
    std::vector<ArchiveEntry> entries;
    for (int r = 0; r < kRules; ++r) {
      std::vector<Rule> rules;
      for (int i = 0; i < kStringsPerRule; ++i) {
        std::string number;
        // Each number has 1 to 6 random digits, and leading zeros are possible. A rule's 300 draws
        // may repeat a number.
        for (int n = digits(random); n > 0; --n) number += '0' + digit(random);
        // The third field is i % 7, so its values cycle from 0 to 6.
        rules.push_back({number, "words for " + number, float(i % 7)});
      }
      entries.push_back(Entry(RuleName(r), ByteRuleFst(rules)));
    }
    // Built once on the heap and never freed. Every loader reads these same bytes.
    return new std::string(WriteArchive(entries));
  }();
  return *archive;
}

// The archive as a file, for the library's reader, which opens paths only.
const std::string& ArchivePath() {
  static const std::string* const path = [] {
    // The file is written once per process at a fixed path, replacing any file already there.
    auto* name = new std::string("/tmp/bench_grammar_archive.far");
    std::ofstream(*name, std::ios::binary) << Archive();
    return name;
  }();
  return *path;
}

void Quiet() { speech::lyrra::SetLogLevel(speech::lyrra::kLogLevelError); }

std::unique_ptr<GrmManager> LoadManager() {
  MemoryFileResource resource(Archive());
  auto manager = std::make_unique<GrmManager>();
  // Aborting stops the whole benchmark binary, not just this row.
  if (!manager->LoadArchive(&resource)) std::abort();
  return manager;
}

std::vector<std::unique_ptr<fst::StdVectorFst>> LoadWithLibrary(
    std::vector<std::string>* keys) {
  // Open returns nullptr when the file cannot be read.
  std::unique_ptr<fst::FarReader<fst::StdArc>> reader(
      fst::FarReader<fst::StdArc>::Open(ArchivePath()));
  if (reader == nullptr) std::abort();
  std::vector<std::unique_ptr<fst::StdVectorFst>> fsts;
  for (; !reader->Done(); reader->Next()) {
    // Keys are collected in reader order, so CheckLoadsAgree can pair the i-th key with the i-th
    // FST.
    if (keys != nullptr) keys->push_back(reader->GetKey());
    // The reader owns the FST it returns, so each one is copied into a VectorFst that the vector
    // owns.
    fsts.push_back(std::make_unique<fst::StdVectorFst>(*reader->GetFst()));
  }
  return fsts;
}

// Aborts unless the library finds exactly 40 keys and each one names an FST in the manager that
// fst::Equal finds the same. This runs before timing.
void CheckLoadsAgree() {
  const std::unique_ptr<GrmManager> manager = LoadManager();
  std::vector<std::string> keys;
  const auto fsts = LoadWithLibrary(&keys);
  if (keys.size() != static_cast<size_t>(kRules)) std::abort();
  for (size_t i = 0; i < keys.size(); ++i) {
    const fst::StdFst* ours = manager->GetFst(keys[i]);
    if (ours == nullptr || !fst::Equal(*ours, *fsts[i])) std::abort();
  }
}

void BM_LoadArchive_GrmManager(benchmark::State& state) {
  Quiet();
  CheckLoadsAgree();
  for (auto _ : state) benchmark::DoNotOptimize(LoadManager().get());
  state.counters["archive_bytes"] = Archive().size();
}
BENCHMARK(BM_LoadArchive_GrmManager)->Unit(benchmark::kMillisecond);

void BM_LoadArchive_LibraryFarReader(benchmark::State& state) {
  for (auto _ : state) {
    const auto fsts = LoadWithLibrary(nullptr);
    benchmark::DoNotOptimize(fsts.data());
  }
}
BENCHMARK(BM_LoadArchive_LibraryFarReader)->Unit(benchmark::kMillisecond);

// The first string of rule 0's table, which every rewrite reads.
const std::string& Input() {
  // Makes the same first draws as Archive's outer loop, with the same seed and distributions, so
  // the number equals rule 0's first string.
  static const std::string input = [] {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> digits(1, 6);
    std::uniform_int_distribution<int> digit(0, 9);
    std::string number;
    for (int n = digits(random); n > 0; --n) number += '0' + digit(random);
    return number;
  }();
  return input;
}

// StringCompiler turns the input into a linear acceptor, and composing it with the rule gives
// every rewrite. ShortestPath keeps the single best one, and StringPrinter reads its output
// labels.
std::string LibraryRewrite(const fst::StdFst& rule, const std::string& input) {
  fst::StdVectorFst input_fst;
  fst::StringCompiler<fst::StdArc>()(input, &input_fst);
  fst::StdVectorFst lattice, path;
  fst::Compose(input_fst, rule, &lattice);
  fst::ShortestPath(lattice, &path);
  std::string output;
  fst::StringPrinter<fst::StdArc>()(path, &output);
  return output;
}

void BM_Rewrite_GrmManager(benchmark::State& state) {
  Quiet();
  const std::unique_ptr<GrmManager> manager = LoadManager();
  std::string output;
  // Before timing, the manager's rewrite must succeed and match the library path's output, or the
  // process aborts.
  if (!manager->RewriteBytes(RuleName(0), Input(), &output, "", "") ||
      output != LibraryRewrite(*manager->GetFst(RuleName(0)), Input())) {
    std::abort();
  }
  for (auto _ : state) {
    // The result of RewriteBytes is not checked inside the timed loop.
    manager->RewriteBytes(RuleName(0), Input(), &output, "", "");
    benchmark::DoNotOptimize(output.data());
  }
}
BENCHMARK(BM_Rewrite_GrmManager)->Unit(benchmark::kMicrosecond);

void BM_Rewrite_LibraryCompose(benchmark::State& state) {
  const std::unique_ptr<GrmManager> manager = LoadManager();
  // The library path composes with the manager's own FST for rule 0, so both rewrite rows use the
  // same machine.
  const fst::StdFst& rule = *manager->GetFst(RuleName(0));
  for (auto _ : state) {
    const std::string output = LibraryRewrite(rule, Input());
    benchmark::DoNotOptimize(output.data());
  }
}
BENCHMARK(BM_Rewrite_LibraryCompose)->Unit(benchmark::kMicrosecond);

}  // namespace
