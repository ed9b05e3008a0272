// Reads utterance messages into utterances and writes them back.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "engine/ling_arch/linguistic_utterance.h"
#include "engine/ling_arch/testing/test_utterance.h"
#include "engine/ling_arch/utterance_message.h"

namespace speech {
namespace lyrra {
namespace {

std::vector<std::string> MakeSeeds() {
  std::vector<std::string> seeds;
  for (const char* text :
       {"sil | the(l.x { \"a\" } ; v { 1 2 } ; q true ;)=dh-ax:1 cat=k-ae-t | "
        "sil",
        "a=p.t b=k"}) {
    auto utt = MakeTestUtterance(text);
    ling_utt::Utterance message;
    if (utt == nullptr || !utt->ToProto(&message)) abort();
    seeds.push_back(message.SerializeAsString());
  }
  return seeds;
}

}  // namespace
}  // namespace lyrra
}  // namespace speech

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  return speech::lyrra::InitializeFuzzTarget(*argc, *argv,
                                             speech::lyrra::MakeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace speech::lyrra;
  ling_utt::Utterance message;
  if (!message.ParseFromArray(data, static_cast<int>(size))) return 0;
  LinguisticUtterance utterance;
  if (utterance.FromProto(message)) {
    ling_utt::Utterance again;
    utterance.ToProto(&again);
    utterance.ToString();
  }
  return 0;
}
