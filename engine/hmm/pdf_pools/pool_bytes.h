// Size checks shared by the pool loaders: a count read from a file is
// compared with the bytes the resource still holds before anything is
// allocated for it.
#ifndef ENGINE_HMM_PDF_POOLS_POOL_BYTES_H_
#define ENGINE_HMM_PDF_POOLS_POOL_BYTES_H_

#include <cstdint>

#include "engine/common/core/file_resource.h"

namespace speech {
namespace lyrra {
namespace hmm {

// Bytes between the resource's position and its end (0 when past it).
inline uint64_t BytesLeft(FileResource* resource) {
  const int64_t left = resource->Size() - resource->Tell();
  return left > 0 ? static_cast<uint64_t>(left) : 0;
}

// True when `count` records of `record_size` bytes fit in the bytes left;
// logs one error naming `what` otherwise.
bool FitsInResource(FileResource* resource, uint64_t count,
                    uint64_t record_size, const char* what);

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_PDF_POOLS_POOL_BYTES_H_
