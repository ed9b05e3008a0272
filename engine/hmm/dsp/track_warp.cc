#include "engine/hmm/dsp/track_warp.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

double Norm(const float* v, int n) {
  double sum = 0;
  for (int c = 0; c < n; ++c) sum += static_cast<double>(v[c]) * v[c];
  return std::sqrt(sum);
}

}  // namespace

double TrackWarp::Similarity(const float* a, const float* b, int n) {
  const double norms = Norm(a, n) * Norm(b, n);
  if (norms == 0) return 0;
  double sum = 0;
  for (int c = 0; c < n; ++c) sum += std::fabs(static_cast<double>(a[c]) * b[c]);
  return sum / norms;
}

void TrackWarp::Warp(const FrameMatrix& a, const FrameMatrix& b,
                     FrameMatrix* warped, std::vector<int>* map,
                     bool time_warping) {
  const int na = a.frames;
  const int nb = b.frames;
  map->assign(na, 0);
  if (!time_warping) {
    LYRRA_LOG_ERROR("Dynamic frequency warping not implemented");
    return;
  }
  const int channels = std::min(a.channels, b.channels);
  const int width = nb + 1;
  // Cost 1 - similarity, row and column 0 outside the tracks.
  std::vector<double> cost(static_cast<size_t>(na + 1) * width, 1.0);
  for (int i = 0; i < na; ++i) {
    for (int j = 0; j < nb; ++j) {
      cost[(i + 1) * width + j + 1] =
          1 - Similarity(a.frame(i), b.frame(j), channels);
    }
  }
  const double kFar = std::numeric_limits<double>::max();
  for (int j = 0; j <= nb; ++j) cost[j] = kFar;
  for (int i = 0; i <= na; ++i) cost[i * width] = kFar;
  cost[0] = 0;
  std::vector<unsigned> predecessor(static_cast<size_t>(na) * nb, 0);
  for (int i = 0; i < na; ++i) {
    for (int j = 0; j < nb; ++j) {
      const double candidates[3] = {cost[i * width + j],
                                    cost[i * width + j + 1],
                                    cost[(i + 1) * width + j]};
      unsigned best = 0;
      for (unsigned c = 1; c < 3; ++c) {
        if (candidates[c] < candidates[best]) best = c;
      }
      cost[(i + 1) * width + j + 1] += candidates[best];
      predecessor[i * nb + j] = best;
    }
  }
  std::vector<int> path_a;
  std::vector<int> path_b;
  int i = na - 1;
  int j = nb - 1;
  while (i > 0 && j > 0) {
    switch (predecessor[i * nb + j]) {
      case 0:
        --i;
        --j;
        break;
      case 1:
        --i;
        break;
      default:
        --j;
        break;
    }
    path_a.push_back(i);
    path_b.push_back(j);
  }
  std::reverse(path_a.begin(), path_a.end());
  std::reverse(path_b.begin(), path_b.end());

  *warped = FrameMatrix(na, a.channels);
  const int path_length = static_cast<int>(path_a.size());
  for (int f = 0; f < na; ++f) {
    int chosen = 0;  // a one-frame track has an empty path
    if (path_length > 0) {
      int k = static_cast<int>(
          std::lower_bound(path_a.begin(), path_a.end(), f) - path_a.begin());
      k = std::min(k, path_length - 1);
      chosen = path_b[k];
    }
    (*map)[f] = chosen;
    if (nb > 0) {
      std::copy(b.frame(chosen), b.frame(chosen) + channels, warped->frame(f));
    }
  }
}

bool TrackWarp::ApplyFrameMap(const std::vector<int>& map,
                              FrameMatrix* track) {
  FrameMatrix result(static_cast<int>(map.size()), track->channels);
  for (size_t k = 0; k < map.size(); ++k) {
    std::copy(track->frame(map[k]), track->frame(map[k]) + track->channels,
              result.frame(static_cast<int>(k)));
  }
  *track = std::move(result);
  return true;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
