// LinguisticUtterance::Validate: the link checks of the utterance's streams.

#include <string>

#include "engine/common/core/logger.h"
#include "engine/ling_arch/item_features.h"
#include "engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace lyrra {
namespace {

// "(name: <name>)" for an item with a "name", else empty.
std::string Label(const LinguisticItem* item) {
  // The name is looked up in the feature map directly, so an item without a "name" just gets no
  // label.
  const TreeMap::FeatureMap& features = item->features().features();
  const auto it = features.find("name");
  if (it == features.end()) return "";
  const Val* name = it->second;
  return "(name: " + TextOf(*name) + ")";
}

// Null is written as "NULL" so that error messages can show a missing daughter.
std::string TextOrNull(const LinguisticItem* item) {
  return item == nullptr ? "NULL" : item->features().ToString();
}

}  // namespace

bool LinguisticUtterance::Validate() const {
  // Streams are checked in this order, and the first failing stream ends the check with an error
  // naming it.
  const struct {
    const char* name;
    const LinguisticStream* stream;
  } streams[] = {{"phrase", &phrase_},
                 {"word", &word_},
                 {"syllable", &syllable_},
                 {"phoneme", &phoneme_},
                 {"specification", &specification_}};
  for (const auto& entry : streams) {
    LYRRA_LOG_DEBUG("Validating %s stream", entry.name);
    if (!ValidateStream(entry.stream)) {
      LYRRA_LOG_ERROR("Failed to validate %s stream", entry.name);
      return false;
    }
  }
  return true;
}

bool LinguisticUtterance::ValidateStream(const LinguisticStream* stream) const {
  // A missing or empty stream counts as valid.
  if (stream == nullptr || stream->head() == nullptr) {
    LYRRA_LOG_DEBUG("Empty stream");
    return true;
  }
  const LinguisticItem* head = stream->head();
  const LinguisticItem* tail = stream->tail();
  // The head must not link backwards and the tail must not link forwards, or the stream would run
  // into other items.
  if (head->prev() != nullptr) {
    LYRRA_LOG_ERROR("Previous from head is not empty");
    return false;
  }
  if (tail == nullptr || tail->next() != nullptr) {
    LYRRA_LOG_ERROR("Next from tail is not empty");
    return false;
  }
  // Where the boundary items have parents, the head must open its parent's daughter range and the
  // tail must close it.
  if (head->parent() != nullptr && head->parent()->first_daughter() != head) {
    LYRRA_LOG_ERROR(
        "stream->head()->parent()->first_daughter() != stream->head()");
    return false;
  }
  if (tail->parent() != nullptr && tail->parent()->last_daughter() != tail) {
    LYRRA_LOG_ERROR(
        "stream->tail()->parent()->last_daughter() != stream->tail()");
    return false;
  }
  // id is the item's position from 0, used only in the messages.
  int id = 0;
  for (const LinguisticItem* x = head; x != nullptr; x = x->next(), ++id) {
    const LinguisticItem* next = x->next();
    const LinguisticItem* prev = x->prev();
    const LinguisticItem* first = x->first_daughter();
    const LinguisticItem* last = x->last_daughter();
    const std::string label = Label(x);
    if (next != nullptr && next->prev() != x) {
      LYRRA_LOG_ERROR("(id: %d) next()->prev() is wrong %s", id, label.c_str());
      return false;
    }
    // Daughter ranges of neighbouring items must join. For example, if phrase 0's words end with
    // b, b's next must be the first word of phrase 1.
    if (last != nullptr && next != nullptr &&
        last->next() != next->first_daughter()) {
      LYRRA_LOG_ERROR(
          "(id: %d, %s) last_daughter()->next() is wrong. Got '%s', expected "
          "'%s'",
          id, label.c_str(), TextOrNull(last->next()).c_str(),
          TextOrNull(next->first_daughter()).c_str());
      return false;
    }
    // Within a stream, a parentless item may not be followed by an item with a parent. The check
    // at the prev step catches the same break from the other side.
    if (next != nullptr && x->parent() == nullptr && next->parent() != nullptr) {
      LYRRA_LOG_ERROR("(id: %d) parent() is wrong %s", id, label.c_str());
      return false;
    }
    if (prev != nullptr && prev->next() != x) {
      LYRRA_LOG_ERROR("(id: %d) prev()->next() is wrong %s", id, label.c_str());
      return false;
    }
    // This is the mirror of the range check above: the first daughter must link back to the
    // previous item's last daughter.
    if (first != nullptr && prev != nullptr &&
        first->prev() != prev->last_daughter()) {
      LYRRA_LOG_ERROR("(id: %d) first_daughter()->prev() is wrong %s", id,
                      label.c_str());
      return false;
    }
    if (prev != nullptr && x->parent() == nullptr && prev->parent() != nullptr) {
      LYRRA_LOG_ERROR("(id: %d) parent() is wrong %s", id, label.c_str());
      return false;
    }
    // Both ends of the daughter range must name this item as their parent. The last daughter is
    // checked before the first.
    if (last != nullptr && last->parent() != x) {
      LYRRA_LOG_ERROR("(id: %d) last_daughter()->parent() is wrong %s", id,
                      label.c_str());
      return false;
    }
    if (first != nullptr && first->parent() != x) {
      LYRRA_LOG_ERROR("(id: %d) first_daughter()->parent() is wrong %s", id,
                      label.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
