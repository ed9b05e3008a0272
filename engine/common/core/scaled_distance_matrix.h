#ifndef ENGINE_COMMON_CORE_SCALED_DISTANCE_MATRIX_H_
#define ENGINE_COMMON_CORE_SCALED_DISTANCE_MATRIX_H_

#include <cstdint>
#include <memory>

namespace speech {
namespace lyrra {

class FileResource;

// Symmetric distances between n items, one byte per unordered pair: each
// distance times the scale, rounded half-down and clamped to 0..255.
//
// Pairs (i, j), i < j, are stored row by row: (0, 1), (0, 2), ...,
// (0, n - 1), (1, 2), ..., (n - 2, n - 1); (j, i) shares the byte of (i, j)
// and the diagonal is not stored.
//
// File form (little-endian): scale (float), n (uint32), n (n - 1) / 2 bytes,
// no padding. LoadMapped() uses the bytes where they lie in a memory
// resource, which must outlive the matrix.
class ScaledDistanceMatrix {
 public:
  ScaledDistanceMatrix() = default;
  ScaledDistanceMatrix(const ScaledDistanceMatrix&) = delete;
  ScaledDistanceMatrix& operator=(const ScaledDistanceMatrix&) = delete;

  // Owned zero bytes for the pairs of n items (at most 92682, so that the
  // byte count fits 32 bits).
  void Allocate(uint32_t items);

  // The stored byte for a distance.
  uint8_t Quantize(float value) const;
  // The distance as the matrix gives it back: Quantize(value) / scale.
  float QuantizedValue(float value) const;

  // Index of the byte of (i, j), i != j, both below item_count().
  uint32_t PairIndex(uint32_t i, uint32_t j) const;

  bool Save(FileResource* resource) const;
  // Fails unless the resource is a memory resource holding all the bytes.
  bool LoadMapped(FileResource* resource);

  float scale() const { return scale_; }
  void set_scale(float scale) { scale_ = scale; }
  uint32_t item_count() const { return item_count_; }
  uint32_t byte_count() const { return byte_count_; }
  bool owns() const { return owns_; }
  const uint8_t* bytes() const { return bytes_; }
  // Null unless the bytes are the matrix's own (after Allocate).
  uint8_t* mutable_bytes() { return owns_ ? storage_.get() : nullptr; }

 private:
  const uint8_t* bytes_ = nullptr;
  uint32_t item_count_ = 0;
  uint32_t byte_count_ = 0;
  bool owns_ = true;
  float scale_ = 0.0f;
  std::unique_ptr<uint8_t[]> storage_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_COMMON_CORE_SCALED_DISTANCE_MATRIX_H_
