// A seeded 100k-word second-generation lexicon compiled into both formats
// and loaded through LoadLexicon (mapped): load time, file size and
// LookupWordId, LookupSpelling and HasSpelling over shuffled keys. Beside
// each, the trie library called directly for the same trie work: the same
// keys in tries of its own, mapped from files, values in plain arrays.
// Set-up checks that both give the same words and that ours answer like
// the flexible source.
//
//   build/<release>/bench/bench_lexicon_rs2_lookup

#include <benchmark/benchmark.h>
#include <marisa.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/common/core/string_util.h"
#include "engine/common/core/testing/temp_directory.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "engine/phonology/lexicon/marisa_lexicon.h"
#include "gen2/phonology/lexicon/binary_lexicon.h"
#include "gen2/phonology/lexicon/compressed_lexicon.h"
#include "gen2/phonology/lexicon/load_lexicon.h"
#include "gen2/phonology/lexicon/testing/test_lexicons.h"

namespace {

using namespace speech::lyrra;

constexpr int kWords = 100000;

const Phonology& BenchPhonology() {
  static const Phonology* phonology = [] {
    auto* made = new Phonology;
    // Built once and never freed; the process aborts if the test definitions fail to set up, so
    // every later caller can rely on a usable phonology.
    if (!made->Setup(TestPhonologyDefinitions())) abort();
    return made;
  }();
  return *phonology;
}

const FlexibleLexicon& Source() {
  // The example lexicon plus random entries added with kWords, loaded into one flexible lexicon
  // that is built once and kept for the process; it is the single source for both compiled files,
  // the peer tries and the expected answers.
  static const FlexibleLexicon* lexicon = [] {
    LexiconProto proto = ExampleLexicon();
    AddRandomEntries(1, kWords, &proto);
    auto* made = new FlexibleLexicon;
    if (!made->AddEntries(proto)) abort();
    return made;
  }();
  return *lexicon;
}

// Homograph words stay fixed in the compressed lexicon.
std::set<std::string> FixedIds() {
  // Recomputed on every call. It gathers the id of each word under a homograph spelling, and the
  // set keeps them sorted and free of duplicates. Peer relies on that sorted order when it numbers
  // fixed ids.
  std::set<std::string> fixed;
  for (const std::string& spelling : Source().HomographSpellings()) {
    for (const LexicalWord* word : *Source().FindSpelling(spelling)) {
      fixed.insert(word->id());
    }
  }
  return fixed;
}

// The compiled files and the trie library's own, in one folder.
struct Files {
  // The directory member is initialized before this body runs, so the two writes have a folder to
  // go into. The compressed compile also fills keys, which maps each word id to our record number;
  // Peer reads those numbers. Any failed compile aborts the process.
  Files() {
    BinaryLexicon binary(&BenchPhonology());
    CompressedLexicon compressed(&BenchPhonology());
    if (!binary.Compile(Source()) ||
        !compressed.Compile(Source(), FixedIds(), {}, &keys)) {
      abort();
    }
    binary_bytes = SaveToBytes([&](FileResource* f) { return binary.Save(f); });
    compressed_bytes =
        SaveToBytes([&](FileResource* f) { return compressed.Save(f); });
    directory.Write("binary.lex", binary_bytes);
    directory.Write("compressed.lex", compressed_bytes);
  }
  std::string Path(const std::string& name) const {
    return directory.path() + "/" + name;
  }
  TempDirectory directory{"/tmp/bench_lexicon_rs2_XXXXXX"};
  std::map<std::string, uint32_t> keys;
  std::string binary_bytes;
  std::string compressed_bytes;
};

const Files& BenchFiles() {
  // Never deleted, so the folder and its files stay in place for the whole run.
  static const Files* files = new Files;
  return *files;
}

// One trie of the library, mapped from its own file, and a value per key.
struct PeerTrie {
  // The map supplies sorted, distinct keys. The trie is saved to the path and then mapped back
  // from it, so lookups read a mapped file. The trie assigns its own key ids, so values are filled
  // by looking each key up again rather than by insertion order.
  void Build(const std::map<std::string, uint32_t>& pairs,
             const std::string& path) {
    marisa::Keyset keyset;
    for (const auto& pair : pairs) {
      keyset.push_back(pair.first.data(), pair.first.size());
    }
    marisa::Trie built;
    built.build(keyset, 5);
    built.save(path.c_str());
    trie.mmap(path.c_str());
    values.assign(trie.num_keys(), 0);
    marisa::Agent agent;
    for (const auto& pair : pairs) {
      agent.set_query(pair.first.data(), pair.first.size());
      if (trie.lookup(agent)) values[agent.key().id()] = pair.second;
    }
  }
  bool Lookup(const std::string& key, uint32_t* id,
              marisa::Agent* agent) const {
    agent->set_query(key.data(), key.size());
    if (!trie.lookup(*agent)) return false;
    *id = static_cast<uint32_t>(agent->key().id());
    return true;
  }
  std::string Restore(uint32_t id, marisa::Agent* agent) const {
    // Reverse lookup from a key id back to its key text; the id must be below num_keys.
    agent->set_query(static_cast<size_t>(id));
    trie.reverse_lookup(*agent);
    return std::string(agent->key().ptr(), agent->key().length());
  }
  marisa::Trie trie;
  std::vector<uint32_t> values;
};

// The trie work of both formats: Format 06's dictionary (word ids and
// "?" spelling keys to records or key ids) and Format 05's spelling,
// spelling-to-fixed and fixed id tries, over one trie of records.
struct Peer {
  Peer() {
    const std::string folder = BenchFiles().directory.path();
    // Words whose Describe texts are equal share one record, because emplace keeps only the first.
    // The value 0 is a placeholder until the record trie gives each text its key id.
    std::map<std::string, uint32_t> records, word_record;
    for (const auto& word : Source().words()) {
      const std::string text = Describe(*word.second);
      records.emplace(text, 0);
      word_record[word.first] = 0;
    }
    record_trie.Build(records, folder + "/peer_records");
    marisa::Agent agent;
    for (const auto& word : Source().words()) {
      record_trie.Lookup(Describe(*word.second), &word_record[word.first],
                         &agent);
    }
    std::vector<std::string> spellings;
    Source().Spellings(&spellings);
    // The dictionary holds word ids, valued by their record key ids, and spelling keys ending in
    // "?". The spelling keys are valued with 0 for now and, once the trie exists, with the key id
    // of their word's id in that same trie.
    std::map<std::string, uint32_t> dictionary = word_record;
    std::map<std::string, std::string> spelling_word;
    std::map<std::string, uint32_t> spelling, fixed_index, fixed;
    const std::set<std::string> fixed_ids = FixedIds();
    uint32_t index = 0;
    // Fixed ids get indexes 0, 1, … in sorted order. For example, with fixed ids {"a", "b"}, "b"
    // gets index 1.
    for (const std::string& id : fixed_ids) fixed[id] = index++;
    for (const std::string& s : spellings) {
      const auto& words = *Source().FindSpelling(s);
      for (size_t j = 0; j < words.size(); ++j) {
        const std::string key = SpellingKey(s, static_cast<uint32_t>(j));
        dictionary[key + "?"] = 0;
        spelling_word[key + "?"] = words[j]->id();
        // Our record numbers, so that the ids agree; both tries hold as
        // many records.
        spelling[key] = BenchFiles().keys.at(words[j]->id());
        if (fixed_ids.count(words[j]->id()) != 0) {
          fixed_index[key] = fixed[words[j]->id()];
        }
      }
    }
    dictionary_trie.Build(dictionary, folder + "/peer_dictionary");
    for (const auto& key : spelling_word) {
      uint32_t spelling_id = 0, word_id = 0;
      dictionary_trie.Lookup(key.first, &spelling_id, &agent);
      dictionary_trie.Lookup(key.second, &word_id, &agent);
      // A spelling key's value becomes its word's key id, and that word key's own value is its
      // record key id; BinarySpelling follows this two-step chain.
      dictionary_trie.values[spelling_id] = word_id;
    }
    spelling_trie.Build(spelling, folder + "/peer_spellings");
    spelling_to_fixed.Build(fixed_index, folder + "/peer_to_fixed");
    fixed_trie.Build(fixed, folder + "/peer_fixed");
    // Fixed indexes are key ids of the fixed id trie.
    const std::vector<std::string> names(fixed_ids.begin(), fixed_ids.end());
    // Each sorted index becomes the fixed trie's key id. For example, index 1 selects names[1] =
    // "b", and the key id of "b" replaces the 1. This works because names is in the same sorted
    // order used to hand out the indexes.
    for (auto& value : spelling_to_fixed.values) {
      uint32_t id = 0;
      fixed_trie.Lookup(names[value], &id, &agent);
      value = id;
    }
  }

