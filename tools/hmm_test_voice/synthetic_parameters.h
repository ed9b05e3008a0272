// Made-up but plausible parameters for synthetic HMM voices: mel-cepstra of
// vowel-like, silent and fricative spectra at speech level, log-F0 means,
// state durations, band aperiodicities and GV statistics. Everything is
// deterministic.

#ifndef TOOLS_HMM_TEST_VOICE_SYNTHETIC_PARAMETERS_H_
#define TOOLS_HMM_TEST_VOICE_SYNTHETIC_PARAMETERS_H_

#include <string>
#include <vector>

namespace speech {
namespace lyrra {
namespace hmm_test_voice {

constexpr int kSampleRate = 16000;
// The default order of the voices' mel-cepstra.
constexpr int kMelCepstrumOrder = 24;
constexpr double kAlpha = 0.42;
constexpr int kNumBands = 5;
// The aperiodicity bands of the 22050 Hz voices.
constexpr int kNumBands22050 = 7;

enum class Sound { kA, kI, kU, kSilence, kFricative };

struct Formant {
  double frequency;  // Hz
  double height;     // natural-log amplitude above the tilt at the peak
};

// The three formants a vowel's spectrum is built from, lowest first; none
// for silence and the fricative.
std::vector<Formant> FormantsOf(Sound sound);

// The frequency on the warped axis (0 to pi) of `omega` radians per
// sample under the all-pass factor `alpha`.
double WarpedFrequency(double omega, double alpha = kAlpha);

// Natural log of the amplitude of the sound's spectrum at `omega` radians
// per sample (0 to pi), at the level of 16-bit speech: for a vowel a
// falling tilt and one smooth peak per formant, each a Gaussian on the
// warped axis narrow enough to keep neighbouring formants apart and wide
// enough for the mel-cepstrum's order; a flat floor near one unit for
// silence; a rising noise shape for the fricative. The peak-to-valley range
// stays well inside what the MLSA filter's approximation can follow, also
// after postfiltering.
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
// Aperiodicity of each of `bands` bands in dB: low for vowels, near 0 for
// noise.
std::vector<double> BandAperiodicities(Sound sound, int bands = kNumBands);

// The sounds of the test voices' phones "sil", "a", "i", "u", "s", in that
// (PDF) order.
const std::vector<Sound>& PhoneSounds();

// The static means of stream "mcp" (mel-cepstra of `order`), "me" or "lf0"
// (any other name) for the k-th of PhoneSounds().
std::vector<double> StaticMeans(const std::string& stream, int k,
                                int order = kMelCepstrumOrder,
                                int bands = kNumBands);

struct GvStatistics {
  std::vector<double> means;
  std::vector<double> variances;
};
// Positive means and variances, different in every dimension: the means
// are the spread of each dimension over `rows` (the static means of the
// voice's sounds, as an utterance mixes them), floored at a small value,
// so that global variance keeps a trajectory near its natural range.
GvStatistics MakeGvStatistics(const std::vector<std::vector<double>>& rows);

}  // namespace hmm_test_voice
}  // namespace lyrra
}  // namespace speech

#endif  // TOOLS_HMM_TEST_VOICE_SYNTHETIC_PARAMETERS_H_
