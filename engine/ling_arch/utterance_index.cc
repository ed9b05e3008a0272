/*
 * Precomputes, in a few linear passes over the utterance's streams, maps from item pointers to
 * position numbers: each word's and syllable's place in its phrase and the utterance, each
 * daughter's rank under its parent, stress distances, phrase numbers and, optionally, content-word
 * counts. The constructor runs every pass, and each accessor is a single map lookup that gives
 * null (or 0) for an item not indexed. ScopedUtteranceIndex builds an index, installs it on the
 * utterance, and puts the previously installed one back on destruction, so scopes can nest.
 */
#include "engine/ling_arch/utterance_index.h"

#include <string>
#include <vector>

#include "engine/ling_arch/item_features.h"
#include "engine/ling_arch/linguistic_attributes.h"
#include "engine/ling_arch/linguistic_stream.h"
#include "engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace lyrra {
namespace {

// The items two (words) or three (syllables) levels below `phrase`, in the
// order the position walks visit them.
std::vector<const LinguisticItem*> Below(const LinguisticItem* phrase,
                                         int depth) {
  std::vector<const LinguisticItem*> items = {phrase};
  // Each level replaces the list with all daughters of its items, in order. An item with no
  // daughters drops out, so only items exactly `depth` levels down are returned.
  for (int level = 0; level < depth; ++level) {
    std::vector<const LinguisticItem*> next;
    for (const LinguisticItem* item : items) {
      ForEachDaughter(item, [&next](const LinguisticItem* d) {
        next.push_back(d);
        return true;
      });
    }
    items.swap(next);
  }
  return items;
}

}  // namespace

UtteranceIndex::UtteranceIndex(const LinguisticUtterance& utterance,
                               const LinguisticAttributes* attributes) {
  // Content-word counts need the attributes' word types; without them Content() always gives null.
  if (attributes != nullptr) IndexContentWords(utterance, *attributes);
  IndexRanks(*utterance.word_stream());
  IndexRanks(*utterance.syllable_stream());
  IndexStressDistances(*utterance.syllable_stream());
  // Each phrase is stored with the current count before that phrase is checked. The count advances
  // after a named, non-"sil" phrase that has at least two phrases after it. Example: x, sil, y
  // numbers 1, 2, 2 and num_phrases_ is 2. The loop stops at the first phrase without a name
  // (after storing it), which leaves num_phrases_ at -1.
  int count = 1;
  bool named = true;
  for (const LinguisticItem* phrase = utterance.phrase_stream()->head();
       phrase != nullptr && named; phrase = phrase->next()) {
    phrases_.emplace(phrase, count);
    std::string name;
    named = GetText(phrase, "name", &name);
    if (named && name != "sil" && phrase->next() != nullptr &&
        phrase->next()->next() != nullptr) {
      ++count;
    }
  }
  if (named) num_phrases_ = count;

  // This pass covers every phrase, whether or not the numbering pass above stopped early.
  for (const LinguisticItem* phrase = utterance.phrase_stream()->head();
       phrase != nullptr; phrase = phrase->next()) {
    const std::vector<const LinguisticItem*> words = Below(phrase, 2);
    for (size_t i = 0; i < words.size(); ++i) {
      Place place;
      place.phrase = phrase;
      place.in_phrase = static_cast<int>(i) + 1;
      // Numbering in the utterance continues across phrases: a first phrase of 3 words gives 0, 1,
      // 2, and the next phrase starts at 3.
      place.in_utterance = num_words_ + static_cast<int>(i);
      place.phrase_total = static_cast<int>(words.size());
      words_.emplace(words[i], place);  // the first place found stays
    }
    num_words_ += static_cast<int>(words.size());

    const std::vector<const LinguisticItem*> syllables = Below(phrase, 3);
    // A single syllable without "stress" leaves both stress counts at -1 for every syllable of the
    // phrase.
    bool stress_known = true;
    int stressed = 0;
    std::vector<int> stressed_up_to;
    for (const LinguisticItem* syllable : syllables) {
      std::string stress;
      if (!GetText(syllable, "stress", &stress)) stress_known = false;
      // The count includes the current syllable: stresses 0, 1, 1 give stressed_up_to 0, 1, 2 and
      // stressed_total 2.
      if (stress == "1") ++stressed;
      stressed_up_to.push_back(stressed);
    }
    for (size_t i = 0; i < syllables.size(); ++i) {
      Place place;
      place.phrase = phrase;
      place.in_phrase = static_cast<int>(i) + 1;
      place.in_utterance = num_syllables_ + static_cast<int>(i);
      place.phrase_total = static_cast<int>(syllables.size());
      if (stress_known) {
        place.stressed_up_to = stressed_up_to[i];
        place.stressed_total = stressed;
      }
      syllables_.emplace(syllables[i], place);
    }
    num_syllables_ += static_cast<int>(syllables.size());
  }
}

const UtteranceIndex::Place* UtteranceIndex::Word(
    const LinguisticItem* word) const {
  const auto it = words_.find(word);
  return it == words_.end() ? nullptr : &it->second;
}

const UtteranceIndex::Place* UtteranceIndex::Syllable(
    const LinguisticItem* syllable) const {
  const auto it = syllables_.find(syllable);
  return it == syllables_.end() ? nullptr : &it->second;
}

