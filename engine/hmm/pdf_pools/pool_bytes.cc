#include "engine/hmm/pdf_pools/pool_bytes.h"

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace hmm {

bool FitsInResource(FileResource* resource, uint64_t count,
                    uint64_t record_size, const char* what) {
  const uint64_t left = BytesLeft(resource);
  // Divides rather than multiplies so that no product overflows.
  if (count != 0 && record_size != 0 && record_size > left / count) {
    LYRRA_LOG_ERROR("%s: %llu records of %llu bytes, only %llu bytes left",
                    what, static_cast<unsigned long long>(count),
                    static_cast<unsigned long long>(record_size),
                    static_cast<unsigned long long>(left));
    return false;
  }
  return true;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
