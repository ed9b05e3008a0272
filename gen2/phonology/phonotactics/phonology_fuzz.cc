// Sets a phonology up from any bytes as the binary definitions and, when
// that succeeds, asks every query of every phoneme and stress level.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <google/protobuf/text_format.h>

#include "engine/common/core/testing/fuzz_target.h"
#include "gen2/phonology/phonotactics/phonology.h"

namespace speech {
namespace lyrra {
namespace {

// A text-form phonology that touches each kind of definition: a native inventory with both
// voicings of one consonant, a foreign phoneme, clusters, both rhyme lists, two stress levels and
// a merge rule.
constexpr char kSeed[] = R"(
  language: "en" region: "US"
  phoneme_def { name: "a" vowel: true height: OPEN }
  phoneme_def { name: "p" poa: LABIAL manner: STOP voiced: false }
  phoneme_def { name: "b" poa: LABIAL manner: STOP voiced: true }
  phoneme_def { name: "s" poa: ALVEOLAR manner: FRICATIVE }
  foreign_phoneme_def { name: "x" }
  wordid_definition: "[a-z]+" spelling_definition: "[a-z]+"
  legalizing_vowel: "a"
  onset { group: "s" group: "p b" } coda { group: "p s" }
  foreign_onset { group: "x" }
  banned_rhyme { vowel: "a" coda: "b" }
  permitted_rhyme { vowel: "a" coda: "p" coda: "" }
  stress_def { stress: 1 vowels: "a" } stress_def { stress: 0 vowels: "a" }
  compound_merge_rules { original: "p . p" replacement: ". p" }
)";

// The seed must be in wire form because the fuzz target's Setup reads bytes; abort makes a broken
// seed fail at start-up instead of fuzzing without it.
std::vector<std::string> MakeSeeds() {
  PhonologyDefinitions definitions;
  if (!google::protobuf::TextFormat::ParseFromString(kSeed, &definitions)) {
    abort();
  }
  return {definitions.SerializeAsString()};
}

// The results are discarded; each query is run only so that a crash or sanitizer report shows up
// for this name.
void AskEverything(const Phonology& phonology, const std::string& name) {
  phonology.IsForeignPhoneme(name);
  phonology.IsOpenSyllableVowel(name);
  phonology.IsFullVowel(name);
  phonology.IsVoiced(name);
  phonology.IsRounded(name);
  phonology.IsArchiphoneme(name);
  phonology.GetLength(name);
  phonology.GetPosition(name);
  phonology.GetHeight(name);
  phonology.GetManner(name);
  phonology.GetPlaceOfArticulation(name);
  std::string counterpart;
  phonology.GetVoicingCounterpart(name, &counterpart);
  // Uses two copies of the name so that onset matching walks more than one group of each cluster.
  phonology.IsLegalOnset(std::vector<std::string>{name, name}, true);
  phonology.IsLegalCoda({name}, true);
  phonology.PermittedCodas(name);
  phonology.BannedCodas(name);
  // As vowel and as the consonant after one; pairing every phoneme with
  // every vowel would make large inputs cubic.
  phonology.IsLegalRhyme(name, name);
  // next supplies the name as an onset, so the rhyme check of syllable can draw its consonant from
  // it; next is then checked as a last syllable.
  LexicalSyllable syllable(phonology.legal_vowels());
  syllable.set_vowel(name);
  LexicalSyllable next(phonology.legal_vowels());
  next.set_onset(std::vector<std::string>{name});
  phonology.HasLegalRhyme(syllable, &next);
  phonology.HasLegalRhyme(next, nullptr);
  // SplitStressDigit edits the phone in place, so it works on a copy of the name.
  std::string phone = name;
  int stress = 0;
  SplitStressDigit(&phone, &stress);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  return speech::lyrra::InitializeFuzzTarget(*argc, *argv,
                                             speech::lyrra::MakeSeeds);
}

// Every input is treated as binary definitions, and inputs that Setup rejects end the run at once,
// since queries are only valid after a successful Setup.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace speech::lyrra;
  Phonology phonology;
  if (!phonology.Setup(std::string(reinterpret_cast<const char*>(data),
                                   size))) {
    return 0;
  }
  const PhonologyDefinitions& definitions = phonology.definitions();
  for (const PhonemeDefinition& phoneme : definitions.phoneme_def()) {
    AskEverything(phonology, phoneme.name());
  }
  // Foreign names exercise the paths where native lookups find nothing.
  for (const PhonemeDefinition& phoneme : definitions.foreign_phoneme_def()) {
    AskEverything(phonology, phoneme.name());
  }
  // Levels may repeat in stress_def_levels, so a level can be visited more than once.
  for (int level : phonology.stress_def_levels()) {
    for (const std::string& vowel : phonology.VowelsWithStress(level)) {
      phonology.IsStressAllowed(level, vowel);
    }
  }
  phonology.Vowels();
  phonology.Consonants();
  StressedVowelList(definitions);
  // Matching the locale only exercises each compiled pattern; the answer is not used.
  phonology.spelling_pattern().FullMatch(phonology.locale());
  phonology.wordid_pattern().FullMatch(phonology.locale());
  return 0;
}
