// Parses any input as each data-file schema read with ParseWholeMessage
// (the input's first byte picks it) and, when the parse succeeds, writes it
// back: a successful parse is a whole, initialised message.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "gen2/arch/whole_message.h"
#include "speech/lyrra2/arch/unit_selection.pb.h"
#include "speech/lyrra2/modules/tirwen/homograph_definitions.pb.h"
#include "speech/lyrra2/modules/tirwen/roman_numeral_context_words.pb.h"
#include "speech/lyrra2/modules/tirwen/textnorm_params.pb.h"
#include "speech/lyrra2/phonology/phonotactics/phonology_defs.pb.h"

namespace speech {
namespace lyrra {
namespace {

// The schemas, in the order the first byte picks them.
std::vector<std::unique_ptr<google::protobuf::Message>> Schemas() {
  // The order here is the schema index: a first byte b picks entry b % 5, so MakeSeeds must prefix
  // Voice with 0 and PhonologyDefinitions with 4 to match.
  std::vector<std::unique_ptr<google::protobuf::Message>> schemas;
  schemas.push_back(std::make_unique<Voice>());
  schemas.push_back(std::make_unique<HomographDefinitions>());
  schemas.push_back(std::make_unique<RomanNumeralContextWords>());
  schemas.push_back(std::make_unique<TextnormParams>());
  schemas.push_back(std::make_unique<PhonologyDefinitions>());
  return schemas;
}

// Puts the schema-choosing byte in front of the encoded message, so the seed reaches
// LLVMFuzzerTestOneInput as the same schema. SerializeToString fails on a message missing required
// fields, so the abort stops the run if a seed is not a whole message.
std::string Seed(char schema, const google::protobuf::Message& message) {
  std::string bytes;
  if (!message.SerializeToString(&bytes)) abort();
  return schema + bytes;
}

// Each seed sets enough fields to be a whole message, since Seed aborts otherwise. This gives the
// fuzzer one valid starting point per schema.
std::vector<std::string> MakeSeeds() {
  std::vector<std::string> seeds;
  Voice voice;
  voice.add_filenames("a.wav");
  BaseType2* base_type = voice.add_base_type();
  base_type->set_name("ah");
  base_type->add_model_id(3);
  // Index 0 is Voice in Schemas; each later seed uses the next index.
  seeds.push_back(Seed(0, voice));

  HomographDefinitions definitions;
  HomographDefinition* definition = definitions.add_definition();
  definition->set_spelling("lead");
  definition->set_wordid("lead_1");
  definition->add_stop_word("the");
  HomographContext* context = definition->add_context();
  context->set_pattern("lead the way");
  context->set_index(0);
  seeds.push_back(Seed(1, definitions));

  RomanNumeralContextWords words;
  RomanNumeralContextWord* word = words.add_context();
  word->add_spelling("king");
  word->set_semclass(RomanNumeralContextWord::ORDINAL);
  seeds.push_back(Seed(2, words));

  TextnormParams params;
  params.add_number_factorization("1000");
  params.add_tokenization_rule()->set_name("tokenize");
  seeds.push_back(Seed(3, params));

  PhonologyDefinitions phonology;
  phonology.set_language("xx");
  phonology.set_region("YY");
  phonology.set_wordid_definition("w");
  phonology.set_spelling_definition("s");
  phonology.set_legalizing_vowel("a");
  seeds.push_back(Seed(4, phonology));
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
  // An empty input has no schema byte, and reading data[0] would go past the buffer.
  if (size == 0) return 0;
  // Built once and never freed, so the same messages serve every input. Reuse does not carry state
  // between inputs because ParseWholeMessage clears the message before merging.
  static const auto* schemas =
      new std::vector<std::unique_ptr<google::protobuf::Message>>(
          speech::lyrra::Schemas());
  google::protobuf::Message* message =
      (*schemas)[data[0] % schemas->size()].get();
  // The message bytes are everything after the schema byte. An input of size 1 gives an empty
  // view, which is an empty message.
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1,
                               size - 1);
  if (speech::lyrra::ParseWholeMessage(bytes, message)) {
    std::string written;
    // A successful parse means every required field is present, so writing the message back must
    // succeed. A failure here is turned into a crash the fuzzer reports.
    if (!message->SerializeToString(&written)) abort();
  }
  return 0;
}
