// Time to write a linguistic utterance into its message (ToProto) and to
// rebuild it from the message (FromProto), at 1000, 2000 and 4000
// phonemes: the time per phoneme stays flat as the utterance grows.
//
// The peer is the message library itself: serializing and parsing the
// same message, the floor under both conversions. The benchmark checks
// that rebuilding and writing again gives the same message bytes.

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/ling_arch/linguistic_utterance.h"
#include "engine/ling_arch/testing/test_utterance.h"
#include "speech/lyrra/public/linguistic_utterance.pb.h"

namespace speech {
namespace lyrra {
namespace {

// Four phonemes a word, eight words a phrase.
std::unique_ptr<LinguisticUtterance> Utterance(int phonemes) {
  std::string text = "sil";
  for (int w = 0; w < phonemes / 4; ++w) {
    text += w % 8 == 0 ? " | " : " ";
    text += "w" + std::to_string(w) + "=p-a:1.t-i";
  }
  std::unique_ptr<LinguisticUtterance> utt = MakeTestUtterance(text + " | sil");
  if (utt == nullptr) abort();
  return utt;
}

std::string Bytes(const LinguisticUtterance& utt) {
  ling_utt::Utterance message;
  if (!utt.ToProto(&message)) abort();
  std::string bytes;
  message.SerializeToString(&bytes);
  return bytes;
}

// The round trip must give back the message it started from.
bool RoundTripAgrees(const LinguisticUtterance& utt) {
  const std::string bytes = Bytes(utt);
  ling_utt::Utterance message;
  message.ParseFromString(bytes);
  LinguisticUtterance back;
  return back.FromProto(message) && Bytes(back) == bytes;
}

void SetPerPhoneme(benchmark::State& state) {
  state.counters["per_phoneme"] = benchmark::Counter(
      static_cast<double>(state.range(0)),
      benchmark::Counter::kIsIterationInvariantRate |
          benchmark::Counter::kInvert);
}

void BM_ToProto(benchmark::State& state) {
  const auto utt = Utterance(static_cast<int>(state.range(0)));
  if (!RoundTripAgrees(*utt)) {
    state.SkipWithError("round trip changed the message");
    return;
  }
  ling_utt::Utterance message;
  for (auto _ : state) benchmark::DoNotOptimize(utt->ToProto(&message));
  SetPerPhoneme(state);
}
BENCHMARK(BM_ToProto)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(
    benchmark::kMillisecond);

void BM_FromProto(benchmark::State& state) {
  const auto utt = Utterance(static_cast<int>(state.range(0)));
  ling_utt::Utterance message;
  utt->ToProto(&message);
  LinguisticUtterance back;
  for (auto _ : state) benchmark::DoNotOptimize(back.FromProto(message));
  SetPerPhoneme(state);
}
BENCHMARK(BM_FromProto)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(
    benchmark::kMillisecond);

void BM_PeerSerialize(benchmark::State& state) {
  const auto utt = Utterance(static_cast<int>(state.range(0)));
  ling_utt::Utterance message;
  utt->ToProto(&message);
  std::string bytes;
  for (auto _ : state) {
    benchmark::DoNotOptimize(message.SerializeToString(&bytes));
  }
  SetPerPhoneme(state);
}
BENCHMARK(BM_PeerSerialize)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(
    benchmark::kMillisecond);

void BM_PeerParse(benchmark::State& state) {
  const std::string bytes =
      Bytes(*Utterance(static_cast<int>(state.range(0))));
  ling_utt::Utterance message;
  for (auto _ : state) benchmark::DoNotOptimize(message.ParseFromString(bytes));
  SetPerPhoneme(state);
}
BENCHMARK(BM_PeerParse)->Arg(1000)->Arg(2000)->Arg(4000)->Unit(
    benchmark::kMillisecond);

}  // namespace
}  // namespace lyrra
}  // namespace speech
