// Parses any input as a pronunciation text (first byte even) or as a
// serialised lexicon entry (odd), then prints and walks what was parsed.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "gen2/phonology/word/lexical_word.h"

namespace speech {
namespace lyrra {
namespace {

// Heap-held and never freed, so the shared list outlives every input; "ae" without a digit and
// "e21" with two reach the unset-stress and digit-order paths.
const LegalVowelsRef& FuzzVowels() {
  static const LegalVowelsRef* const vowels =
      new LegalVowelsRef(MakeLegalVowels({"ae", "ae0", "ae1", "ax0", "e21"}));
  return *vowels;
}

std::vector<std::string> MakeSeeds() {
  LexiconProto_Entry entry;
  entry.set_id("cat");
  entry.set_c("");
  entry.set_syn(LexiconProto_Entry::CONTENT);
  LexiconProto_Pronunciation* p = entry.add_p();
  p->set_id("en-US.0");
  p->set_v("k ae1 . t ax0");
  LexiconProto_Spelling* s = entry.add_s();
  s->set_id("en.0");
  s->set_v("cat");
  std::string bytes;
  if (!entry.SerializeToString(&bytes)) abort();
  // The first byte picks the branch below: zero is even and goes to the pronunciation parser, one
  // is odd and goes to the entry parser. std::string(1, '\0') is needed because a literal that
  // starts with a zero byte would convert to an empty string.
  return {std::string(1, '\0') + "k ae1 . t ax0", "\x01" + bytes};
}

// The results are thrown away; the calls only run every printer on what parsed.
void Walk(const LexicalPronunciation& pronunciation) {
  pronunciation.ToString();
  pronunciation.ToPhonemeString(true);
  pronunciation.GetPhonemes(true);
  pronunciation.Stresses();
  for (int i = 0; i < pronunciation.num_syllables(); ++i) {
    pronunciation.syllable(i).Phonemes();
  }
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
  // data[0] is read below, so an empty input is skipped.
  if (size == 0) return 0;
  // The selector byte is not part of the parsed text.
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    LexicalPronunciation pronunciation(FuzzVowels());
    std::string error;
    if (pronunciation.FromString(text, &error)) Walk(pronunciation);
    return 0;
  }
  LexicalWord word(FuzzVowels());
  if (word.FromSerializedEntry(text)) {
    word.ToString();
    for (const auto& entry : word.pronunciations()) Walk(entry.second);
    word.pronunciation("default");
    for (const std::string& id : word.SpellingList()) word.spelling(id);
  }
  return 0;
}
