// Made-up but plausible parameters for synthetic HMM voices: mel-cepstra of
// vowel-like, silent and fricative spectra, log-F0 means, state durations,
// band aperiodicities and GV statistics. Everything is deterministic.

#ifndef TOOLS_HMM_TEST_VOICE_SYNTHETIC_PARAMETERS_H_
#define TOOLS_HMM_TEST_VOICE_SYNTHETIC_PARAMETERS_H_

#include <vector>

namespace speech {
namespace lyrra {
namespace hmm_test_voice {

constexpr int kSampleRate = 16000;
constexpr int kMelCepstrumOrder = 24;
constexpr double kAlpha = 0.42;
constexpr int kNumBands = 5;

enum class Sound { kA, kI, kU, kSilence, kFricative };

// Natural log of the amplitude of the sound's spectrum at `omega` radians
// per sample (0 to pi): formant resonances over a falling tilt for the
// vowels, a flat low floor for silence, a rising noise shape for the
// fricative.
double LogAmplitude(Sound sound, double omega);

// Coefficients 0 to `order` of the mel-cepstrum (all-pass factor `alpha`)
// of the sound's log spectrum, by a cosine transform along the warped
// frequency axis.
std::vector<double> MelCepstrum(Sound sound, int order = kMelCepstrumOrder,
                                double alpha = kAlpha);

// `count` log-F0 means spread evenly from ln 100 to ln 140.
std::vector<double> LogF0Means(int count);
// `count` state durations in frames, cycling through 3 to 8.
std::vector<int> Durations(int count);
// Aperiodicity of each band in dB: low for vowels, near 0 for noise.
std::vector<double> BandAperiodicities(Sound sound);

struct GvStatistics {
  std::vector<double> means;
  std::vector<double> variances;
};
// Positive means and variances, different in every dimension.
GvStatistics MakeGvStatistics(int dimension);

}  // namespace hmm_test_voice
}  // namespace lyrra
}  // namespace speech

#endif  // TOOLS_HMM_TEST_VOICE_SYNTHETIC_PARAMETERS_H_
