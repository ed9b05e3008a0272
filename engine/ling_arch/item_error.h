// The shared error report of the feature functions for an item that lacks
// a feature they need.

#ifndef ENGINE_LING_ARCH_ITEM_ERROR_H_
#define ENGINE_LING_ARCH_ITEM_ERROR_H_

#include <string>

#include "engine/ling_arch/linguistic_item.h"

namespace speech {
namespace lyrra {

// Logs "<message> Item dump: <the item's features>" at error level ("NULL"
// for a null item).
void LogItemError(const std::string& message, const LinguisticItem* item);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_LING_ARCH_ITEM_ERROR_H_
