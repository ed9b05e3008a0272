/*
 * Holds a model's means and variances either in its own vector (Load, the sized constructor, the
 * setters) or as a pointer into a memory resource (LoadMapped). A null mapped_ selects the owned
 * case. Both loaders share ReadDimension, which bounds the dimension and checks the bytes left
 * before anything is read or mapped. Save and Compare go through mean() and variance(), so they
 * work with either storage.
 */
#include "engine/hmm/core/gv_model.h"

#include <cmath>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace hmm {

GvModel::GvModel(int dimension)
    : dimension_(dimension), owned_(2 * static_cast<size_t>(dimension)) {}

bool GvModel::ReadDimension(FileResource* resource, int32_t* dimension) {
  if (ReadValues32(resource, dimension, 1, false) != 1) return false;
  if (*dimension < 0 || *dimension > kMaxDimension) return false;
  // The product is taken in int64, so it cannot overflow. Dimension 3 needs 48 bytes after the
  // count, and bytes beyond that are allowed.
  return resource->Size() - resource->Tell() >= 16 * int64_t{*dimension};
}

bool GvModel::Load(FileResource* resource) {
  int32_t dimension;
  if (!ReadDimension(resource, &dimension)) return false;
  std::vector<double> values(2 * static_cast<size_t>(dimension));
  // Values land in a local vector and are swapped in only after a full read, so a short read
  // leaves the model as it was.
  if (ReadValues64(resource, values.data(), values.size(), false) !=
      static_cast<int64_t>(values.size())) {
    return false;
  }
  owned_.swap(values);
  // Clearing mapped_ switches the accessors to owned_.
  mapped_ = nullptr;
  dimension_ = dimension;
  return true;
}

bool GvModel::LoadMapped(FileResource* resource) {
  if (!resource->IsMemoryResource()) return false;
  int32_t dimension;
  if (!ReadDimension(resource, &dimension)) return false;
  const char* data = resource->Data();
  // Checked above: the coefficients lie inside the resource.
  if (!resource->Seek(1, 16 * int64_t{dimension})) return false;
  owned_.clear();
  mapped_ = data;
  dimension_ = dimension;
  return true;
}

bool GvModel::Save(FileResource* resource) const {
  const int32_t dimension = dimension_;
  if (resource->Write(&dimension, 4, 1) != 1) {
    LYRRA_LOG_ERROR("Failed to write dimension");
    return false;
  }
  // Copying through mean() and variance() makes a mapped model save the same bytes as an owned
  // one.
  std::vector<double> means(dimension_), variances(dimension_);
  for (int i = 0; i < dimension_; ++i) {
    means[i] = mean(i);
    variances[i] = variance(i);
  }
  // With dimension 0, only the four dimension bytes go out, as the stored-form test expects.
  if (dimension_ > 0 &&
      resource->Write(means.data(), 8, dimension_) != dimension_) {
    LYRRA_LOG_ERROR("Failed to write mean");
    return false;
  }
  if (dimension_ > 0 &&
      resource->Write(variances.data(), 8, dimension_) != dimension_) {
    LYRRA_LOG_ERROR("Failed to write variance");
    return false;
  }
  return true;
}

bool GvModel::Compare(const GvModel& a, const GvModel& b, float tolerance) {
  if (a.dimension_ != b.dimension_) return false;
  bool equal = true;
  // The loop does not stop at the first difference, so every differing mean and variance is
  // logged.
  for (int i = 0; i < a.dimension_; ++i) {
    if (std::fabs(a.mean(i) - b.mean(i)) > tolerance) {
      LYRRA_LOG_DEBUG("Mean coeff %d differs, %f vs %f", i, a.mean(i),
                      b.mean(i));
      equal = false;
    }
    if (std::fabs(a.variance(i) - b.variance(i)) > tolerance) {
      LYRRA_LOG_DEBUG("Variance coeff %d differs, %f vs %f", i,
                      a.variance(i), b.variance(i));
      equal = false;
    }
  }
  return equal;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
