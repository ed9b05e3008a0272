/*
 * Keeps a bit grid's dimensions beside a BitVector, and on loading accepts the stored dimensions
 * only when the stored vector holds enough bits for them.
 */
#include "engine/common/core/bit_matrix.h"

#include "engine/common/core/file_resource.h"
#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {

void BitMatrix::Resize(uint32_t rows, uint32_t columns) {
  // Clearing first makes every bit false; Resize alone would keep the old bits that still fit.
  bits_.Clear();
  bits_.Resize(rows * columns, false);
  rows_ = rows;
  columns_ = columns;
}

bool BitMatrix::Save(FileResource* resource) const {
  return resource->Write(&rows_, 4, 1) == 1 &&
         resource->Write(&columns_, 4, 1) == 1 && bits_.Save(resource);
}

bool BitMatrix::Load(FileResource* resource) {
  // Dimensions become 0 x 0 before reading, so a failed load leaves an empty grid.
  rows_ = 0;
  columns_ = 0;
  uint32_t rows = 0;
  uint32_t columns = 0;
  if (ReadValues32(resource, &rows, 1, false) != 1 ||
      ReadValues32(resource, &columns, 1, false) != 1 ||
      !bits_.Load(resource)) {
    return false;
  }
  // The product is taken in 64 bits so that it cannot wrap.
  if (uint64_t{rows} * columns > bits_.size()) {
    LYRRA_LOG_ERROR("Bit matrix of %u x %u needs more than its %u bits", rows,
                    columns, bits_.size());
    bits_.Clear();
    return false;
  }
  rows_ = rows;
  columns_ = columns;
  return true;
}

}  // namespace lyrra
}  // namespace speech
