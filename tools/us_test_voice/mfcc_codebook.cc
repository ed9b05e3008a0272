/*
 * Computes MFCC frames from the synthetic recordings and clusters the frames taken from each
 * phone's middle into a small codebook. MfccAt windows a frame, takes its power spectrum by FFT,
 * sums it into triangular mel bands, logs the band energies and applies a DCT. PhoneMiddleFrames
 * calls MfccAt once per label. MakeMfccCodebook seeds its entries by farthest-point selection and
 * then refines them over a fixed number of k-means rounds.
 */
#include "tools/us_test_voice/mfcc_codebook.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <utility>

namespace speech {
namespace lyrra {
namespace us_test_voice {
namespace {

constexpr double kFrameSeconds = 0.025;
constexpr int kMelBands = 26;
constexpr double kLogFloor = -4;
constexpr int kKMeansRounds = 20;

double HzToMel(double hz) { return 2595 * std::log10(1 + hz / 700); }
double MelToHz(double mel) { return 700 * (std::pow(10, mel / 2595) - 1); }

// |DFT|^2 of `frame` (a power of two long) at bins 0 .. size / 2, by an
// in-place radix-2 FFT.
std::vector<double> PowerSpectrum(const std::vector<double>& frame) {
  const int size = static_cast<int>(frame.size());
  std::vector<std::complex<double>> x(frame.begin(), frame.end());
  // This is the bit-reversal permutation: j tracks i's bit-reversed index by carrying from the top
  // bit down, and each pair is swapped only once, when i < j. With size 8, for example, i = 1
  // pairs with j = 4 and i = 3 pairs with j = 6.
  for (int i = 1, j = 0; i < size; ++i) {
    int bit = size >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  // Each butterfly stage doubles the transform length, and w steps through the length-th roots of
  // unity e^(-2πik/length).
  for (int length = 2; length <= size; length *= 2) {
    const std::complex<double> step = std::polar(1.0, -2 * M_PI / length);
    for (int start = 0; start < size; start += length) {
      std::complex<double> w = 1;
      for (int k = 0; k < length / 2; ++k, w *= step) {
        const std::complex<double> odd = w * x[start + k + length / 2];
        x[start + k + length / 2] = x[start + k] - odd;
        x[start + k] += odd;
      }
    }
  }
  std::vector<double> power(size / 2 + 1);
  for (int bin = 0; bin <= size / 2; ++bin) power[bin] = std::norm(x[bin]);
  return power;
}

// Log energies of the triangular mel bands between 0 Hz and Nyquist.
std::vector<double> MelLogEnergies(const std::vector<double>& power,
                                   int sample_rate) {
  // The FFT size is recovered from the bin count, so 257 bins mean 512 points.
  const int size = 2 * (static_cast<int>(power.size()) - 1);
  const double top = HzToMel(sample_rate / 2.0);
  std::vector<double> edges(kMelBands + 2);  // in bins
  for (int m = 0; m < kMelBands + 2; ++m) {
    // Band edges are spaced evenly in mel from 0 Hz to Nyquist and converted to fractional bin
    // positions. Band m rises from edges[m] to edges[m+1] and falls back to zero at edges[m+2].
    edges[m] = MelToHz(top * m / (kMelBands + 1)) * size / sample_rate;
  }
  std::vector<double> energies(kMelBands);
  for (int m = 0; m < kMelBands; ++m) {
    double energy = 0;
    for (size_t bin = 0; bin < power.size(); ++bin) {
      const double b = static_cast<double>(bin);
      double weight = 0;
      if (b > edges[m] && b <= edges[m + 1]) {
        weight = (b - edges[m]) / (edges[m + 1] - edges[m]);
      } else if (b > edges[m + 1] && b < edges[m + 2]) {
        weight = (edges[m + 2] - b) / (edges[m + 2] - edges[m + 1]);
      }
      energy += weight * power[bin];
    }
    // A band with zero energy gives log10(0) = -inf, which the floor turns into -4.
    energies[m] = std::max(kLogFloor, std::log10(energy));
  }
  return energies;
}

double SquaredDistance(const MfccFrame& a, const MfccFrame& b) {
  double sum = 0;
  for (int k = 0; k < kMfccOrder; ++k) sum += (a[k] - b[k]) * (a[k] - b[k]);
  return sum;
}

}  // namespace

MfccFrame MfccAt(const Recording& recording, int centre) {
  const int length =
      static_cast<int>(std::lround(kFrameSeconds * recording.sample_rate));
  int size = 1;
  while (size < length) size *= 2;
  std::vector<double> frame(size, 0.0);
  const int n = static_cast<int>(recording.samples.size());
  for (int t = 0; t < length; ++t) {
    const int sample = centre - length / 2 + t;
    if (sample < 0 || sample >= n) continue;
    // The Hamming window spans the frame's length, not the padded size.
    const double window = 0.54 - 0.46 * std::cos(2 * M_PI * t / (length - 1));
    frame[t] = window * recording.samples[sample] / 32768.0;
  }
  const std::vector<double> bands =
      MelLogEnergies(PowerSpectrum(frame), recording.sample_rate);
  MfccFrame mfcc(kMfccOrder);
  for (int k = 0; k < kMfccOrder; ++k) {
    double sum = 0;
    for (int m = 0; m < kMelBands; ++m) {
      sum += bands[m] * std::cos(M_PI * k * (m + 0.5) / kMelBands);
    }
    // Orthonormal scaling uses sqrt(1/26) for k = 0 and sqrt(2/26) otherwise, so silence, with
    // every band at -4, gives c0 = -4·sqrt(26).
    const double norm = std::sqrt((k == 0 ? 1.0 : 2.0) / kMelBands);
    mfcc[k] = static_cast<float>(norm * sum);
  }
  return mfcc;
}

std::vector<MfccFrame> PhoneMiddleFrames(
    const std::vector<Recording>& recordings) {
  std::vector<MfccFrame> frames;
  for (const Recording& recording : recordings) {
    int start = 0;
    for (const PhoneLabel& label : recording.labels) {
      // Each label's end is exclusive and the next phone starts there, so the midpoint falls
      // inside the phone.
      frames.push_back(MfccAt(recording, (start + label.end) / 2));
      start = label.end;
    }
  }
  return frames;
}

std::vector<MfccFrame> MakeMfccCodebook() {
  const std::vector<MfccFrame> frames =
      PhoneMiddleFrames(MakeRecordings(16000));
  // Farthest-point start: many frames (the silences) are equal.
  std::vector<MfccFrame> codebook = {frames[0]};
  // nearest holds each frame's squared distance to its closest chosen entry. Frames already chosen
  // sit at 0, so they are not picked again while any other frame is farther.
  std::vector<double> nearest(frames.size());
  for (size_t f = 0; f < frames.size(); ++f) {
    nearest[f] = SquaredDistance(frames[f], codebook[0]);
  }
  while (static_cast<int>(codebook.size()) < kCodebookSize) {
    size_t farthest = 0;
    for (size_t f = 1; f < frames.size(); ++f) {
      // Ties go to the lowest index because the comparison is strict.
      if (nearest[f] > nearest[farthest]) farthest = f;
    }
    codebook.push_back(frames[farthest]);
    for (size_t f = 0; f < frames.size(); ++f) {
      nearest[f] =
          std::min(nearest[f], SquaredDistance(frames[f], codebook.back()));
    }
  }
  for (int round = 0; round < kKMeansRounds; ++round) {
    std::vector<std::vector<double>> sums(kCodebookSize,
                                          std::vector<double>(kMfccOrder));
    std::vector<int> counts(kCodebookSize);
    // Assignment step: each frame joins its nearest entry, with ties going to the lower index.
    for (const MfccFrame& frame : frames) {
      int nearest = 0;
      for (int e = 1; e < kCodebookSize; ++e) {
        if (SquaredDistance(frame, codebook[e]) <
            SquaredDistance(frame, codebook[nearest])) {
          nearest = e;
        }
      }
      ++counts[nearest];
      for (int k = 0; k < kMfccOrder; ++k) sums[nearest][k] += frame[k];
    }
    // An entry that no frame chose keeps its place.
    for (int e = 0; e < kCodebookSize; ++e) {
      if (counts[e] == 0) continue;
      for (int k = 0; k < kMfccOrder; ++k) {
        // Update step: each chosen entry moves to the mean of the frames assigned to it.
        codebook[e][k] = static_cast<float>(sums[e][k] / counts[e]);
      }
    }
  }
  return codebook;
}

}  // namespace us_test_voice
}  // namespace lyrra
}  // namespace speech
