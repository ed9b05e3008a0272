/*
 * Builds the LexicalWord answers of the compiled lexicons. Spelling and pronunciation ids are made
 * from the phonology's language and locale plus a number. FillWordFromRecord decodes a
 * pronunciation key through the coder and adds each pronunciation in record order, all under the
 * one spelling number 0, then sets the syntax class. FillSilenceWord fills "sil" the same way
 * without the coder.
 */
#include "gen2/phonology/lexicon/compiled_word.h"

#include <string>
#include <vector>

#include "engine/common/core/string_util.h"

namespace speech {
namespace lyrra {

const char kSilenceWordId[] = "sil";

void FillLexicalWord(const Phonology& phonology, const std::string& id,
                     const std::string& spelling, int spelling_number,
                     int pron_number, const std::string& text,
                     LexicalWord* word) {
  // "%s.%d" without a formatter: lookups build these ids for every word.
  word->set_id(id);
  // With language "en" and number 0 the spelling id is "en.0"; with locale "en-US" and number 1
  // the pronunciation id is "en-US.1".
  word->SetSpelling(
      phonology.language() + "." + std::to_string(spelling_number), spelling);
  const std::string pron_id =
      phonology.locale() + "." + std::to_string(pron_number);
  // Parsed in place: a parsed pronunciation is costly to copy.
  word->SetPronunciation(pron_id,
                         LexicalPronunciation(phonology.legal_vowels()));
  word->mutable_pronunciation(pron_id)->Parse(text);
}

bool FillWordFromRecord(const Phonology& phonology,
                        const gen2::MarisaPronunciationCoder& coder,
                        const std::string& id, uint32_t key,
                        LexicalWord* word) {
  std::vector<std::vector<std::string>> prons;
  int syntax;
  // A record with no pronunciation counts as a miss, so a found word always has at least
  // pronunciation "<locale>.0".
  if (!coder.Decode(key, &prons, &syntax) || prons.empty()) return false;
  *word = LexicalWord(phonology.legal_vowels());
  for (size_t i = 0; i < prons.size(); ++i) {
    FillLexicalWord(phonology, id, id, 0, static_cast<int>(i),
                    JoinStrings(prons[i]), word);
  }
  word->set_syn(syntax);
  return true;
}

void FillSilenceWord(const Phonology& phonology, LexicalWord* word) {
  *word = LexicalWord(phonology.legal_vowels());
  FillLexicalWord(phonology, kSilenceWordId, kSilenceWordId, 0, 0,
                  kSilenceWordId, word);
}

}  // namespace lyrra
}  // namespace speech