  // Format 06: the word ids and records of a spelling.
  std::vector<std::string> BinarySpelling(const std::string& s,
                                          marisa::Agent* agent) const {
    std::vector<std::string> ids;
    uint32_t key;
    // Tries j = 0, 1, … until a key is missing, so a spelling's words must sit under consecutive j
    // starting at 0. The record text is restored only so that reading it is included in the
    // timing.
    for (uint32_t j = 0; dictionary_trie.Lookup(SpellingKey(s, j) + "?", &key,
                                                agent);
         ++j) {
      const uint32_t word = dictionary_trie.values[key];
      ids.push_back(dictionary_trie.Restore(word, agent));
      benchmark::DoNotOptimize(
          record_trie.Restore(dictionary_trie.values[word], agent));
    }
    return ids;
  }
  std::string BinaryWord(const std::string& id, marisa::Agent* agent) const {
    uint32_t key;
    // Returns an empty string for an unknown id; Agree counts that as a mismatch.
    if (!dictionary_trie.Lookup(id, &key, agent)) return "";
    return record_trie.Restore(dictionary_trie.values[key], agent);
  }
  // Format 05: fixed ids or record numbers of a spelling.
  std::vector<std::string> CompressedSpelling(const std::string& s,
                                              marisa::Agent* agent) const {
    std::vector<std::string> ids;
    uint32_t key;
    // If the spelling's first key is fixed, the fixed path is taken: each fixed id is restored
    // from the fixed trie and looked up again, and the walk continues with j = 1 until a key is
    // missing.
    if (spelling_to_fixed.Lookup(SpellingKey(s, 0), &key, agent)) {
      for (uint32_t j = 1;; ++j) {
        const std::string id =
            fixed_trie.Restore(spelling_to_fixed.values[key], agent);
        uint32_t fixed_key;
        fixed_trie.Lookup(id, &fixed_key, agent);
        benchmark::DoNotOptimize(record_trie.Restore(0, agent));
        ids.push_back(id);
        if (!spelling_to_fixed.Lookup(SpellingKey(s, j), &key, agent)) break;
      }
      return ids;
    }
    // Otherwise the values are our record numbers, and they are returned as decimal strings. Agree
    // compares these strings directly with the word ids our compressed lexicon returns.
    for (uint32_t j = 0; spelling_trie.Lookup(SpellingKey(s, j), &key, agent);
         ++j) {
      const uint32_t record = spelling_trie.values[key];
      benchmark::DoNotOptimize(record_trie.Restore(record, agent));
      ids.push_back(Uint32ToString(record));
    }
    return ids;
  }

