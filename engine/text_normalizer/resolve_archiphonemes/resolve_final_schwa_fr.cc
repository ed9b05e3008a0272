/*
 * Settles the marked final schwa in each word's pronunciation, in two passes over the word stream.
 * The first pass walks from the last word to the first and rewrites each word's "pron" through
 * Resolve. Because of that order, the following word already holds the "pron" this pass gave it
 * when SchwaDropsBefore reads it. The second pass removes the first archiphoneme symbol still left
 * in each "pron". Setup must run first to fill the symbol, schwa, vowel set and stress marker that
 * both passes compare with.
 */
#include "engine/text_normalizer/resolve_archiphonemes/resolve_final_schwa_fr.h"

#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/text_normalizer/core/normalizer_items.h"
#include "engine/text_normalizer/resolve_archiphonemes/word_pronunciation.h"
#include "engine/text_normalizer/resolve_variants/word_features.h"

namespace speech {
namespace lyrra {
namespace {

namespace n = normalizer;

// Configured phones are compared with single characters of a
// pronunciation, so only one-character values ever match.
bool CharIs(char c, const std::string& phone) {
  return phone.size() == 1 && phone[0] == c;
}

}  // namespace

bool ResolveFinalSchwaFr::Setup() {
  const char* const kPaths[] = {
      "phone_defs.archiphonemes.symbol", "phone_defs.archiphonemes.schwa",
      "phone_defs.archiphonemes.vowels", "phone_defs.archiphonemes.stress"};
  const char* const kMessages[] = {
      "Phonology file does note contain an archiphoneme symbol.",
      "Phonology file does note contain a schwa phoneme.",
      "Phonology file does not contain a vector of vowels.",
      "Phonology file does note contain a stress marker."};
  // Checks the paths in order and stops at the first missing one, leaving the fields read before
  // it set.
  for (int i = 0; i < 4; ++i) {
    if (!params()->HasPath(kPaths[i])) {
      LYRRA_LOG_ERROR("%s", kMessages[i]);
      return false;
    }
    const Val& value = *params()->GetPath(kPaths[i]);
    switch (i) {
      case 0:
        symbol_ = n::ValueText(value);
        break;
      case 1:
        schwa_ = n::ValueText(value);
        break;
      case 2:
        n::InsertListTexts(value, &vowels_);
        break;
      default:
        stress_ = n::ValueText(value);
        break;
    }
  }
  return true;
}

bool ResolveFinalSchwaFr::SchwaDropsBefore(const LinguisticItem* next) const {
  // No next word, a silence word, a word without "pron", or a pron beginning with a configured
  // vowel all let the schwa drop; an empty pron does not.
  if (next == nullptr) return true;
  if (n::RequiredValueText(next->features(), n::kName) == n::kSilence) {
    return true;
  }
  if (!n::HasFeature(*next, n::kPron)) return true;
  const std::string pron = n::RequiredValueText(next->features(), n::kPron);
  return !pron.empty() && vowels_.count(pron.substr(0, 1)) != 0;
}

std::string ResolveFinalSchwaFr::Resolve(const std::string& pronunciation,
                                         const LinguisticItem* next) const {
  std::string p = pronunciation;
  const size_t length = p.size();
  // Tests whether schwa, symbol and marker stand at `at`, `at`+1 and `at`+2; the callers keep
  // `at`+2 inside the string.
  const auto marked_at = [&](size_t at) {
    return CharIs(p[at], schwa_) && CharIs(p[at + 1], symbol_) &&
           CharIs(p[at + 2], stress_);
  };
  // Worked: "m e1 . r @*0" has length 12 with the mark at 9. With no "." the word has a single
  // syllable, so only the symbol at length-2 is erased, giving "r @0". The same happens when the
  // next word keeps the schwa.
  if (length >= 4 && marked_at(length - 3)) {
    if (p.find('.') == std::string::npos || !SchwaDropsBefore(next)) {
      p.erase(length - 2, 1);
      return p;
    }
    // The separator, the schwa, the symbol and the marker go, and the last
    // syllable joins the one before it.
    p.resize(length - 4);
    // Worked: "m e1 . r" splits into "m", "e1", ".", "r"; the last "." is removed and the rest
    // joined, giving "m e1 r".
    std::vector<std::string> pieces = SplitString(p, ' ');
    if (pieces.size() < 2) return p;
    for (size_t i = pieces.size(); i-- > 0;) {
      if (pieces[i] == ".") {
        pieces.erase(pieces.begin() + i);
        return JoinStrings(pieces);
      }
    }
    return p;
  }
  // Handles a marked schwa followed by a space and one more phone, as in "a1 . r @*0 t" (length
  // 12, mark at 7). Only the symbol at 8 goes, and the schwa always stays.
  if (length >= 5 && marked_at(length - 5)) p.erase(length - 4, 1);
  return p;
}

bool ResolveFinalSchwaFr::Process(SynthesisOutput* output) {
  if (output->utterance == nullptr) return true;
  LinguisticStream* words = output->utterance->word_stream();
  // Counts down with the walk so that each report names the word's index in the stream.
  int position = words->Size() - 1;
  for (LinguisticItem* word = words->tail(); word != nullptr;
       word = word->prev(), --position) {
    std::string pronunciation;
    // A word whose lookup fails is left as it is; if it has no "pron", the schwa of the word
    // before it drops.
    if (!WordPronunciation(*word, position, lexicon(), output->user_lexicon,
                           *params(), MissingVariantReport::kError,
                           &pronunciation)) {
      continue;
    }
    word->features().SetString(n::kPron, Resolve(pronunciation, word->next()));
  }
  // With no symbol configured there is nothing for the second pass to remove.
  if (symbol_.empty()) return true;
  for (LinguisticItem* word = words->head(); word != nullptr;
       word = word->next()) {
    if (!n::HasFeature(*word, n::kPron)) continue;
    std::string pron = n::RequiredValueText(word->features(), n::kPron);
    // Only the first occurrence goes, so "t* a1 t*" becomes "t a1 t*".
    const size_t at = pron.find(symbol_);
    if (at == std::string::npos) continue;
    pron.erase(at, symbol_.size());
    word->features().SetString(n::kPron, pron);
  }
  return true;
}

LYRRA_REGISTER_TEXT_NORMALIZER_MODULE(ResolveFinalSchwaFr);

}  // namespace lyrra
}  // namespace speech
