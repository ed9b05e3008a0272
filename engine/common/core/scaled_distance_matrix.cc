/*
 * Implements ScaledDistanceMatrix. Allocate sizes and zeroes owned bytes for n (n - 1) / 2 pairs,
 * Quantize turns a distance into its stored byte, and PairIndex maps an unordered pair to its
 * byte. Save writes the scale, the count and the bytes. LoadMapped reads the same header and then
 * points bytes_ into the memory resource instead of copying. It changes no field until every check
 * and the seek have passed, so a failed load leaves the matrix as it was.
 */
#include "engine/common/core/scaled_distance_matrix.h"

#include <cmath>

#include "engine/common/core/file_resource.h"
#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace {

// Computed in 64 bits, so even 0xFFFFFFFF items do not overflow: 0xFFFFFFFF * 0xFFFFFFFE / 2 =
// 9223372030412324865. As a smaller example, 4 items give 6 pairs.
uint64_t PairCount(uint64_t items) {
  return items < 2 ? 0 : items * (items - 1) / 2;
}

}  // namespace

void ScaledDistanceMatrix::Allocate(uint32_t items) {
  item_count_ = items;
  byte_count_ = static_cast<uint32_t>(PairCount(items));
  // The trailing () value-initializes every byte to zero.
  storage_.reset(new uint8_t[byte_count_]());
  bytes_ = storage_.get();
  owns_ = true;
}

uint8_t ScaledDistanceMatrix::Quantize(float value) const {
  // With a scale, the rounding happens here. At scale 10, 1.25 gives floor(12.5 + 0.499) = 12 and
  // 1.2501 gives 13. With scale 0 the value passes on unrounded.
  const double q = scale_ != 0.0f
                       ? std::floor(double{value} * double{scale_} + 0.499)
                       : double{value};
  if (!(q >= 0)) return 0;  // also NaN
  if (q > 255) return 255;
  // A scaled q is already whole, so this floor keeps it. Only the unscaled path rounds here, for
  // example 3.7 to 4.
  return static_cast<uint8_t>(std::floor(q + 0.499));
}

float ScaledDistanceMatrix::QuantizedValue(float value) const {
  // For example, 1.25 at scale 10 quantizes to 12 and gives back 12 / 10 = 1.2.
  return Quantize(value) / scale_;
}

// Row i starts after rows of lengths n - 1, n - 2, ..., whose sum is i (2n - i - 1) / 2, and j - i
// - 1 is the offset inside the row. For n = 4, (1, 2) gives 1 * 6 / 2 + 0 = 3.
uint32_t ScaledDistanceMatrix::PairIndex(uint32_t i, uint32_t j) const {
  if (i > j) std::swap(i, j);
  const uint64_t n = item_count_;
  return static_cast<uint32_t>(i * (2 * n - i - 1) / 2 + (j - i - 1));
}

bool ScaledDistanceMatrix::Save(FileResource* resource) const {
  // Scale and count go out as their raw 4 bytes. The byte write is skipped when there are no
  // pairs, so 0 or 1 items give an 8-byte file.
  return resource->Write(&scale_, 4, 1) == 1 &&
         resource->Write(&item_count_, 4, 1) == 1 &&
         (byte_count_ == 0 ||
          resource->Write(bytes_, 1, byte_count_) == byte_count_);
}

bool ScaledDistanceMatrix::LoadMapped(FileResource* resource) {
  float scale = 0.0f;
  uint32_t items = 0;
  if (ReadValues32(resource, &scale, 1, false) != 1 ||
      ReadValues32(resource, &items, 1, false) != 1) {
    return false;
  }
  // This is checked only after the 8 header bytes have been read, so the position has already
  // moved when it fails.
  if (!resource->IsMemoryResource()) {
    LYRRA_LOG_ERROR("Distance matrix must be read from memory, %s is not",
                    resource->GetName().c_str());
    return false;
  }
  const uint64_t bytes = PairCount(items);
  const int64_t left = resource->Size() - resource->Tell();
  // left is what follows the header. The UINT32_MAX test keeps byte_count_ representable in 32
  // bits.
  if (bytes > UINT32_MAX || bytes > static_cast<uint64_t>(left)) {
    LYRRA_LOG_ERROR(
        "Distance matrix of %u items needs %llu bytes, %lld are "
        "left",
        items, static_cast<unsigned long long>(bytes),
        static_cast<long long>(left));
    return false;
  }
  // Data() gives the bytes at the current position, so it must be taken before the seek moves past
  // the pairs.
  const uint8_t* data = reinterpret_cast<const uint8_t*>(resource->Data());
  if (!resource->Seek(1, bytes)) return false;
  // Only after every check has passed is owned storage freed and the matrix switched to borrowed
  // bytes.
  storage_.reset();
  owns_ = false;
  scale_ = scale;
  item_count_ = items;
  byte_count_ = static_cast<uint32_t>(bytes);
  bytes_ = data;
  return true;
}

}  // namespace lyrra
}  // namespace speech
