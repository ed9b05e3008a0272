// LinguisticStream: the items of one level of a linguistic utterance, as a
// doubly linked list that owns them.
//
// Well-formed streams keep these invariants (LinguisticUtterance::Validate
// checks them): the head has no prev() and the tail no next(); consecutive
// items link both ways; the daughter ranges of consecutive items follow
// each other, and every daughter has its item as parent().
//
// The insert operations leave stream() of the inserted item as it was and
// never set parent(). Size, ItemAt, Contains and LinguisticItem::Index walk
// the list.

#ifndef ENGINE_LING_ARCH_LINGUISTIC_STREAM_H_
#define ENGINE_LING_ARCH_LINGUISTIC_STREAM_H_

#include <string>

#include "engine/ling_arch/linguistic_item.h"

namespace speech {
namespace lyrra {

class LinguisticStream {
 public:
  LinguisticStream() = default;
  LinguisticStream(const LinguisticStream&) = delete;
  LinguisticStream& operator=(const LinguisticStream&) = delete;
  ~LinguisticStream() { Clear(); }

  LinguisticItem* head() const { return head_; }
  LinguisticItem* tail() const { return tail_; }

  int Size() const;
  // Null for a negative index or one at or past the size.
  LinguisticItem* ItemAt(int index) const;
  // True when `item` is non-null and found walking from the head.
  bool Contains(const LinguisticItem* item) const;

  // Links `item` (non-null, in no stream) at the tail; the stream owns it
  // from then on. Its prev, next and parent are reset; its daughters stay.
  LinguisticItem* Append(LinguisticItem* item);
  // A new item owned by this stream, appended.
  LinguisticItem* AppendNew();
  // Before `position`; before the head when `position` is null.
  void InsertBefore(LinguisticItem* position, LinguisticItem* item);
  // At a 0-based position: 0 or less is the head, the size appends, and an
  // index past the size puts the item at the head.
  void InsertAt(int index, LinguisticItem* item);
  // After `position`; at the head when `position` is null.
  void InsertAfter(LinguisticItem* position, LinguisticItem* item);
  // Unlinks `item` (not deleted). False when it is null or not in the list.
  bool Remove(LinguisticItem* item);

  // Deletes every item. Items of other streams pointing here are not
  // updated: an utterance clears all its streams together.
  void Clear();

  // One line per item: its features as TreeMap::ToString writes them.
  std::string ToString() const;
  // Appends one item per "\n"-ended line (a CR before it is dropped; text
  // after the last newline is not read), parsing the line as definitions.
  // False at the first line that does not parse; the items made so far,
  // that line's included, stay.
  bool FromString(const std::string& text);

 private:
  friend class LinguisticItem;

  LinguisticItem* head_ = nullptr;
  LinguisticItem* tail_ = nullptr;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_LING_ARCH_LINGUISTIC_STREAM_H_
