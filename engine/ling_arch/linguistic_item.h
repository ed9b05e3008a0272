// LinguisticItem: one unit of a linguistic utterance (a phrase, token, word,
// syllable, phoneme or specification unit) with its named features.
//
// Items of one level are linked into a LinguisticStream through next() and
// prev(). An item may be tied to the level above through parent() and to
// the level below through a contiguous range of daughters, first_daughter()
// through last_daughter() along next(). Every link is a plain non-owning
// pointer: the stream owns its items, and unlinking never deletes.
//
// Walking the daughters of an item: start at first_daughter(), follow
// next(), stop after last_daughter() (to the end of the stream when
// last_daughter() is null; nothing when first_daughter() is null).

#ifndef ENGINE_LING_ARCH_LINGUISTIC_ITEM_H_
#define ENGINE_LING_ARCH_LINGUISTIC_ITEM_H_

#include <cstddef>

#include "engine/common/core/tree_map.h"

namespace speech {
namespace lyrra {

class LinguisticStream;

class LinguisticItem {
 public:
  // An item with no links and an owning, empty feature map.
  explicit LinguisticItem(LinguisticStream* stream = nullptr);
  LinguisticItem(const LinguisticItem&) = delete;
  LinguisticItem& operator=(const LinguisticItem&) = delete;
  // Nulls its own links (neighbours are not touched) and frees its features.
  ~LinguisticItem();

  // Utterances make and free items by the thousand: single items are
  // allocated through the thread's cache of freed ones.
  static void* operator new(size_t size);
  static void operator delete(void* block, size_t size);

  LinguisticItem* next() const { return next_; }
  LinguisticItem* prev() const { return prev_; }
  LinguisticItem* parent() const { return parent_; }
  LinguisticItem* first_daughter() const { return first_daughter_; }
  LinguisticItem* last_daughter() const { return last_daughter_; }
  LinguisticStream* stream() const { return stream_; }
  TreeMap& features() { return features_; }
  const TreeMap& features() const { return features_; }

  // Store the link; the item itself is refused with an error and null is
  // stored instead.
  void set_next(LinguisticItem* item);
  void set_prev(LinguisticItem* item);

  // Links `other` after the last item reachable from this one along next().
  // No stream tail or parent changes. False for this item itself.
  bool AppendSibling(LinguisticItem* other);

  // Makes `daughter` (may be null) the first daughter and its parent this
  // item; it becomes the last daughter as well when there is none. The old
  // first daughter is not touched. False for this item itself.
  bool SetFirstDaughter(LinguisticItem* daughter);
  // Null clears only the last-daughter link. Otherwise parents every item
  // from the one after the first daughter up to `daughter`, which must be
  // the first daughter or follow it in its stream; without a first daughter
  // `daughter` becomes both. False for this item itself, and for an item
  // that does not follow the first daughter (nothing changes then).
  // Constant time when `daughter` comes right after the last daughter and
  // that one has this item as parent: the range up to it is taken as
  // built, so only `daughter` is parented.
  bool SetLastDaughter(LinguisticItem* daughter);
  // Nulls the parent of the first and the last daughter and both daughter
  // links; daughters between them keep their parent link.
  void ClearDaughters();

  // Takes the item and the whole subtree below it out of their streams and
  // parents, keeping its features; the item is not deleted.
  void Unlink();
  // Unlinks every daughter, first to last.
  void UnlinkDaughters();

  // The 0-based position in its list (prev() links back to the head); -1
  // for null.
  static int Index(const LinguisticItem* item);

 private:
  friend class LinguisticStream;
  friend class LinguisticUtterance;  // links read from messages

  TreeMap features_;
  LinguisticItem* next_ = nullptr;
  LinguisticItem* prev_ = nullptr;
  LinguisticItem* parent_ = nullptr;
  LinguisticItem* first_daughter_ = nullptr;
  LinguisticItem* last_daughter_ = nullptr;
  LinguisticStream* stream_ = nullptr;
};

// Removes `phrase` from its streams and deletes it with every item below it
// (tokens, words, syllables, phonemes and specification items).
void DeleteWithDaughters(LinguisticItem* phrase);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_LING_ARCH_LINGUISTIC_ITEM_H_