void UtteranceIndex::IndexContentWords(const LinguisticUtterance& utterance,
                                       const LinguisticAttributes& attributes) {
  // If any word lacks a "name", nothing is indexed and Content() gives null for every word.
  std::vector<const LinguisticItem*> words;
  std::vector<bool> silence, content;
  for (const LinguisticItem* w = utterance.word_stream()->head(); w != nullptr;
       w = w->next()) {
    std::string name;
    if (!GetText(w, "name", &name)) return;  // the walks report it
    words.push_back(w);
    silence.push_back(name == "sil");
    content.push_back(name != "sil" &&
                      !attributes.PhoneHasFeature(name, "word_type", true));
  }
  const size_t n = words.size();
  std::vector<ContentWords> counts(n);
  // Forward pass. before counts the content words earlier in the run, and to_previous counts the
  // words since the last content word (0 right after one). A word that follows "sil" keeps 0 for
  // both, so each run restarts after a silence. Example: content, other, sil gives sil before = 1,
  // to_previous = 1.
  for (size_t i = 1; i < n; ++i) {
    if (silence[i - 1]) continue;
    counts[i].before = counts[i - 1].before + (content[i - 1] ? 1 : 0);
    counts[i].to_previous = content[i - 1] ? 0 : counts[i - 1].to_previous + 1;
  }
  // Mirror pass from the end. The word just before a "sil" keeps 0 for after and to_next.
  for (size_t i = n; i-- > 1;) {
    if (silence[i]) continue;
    counts[i - 1].after = counts[i].after + (content[i] ? 1 : 0);
    counts[i - 1].to_next = content[i] ? 0 : counts[i].to_next + 1;
  }
  for (size_t i = 0; i < n; ++i) content_.emplace(words[i], counts[i]);
}

// Called for the word stream and the syllable stream. Each daughter gets a 1-based position among
// its parent's daughters, plus their total.
void UtteranceIndex::IndexRanks(const LinguisticStream& parents) {
  std::vector<const LinguisticItem*> daughters;
  for (const LinguisticItem* parent = parents.head(); parent != nullptr;
       parent = parent->next()) {
    daughters.clear();
    ForEachDaughter(parent, [&daughters](const LinguisticItem* d) {
      daughters.push_back(d);
    });
    Rank rank;
    rank.parent = parent;
    rank.total = static_cast<int>(daughters.size());
    for (const LinguisticItem* daughter : daughters) {
      // The rank is copied into the map, so bumping position here gives each daughter its own
      // number.
      ++rank.position;
      ranks_.emplace(daughter, rank);  // the first place found stays
    }
  }
}

void UtteranceIndex::IndexStressDistances(const LinguisticStream& syllables) {
  // Each direction follows its own links from the stream's end, as the
  // walks do, and counts from the far end of that chain back.
  for (const bool forward : {true, false}) {
    std::vector<const LinguisticItem*> chain;
    for (const LinguisticItem* s = forward ? syllables.head()
                                           : syllables.tail();
         s != nullptr; s = forward ? s->next() : s->prev()) {
      chain.push_back(s);
    }
    int distance = 0;  // to the nearest stressed one further on, 0 for none
    // Each syllable first takes the distance to the nearest stressed syllable further along the
    // chain. Then distance becomes 1 if this syllable is stressed, or grows by 1 if a stressed
    // syllable was already seen. Example, forward with stresses 0 1 0 0: next = 1, 0, 0, 0.
    for (size_t i = chain.size(); i-- > 0;) {
      // operator[] creates the entry on first use, so a syllable reached in only one direction
      // keeps -1 for the other.
      StressDistances& distances = stress_[chain[i]];
      (forward ? distances.next : distances.previous) = distance;
      std::string stress;
      if (GetText(chain[i], "stress", &stress) && stress == "1") {
        distance = 1;
      } else if (distance > 0) {
        ++distance;
      }
    }
  }
}

const UtteranceIndex::Rank* UtteranceIndex::InParent(
    const LinguisticItem* item) const {
  const auto it = ranks_.find(item);
  return it == ranks_.end() ? nullptr : &it->second;
}

const UtteranceIndex::StressDistances* UtteranceIndex::Stress(
    const LinguisticItem* syllable) const {
  const auto it = stress_.find(syllable);
  return it == stress_.end() ? nullptr : &it->second;
}

const UtteranceIndex::ContentWords* UtteranceIndex::Content(
    const LinguisticItem* word) const {
  const auto it = content_.find(word);
  return it == content_.end() ? nullptr : &it->second;
}

int UtteranceIndex::PhrasePosition(const LinguisticItem* phrase) const {
  const auto it = phrases_.find(phrase);
  return it == phrases_.end() ? 0 : it->second;
}

ScopedUtteranceIndex::ScopedUtteranceIndex(
    LinguisticUtterance* utterance, const LinguisticAttributes* attributes)
    : utterance_(utterance),
      previous_(utterance->index()),
      index_(*utterance, attributes) {
  utterance_->set_index(&index_);
}

ScopedUtteranceIndex::~ScopedUtteranceIndex() {
  // The previous index is restored, not cleared, so nested scopes must end in reverse order of
  // creation.
  utterance_->set_index(previous_);
}

}  // namespace lyrra
}  // namespace speech
