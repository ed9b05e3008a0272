/*
 * Clears and fills the utterance's seven streams. Maps a stream name to the stream below or above
 * it in the phrase-to-specification hierarchy. Derives phoneme end times either from the
 * specification items or, for compiled specifications, as fixed 0.1 s steps.
 */
#include "engine/ling_arch/linguistic_utterance.h"

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {

void LinguisticUtterance::Clear() {
  // All seven streams are cleared together, so no remaining item keeps a parent or daughter link
  // into a freed stream.
  line_.Clear();
  token_.Clear();
  word_.Clear();
  syllable_.Clear();
  phoneme_.Clear();
  specification_.Clear();
  phrase_.Clear();
  name_.clear();
  empty_ = true;
}

void LinguisticUtterance::SetFeatures(const TreeMap& features) {
  // Cleared first, so keys of the old map that `features` lacks do not survive.
  features_.Clear();
  features_.CopyFrom(features);
}

LinguisticStream* LinguisticUtterance::DaughterStream(const std::string& name) {
  // Each name maps to the stream one level down; a name matching none of the comparisons falls
  // through to the error.
  if (name == "phrase") return &token_;
  if (name == "token") return &word_;
  if (name == "word") return &syllable_;
  if (name == "syllable") return &phoneme_;
  if (name == "phoneme") return &specification_;
  if (name == "specification") return nullptr;
  LYRRA_LOG_ERROR("Invalid stream!");
  return nullptr;
}

LinguisticStream* LinguisticUtterance::ParentStream(const std::string& name) {
  if (name == "phrase") return nullptr;
  if (name == "token") return &phrase_;
  if (name == "word") return &token_;
  if (name == "syllable") return &word_;
  if (name == "phoneme") return &syllable_;
  if (name == "specification") return &phoneme_;
  LYRRA_LOG_ERROR("Invalid stream!");
  return nullptr;
}

void LinguisticUtterance::CopyDaughterEndTimes() {
  for (LinguisticItem* phoneme = phoneme_.head(); phoneme != nullptr;
       phoneme = phoneme->next()) {
    const LinguisticItem* daughter = phoneme->first_daughter();
    if (daughter == nullptr) continue;
    // Phonemes without a first daughter keep whatever end they had.
    phoneme->features().SetFloat("end",
                                 daughter->features().Get("end")->GetFloat());
  }
}

void LinguisticUtterance::SetEndTimes() {
  if (specification_.head() == nullptr) return;
  if (specification_.head()->features().Contains("compiled")) {
    // Example with three phonemes: ends 0.1, 0.2 and about 0.3, each the float sum of the previous
    // end and 0.1.
    float t = 0.1f;
    for (LinguisticItem* phoneme = phoneme_.head(); phoneme != nullptr;
         phoneme = phoneme->next()) {
      phoneme->features().SetFloat("end", t);
      t += 0.1f;
    }
    return;
  }
  LinguisticItem* last = phoneme_.tail();
  // Checked up front so the final assignment can read the last phoneme's first daughter; when it
  // has none nothing changes.
  if (last == nullptr || last->first_daughter() == nullptr) return;
  for (LinguisticItem* phoneme = phoneme_.head(); phoneme != nullptr;
       phoneme = phoneme->next()) {
    const LinguisticItem* next = phoneme->next();
    // The last phoneme has no next; its end is set after the loop from its own first daughter.
    if (next == nullptr) break;
    if (next->first_daughter() == nullptr) continue;
    // Example: for phonemes p, q, r whose first daughters have mids mp, mq, mr, p ends at mq, q at
    // mr, and r at its first daughter's "end".
    phoneme->features().SetFloat(
        "end", next->first_daughter()->features().Get("mid")->GetFloat());
  }
  last->features().SetFloat(
      "end", last->first_daughter()->features().Get("end")->GetFloat());
}

}  // namespace lyrra
}  // namespace speech
