// A complete synthetic flexible HMM voice: regular trees as text and the
// standard MODELS body over the made-up parameters of
// synthetic_parameters.h, at 16000 Hz with 80 samples per frame or at
// 22050 Hz with 110.
//
// Every stream has one tree per state (the duration stream one tree),
// each a chain of phone-identity questions ("QS C-a { "*-a+*" }") with
// the leaf of phone k naming PDF k + 1; so a label's centre phone picks
// its PDF in every state, unless the options split "a" by a neighbour.

#ifndef TOOLS_HMM_TEST_VOICE_FLEXIBLE_VOICE_H_
#define TOOLS_HMM_TEST_VOICE_FLEXIBLE_VOICE_H_

#include <string>
#include <utility>
#include <vector>

#include "tools/hmm_test_voice/base_voice_file.h"
#include "tools/hmm_test_voice/synthetic_parameters.h"

namespace speech {
namespace lyrra {
namespace hmm_test_voice {

// The voice type whose log-F0 PDFs are one three-dimensional Gaussian with
// two weights (GTD), which needs three windows.
constexpr int kGtdVoiceType = 8;

struct VoiceOptions {
  // 0 has no mixed-excitation stream.
  int voice_type = 5;
  // Emitting states S of every model.
  int states = 5;
  // Delta windows per stream (1 to 3): the pools' dimensions follow.
  int window_count = 3;
  bool global_variance = true;
  // Multiplies the mel-cepstra from coefficient 1 on: 1 keeps the spectra
  // the vocoder follows; about 4 makes them too steep for its filter.
  double spectral_scale = 1.0;
  // Order of the mel-cepstra: "mcp" has order + 1 static coefficients.
  int mel_cepstrum_order = kMelCepstrumOrder;
  // 16000 Hz (80 samples a frame, 5 bands) or 22050 Hz (110 samples a
  // frame, 7 bands); the spectra keep their shape in radians per sample.
  int sample_rate = 16000;
  // Trees that also ask about neighbours: "a" after "sil" takes the
  // durations of "i", and "a" before "u" the spectra of "u".
  bool neighbour_questions = false;
};

// The aperiodicity bands of the options' rate.
int BandsOf(const VoiceOptions& options);

// The phones the trees know, in PDF order: "sil", "a", "i", "u", "s".
const std::vector<std::string>& TestPhones();

// The streams of a voice type in the file's order: "mcp", "me" (not for
// type 0), "lf0", "dur".
std::vector<std::string> TestStreams(int voice_type);

// The PDFs of one stream: pdfs[state][position][dimension] is a (mean,
// variance) pair; voiced[state][position] only for "lf0". The duration
// stream has dimension 1 and the same PDF count in every state.
struct TestPool {
  int dimension = 0;
  std::vector<std::vector<std::vector<std::pair<float, float>>>> pdfs;
  std::vector<std::vector<bool>> voiced;
};
TestPool PoolOf(const std::string& stream, const VoiceOptions& options);

// The TREES section, blocks in the order of TestStreams.
std::string TreesText(const VoiceOptions& options);

// "<MODELS>" line, the standard pool set (S, duration, cepstra, mixed
// excitation when the type has it, per-dimension log F0 or, for
// kGtdVoiceType, the GTD form), "</MODELS>".
std::string StandardModels(const VoiceOptions& options);

// The whole voice; Render() gives the file.
BaseVoiceFile FlexibleVoice(const VoiceOptions& options);

}  // namespace hmm_test_voice
}  // namespace lyrra
}  // namespace speech

#endif  // TOOLS_HMM_TEST_VOICE_FLEXIBLE_VOICE_H_
