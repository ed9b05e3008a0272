#include "tools/hmm_test_voice/synthetic_parameters.h"

#include <cmath>
#include <complex>

namespace speech {
namespace lyrra {
namespace hmm_test_voice {
namespace {

struct Formant {
  double frequency;  // Hz
  double bandwidth;  // Hz
};

std::vector<Formant> FormantsOf(Sound sound) {
  switch (sound) {
    case Sound::kA:
      return {{730, 90}, {1090, 110}, {2440, 170}, {3400, 250}};
    case Sound::kI:
      return {{270, 60}, {2290, 100}, {3010, 120}, {3700, 250}};
    case Sound::kU:
      return {{300, 60}, {870, 80}, {2240, 120}, {3300, 250}};
    default:
      return {};
  }
}

// Log magnitude of a two-pole resonator, normalised to 1 at DC.
double LogResonance(const Formant& formant, double omega) {
  const double r = std::exp(-M_PI * formant.bandwidth / kSampleRate);
  const double theta = 2 * M_PI * formant.frequency / kSampleRate;
  const std::complex<double> z = std::polar(1.0, -omega);
  const std::complex<double> pole = std::polar(r, theta);
  const std::complex<double> h =
      (1.0 - pole) * (1.0 - std::conj(pole)) /
      ((1.0 - pole * z) * (1.0 - std::conj(pole) * z));
  return std::log(std::abs(h));
}

}  // namespace

double LogAmplitude(Sound sound, double omega) {
  switch (sound) {
    case Sound::kSilence:
      return -6.0;
    case Sound::kFricative:
      return -3.0 + 2.5 * (omega / M_PI) * (omega / M_PI);
    default: {
      double value = 2.0 - 1.2 * omega;
      for (const Formant& formant : FormantsOf(sound)) {
        value += LogResonance(formant, omega);
      }
      return value;
    }
  }
}

std::vector<double> MelCepstrum(Sound sound, int order, double alpha) {
  const int kPoints = 1024;
  std::vector<double> cepstrum(order + 1, 0.0);
  for (int k = 0; k < kPoints; ++k) {
    // A point of the warped axis and the linear frequency it stands for.
    const double warped = M_PI * (k + 0.5) / kPoints;
    const double omega =
        std::atan2((1 - alpha * alpha) * std::sin(warped),
                   (1 + alpha * alpha) * std::cos(warped) + 2 * alpha);
    const double log_amplitude = LogAmplitude(sound, omega);
    for (int m = 0; m <= order; ++m) {
      cepstrum[m] += (m == 0 ? 1.0 : 2.0) * log_amplitude *
                     std::cos(m * warped) / kPoints;
    }
  }
  return cepstrum;
}

std::vector<double> LogF0Means(int count) {
  std::vector<double> means(count);
  for (int i = 0; i < count; ++i) {
    const double f0 = count > 1 ? 100.0 + 40.0 * i / (count - 1) : 100.0;
    means[i] = std::log(f0);
  }
  return means;
}

std::vector<int> Durations(int count) {
  std::vector<int> durations(count);
  for (int i = 0; i < count; ++i) durations[i] = 3 + i % 6;
  return durations;
}

std::vector<double> BandAperiodicities(Sound sound) {
  std::vector<double> bands(kNumBands);
  for (int b = 0; b < kNumBands; ++b) {
    switch (sound) {
      case Sound::kFricative:
        bands[b] = -1.0 - 0.2 * b;
        break;
      case Sound::kSilence:
        bands[b] = -0.5;
        break;
      default:
        bands[b] = -25.0 + 5.0 * b;
    }
  }
  return bands;
}

GvStatistics MakeGvStatistics(int dimension) {
  GvStatistics gv;
  for (int i = 0; i < dimension; ++i) {
    gv.means.push_back(0.05 / (i + 1) + 0.001);
    gv.variances.push_back(0.0004 / (i + 1) + 1e-5);
  }
  return gv;
}

}  // namespace hmm_test_voice
}  // namespace lyrra
}  // namespace speech