  PeerTrie record_trie, dictionary_trie, spelling_trie, spelling_to_fixed,
      fixed_trie;
};

const Peer& BenchPeer() {
  // Building the peer first builds the files, because it needs their folder and record numbers.
  static const Peer* peer = new Peer;
  return *peer;
}

// Every spelling and word id once, shuffled.
const std::vector<std::string>& SpellingQueries() {
  static const std::vector<std::string> queries = [] {
    std::vector<std::string> v;
    Source().Spellings(&v);
    // A fixed seed keeps the same order on every run; IdQueries uses a different seed, so the two
    // orders differ.
    std::shuffle(v.begin(), v.end(), std::mt19937(2));
    return v;
  }();
  return queries;
}

const std::vector<std::string>& IdQueries() {
  static const std::vector<std::string> queries = [] {
    std::vector<std::string> v;
    for (const auto& word : Source().words()) v.push_back(word.first);
    std::shuffle(v.begin(), v.end(), std::mt19937(3));
    return v;
  }();
  return queries;
}

std::vector<std::string> WordIds(const std::vector<LexicalWord>& words) {
  std::vector<std::string> ids;
  for (const LexicalWord& word : words) ids.push_back(word.id());
  return ids;
}

// Ours and the peer give the same ids, and ours the source's words.
bool Agree(LexiconRS2* lexicon, bool binary) {
  marisa::Agent agent;
  FlexibleLexicon& source = const_cast<FlexibleLexicon&>(Source());
  // For each spelling, ours must find it and HasSpelling must agree. Its ids must equal the peer's
  // in the same order, and each word must describe like the source's word at the same index.
  for (const std::string& s : SpellingQueries()) {
    std::vector<LexicalWord> words, expected;
    if (!lexicon->LookupSpelling(s, &words) || !lexicon->HasSpelling(s)) {
      return false;
    }
    const std::vector<std::string> peer =
        binary ? BenchPeer().BinarySpelling(s, &agent)
               : BenchPeer().CompressedSpelling(s, &agent);
    source.LookupSpelling(s, &expected);
    if (WordIds(words) != peer) return false;
    for (size_t i = 0; i < words.size(); ++i) {
      if (Describe(words[i]) != Describe(expected[i])) return false;
    }
  }
  // LookupWordId is checked only against the binary format's peer.
  if (!binary) return true;
  for (const std::string& id : IdQueries()) {
    LexicalWord word;
    if (!lexicon->LookupWordId(id, &word) ||
        Describe(word) != BenchPeer().BinaryWord(id, &agent)) {
      return false;
    }
  }
  return true;
}

// The lexicon of the file, once checked against the peer and the source.
std::unique_ptr<LexiconRS2> LoadChecked(const std::string& name, bool binary,
                                        benchmark::State* state) {
  // The verdict is cached per file name, so the full check runs once per process even though
  // several benchmarks load the same file. A failed check is cached too, so later benchmarks skip
  // at once. A failed load caches nothing and is tried again on the next call.
  static std::map<std::string, bool> agreed;
  std::unique_ptr<LexiconRS2> lexicon =
      LoadLexicon(BenchPhonology(), BenchFiles().Path(name));
  if (lexicon != nullptr && agreed.count(name) == 0) {
    agreed[name] = Agree(lexicon.get(), binary);
  }
  if (lexicon == nullptr || !agreed[name]) {
    state->SkipWithError("load failed or answers differ");
    return nullptr;
  }
  return lexicon;
}

void BM_Load(benchmark::State& state) {
  const bool binary = state.range(0) == 1;
  const std::string name = binary ? "binary.lex" : "compressed.lex";
  // The checked lexicon is dropped at once; only the loop's loads are timed.
  if (LoadChecked(name, binary, &state) == nullptr) return;
  for (auto _ : state) {
    // The returned pointer is a temporary, so each iteration both loads the lexicon and destroys
    // it.
    benchmark::DoNotOptimize(LoadLexicon(BenchPhonology(),
                                         BenchFiles().Path(name)));
  }
  state.counters["file_bytes"] = static_cast<double>(
      (binary ? BenchFiles().binary_bytes : BenchFiles().compressed_bytes)
          .size());
}
BENCHMARK(BM_Load)->Arg(1)->Arg(0)->ArgName("binary");

void BM_PeerLoad(benchmark::State& state) {
  const bool binary = state.range(0) == 1;
  // Makes sure the peer's files exist before any timing starts.
  BenchPeer();
  const std::string folder = BenchFiles().directory.path();
  // The binary format's trie work needs two tries and the compressed format's needs four, matching
  // the Peer methods used for each format.
  const std::vector<std::string> names =
      binary ? std::vector<std::string>{"peer_records", "peer_dictionary"}
             : std::vector<std::string>{"peer_records", "peer_spellings",
                                        "peer_to_fixed", "peer_fixed"};
  for (auto _ : state) {
    for (const std::string& name : names) {
      marisa::Trie trie;
      trie.mmap((folder + "/" + name).c_str());
      benchmark::DoNotOptimize(trie.num_keys());
    }
  }
}
BENCHMARK(BM_PeerLoad)->Arg(1)->Arg(0)->ArgName("binary");

void BM_LookupWordId(benchmark::State& state) {
  // Only the binary format is used here, because Agree checks word-id lookups only for that
  // format.
  std::unique_ptr<LexiconRS2> lexicon = LoadChecked("binary.lex", true, &state);
  if (lexicon == nullptr) return;
  LexicalWord word;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(lexicon->LookupWordId(IdQueries()[i], &word));
    i = (i + 1) % IdQueries().size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupWordId);

void BM_PeerLookupWordId(benchmark::State& state) {
  const Peer& peer = BenchPeer();
  marisa::Agent agent;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(peer.BinaryWord(IdQueries()[i], &agent));
    i = (i + 1) % IdQueries().size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PeerLookupWordId);

void BM_LookupSpelling(benchmark::State& state) {
  const bool binary = state.range(0) == 1;
  std::unique_ptr<LexiconRS2> lexicon = LoadChecked(
      binary ? "binary.lex" : "compressed.lex", binary, &state);
  if (lexicon == nullptr) return;
  // One vector is reused across iterations, so its storage is already allocated after the first
  // call.
  std::vector<LexicalWord> words;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        lexicon->LookupSpelling(SpellingQueries()[i], &words));
    i = (i + 1) % SpellingQueries().size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LookupSpelling)->Arg(1)->Arg(0)->ArgName("binary");

