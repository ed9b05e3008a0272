/*
 * Builds deterministic synthetic model parameters for five sounds. LogAmplitude defines each
 * sound's log spectrum. MelCepstrum samples that spectrum along the warped axis and turns it into
 * cosine coefficients. StaticMeans picks the mel-cepstrum, aperiodicity or log-F0 vector for the
 * k-th entry of PhoneSounds, and MakeGvStatistics turns rows of such vectors into per-dimension GV
 * means and variances.
 */
#include "tools/hmm_test_voice/synthetic_parameters.h"

#include <cmath>

namespace speech {
namespace lyrra {
namespace hmm_test_voice {
namespace {

// Level of a vowel's spectrum at DC and its fall per kHz, in natural log.
constexpr double kVowelLevel = 7.8;
// At 8 kHz, the top of a 16 kHz voice, the tilt alone gives 7.8 - 0.35 * 8 = 5.0.
constexpr double kVowelTiltPerKhz = 0.35;
// Width of a formant peak on the warped axis.
constexpr double kFormantWidth = 0.1;

}  // namespace

// Silence and the fricative fall to the default and get no formants.
std::vector<Formant> FormantsOf(Sound sound) {
  switch (sound) {
    case Sound::kA:
      return {{730, 2.2}, {1090, 1.8}, {2440, 1.2}};
    case Sound::kI:
      return {{270, 2.2}, {2290, 1.8}, {3010, 1.2}};
    case Sound::kU:
      return {{300, 2.2}, {870, 1.8}, {2240, 1.2}};
    default:
      return {};
  }
}

// Phase of a first-order all-pass: 0 maps to 0 and pi to pi, and alpha 0 leaves omega unchanged; a
// positive alpha stretches the low frequencies.
double WarpedFrequency(double omega, double alpha) {
  return omega + 2 * std::atan(alpha * std::sin(omega) /
                               (1 - alpha * std::cos(omega)));
}

double LogAmplitude(Sound sound, double omega) {
  switch (sound) {
    case Sound::kSilence:
      return 0.0;
    case Sound::kFricative:
      // Rises from 5.0 at DC to 7.5 at the Nyquist frequency.
      return 5.0 + 2.5 * (omega / M_PI) * (omega / M_PI);
    default: {
      // Converts radians per sample to kHz: pi gives 16000 / 2 / 1000 = 8.
      const double khz = omega * kSampleRate / (2 * M_PI) / 1000;
      const double warped = WarpedFrequency(omega);
      double value = kVowelLevel - kVowelTiltPerKhz * khz;
      for (const Formant& formant : FormantsOf(sound)) {
        // The formant's Hz value goes to radians per sample and then to the warped axis; for
        // example, 730 Hz is about 0.287 rad before warping.
        const double centre =
            WarpedFrequency(2 * M_PI * formant.frequency / kSampleRate);
        const double x = (warped - centre) / kFormantWidth;
        // Adds the full height at the centre and height * e^-0.5 one width away.
        value += formant.height * std::exp(-0.5 * x * x);
      }
      return value;
    }
  }
}

std::vector<double> MelCepstrum(Sound sound, int order, double alpha) {
  const int kPoints = 1024;
  std::vector<double> cepstrum(order + 1, 0.0);
  // Midpoint sampling of 1024 points on the warped axis, so neither end is sampled exactly.
  for (int k = 0; k < kPoints; ++k) {
    // A point of the warped axis and the linear frequency it stands for.
    const double warped = M_PI * (k + 0.5) / kPoints;
    // Inverts the warp by mapping the warped point back to linear frequency; atan2 keeps the
    // result in 0 to pi because the sine term is non-negative there.
    const double omega =
        std::atan2((1 - alpha * alpha) * std::sin(warped),
                   (1 + alpha * alpha) * std::cos(warped) + 2 * alpha);
    const double log_amplitude = LogAmplitude(sound, omega);
    for (int m = 0; m <= order; ++m) {
      // c0 is the mean of the log spectrum and higher terms are doubled, so that summing c[m] *
      // cos(m * warped) rebuilds it; silence gives all zeros.
      cepstrum[m] += (m == 0 ? 1.0 : 2.0) * log_amplitude *
                     std::cos(m * warped) / kPoints;
    }
  }
  return cepstrum;
}

std::vector<double> LogF0Means(int count) {
  std::vector<double> means(count);
  for (int i = 0; i < count; ++i) {
    // With count 5, entry 1 is 110 Hz; a single entry is 100 Hz, which avoids dividing by zero.
    const double f0 = count > 1 ? 100.0 + 40.0 * i / (count - 1) : 100.0;
    means[i] = std::log(f0);
  }
  return means;
}

std::vector<int> Durations(int count) {
  std::vector<int> durations(count);
  // i % 6 runs 0 to 5, so i = 6 starts again at 3.
  for (int i = 0; i < count; ++i) durations[i] = 3 + i % 6;
  return durations;
}

std::vector<double> BandAperiodicities(Sound sound, int count) {
  std::vector<double> bands(count);
  for (int b = 0; b < count; ++b) {
    switch (sound) {
      case Sound::kFricative:
        // The fricative starts at -1 dB and drops 0.2 per band; vowels rise from -25 dB by 5 per
        // band, reaching -5 dB at the fifth band.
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

const std::vector<Sound>& PhoneSounds() {
  // Allocated once and never freed, so the returned reference stays valid; the index order is the
  // PDF order used by StaticMeans.
  static const std::vector<Sound>* const sounds = new std::vector<Sound>{
      Sound::kSilence, Sound::kA, Sound::kI, Sound::kU, Sound::kFricative};
  return *sounds;
}

std::vector<double> StaticMeans(const std::string& stream, int k,
                                int order, int bands) {
  // k is used unchecked and must be 0 to 4.
  const Sound sound = PhoneSounds()[k];
  if (stream == "mcp") return MelCepstrum(sound, order);
  if (stream == "me") return BandAperiodicities(sound, bands);
  // Builds the log-F0 list for all phones and takes entry k; k = 1 gives ln 110.
  return {LogF0Means(static_cast<int>(PhoneSounds().size()))[k]};
}

GvStatistics MakeGvStatistics(const std::vector<std::vector<double>>& rows) {
  GvStatistics gv;
  // Empty rows give empty statistics, and no division by zero rows happens. Every row must be at
  // least as long as the first.
  const size_t dimension = rows.empty() ? 0 : rows[0].size();
  for (size_t i = 0; i < dimension; ++i) {
    double sum = 0;
    for (const std::vector<double>& row : rows) sum += row[i];
    const double mean = sum / rows.size();
    double squares = 0;
    for (const std::vector<double>& row : rows) {
      squares += (row[i] - mean) * (row[i] - mean);
    }
    // Population variance plus a floor that shrinks with the dimension; rows {0,1,5} and {2,1,5}
    // give 1 + 0.001 for dimension 0 and 0 + 0.0005 for dimension 1.
    gv.means.push_back(squares / rows.size() + 0.001 / (i + 1));
    // The variances do not depend on the rows: dimension 0 gets 0.0004 + 0.00001.
    gv.variances.push_back(0.0004 / (i + 1) + 1e-5);
  }
  return gv;
}

}  // namespace hmm_test_voice
}  // namespace lyrra
}  // namespace speech
