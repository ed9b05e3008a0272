// Synthesises one pitch period between two sampled, processed frames.
//
// The period's t0 samples run from the sample after the left frame's anchor
// up to and including the right frame's anchor. Harmonics present in both
// frames are matched by number: phase follows a quadratic track that
// starts and ends at each frame's phase and frequency, amplitude and
// aperiodicity move linearly. Surplus left harmonics die under a falling
// half-Hann window, surplus right ones are born under a rising one, and at
// voicing changes the unvoiced sinusoids fade against the voiced harmonics.
//
// Every cosine is one look-up in a 512-entry table (one entry per phase
// unit), and phases advance by additions only.
//
//   DspEngine engine;  // restarts the noise source
//   engine.Initialize();
//   std::vector<float> period;
//   if (!engine.SynthesizePeriod(t0, *left, *right, &period)) return false;

#ifndef ENGINE_VOCODER_DSP_ENGINE_H_
#define ENGINE_VOCODER_DSP_ENGINE_H_

#include <cstdint>
#include <vector>

#include "engine/vocoder/fast_math_functions.h"
#include "engine/vocoder/speech_frame.h"

namespace speech {
namespace lyrra {

class DspEngine {
 public:
  DspEngine() = default;
  DspEngine(const DspEngine&) = delete;
  DspEngine& operator=(const DspEngine&) = delete;

  // Fills the cosine table and reserves the scratch. Always true.
  bool Initialize();

  // Replaces `waveform` with the t0 samples of the period from `left` to
  // `right`, choosing the pairing by the frames' voicing. At a voicing
  // change one noise value is drawn per unvoiced sinusoid. Logs and
  // returns false when a step fails; the waveform is then partly written.
  bool SynthesizePeriod(int32_t t0, const SpeechFrame& left,
                        const SpeechFrame& right,
                        std::vector<float>* waveform);

  // Writes t0 samples from sinusoids 0 .. matched of both frames; -1 gives
  // t0 zeros without looking at the frames.
  bool SynthesizeMatched(int32_t t0, const SpeechFrame& left,
                         const SpeechFrame& right, int32_t matched,
                         std::vector<float>* waveform);

  // Adds the left frame's sinusoids in `death`, fading out over the first
  // min(t0, left.t0) samples of a waveform of t0 samples.
  bool SynthesizeDeath(int32_t t0, const SpeechFrame& left,
                       const IndexRange& death, std::vector<float>* waveform);

  // Adds the right frame's sinusoids in `birth`, fading in over the last
  // min(t0, right.t0) samples of a waveform of t0 samples.
  bool SynthesizeBirth(int32_t t0, const SpeechFrame& right,
                       const IndexRange& birth, std::vector<float>* waveform);

 private:
  static constexpr int32_t kTableMask = 511;

  // The table cosine of a phase in units: truncated, no interpolation;
  // negative phases wrap through the two's-complement mask.
  float TableCos(float phase) const {
    return cosine_table_[static_cast<int32_t>(phase) & kTableMask];
  }

  // One half of a matched sinusoid's track at its current sample.
  struct TrackHalf {
    float phase;
    float step;  // to the next sample's phase
    float bend;  // to the next step
    float amplitude;
    float aperiodicity;
  };
  // Both halves run side by side, at samples i and H + i, so that the
  // loops carry independent chains of additions.
  struct Track {
    TrackHalf first;
    TrackHalf second;
    float amplitude_step;
    float aperiodicity_step;
  };

  // Matched sinusoid k at samples 0 and H of the period the working
  // values describe.
  Track StartTrack(const SpeechFrame& left, const SpeechFrame& right,
                   int32_t k) const;

  static void Advance(const Track& track, TrackHalf* half) {
    half->phase += half->step;
    half->step += half->bend;
    half->amplitude += track.amplitude_step;
    half->aperiodicity += track.aperiodicity_step;
  }

  // A harmonic's sample under the pitch window's aperiodicity modulation.
  float Voice(const TrackHalf& half, float window) const {
    return half.amplitude * (harmonic_gain_ - half.aperiodicity * window) *
           TableCos(half.phase);
  }

  // Writes the fundamental (sinusoid 0) and its pitch window in scratch_.
  void WriteFundamental(Track track, float* out);

  // Adds a matched harmonic under the window in scratch_.
  void AddHarmonic(Track track, float* out) const;

  // `frame` with its sinusoids silenced at random phases, in fadeout_.
  const SpeechFrame& FadeoutOf(const SpeechFrame& frame);

  float inverse_cycle_ = 0;
  float half_ = 0;
  float harmonic_gain_ = 0;
  float table_step_ = 0;
  std::vector<float> cosine_table_;
  int32_t period_length_ = 0;
  float inverse_period_ = 0;
  float inverse_period_squared_ = 0;
  float half_period_ = 0;
  int32_t half_period_whole_ = 0;
  int32_t half_period_whole_plus_one_ = 0;
  // Unused by the synthesis; constructing it restarts the noise source.
  FastMathFunctions<float> math_;
  // Pitch window of the matched sinusoids, then dying or born sinusoids.
  std::vector<float> scratch_;
  // The matched tracks of the period in hand; reserved with the scratch.
  std::vector<Track> tracks_;
  // Kept between periods so a voicing change allocates nothing once warm.
  SpeechFrame fadeout_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_VOCODER_DSP_ENGINE_H_
