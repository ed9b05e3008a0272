// Phone position labels: a phoneme's place in its syllable ("i" onset, "v"
// vowel, "f" coda, with rank and count) between the word-boundary marks "#".

#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/ling_arch/item_error.h"
#include "engine/ling_arch/item_features.h"
#include "engine/ling_arch/linguistic_attributes.h"

namespace speech {
namespace lyrra {
namespace {

// True only for the first phoneme of the word's first syllable. A missing syllable or word gives
// false.
bool IsFirstOfWord(const LinguisticItem* phoneme) {
  const LinguisticItem* syllable = phoneme->parent();
  const LinguisticItem* word = syllable == nullptr ? nullptr : syllable->parent();
  return word != nullptr && word->first_daughter() != nullptr &&
         word->first_daughter()->first_daughter() == phoneme;
}

// The mirror of IsFirstOfWord: true only for the last phoneme of the word's last syllable.
bool IsLastOfWord(const LinguisticItem* phoneme) {
  const LinguisticItem* syllable = phoneme->parent();
  const LinguisticItem* word = syllable == nullptr ? nullptr : syllable->parent();
  return word != nullptr && word->last_daughter() != nullptr &&
         word->last_daughter()->last_daughter() == phoneme;
}

void StoreLabel(LinguisticItem* target, const std::string& label) {
  // The label lives in the "mf" sub-map under "phon_pos". When AddFeats returns nullptr, nothing
  // is stored.
  TreeMap* mf = target->features().AddFeats("mf");
  if (mf != nullptr) mf->SetString("phon_pos", label);
}

// The onset and coda totals of a syllable; false, logged, after a phoneme
// without a name.
bool CountSyllable(const LinguisticAttributes& attributes,
                   const LinguisticItem* syllable, int* onsets, int* codas) {
  *onsets = *codas = 0;
  // Consonants before the first vowel count as onsets and those after it as codas. The walk stops
  // at the first unnamed phoneme and the function returns false.
  bool vowel_seen = false;
  return ForEachDaughter(syllable, [&](const LinguisticItem* phoneme) {
    std::string phone;
    if (!GetText(phoneme, "name", &phone)) {
      LYRRA_LOG_ERROR("Phoneme does not contain name: %s",
                      phoneme->features().ToString().c_str());
      return false;
    }
    if (attributes.IsVowel(phone)) {
      vowel_seen = true;
    } else {
      ++*(vowel_seen ? codas : onsets);
    }
    return true;
  });
}

// Running ranks of the labelling pass over one syllable.
struct Ranks {
  int onset = 0;
  int coda = 0;
  bool vowel_seen = false;
};

// Ranks count from 1 because they are incremented before use. In a one-syllable word with phones C
// C V C (2 onsets, 1 coda) the labels are "#i12", "i22", "v", "f11#".
std::string Label(const LinguisticAttributes& attributes,
                  const LinguisticItem* phoneme, const std::string& phone,
                  int onsets, int codas, Ranks* ranks) {
  if (phone == "sil") return "sil";
  std::string kind;
  if (attributes.IsVowel(phone)) {
    kind = "v";
    ranks->vowel_seen = true;
  } else if (!ranks->vowel_seen) {
    kind = "i" + IntToString(++ranks->onset) + IntToString(onsets);
  } else {
    kind = "f" + IntToString(++ranks->coda) + IntToString(codas);
  }
  // Both marks can land on one phoneme, so a word made of a single vowel gives "#v#".
  return (IsFirstOfWord(phoneme) ? "#" : "") + kind +
         (IsLastOfWord(phoneme) ? "#" : "");
}

}  // namespace

bool LinguisticAttributes::AssignPhonePositions(LinguisticUtterance* utterance,
                                                bool on_first_daughter,
                                                bool diphone) const {
  // Starts as "sil", so the first diphone label reads "sil-…". The label then carries across
  // syllable and word boundaries.
  std::string previous = "sil";
  for (LinguisticItem* syllable = utterance->syllable_stream()->head();
       syllable != nullptr; syllable = syllable->next()) {
    const LinguisticItem* word = syllable->parent();
    if (FindFeature(word, "name") == nullptr) {
      LYRRA_LOG_ERROR("Word does not contain name: %s",
                      word == nullptr ? "NULL"
                                      : word->features().ToString().c_str());
      return false;
    }
    int onsets, codas;
    if (!CountSyllable(*this, syllable, &onsets, &codas)) return false;
    Ranks ranks;
    std::vector<LinguisticItem*> phonemes;
    // Collects the daughters into a vector because the callback sees them as const while labels
    // must be written. Hence the const_cast.
    ForEachDaughter(syllable, [&phonemes](const LinguisticItem* p) {
      phonemes.push_back(const_cast<LinguisticItem*>(p));
      return true;
    });
    for (LinguisticItem* phoneme : phonemes) {
      // With on_first_daughter, the label goes on the phoneme's first daughter. Phonemes without
      // one are skipped entirely, and `previous` is not advanced for them.
      LinguisticItem* target =
          on_first_daughter ? phoneme->first_daughter() : phoneme;
      if (target == nullptr) continue;
      std::string phone;
      if (!GetText(phoneme, "name", &phone)) {
        LogItemError("Phone doesn't have a name!", phoneme);
        return false;
      }
      const std::string label =
          Label(*this, phoneme, phone, onsets, codas, &ranks);
      StoreLabel(target, diphone ? previous + "-" + label : label);
      previous = label;
    }
  }
  // A second pass over the whole phoneme stream writes "#sil#" on every "sil" phoneme itself. On a
  // phoneme that carries its own label, this overwrites the "sil" from the first pass.
  for (LinguisticItem* phoneme = utterance->phoneme_stream()->head();
       phoneme != nullptr; phoneme = phoneme->next()) {
    std::string phone;
    if (!GetText(phoneme, "name", &phone)) {
      LogItemError("Phone doesn't have a name!", phoneme);
      return false;
    }
    if (phone == "sil") StoreLabel(phoneme, "#sil#");
  }
  return true;
}

// Recomputes one phoneme's label without storing it. It counts onsets and codas as CountSyllable
// does, then replays Label over the syllable so that the ranks match. An unnamed item or syllable
// member gives "".
std::string LinguisticAttributes::PhonePosition(const LinguisticUtterance&,
                                                const LinguisticItem* item) const {
  std::string phone;
  if (!GetText(item, "name", &phone)) {
    LogItemError("Phoneme doesn't have name!", item);
    return "";
  }
  if (phone == "sil") return "sil";
  const LinguisticItem* syllable = item->parent();
  int onsets = 0, codas = 0;
  bool named = true;
  bool vowel_seen = false;
  ForEachDaughter(syllable, [&](const LinguisticItem* phoneme) {
    std::string name;
    if (!GetText(phoneme, "name", &name)) {
      LogItemError("Phoneme does not contain name!", phoneme);
      named = false;
      return false;
    }
    if (IsVowel(name)) {
      vowel_seen = true;
    } else {
      ++(vowel_seen ? codas : onsets);
    }
    return true;
  });
  if (!named) return "";
  Ranks ranks;
  std::string label;
  ForEachDaughter(syllable, [&](const LinguisticItem* phoneme) {
    std::string name;
    GetText(phoneme, "name", &name);
    const std::string this_label =
        Label(*this, phoneme, name, onsets, codas, &ranks);
    // Label runs for every earlier phoneme before this check so the ranks advance. The walk stops
    // once `item` is reached, and the label stays "" if it is never found.
    if (phoneme != item) return true;
    label = this_label;
    return false;
  });
  return label;
}

}  // namespace lyrra
}  // namespace speech
