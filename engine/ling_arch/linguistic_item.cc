/*
 * Maintains an item's links: its neighbours through next_ and prev_, a parent, and a daughter
 * range given only by its two ends. The setters refuse self links. SetLastDaughter walks the
 * stream from the first daughter to give the range its parent. Unlink works bottom-up: it removes
 * the daughters' subtrees, then splices the item out of its stream's head and tail and its
 * parent's range ends. DeleteWithDaughters gathers a subtree before unlinking it, so every item
 * can still be reached and freed.
 */
#include "engine/ling_arch/linguistic_item.h"

#include <memory>
#include <vector>

#include "engine/common/core/block_cache.h"
#include "engine/common/core/logger.h"
#include "engine/ling_arch/item_features.h"
#include "engine/ling_arch/linguistic_stream.h"

namespace speech {
namespace lyrra {
namespace {

// Blocks are one LinguisticItem in size; operator new and delete below pass the requested size
// through to this cache.
typedef BlockCache<sizeof(LinguisticItem), 1 << 13> ItemCache;

// Pre-order: the item, then each daughter's subtree in turn, so recursion depth equals the depth
// of the tree below the item.
void CollectSubtree(LinguisticItem* item, std::vector<LinguisticItem*>* out) {
  out->push_back(item);
  for (LinguisticItem* daughter : Daughters(item)) CollectSubtree(daughter, out);
}

}  // namespace

LinguisticItem::LinguisticItem(LinguisticStream* stream) : stream_(stream) {}

void* LinguisticItem::operator new(size_t size) { return ItemCache::New(size); }

// The sized form hands the cache the same size that operator new received.
void LinguisticItem::operator delete(void* block, size_t size) {
  ItemCache::Delete(block, size);
}

LinguisticItem::~LinguisticItem() {
  // Only this item's own pointers are cleared. Neighbours and parents keep theirs, so a linked
  // item is unlinked first (as DeleteWithDaughters does) or deleted together with everything
  // pointing at it.
  next_ = prev_ = parent_ = first_daughter_ = last_daughter_ = nullptr;
  stream_ = nullptr;
}

void LinguisticItem::set_next(LinguisticItem* item) {
  // A self link would make every walk along next() or prev() loop forever on this item.
  if (item == this) {
    LYRRA_LOG_ERROR("An item's next cannot be itself");
    item = nullptr;
  }
  next_ = item;
}

void LinguisticItem::set_prev(LinguisticItem* item) {
  if (item == this) {
    LYRRA_LOG_ERROR("An item's prev cannot be itself");
    item = nullptr;
  }
  prev_ = item;
}

bool LinguisticItem::AppendSibling(LinguisticItem* other) {
  if (other == this) {
    LogError("Cannot be your own sibling");
    return false;
  }
  // The cost is the distance to the end of the chain; called on a stream's tail it takes no steps.
  LinguisticItem* last = this;
  while (last->next_ != nullptr) last = last->next_;
  // Only other's own links and last's next change; other's old neighbours are not updated.
  // Example: with a<->b, a.AppendSibling(c) walks to b and links b<->c.
  other->set_next(nullptr);
  other->set_prev(last);
  last->set_next(other);
  return true;
}

bool LinguisticItem::SetFirstDaughter(LinguisticItem* daughter) {
  if (daughter == this) {
    LYRRA_LOG_ERROR("Cannot be your own daughter");
    return false;
  }
  if (daughter != nullptr) daughter->parent_ = this;
  first_daughter_ = daughter;
  // An existing last daughter is kept. With range d0..d2, SetFirstDaughter(d1) leaves the range
  // d1..d2.
  if (last_daughter_ == nullptr) last_daughter_ = daughter;
  return true;
}

bool LinguisticItem::SetLastDaughter(LinguisticItem* daughter) {
  if (daughter == this) {
    LYRRA_LOG_ERROR("Cannot be your own daughter");
    return false;
  }
  if (daughter == nullptr) {
    last_daughter_ = nullptr;
    return true;
  }
  if (first_daughter_ == nullptr) {
    daughter->parent_ = this;
    first_daughter_ = last_daughter_ = daughter;
    return true;
  }
  // Appending to a range: the range before it stands as it was built.
  if (last_daughter_ != nullptr && last_daughter_->next_ == daughter &&
      last_daughter_->parent_ == this) {
    // Only `daughter` is parented; the items before it are taken as already parented. This holds
    // when daughters are added one by one, each right after the last.
    daughter->parent_ = this;
    last_daughter_ = daughter;
    return true;
  }
  // When `daughter` is the first daughter nothing is walked and only last_daughter_ changes.
  if (daughter != first_daughter_) {
    // The search runs before any parent changes, so a daughter not found after the first one
    // leaves every link as it was.
    LinguisticItem* item = first_daughter_->next_;
    while (item != nullptr && item != daughter) item = item->next_;
    if (item == nullptr) {
      LYRRA_LOG_ERROR("Last daughter does not follow the first daughter");
      return false;
    }
    // Parents the items from first_daughter_->next_ through `daughter`; the first daughter got its
    // parent in SetFirstDaughter. Example: with first d0 and daughter d2, both d1 and d2 take this
    // item as parent.
    for (item = first_daughter_->next_;; item = item->next_) {
      item->parent_ = this;
      if (item == daughter) break;
    }
  }
  last_daughter_ = daughter;
  return true;
}

void LinguisticItem::ClearDaughters() {
  if (first_daughter_ != nullptr) first_daughter_->parent_ = nullptr;
  if (last_daughter_ != nullptr) last_daughter_->parent_ = nullptr;
  first_daughter_ = last_daughter_ = nullptr;
}

void LinguisticItem::UnlinkDaughters() {
  // Each daughter's Unlink first unlinks its own daughters, so the whole subtree below leaves its
  // streams.
  for (LinguisticItem* daughter : Daughters(this)) daughter->Unlink();
}

void LinguisticItem::Unlink() {
  // Runs first because the daughter links are nulled at the end of this method, after which the
  // subtree could not be reached.
  UnlinkDaughters();
  if (stream_ != nullptr) {
    // With a single item in the stream, head and tail both become null.
    if (stream_->head_ == this) stream_->head_ = next_;
    if (stream_->tail_ == this) stream_->tail_ = prev_;
  }
  if (prev_ != nullptr) prev_->set_next(next_);
  if (next_ != nullptr) next_->set_prev(prev_);
  // Only an end of the parent's range needs to move; an item strictly inside the range leaves the
  // parent untouched. Example: with range x..z, unlinking x makes y the first daughter; unlinking
  // an only daughter clears both ends.
  if (parent_ != nullptr) {
    if (parent_->first_daughter_ == this) {
      if (parent_->last_daughter_ == this) {
        parent_->first_daughter_ = parent_->last_daughter_ = nullptr;
      } else {
        parent_->first_daughter_ = next_;
      }
    } else if (parent_->last_daughter_ == this) {
      parent_->last_daughter_ = prev_;
    }
  }
  next_ = prev_ = parent_ = first_daughter_ = last_daughter_ = nullptr;
  stream_ = nullptr;
}

int LinguisticItem::Index(const LinguisticItem* item) {
  if (item == nullptr) return -1;
  int index = 0;
  // Counts prev links, so the cost grows with the position.
  for (const LinguisticItem* p = item->prev_; p != nullptr; p = p->prev_) {
    ++index;
  }
  return index;
}

void DeleteWithDaughters(LinguisticItem* phrase) {
  std::vector<LinguisticItem*> items;
  // Collected before Unlink, which nulls the daughter links this walk follows.
  CollectSubtree(phrase, &items);
  phrase->Unlink();
  for (LinguisticItem* item : items) delete item;
}

}  // namespace lyrra
}  // namespace speech
