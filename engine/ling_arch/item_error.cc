/*
 * Writes the caller's message and the item's whole feature map, rendered as text, into one
 * error-level log entry.
 */
#include "engine/ling_arch/item_error.h"

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {

void LogItemError(const std::string& message, const LinguisticItem* item) {
  const std::string dump =
      item == nullptr ? "NULL" : item->features().ToString();
  LYRRA_LOG_ERROR("%s Item dump: %s", message.c_str(), dump.c_str());
}

}  // namespace lyrra
}  // namespace speech
