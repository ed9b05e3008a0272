// One pushed parameter frame of the sinusoidal vocoder and its harmonics.
//
// Phase unit: one cycle is 512 units. Until a sampler has run, frequencies
// are in Hz; after it, in units per sample (Hz * 512 / sample rate), and
// phases are in units at the frame's anchor sample. Sinusoid k is harmonic
// k + 1.

#ifndef ENGINE_VOCODER_SPEECH_FRAME_H_
#define ENGINE_VOCODER_SPEECH_FRAME_H_

#include <cstdint>
#include <string>
#include <vector>

namespace speech {
namespace lyrra {

struct SpeechFrame {
  // Sets up the harmonic grid of a zeroed frame from its F0 in Hz (0,
  // negative or not finite: unvoiced) and copies the raw vectors. A voiced
  // F0 is folded by octaves into [25, 800] Hz; the period t0 is then whole
  // samples, at most MelWarper::RowsFor(sample_rate) - 1, and f0 becomes
  // sample_rate / t0. Unvoiced frames use f0_unvoiced, about 100 Hz with a
  // whole-sample period. Always true.
  bool Initialize(float sample_rate, float index,
                  const std::vector<float>& raw_amplitudes,
                  const std::vector<float>& raw_phases,
                  const std::vector<float>& raw_aperiodicities, float f0);

  // True when frequencies, amplitudes, phases and aperiodicities all hold
  // num_sinusoids entries; otherwise logs the first mismatch (dumping the
  // frame first when it is the aperiodicities) and returns false.
  bool Sanity() const;

  // Logs the whole frame in eight info lines.
  void Dump() const;

  std::vector<float> raw_amplitudes;      // mel-cepstrum or mel-LSP
  std::vector<float> raw_phases;          // empty from the engine
  std::vector<float> raw_aperiodicities;  // form set by the sampler kind
  int32_t index = 0;                      // frames pushed before this one
  float f0_unvoiced = 0;                  // Hz
  float f0 = 0;                           // Hz; 0 when unvoiced
  int32_t t0 = 0;                         // period in samples
  int32_t num_sinusoids = 0;
  float f0_actual = 0;  // Hz the harmonics are built on
  std::vector<float> frequencies;
  bool processed = false;  // set by the spectral processor
  int32_t voiced_run = 0;  // samples of voicing up to this frame
  std::vector<float> amplitudes;      // linear
  std::vector<float> phases;          // units
  std::vector<float> aperiodicities;  // 0 .. 1
};

// Sinusoid indices first .. last, both inclusive; first > last is empty.
struct IndexRange {
  int32_t first;
  int32_t last;
};

// 0 <= index < frame.num_sinusoids; logs why not.
bool InRange(int32_t index, const SpeechFrame& frame);
// Both ends in [0, frame.num_sinusoids); logs why not.
bool InRange(IndexRange range, const SpeechFrame& frame);

// The values formatted with "%f", `separator` between each two.
std::string FloatVectorToString(const std::vector<float>& values,
                                const std::string& separator);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_VOCODER_SPEECH_FRAME_H_
