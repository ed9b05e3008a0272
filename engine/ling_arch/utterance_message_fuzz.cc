// Reads utterance messages into utterances, reads every value they hold,
// and writes them back.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "engine/common/core/tree_map.h"
#include "engine/ling_arch/linguistic_utterance.h"
#include "engine/ling_arch/testing/test_utterance.h"
#include "engine/ling_arch/utterance_message.h"

namespace speech {
namespace lyrra {
namespace {

// The second text seeds only the plain round trip and the mutated message built from it.
std::vector<std::string> MakeSeeds() {
  std::vector<std::string> seeds;
  for (const char* text :
       {"sil | the(l.x { \"a\" } ; v { 1 2 } ; q true ;)=dh-ax:1 cat=k-ae-t | "
        "sil",
        "a=p.t b=k"}) {
    auto utt = MakeTestUtterance(text);
    ling_utt::Utterance message;
    // The seeds must serialize; without them the fuzzer would start from nothing, so setup stops
    // here.
    if (utt == nullptr || !utt->ToProto(&message)) abort();
    seeds.push_back(message.SerializeAsString());
    // Maps inside lists, which the writer refuses, and a later entry named
    // like a list element.
    ling_utt::Item* item = message.mutable_streams(2)->mutable_items(0);
    ling_utt::Val* list = item->add_val();
    list->set_name("l");
    ling_utt::Val* map = list->add_vvval();
    map->set_name("m");
    ling_utt::Val* entry = map->add_tmval();
    entry->set_name("k");
    entry->set_ival(1);
    *list->add_vvval()->add_vvval() = *map;
    list->mutable_vvval(1)->set_name("n");
    ling_utt::Val* later = item->add_val();
    later->set_name("m");
    later->set_sval("x");
    seeds.push_back(message.SerializeAsString());
  }
  return seeds;
}

// Reads every value below `features`, list elements included.
size_t Walk(const TreeMap& features);

// Maps are walked entry by entry, lists element by element, and any other value is read through
// ToString. Its length is summed only so that each value is really read; the caller ignores the
// total.
size_t Walk(const Val& value) {
  if (value.type() == Val::FEATS) return Walk(*value.GetFeats());
  if (value.type() != Val::VAL_LIST) return value.ToString().size();
  size_t size = 0;
  for (const Val& element : *value.GetValList()) size += Walk(element);
  return size;
}

size_t Walk(const TreeMap& features) {
  size_t size = 0;
  for (const auto& entry : features.features()) {
    size += entry.first.size() + Walk(*entry.second);
  }
  return size;
}

// All six streams are walked from head to tail through next(). An empty stream's null head ends
// its loop at once.
size_t Walk(const LinguisticUtterance& utterance) {
  size_t size = 0;
  for (const LinguisticStream* stream :
       {utterance.phrase_stream(), utterance.token_stream(),
        utterance.word_stream(), utterance.syllable_stream(),
        utterance.phoneme_stream(), utterance.specification_stream()}) {
    for (const LinguisticItem* item = stream->head(); item != nullptr;
         item = item->next()) {
      size += Walk(item->features());
    }
  }
  return size;
}

}  // namespace
}  // namespace lyrra
}  // namespace speech

// The seed maker is handed to the fuzz target's setup, not called here.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  return speech::lyrra::InitializeFuzzTarget(*argc, *argv,
                                             speech::lyrra::MakeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace speech::lyrra;
  ling_utt::Utterance message;
  // Bytes that do not parse as a message are dropped before any utterance is built.
  if (!message.ParseFromArray(data, static_cast<int>(size))) return 0;
  LinguisticUtterance utterance;
  const bool read = utterance.FromProto(message);
  // A failed read leaves what it read so far, which must stay sound too.
  Walk(utterance);
  // Only a fully read utterance is written back and dumped, so both writers run only on complete
  // data.
  if (read) {
    ling_utt::Utterance again;
    utterance.ToProto(&again);
    utterance.ToString();
  }
  return 0;
}
