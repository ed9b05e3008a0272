// The position and count features of LinguisticAttributes.
//
// Positions count from 1 within the enclosing unit's range of daughters,
// grand-daughters (daughters of daughters, in order) or
// great-grand-daughters. A position that cannot be found is logged; the
// integer operations then give their sentinel numbers (documented in the
// header), and the features report failure rather than pass a sentinel on
// as a position.

#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/ling_arch/item_error.h"
#include "engine/ling_arch/item_features.h"
#include "engine/ling_arch/linguistic_attributes.h"
#include "engine/ling_arch/utterance_index.h"

namespace speech {
namespace lyrra {
namespace {

// Sentinel for a position that cannot be found. The grand- and great-grandparent forward positions
// return it, and CountMarked puts it in `up_to`; callers detect failure by comparing with it or by
// rejecting values that are not positive.
constexpr int kNotFound = -999;

// Follows `levels` parent links. It returns null as soon as the chain ends, and returns `item`
// itself when levels is 0.
const LinguisticItem* Up(const LinguisticItem* item, int levels) {
  for (; item != nullptr && levels > 0; --levels) item = item->parent();
  return item;
}

// Calls visit(x) for every item `depth` levels below `top`, in order; stops
// when visit returns false.
template <typename Visit>
bool ForEachBelow(const LinguisticItem* top, int depth, Visit visit) {
  // At depth 0 the item itself is the only one visited. Otherwise the walk recurses into each
  // daughter with one level less, so grand-daughters come out grouped under their parents in
  // daughter order. The recursive result is handed back as the daughter callback's answer, so a
  // false from `visit` at the bottom propagates up through every level.
  if (depth == 0) return visit(top);
  return ForEachDaughter(top, [&](const LinguisticItem* daughter) {
    return ForEachBelow(daughter, depth - 1, visit);
  });
}

// A null `top` counts 0. For example, a word whose two syllables hold 2 and 3 phonemes gives 2 at
// depth 1 and 5 at depth 2.
int CountBelow(const LinguisticItem* top, int depth) {
  if (top == nullptr) return 0;
  int count = 0;
  ForEachBelow(top, depth, [&count](const LinguisticItem*) {
    ++count;
    return true;
  });
  return count;
}

// The 1-based position of `item` among the items `depth` levels below its
// ancestor `depth` levels up; 0 when it is not there.
int PositionBelowAncestor(const LinguisticItem* item, int depth) {
  // The ancestor is exactly `depth` levels up, so `item` is one of the items visited at that
  // depth. `found` is overwritten on every visit, but the walk stops at the match, so it ends true
  // only if the match happened. If item is the third visited, position ends at 3.
  const LinguisticItem* top = Up(item, depth);
  if (top == nullptr) return 0;
  int position = 0;
  bool found = false;
  ForEachBelow(top, depth, [&](const LinguisticItem* x) {
    ++position;
    found = x == item;
    return !found;
  });
  return found ? position : 0;
}

// Parent positions pass 0 here and deeper ones pass kNotFound, so each caller receives its own
// failure value; both cases are logged.
int Forward(const LinguisticItem* item, int depth, int not_found) {
  const int position = PositionBelowAncestor(item, depth);
  if (position > 0) return position;
  LYRRA_LOG_ERROR("Cannot find the position of a given item.");
  return not_found;
}

// Marked items (feature `name` is "1") below the ancestor of `item`:
// the total, and those up to and including `item` (-999 when absent).
void CountMarked(const LinguisticItem* item, int depth,
                 const std::string& name, int* total, int* up_to) {
  *total = 0;
  *up_to = kNotFound;
  // `total` and `up_to` are reset first, so a missing ancestor leaves total 0 and up_to at the
  // sentinel.
  const LinguisticItem* top = Up(item, depth);
  if (top == nullptr) {
    LYRRA_LOG_ERROR("Cannot find the position of a given item.");
    return;
  }
  ForEachBelow(top, depth, [&](const LinguisticItem* x) {
    // `up_to` is taken after this item's own mark is counted, so it includes the item. With marks
    // 1,0,1,1 and the item third, total is 3 and up_to is 2.
    if (RequiredText(x, name) == "1") ++*total;
    if (x == item) *up_to = *total;
    return true;
  });
  // If the ancestor exists but the item never appeared among its descendants, up_to is still the
  // sentinel here.
  if (*up_to == kNotFound) {
    LYRRA_LOG_ERROR("Cannot find the position of a given item.");
  }
}

// The phrase stream from its head, reached through `phrase` (following
// prev() back as the utterance-wide walks do).
const LinguisticItem* FirstPhrase(const LinguisticItem* phrase) {
  // Only the prev() links are followed, so any phrase of the stream leads to its head.
  while (phrase != nullptr && phrase->prev() != nullptr) {
    phrase = phrase->prev();
  }
  return phrase;
}

// Sums CountBelow(phrase, depth) over the phrases of the utterance of
// `item`'s phrase (levels_up steps above item).
bool SumOverPhrases(const LinguisticItem* item, int levels_up, int depth,
                    std::string* value) {
  const LinguisticItem* phrase = Up(item, levels_up);
  if (phrase == nullptr) {
    // Up follows levels_up parent links, so a null here means the chain ended before reaching a
    // phrase.
    LogItemError("Phoneme is in no phrase!", item);
    return false;
  }
  int total = 0;
  // Every phrase from the head to the end of the stream is counted, not just the phrase holding
  // `item`. With levels_up 4, the phrase is reached as phoneme, syllable, word, token, phrase, so
  // depth 1 counts tokens, depth 2 words and depth 3 syllables.
  for (const LinguisticItem* p = FirstPhrase(phrase); p != nullptr;
       p = p->next()) {
    total += CountBelow(p, depth);
  }
  *value = IntToString(total);
  return true;
}

// Writes `number` when it is a found position (> 0).
bool WritePosition(int number, std::string* value) {
  // This rejects both 0 and the negative sentinel. On failure `value` is left untouched.
  if (number <= 0) return false;
  *value = IntToString(number);
  return true;
}

// Counts the items `depth` levels below the ancestor `levels_up` above `item`. A count of 0 is
// still written and reported as success; only a missing ancestor fails.
bool WriteCount(const LinguisticItem* item, int levels_up, int depth,
                std::string* value) {
  const LinguisticItem* top = Up(item, levels_up);
  if (top == nullptr) {
    LogItemError("Item lacks the enclosing unit!", item);
    return false;
  }
  *value = IntToString(CountBelow(top, depth));
  return true;
}

// The indexed place of a word (syllable) when the utterance has an index
// that places it under the phrase `levels` steps above it.
const UtteranceIndex::Place* IndexedWord(const LinguisticUtterance& u,
                                         const LinguisticItem* word) {
  if (u.index() == nullptr || word == nullptr) return nullptr;
  const UtteranceIndex::Place* place = u.index()->Word(word);
  // Up(word, 2) goes word, token, phrase. An index entry whose phrase differs from the tree's is
  // ignored, so the caller falls back to walking the tree.
  return place != nullptr && place->phrase == Up(word, 2) ? place : nullptr;
}

const UtteranceIndex::Place* IndexedSyllable(const LinguisticUtterance& u,
                                             const LinguisticItem* syllable) {
  if (u.index() == nullptr || syllable == nullptr) return nullptr;
  const UtteranceIndex::Place* place = u.index()->Syllable(syllable);
  // Up(syllable, 3) goes through word and token to the phrase. The match is required for the same
  // reason as for words.
  return place != nullptr && place->phrase == Up(syllable, 3) ? place
                                                              : nullptr;
}

// The indexed rank of `item` among its parent's daughters.
const UtteranceIndex::Rank* IndexedRank(const LinguisticUtterance& u,
                                        const LinguisticItem* item) {
  if (u.index() == nullptr || item == nullptr) return nullptr;
  const UtteranceIndex::Rank* rank = u.index()->InParent(item);
  // The entry is used only when it names the item's current parent.
  return rank != nullptr && rank->parent == item->parent() ? rank : nullptr;
}

// Writes the forward or backward position of an indexed rank.
bool WriteRank(const UtteranceIndex::Rank& rank, bool forward,
               std::string* value) {
  *value =
      IntToString(forward ? rank.position : rank.total + 1 - rank.position);
  // The backward position counts from the end: with total 4, position 1 gives 4 and position 4
  // gives 1.
  return true;
}

// The stressed syllables of the phrase of `p`'s syllable: the total, and
// those up to and including it; false when its position is not found.
bool StressedSyllableCounts(const LinguisticUtterance& u,
                            const LinguisticItem* p, int* total, int* up_to) {
  // A negative stressed_up_to in the index entry means the stress counts are not held there, so
  // the tree is walked instead.
  const auto* place = IndexedSyllable(u, Up(p, 1));
  if (place != nullptr && place->stressed_up_to >= 0) {
    *total = place->stressed_total;
    *up_to = place->stressed_up_to;
    return true;
  }
  // Syllable to phrase is three levels, so this counts the syllables under the phrase whose
  // "stress" text is "1".
  CountMarked(Up(p, 1), 3, "stress", total, up_to);
  return *up_to != kNotFound;
}

}  // namespace

// Each count is a CountBelow at a fixed depth, so a null item gives 0.
int LinguisticAttributes::NumDaughters(const LinguisticItem* item) {
  return CountBelow(item, 1);
}
int LinguisticAttributes::NumGrandDaughters(const LinguisticItem* item) {
  return CountBelow(item, 2);
}
int LinguisticAttributes::NumGreatGrandDaughters(const LinguisticItem* item) {
  return CountBelow(item, 3);
}

int LinguisticAttributes::ForwardPositionInParent(
    const LinguisticItem* item) const {
  return Forward(item, 1, 0);
}
int LinguisticAttributes::BackwardPositionInParent(
    const LinguisticItem* item) const {
  // Forward and backward positions add up to N + 1. With 5 daughters and forward position 2, the
  // result is 4. When the forward position is not found it is 0 and this gives N + 1, which is why
  // the features below check the forward position first.
  return CountBelow(Up(item, 1), 1) + 1 - ForwardPositionInParent(item);
}
int LinguisticAttributes::ForwardPositionInGrandparent(
    const LinguisticItem* item) const {
  // kNotFound here, rather than 0, makes the backward subtraction below come out large, and
  // WritePosition rejects the forward value.
  return Forward(item, 2, kNotFound);
}
int LinguisticAttributes::BackwardPositionInGrandparent(
    const LinguisticItem* item) const {
  return CountBelow(Up(item, 2), 2) + 1 - ForwardPositionInGrandparent(item);
}
int LinguisticAttributes::ForwardPositionInGreatGrandparent(
    const LinguisticItem* item) const {
  return Forward(item, 3, kNotFound);
}
// N counts the same range as the forward position: the great-grand-
// daughters (counting the grand-daughters instead gave no position).
int LinguisticAttributes::BackwardPositionInGreatGrandparent(
    const LinguisticItem* item) const {
  return CountBelow(Up(item, 3), 3) + 1 -
         ForwardPositionInGreatGrandparent(item);
}

int LinguisticAttributes::ForwardPhrasePosition(
    const LinguisticUtterance& utterance, const LinguisticItem* item) const {
  // The index is consulted only when the item's word has a matching index entry. A phrase position
  // of 0 or less from the index falls through to the walk.
  if (IndexedWord(utterance, Up(item, 2)) != nullptr) {
    const int position = utterance.index()->PhrasePosition(Up(item, 4));
    if (position > 0) return position;
  }
  const LinguisticItem* token = Up(item, 3);
  int count = 1;
  // Walks phrases from the head, returning the running count at the phrase whose daughters include
  // the token. Count starts at 1 and grows after a phrase only when its name is not "sil" and at
  // least two phrases follow it. For phrases sil, A, B, sil with the token in B: sil adds nothing,
  // A adds 1 because B and sil follow it, so B returns 2.
  for (const LinguisticItem* phrase = utterance.phrase_stream()->head();
       phrase != nullptr; phrase = phrase->next()) {
    if (token != nullptr && token->parent() == phrase) {
      bool held = false;
      ForEachDaughter(phrase, [&](const LinguisticItem* t) {
        held = t == token;
        return !held;
      });
      if (held) return count;
    }
    std::string name;
    // Every phrase passed before the token must have a name; a missing one aborts with the
    // sentinel.
    if (!GetText(phrase, "name", &name)) {
      LogItemError("Phrase does not contain name!", phrase);
      return kNotFound;
    }
    if (name != "sil" && phrase->next() != nullptr &&
        phrase->next()->next() != nullptr) {
      ++count;
    }
  }
  // Reached when no phrase of the stream holds the token.
  LYRRA_LOG_ERROR("Failed to find token in phrase");
  return kNotFound;
}

int LinguisticAttributes::NumMarkedInParent(const LinguisticItem* item,
                                            const std::string& name) const {
  // Each of these reruns CountMarked and keeps one of its outputs. "After" is total minus up_to,
  // so the item's own mark is excluded.
  int total, up_to;
  CountMarked(item, 1, name, &total, &up_to);
  return total;
}
int LinguisticAttributes::NumMarkedInParentUpTo(const LinguisticItem* item,
                                                const std::string& name) const {
  int total, up_to;
  CountMarked(item, 1, name, &total, &up_to);
  return up_to;
}
int LinguisticAttributes::NumMarkedInParentAfter(const LinguisticItem* item,
                                                 const std::string& name) const {
  int total, up_to;
  CountMarked(item, 1, name, &total, &up_to);
  return total - up_to;
}
int LinguisticAttributes::NumMarkedInGrandparent(const LinguisticItem* item,
                                                 const std::string& name) const {
  int total, up_to;
  CountMarked(item, 2, name, &total, &up_to);
  return total;
}
int LinguisticAttributes::NumMarkedInGrandparentUpTo(
    const LinguisticItem* item, const std::string& name) const {
  int total, up_to;
  CountMarked(item, 2, name, &total, &up_to);
  return up_to;
}
int LinguisticAttributes::NumMarkedInGrandparentAfter(
    const LinguisticItem* item, const std::string& name) const {
  int total, up_to;
  CountMarked(item, 2, name, &total, &up_to);
  return total - up_to;
}

// Features; P is the phoneme item, S its syllable, W its word, T its token
// and H its phrase.

bool LinguisticAttributes::PhonemeInSyllableForward(
    const LinguisticUtterance& u, const LinguisticItem* p,
    std::string* value) const {
  // Each feature tries the utterance index first and falls back to the tree walk, which yields the
  // same numbers when the index entry matches the tree.
  if (const auto* rank = IndexedRank(u, p)) {
    return WriteRank(*rank, true, value);
  }
  return WritePosition(ForwardPositionInParent(p), value);
}
bool LinguisticAttributes::PhonemeInSyllableBackward(
    const LinguisticUtterance& u, const LinguisticItem* p,
    std::string* value) const {
  if (const auto* rank = IndexedRank(u, p)) {
    return WriteRank(*rank, false, value);
  }
  // The forward check comes first so that a missing item yields false instead of the N + 1 that
  // the backward formula gives when its forward position is 0.
  return ForwardPositionInParent(p) > 0 &&
         WritePosition(BackwardPositionInParent(p), value);
}
bool LinguisticAttributes::SyllableInWordForward(const LinguisticUtterance& u,
                                                 const LinguisticItem* p,
                                                 std::string* value) const {
  if (const auto* rank = IndexedRank(u, Up(p, 1))) {
    return WriteRank(*rank, true, value);
  }
  return WritePosition(ForwardPositionInParent(Up(p, 1)), value);
}
bool LinguisticAttributes::SyllableInWordBackward(const LinguisticUtterance& u,
                                                  const LinguisticItem* p,
                                                  std::string* value) const {
  if (const auto* rank = IndexedRank(u, Up(p, 1))) {
    return WriteRank(*rank, false, value);
  }
  return ForwardPositionInParent(Up(p, 1)) > 0 &&
         WritePosition(BackwardPositionInParent(Up(p, 1)), value);
}
bool LinguisticAttributes::SyllableInPhraseForward(const LinguisticUtterance& u,
                                                   const LinguisticItem* p,
                                                   std::string* value) const {
  if (const auto* place = IndexedSyllable(u, Up(p, 1))) {
    return WritePosition(place->in_phrase, value);
  }
  // A syllable's great-grandparent is its phrase (word, token, phrase), so positions count among
  // all syllables of the phrase.
  return WritePosition(ForwardPositionInGreatGrandparent(Up(p, 1)), value);
}
bool LinguisticAttributes::SyllableInPhraseBackward(
    const LinguisticUtterance& u, const LinguisticItem* p,
    std::string* value) const {
  if (const auto* place = IndexedSyllable(u, Up(p, 1))) {
    return WritePosition(place->phrase_total + 1 - place->in_phrase, value);
  }
  return ForwardPositionInGreatGrandparent(Up(p, 1)) > 0 &&
         WritePosition(BackwardPositionInGreatGrandparent(Up(p, 1)), value);
}
bool LinguisticAttributes::WordInPhraseForward(const LinguisticUtterance& u,
                                               const LinguisticItem* p,
                                               std::string* value) const {
  if (const auto* place = IndexedWord(u, Up(p, 2))) {
    return WritePosition(place->in_phrase, value);
  }
  // A word's grandparent is its phrase (through its token), so positions count among all words of
  // the phrase.
  return WritePosition(ForwardPositionInGrandparent(Up(p, 2)), value);
}
bool LinguisticAttributes::WordInPhraseBackward(const LinguisticUtterance& u,
                                                const LinguisticItem* p,
                                                std::string* value) const {
  if (const auto* place = IndexedWord(u, Up(p, 2))) {
    return WritePosition(place->phrase_total + 1 - place->in_phrase, value);
  }
  return ForwardPositionInGrandparent(Up(p, 2)) > 0 &&
         WritePosition(BackwardPositionInGrandparent(Up(p, 2)), value);
}

bool LinguisticAttributes::WordInUtteranceForward(const LinguisticUtterance& u,
                                                  const LinguisticItem* p,
                                                  std::string* value) const {
  if (const auto* place = IndexedWord(u, Up(p, 2))) {
    *value = IntToString(place->in_utterance);
    return true;
  }
  // The fallback counts the words that precede this word, over phrases starting from the stream
  // head.
  const LinguisticItem* word = Up(p, 2);
  const LinguisticItem* phrase = Up(p, 4);
  if (phrase == nullptr) {
    LogItemError("Phoneme is in no phrase!", p);
    return false;
  }
  int count = 0;
  bool found = false;
  // The outer loop tests `found` because the inner walk stops only the current phrase's words.
  for (const LinguisticItem* h = FirstPhrase(phrase); h != nullptr && !found;
       h = h->next()) {
    ForEachBelow(h, 2, [&](const LinguisticItem* w) {
      found = w == word;
      // `count` grows only for words before the match, so the value is the number of words
      // preceding it; a word with two words before it yields 2.
      if (!found) ++count;
      return !found;
    });
  }
  if (!found) {
    LYRRA_LOG_ERROR("Cannot find the position of a given item.");
    return false;
  }
  *value = IntToString(count);
  return true;
}

bool LinguisticAttributes::PhraseInUtteranceForward(
    const LinguisticUtterance& utterance, const LinguisticItem* p,
    std::string* value) const {
  return WritePosition(ForwardPhrasePosition(utterance, p), value);
}

bool LinguisticAttributes::NumPhonemesInSyllable(const LinguisticUtterance& u,
                                                 const LinguisticItem* p,
                                                 std::string* value) const {
  if (const auto* rank = IndexedRank(u, p)) {
    *value = IntToString(rank->total);
    return true;
  }
  // The phoneme's parent is its syllable, whose daughters are counted.
  return WriteCount(p, 1, 1, value);
}
bool LinguisticAttributes::NumSyllablesInWord(const LinguisticUtterance& u,
                                              const LinguisticItem* p,
                                              std::string* value) const {
  if (const auto* rank = IndexedRank(u, Up(p, 1))) {
    *value = IntToString(rank->total);
    return true;
  }
  // Two levels up is the word; its daughters are syllables.
  return WriteCount(p, 2, 1, value);
}
bool LinguisticAttributes::NumWordsInPhrase(const LinguisticUtterance& u,
                                            const LinguisticItem* p,
                                            std::string* value) const {
  if (const auto* place = IndexedWord(u, Up(p, 2))) {
    *value = IntToString(place->phrase_total);
    return true;
  }
  // The phrase is four levels up; words are its grand-daughters and syllables its
  // great-grand-daughters.
  return WriteCount(p, 4, 2, value);
}
bool LinguisticAttributes::NumSyllablesInPhrase(const LinguisticUtterance& u,
                                                const LinguisticItem* p,
                                                std::string* value) const {
  if (const auto* place = IndexedSyllable(u, Up(p, 1))) {
    *value = IntToString(place->phrase_total);
    return true;
  }
  return WriteCount(p, 4, 3, value);
}
bool LinguisticAttributes::NumWordsInUtterance(const LinguisticUtterance& u,
                                               const LinguisticItem* p,
                                               std::string* value) const {
  // The index totals are used only when this word (or syllable below) has a matching index entry.
  if (IndexedWord(u, Up(p, 2)) != nullptr) {
    *value = IntToString(u.index()->num_words());
    return true;
  }
  return SumOverPhrases(p, 4, 2, value);
}
bool LinguisticAttributes::NumSyllablesInUtterance(const LinguisticUtterance& u,
                                                   const LinguisticItem* p,
                                                   std::string* value) const {
  if (IndexedSyllable(u, Up(p, 1)) != nullptr) {
    *value = IntToString(u.index()->num_syllables());
    return true;
  }
  return SumOverPhrases(p, 4, 3, value);
}

bool LinguisticAttributes::NumStressedSyllablesBefore(
    const LinguisticUtterance& u, const LinguisticItem* p,
    std::string* value) const {
  int total, up_to;
  // Both features share StressedSyllableCounts. "Before" includes the syllable itself if it is
  // stressed, while "After" excludes it.
  if (!StressedSyllableCounts(u, p, &total, &up_to)) return false;
  *value = IntToString(up_to);
  return true;
}
bool LinguisticAttributes::NumStressedSyllablesAfter(
    const LinguisticUtterance& u, const LinguisticItem* p,
    std::string* value) const {
  int total, up_to;
  if (!StressedSyllableCounts(u, p, &total, &up_to)) return false;
  *value = IntToString(total - up_to);
  return true;
}

bool LinguisticAttributes::BackwardPositionOfSyllableInToken(
    const LinguisticUtterance&, const LinguisticItem* p,
    std::string* value) const {
  // A syllable's grandparent is its token (through its word), so these positions count among the
  // syllables of all the token's words.
  return ForwardPositionInGrandparent(Up(p, 1)) > 0 &&
         WritePosition(BackwardPositionInGrandparent(Up(p, 1)), value);
}
bool LinguisticAttributes::ForwardPositionOfSyllableInToken(
    const LinguisticUtterance&, const LinguisticItem* p,
    std::string* value) const {
  return WritePosition(ForwardPositionInGrandparent(Up(p, 1)), value);
}
bool LinguisticAttributes::BackwardPositionOfTokenInPhrase(
    const LinguisticUtterance&, const LinguisticItem* p,
    std::string* value) const {
  // Three levels above the phoneme is its token; its parent is the phrase whose daughters are
  // ranked.
  return ForwardPositionInParent(Up(p, 3)) > 0 &&
         WritePosition(BackwardPositionInParent(Up(p, 3)), value);
}
bool LinguisticAttributes::ForwardPositionOfTokenInPhrase(
    const LinguisticUtterance&, const LinguisticItem* p,
    std::string* value) const {
  return WritePosition(ForwardPositionInParent(Up(p, 3)), value);
}
bool LinguisticAttributes::NumSyllablesInToken(const LinguisticUtterance&,
                                               const LinguisticItem* p,
                                               std::string* value) const {
  // From the token, depth 2 reaches the syllables of all its words.
  return WriteCount(p, 3, 2, value);
}
bool LinguisticAttributes::NumTokensInPhrase(const LinguisticUtterance&,
                                             const LinguisticItem* p,
                                             std::string* value) const {
  return WriteCount(p, 4, 1, value);
}
bool LinguisticAttributes::NumTokensInUtterance(const LinguisticUtterance&,
                                                const LinguisticItem* p,
                                                std::string* value) const {
  // Counts the tokens of every phrase in the stream.
  return SumOverPhrases(p, 4, 1, value);
}

}  // namespace lyrra
}  // namespace speech
