// Global-variance model of one stream: mean and variance of the
// utterance-level variance of each static coefficient.
//
// Stored form (little-endian, no padding): dimension (int32), the means,
// then the variances, each dimension float64 values; 4 + 16 * dimension
// bytes.

#ifndef ENGINE_HMM_CORE_GV_MODEL_H_
#define ENGINE_HMM_CORE_GV_MODEL_H_

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/common/core/file_resource.h"

namespace speech {
namespace lyrra {
namespace hmm {

class GvModel {
 public:
  // Dimensions this large cannot be loaded.
  static constexpr int kMaxDimension = 65535;

  GvModel() = default;
  // `dimension` zero means and variances, owned.
  explicit GvModel(int dimension);
  GvModel(const GvModel&) = delete;
  GvModel& operator=(const GvModel&) = delete;

  // Copies the stored form into arrays of its own. False, logging nothing,
  // when the dimension is negative or above kMaxDimension or the bytes left
  // do not hold the coefficients.
  bool Load(FileResource* resource);
  // The same checks, then points the arrays into the resource's data, which
  // must be a memory resource and outlive the model.
  bool LoadMapped(FileResource* resource);
  // Logs "Failed to write dimension", "... mean" or "... variance".
  bool Save(FileResource* resource) const;

  // True for equal dimensions and every coefficient within `tolerance`
  // (inclusive); logs each differing coefficient at debug level.
  static bool Compare(const GvModel& a, const GvModel& b, float tolerance);

  int dimension() const { return dimension_; }
  bool owns_data() const { return mapped_ == nullptr; }
  // Coefficient i (0 <= i < dimension). Mapped data need not be aligned,
  // so the values are copied out.
  double mean(int i) const { return Value(0, i); }
  double variance(int i) const { return Value(dimension_, i); }
  void set_mean(int i, double value) { owned_[i] = value; }
  void set_variance(int i, double value) { owned_[dimension_ + i] = value; }

 private:
  // Reads and checks the dimension against the bytes left.
  bool ReadDimension(FileResource* resource, int32_t* dimension);
  double Value(int offset, int i) const {
    if (mapped_ == nullptr) return owned_[offset + i];
    double value;
    memcpy(&value, mapped_ + 8 * (offset + i), sizeof(value));
    return value;
  }

  int dimension_ = 0;
  // Means then variances, when owned.
  std::vector<double> owned_;
  // The stored coefficients in a memory resource, when mapped.
  const char* mapped_ = nullptr;
};

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_CORE_GV_MODEL_H_
