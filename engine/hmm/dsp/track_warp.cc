/*
 * Aligns every frame of track a with a frame of track b by dynamic time warping and copies b's
 * values onto a's frames. AlignTracks runs the steps in order: ComputeSimilarity fills a grid with
 * one extra border row and column, and that grid becomes costs. AccumulateCost then sums the costs
 * in place and keeps each cell's best predecessor, and Backtrack turns those into a forward path
 * that is searched once per frame of a. ApplyFrameMap rebuilds a track from such a map on its own.
 */
#include "engine/hmm/dsp/track_warp.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

// The norm of every frame over its first `channels` channels.
std::vector<double> FrameNorms(const Track& track, int channels) {
  std::vector<double> norms(track.num_frames());
  for (int f = 0; f < track.num_frames(); ++f) {
    double sum = 0;
    for (int c = 0; c < channels; ++c) {
      const double v = track.value(f, c);
      sum += v * v;
    }
    norms[f] = std::sqrt(sum);
  }
  return norms;
}

}  // namespace

void TrackWarp::Warp(const Track& a, const Track& b, Track* warped,
                     std::vector<int>* map, bool time_warping) {
  // Sized before the mode check, so even a refused call leaves a's frame count of zeros.
  map->assign(a.num_frames(), 0);
  if (!time_warping) {
    LYRRA_LOG_ERROR("Dynamic frequency warping not implemented");
    return;
  }
  AlignTracks(a, b, warped, map);
}

void TrackWarp::Warp(const Track& a, const Track& b, Track* warped,
                     bool time_warping) {
  std::vector<int> map;
  Warp(a, b, warped, &map, time_warping);
}

void TrackWarp::AlignTracks(const Track& a, const Track& b, Track* warped,
                            std::vector<int>* map) {
  const int na = a.num_frames();
  const int nb = b.num_frames();
  const int channels = std::min(a.num_channels(), b.num_channels());
  std::vector<double> cost = ComputeSimilarity(a, b, channels);
  // Each similarity is at most 1, since the absolute products sum to no more than the norm
  // product, so costs lie in [0, 1].
  for (double& c : cost) c = 1 - c;
  const Path path = Backtrack(na, nb, AccumulateCost(na, nb, &cost));

  warped->Resize(na, a.num_channels());
  const int length = static_cast<int>(path.first.size());
  for (int i = 0; i < na; ++i) {
    int j = 0;  // a single-frame track has an empty path
    if (length > 0) {
      // path.first never decreases, so lower_bound finds the first pair at or after frame i. For 8
      // identical frames the path is (0,0)..(6,6); frame 7 gets k = 7, which is clamped to 6, so
      // it takes b's frame 6.
      const int k = static_cast<int>(
          std::lower_bound(path.first.begin(), path.first.end(), i) -
          path.first.begin());
      j = path.second[std::min(k, length - 1)];
    }
    (*map)[i] = j;
    // Without frames in b the map stays 0 and the values stay as Resize left them.
    if (nb == 0) continue;
    for (int c = 0; c < channels; ++c) warped->value(i, c) = b.value(j, c);
  }
}

std::vector<double> TrackWarp::ComputeSimilarity(const Track& a,
                                                 const Track& b,
                                                 int channels) {
  const int na = a.num_frames();
  const int nb = b.num_frames();
  const std::vector<double> norms_a = FrameNorms(a, channels);
  const std::vector<double> norms_b = FrameNorms(b, channels);
  const size_t width = static_cast<size_t>(nb) + 1;
  std::vector<double> similarity((static_cast<size_t>(na) + 1) * width, 0.0);
  for (int i = 0; i < na; ++i) {
    for (int j = 0; j < nb; ++j) {
      const double norms = norms_a[i] * norms_b[j];
      if (norms == 0) continue;  // a frame of zeros matches nothing
      double sum = 0;
      for (int c = 0; c < channels; ++c) {
        sum += std::fabs(static_cast<double>(a.value(i, c)) * b.value(j, c));
      }
      similarity[(i + 1) * width + j + 1] = sum / norms;
    }
  }
  return similarity;
}

std::vector<unsigned> TrackWarp::AccumulateCost(int na, int nb,
                                                std::vector<double>* cost) {
  const size_t width = static_cast<size_t>(nb) + 1;
  std::vector<double>& c = *cost;
  const double kFar = std::numeric_limits<double>::max();
  // A huge border with a zero corner makes every path start at pair (0, 0). Each inner cell has a
  // finite neighbour, so the border value is never added.
  for (size_t j = 0; j < width; ++j) c[j] = kFar;
  for (int i = 0; i <= na; ++i) c[i * width] = kFar;
  c[0] = 0;
  std::vector<unsigned> predecessors(static_cast<size_t>(na) * nb, 0);
  for (int i = 0; i < na; ++i) {
    for (int j = 0; j < nb; ++j) {
      // Index 0 is pair (i-1, j-1), 1 is (i-1, j), 2 is (i, j-1). The strict < below lets the
      // lowest index win ties, the diagonal first.
      const double candidates[3] = {c[i * width + j], c[i * width + j + 1],
                                    c[(i + 1) * width + j]};
      unsigned best = 0;
      for (unsigned k = 1; k < 3; ++k) {
        if (candidates[k] < candidates[best]) best = k;
      }
      c[(i + 1) * width + j + 1] += candidates[best];
      predecessors[static_cast<size_t>(i) * nb + j] = best;
    }
  }
  return predecessors;
}

TrackWarp::Path TrackWarp::Backtrack(
    int na, int nb, const std::vector<unsigned>& predecessors) {
  Path path;
  int i = na - 1;
  int j = nb - 1;
  // Each pair is recorded after its step, so the end pair never is. The walk stops on the first
  // pair with a 0 index, once that pair is recorded.
  while (i > 0 && j > 0) {
    switch (predecessors[static_cast<size_t>(i) * nb + j]) {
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
    path.first.push_back(i);
    path.second.push_back(j);
  }
  std::reverse(path.first.begin(), path.first.end());
  std::reverse(path.second.begin(), path.second.end());
  return path;
}

bool TrackWarp::ApplyFrameMap(const std::vector<int>& map, Track* track) {
  Track result;
  result.Resize(static_cast<int>(map.size()), track->num_channels());
  result.set_voicing_enabled(track->voicing_enabled());
  for (size_t k = 0; k < map.size(); ++k) {
    const int from = map[k];
    const int to = static_cast<int>(k);
    for (int c = 0; c < track->num_channels(); ++c) {
      result.value(to, c) = track->value(from, c);
    }
    result.time(to) = track->time(from);
    if (track->voicing_enabled()) result.voicing(to) = track->voiced(from);
  }
  track->CopyFrom(result);
  return true;
}

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
