// UtteranceIndex: the positions, counts and stress distances of the
// position features, laid out in a few walks so that computing them for
// every phoneme stays linear in the length of the utterance.
//
// The features walk the links for each phoneme; with an index installed
// on the utterance (ScopedUtteranceIndex) they look the same numbers up.
// The index is a snapshot: while it is installed the links of the
// utterance must not change (features may be written).

#ifndef ENGINE_LING_ARCH_UTTERANCE_INDEX_H_
#define ENGINE_LING_ARCH_UTTERANCE_INDEX_H_

#include <unordered_map>

#include "engine/ling_arch/linguistic_item.h"

namespace speech {
namespace lyrra {

class LinguisticAttributes;
class LinguisticStream;
class LinguisticUtterance;

class UtteranceIndex {
 public:
  // Where an item stands within its phrase (1-based) and within the
  // utterance (0-based), with the totals of its phrase.
  struct Place {
    const LinguisticItem* phrase = nullptr;
    int in_phrase = 0;
    int in_utterance = 0;
    int phrase_total = 0;
    // Syllables only: stressed syllables of the phrase up to and including
    // this one, and in the whole phrase; -1 when a syllable of the phrase
    // has no "stress".
    int stressed_up_to = -1;
    int stressed_total = -1;
  };

  // Content-word counts of a word, as the content-word features count
  // them (walks along the word stream that stop at a "sil" word).
  struct ContentWords {
    int after = 0;
    int before = 0;
    int to_next = 0;
    int to_previous = 0;
  };

  // Where an item stands among its parent's daughters (1-based), with
  // their number.
  struct Rank {
    const LinguisticItem* parent = nullptr;
    int position = 0;
    int total = 0;
  };

  // Distances in syllables along next() and prev() to the nearest
  // syllable with "stress" "1" (0 when there is none); -1 when the
  // syllable is not reached walking that way from the stream's end.
  struct StressDistances {
    int next = -1;
    int previous = -1;
  };

  // With `attributes`, the content-word counts too.
  UtteranceIndex(const LinguisticUtterance& utterance,
                 const LinguisticAttributes* attributes);

  // Null when the item is not a word (syllable) below a phrase.
  const Place* Word(const LinguisticItem* word) const;
  const Place* Syllable(const LinguisticItem* syllable) const;
  int num_words() const { return num_words_; }
  int num_syllables() const { return num_syllables_; }
  // The phrase's number as LinguisticAttributes::ForwardPhrasePosition
  // counts; 0 when unknown (the walk then reports the fault).
  int PhrasePosition(const LinguisticItem* phrase) const;
  // LinguisticAttributes::NumPhrases; -1 when a phrase has no "name".
  int num_phrases() const { return num_phrases_; }
  // Null when not indexed (no attributes, or a word without "name").
  const ContentWords* Content(const LinguisticItem* word) const;
  // Syllables among the daughters of a word of the word stream, phonemes
  // among those of a syllable of the syllable stream; null for others.
  const Rank* InParent(const LinguisticItem* item) const;
  // Null when the syllable is not in the syllable stream.
  const StressDistances* Stress(const LinguisticItem* syllable) const;

 private:
  void IndexContentWords(const LinguisticUtterance& utterance,
                         const LinguisticAttributes& attributes);
  void IndexRanks(const LinguisticStream& parents);
  void IndexStressDistances(const LinguisticStream& syllables);

  std::unordered_map<const LinguisticItem*, ContentWords> content_;
  std::unordered_map<const LinguisticItem*, int> phrases_;
  int num_phrases_ = -1;
  std::unordered_map<const LinguisticItem*, Place> words_;
  std::unordered_map<const LinguisticItem*, Place> syllables_;
  std::unordered_map<const LinguisticItem*, Rank> ranks_;
  std::unordered_map<const LinguisticItem*, StressDistances> stress_;
  int num_words_ = 0;
  int num_syllables_ = 0;
};

// Installs an index of `utterance` on it for the scope's life.
class ScopedUtteranceIndex {
 public:
  explicit ScopedUtteranceIndex(LinguisticUtterance* utterance,
                                const LinguisticAttributes* attributes =
                                    nullptr);
  ~ScopedUtteranceIndex();
  ScopedUtteranceIndex(const ScopedUtteranceIndex&) = delete;
  ScopedUtteranceIndex& operator=(const ScopedUtteranceIndex&) = delete;

 private:
  LinguisticUtterance* utterance_;
  const UtteranceIndex* previous_;
  UtteranceIndex index_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_LING_ARCH_UTTERANCE_INDEX_H_
