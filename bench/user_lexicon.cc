// Time per request spent on the request's user lexicon: adding the markup's
// lexicon entries (1,000 and 16,000 of them, every eighth replacing an
// earlier one), and the letter-to-sound module pronouncing 500 and 4,000
// unknown words (all spellings distinct, or all the same spelling, which
// needs a fresh word ID for every word). Both should grow linearly with the
// request. Set-up checks the lexicon each run leaves behind.
//
// There is no public peer for these request paths; the figures compare the
// two sizes of each.
//
//   build/<release>/bench/bench_user_lexicon

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/tree_map.h"
#include "engine/phonology/lexicon/combined_lexicon.h"
#include "engine/phonology/lexicon/testing/test_lexicon.h"
#include "engine/synthesizer/synthesis_output.h"
#include "engine/text_normalizer/g2p/fst_g2p.h"
#include "engine/text_normalizer/g2p/testing/toy_g2p.h"
#include "engine/text_normalizer/tokenizer/tokenizer_brisk.h"

namespace {

using namespace speech::lyrra;

// Entry i's word ID; every eighth entry reuses an earlier entry's ID.
std::string EntryId(int i) {
  return "w" + std::to_string(i % 8 == 7 ? i / 2 : i);
}

markup::Sentence MarkupWithEntries(int count) {
  markup::Sentence sentence;
  for (int i = 0; i < count; ++i) {
    LexiconProto::Entry* entry = sentence.add_entry();
    entry->set_id(EntryId(i));
    entry->set_c("");
    LexiconProto::Pronunciation* pron = entry->add_p();
    pron->set_id("en-US.0");
    pron->set_v("a1 b c");
    LexiconProto::Spelling* spelling = entry->add_s();
    spelling->set_id("0");
    spelling->set_v("s" + std::to_string(i));
  }
  return sentence;
}

// Each word ID is found once, with the spelling of its last entry.
bool HoldsTheEntries(const CombinedLexicon& lexicon,
                     const markup::Sentence& sentence) {
  std::map<std::string, std::string> last;
  for (const LexiconProto::Entry& entry : sentence.entry()) {
    last[entry.id()] = entry.s(0).v();
  }
  if (lexicon.NumEntries() != static_cast<int>(last.size())) return false;
  for (const auto& [id, spelling] : last) {
    const LexiconProto::Entry* entry = lexicon.FindEntry(id);
    if (entry == nullptr || entry->s(0).v() != spelling) return false;
  }
  return true;
}

void BM_MarkupUserLexicon(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const markup::Sentence sentence = MarkupWithEntries(count);
  TokenizerBrisk tokenizer;
  for (auto _ : state) {
    CombinedLexicon lexicon;
    tokenizer.AddUserLexiconEntries(&sentence, &lexicon);
    lexicon.MakeSpellingIndex();
    state.PauseTiming();
    if (!HoldsTheEntries(lexicon, sentence)) {
      state.SkipWithError("entries missing or not replaced");
      return;
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_MarkupUserLexicon)
    ->Arg(1000)
    ->Arg(16000)
    ->Unit(benchmark::kMillisecond);

// Word i's spelling in the toy transducer's letters, or "abc" for all.
std::string Spelling(int i, bool distinct) {
  if (!distinct) return "abc";
  static const char kLetters[] = "abdeiknorst";
  std::string spelling;
  for (int n = i + 121; n > 0; n /= 11) spelling += kLetters[n % 11];
  return spelling;
}

struct G2pRun {
  G2pRun() : params(ToyG2pParams("en-US")), module(params.get(), &voice) {
    MemoryFileResource fst(ToyG2pFstBytes());
    ok = module.Setup() && module.LoadDecoder(&fst);
  }
  std::unique_ptr<TreeMap> params;
  CombinedLexicon voice;
  FstG2P module;
  bool ok = false;
};

void BM_FstG2P(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const bool distinct = state.range(1) != 0;
  G2pRun run;
  if (!run.ok) {
    state.SkipWithError("toy transducer did not load");
    return;
  }
  size_t longest_id = 0;
  for (auto _ : state) {
    state.PauseTiming();
    SynthesisOutput output;
    output.utterance = std::make_unique<LinguisticUtterance>();
    for (int i = 0; i < count; ++i) {
      LinguisticItem* word = output.utterance->word_stream()->AppendNew();
      word->features().SetString("name", "EXL");
      word->features().SetString("spelling", Spelling(i, distinct));
    }
    state.ResumeTiming();
    const bool pronounced = run.module.Process(&output);
    state.PauseTiming();
    // The voice is a text lexicon, so repeated spellings get fresh IDs too.
    if (!pronounced || output.user_lexicon.NumEntries() != count) {
      state.SkipWithError("words not pronounced");
      return;
    }
    for (const std::string& id : output.user_lexicon.GetAllWordIds()) {
      longest_id = std::max(longest_id, id.size());
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.counters["longest_id"] = static_cast<double>(longest_id);
}
BENCHMARK(BM_FstG2P)
    ->ArgNames({"words", "distinct"})
    ->Args({500, 1})
    ->Args({4000, 1})
    ->Args({500, 0})
    ->Args({4000, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace
