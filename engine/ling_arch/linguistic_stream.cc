/*
 * Keeps one level's items as a doubly linked list between head_ and tail_; LinguisticItem::Unlink
 * also moves these through friendship. Lookups walk from the head. Inserts splice in neighbours
 * and fix head_ and tail_ but leave stream_ and parent_ alone, while Append resets the item's
 * links and claims it. Clear deletes the items, and the text form maps each line to one item's
 * features.
 */
#include "engine/ling_arch/linguistic_stream.h"

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {

int LinguisticStream::Size() const {
  int size = 0;
  // Linear in the length, so calling Size or ItemAt once per item makes a loop quadratic.
  for (const LinguisticItem* item = head_; item != nullptr; item = item->next()) {
    ++size;
  }
  return size;
}

LinguisticItem* LinguisticStream::ItemAt(int index) const {
  if (index < 0) return nullptr;
  LinguisticItem* item = head_;
  // An index at or past the size runs off the tail. Example: for size 2, ItemAt(2) ends at null.
  for (; item != nullptr && index > 0; --index) item = item->next();
  return item;
}

bool LinguisticStream::Contains(const LinguisticItem* item) const {
  if (item == nullptr) return false;
  for (const LinguisticItem* p = head_; p != nullptr; p = p->next()) {
    if (p == item) return true;
  }
  return false;
}

LinguisticItem* LinguisticStream::Append(LinguisticItem* item) {
  // Reset so that AppendSibling below finds no chain after `item`, and the new tail has no next.
  item->set_prev(nullptr);
  item->set_next(nullptr);
  item->parent_ = nullptr;
  item->stream_ = this;
  if (head_ == nullptr) {
    head_ = tail_ = item;
  } else {
    // tail_ has no next, so AppendSibling links `item` after it without walking.
    tail_->AppendSibling(item);
    tail_ = item;
  }
  return item;
}

LinguisticItem* LinguisticStream::AppendNew() {
  return Append(new LinguisticItem(this));
}

void LinguisticStream::InsertBefore(LinguisticItem* position,
                                    LinguisticItem* item) {
  if (position == nullptr) {
    position = head_;
    // head_ is switched here; the general code below then links `item` before the old head.
    head_ = item;
    if (position == nullptr) {  // empty stream
      item->set_prev(nullptr);
      item->set_next(nullptr);
      tail_ = item;
      return;
    }
  } else if (position == head_) {
    head_ = item;
  }
  item->set_next(position);
  // position's old prev is read here and on the next line, before position->set_prev replaces it.
  // In the other order the left neighbour would be lost.
  item->set_prev(position->prev());
  if (position->prev() != nullptr) position->prev()->set_next(item);
  position->set_prev(item);
}

void LinguisticStream::InsertAt(int index, LinguisticItem* item) {
  if (index <= 0) {
    item->set_prev(nullptr);
    item->set_next(head_);
    if (head_ != nullptr) head_->set_prev(item);
    head_ = item;
    if (tail_ == nullptr) tail_ = item;
    return;
  }
  // Example with size 2: index 2 inserts after ItemAt(1), the tail, which appends. Index 3 gets
  // ItemAt(2) as null, and InsertAfter(null) puts the item at the head.
  InsertAfter(ItemAt(index - 1), item);
}

void LinguisticStream::InsertAfter(LinguisticItem* position,
                                   LinguisticItem* item) {
  if (position == nullptr) {
    InsertAt(0, item);
    return;
  }
  // Updated while position can still be compared with the old tail.
  if (position == tail_) tail_ = item;
  item->set_prev(position);
  // When `item` already follows position, item->set_next(position->next()) would be a self link.
  // That link would be refused and nulled, cutting the list off after the item.
  if (position->next() != item) {
    item->set_next(position->next());
    if (position->next() != nullptr) position->next()->set_prev(item);
  }
  position->set_next(item);
}

bool LinguisticStream::Remove(LinguisticItem* item) {
  // Contains makes Remove linear. Unlink moves head_ and tail_ only through the item's own
  // stream(), which the insert operations do not set.
  if (!Contains(item)) return false;
  item->Unlink();
  return true;
}

void LinguisticStream::Clear() {
  LinguisticItem* item = head_;
  while (item != nullptr) {
    // Read before the delete, because the destructor nulls next_ and the block returns to the
    // cache.
    LinguisticItem* next = item->next();
    // Fetched while this item is freed.
    __builtin_prefetch(next);
    delete item;
    item = next;
  }
  head_ = tail_ = nullptr;
}

std::string LinguisticStream::ToString() const {
  std::string text;
  for (const LinguisticItem* item = head_; item != nullptr; item = item->next()) {
    // An item with empty features still writes its newline, so the line count equals the item
    // count.
    text += item->features().ToString() + "\n";
  }
  return text;
}

bool LinguisticStream::FromString(const std::string& text) {
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos;
       start = end + 1, end = text.find('\n', start)) {
    std::string line = text.substr(start, end - start);
    // Example: "x ;\r\nlost" gives the single line "x ;"; "lost" has no newline and is not read.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    LinguisticItem* item = AppendNew();
    if (!TreeMap::ParseDefinition(line, &item->features(), nullptr)) {
      return false;
    }
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
