#ifndef ENGINE_COMMON_CORE_BIT_MATRIX_H_
#define ENGINE_COMMON_CORE_BIT_MATRIX_H_

#include <cstdint>

#include "engine/common/core/bit_vector.h"

namespace speech {
namespace lyrra {

class FileResource;

// A rows x columns grid of bits over one BitVector, row after row.
// File form: rows (uint32), columns (uint32), then the BitVector form.
class BitMatrix {
 public:
  BitMatrix() = default;

  // All bits clear, at the new dimensions.
  void Resize(uint32_t rows, uint32_t columns);

  // Sets bit (r, c); past the bits the process ends.
  void SetBit(uint32_t r, uint32_t c) { bits_.Set(r * columns_ + c); }
  // No range check.
  void ClearBit(uint32_t r, uint32_t c) {
    BitVector::Reference(r * columns_ + c, &bits_) = false;
  }
  bool GetBit(uint32_t r, uint32_t c) const {
    return bits_.Get(r * columns_ + c);
  }

  uint32_t rows() const { return rows_; }
  uint32_t columns() const { return columns_; }

  bool Save(FileResource* resource) const;
  // Fails when the stored grid needs more bits than the stored vector has.
  bool Load(FileResource* resource);

 private:
  BitVector bits_;
  uint32_t rows_ = 0;
  uint32_t columns_ = 0;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_BIT_MATRIX_H_