void BM_PeerLookupSpelling(benchmark::State& state) {
  const bool binary = state.range(0) == 1;
  const Peer& peer = BenchPeer();
  marisa::Agent agent;
  size_t i = 0;
  for (auto _ : state) {
    const std::string& s = SpellingQueries()[i];
    benchmark::DoNotOptimize(binary ? peer.BinarySpelling(s, &agent)
                                    : peer.CompressedSpelling(s, &agent));
    i = (i + 1) % SpellingQueries().size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PeerLookupSpelling)->Arg(1)->Arg(0)->ArgName("binary");

void BM_HasSpelling(benchmark::State& state) {
  const bool binary = state.range(0) == 1;
  std::unique_ptr<LexiconRS2> lexicon = LoadChecked(
      binary ? "binary.lex" : "compressed.lex", binary, &state);
  if (lexicon == nullptr) return;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(lexicon->HasSpelling(SpellingQueries()[i]));
    i = (i + 1) % SpellingQueries().size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HasSpelling)->Arg(1)->Arg(0)->ArgName("binary");

// Format 06 reads one key; Format 05 decodes the spelling's words.
void BM_PeerHasSpelling(benchmark::State& state) {
  const bool binary = state.range(0) == 1;
  const Peer& peer = BenchPeer();
  marisa::Agent agent;
  size_t i = 0;
  for (auto _ : state) {
    const std::string& s = SpellingQueries()[i];
    uint32_t key;
    benchmark::DoNotOptimize(
        binary ? peer.dictionary_trie.Lookup(SpellingKey(s, 0) + "?", &key,
                                             &agent)
               : !peer.CompressedSpelling(s, &agent).empty());
    i = (i + 1) % SpellingQueries().size();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PeerHasSpelling)->Arg(1)->Arg(0)->ArgName("binary");

}  // namespace
