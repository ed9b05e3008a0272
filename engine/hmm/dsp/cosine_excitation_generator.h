// The cosine mixed excitation's two raw signals, sample by sample: a
// band-limited pulse train (equal-amplitude sine harmonics up to the
// Nyquist frequency, in closed form through two cosine tables) following an
// F0 interpolated linearly between frames, and uniform noise in about
// [-0.7, 0.7].
//
// Frame cycle of an owner: Start, GenerateFirstFrame, then GenerateFrame
// while it returns true; after each frame the owner filters the outputs,
// adds into output(), emits the first frame_period samples and calls
// Shift(frame_period). StreamingCosineExcitationGenerator takes one F0 per
// frame through PushF0 instead of the whole track.
//
// The noise comes from the thread's noise source, reseeded with 814 by the
// constructor and Start.

#ifndef ENGINE_HMM_DSP_COSINE_EXCITATION_GENERATOR_H_
#define ENGINE_HMM_DSP_COSINE_EXCITATION_GENERATOR_H_

#include <cstdint>
#include <vector>

namespace speech {
namespace lyrra {
namespace hmm {

// One segment of a piecewise-linear curve over a borrowed array: values
// from values[index] to values[index + 1] in `divisions` steps.
struct IncrementalLinearInterpolation {
  // Sets the segment at `index` when it has a successor; otherwise nothing
  // changes.
  void Interpolate(uint32_t divisions);
  // values[index] + step * k / divisions. Logs an error and gives 0 before
  // any segment was set; an index past the values is fatal.
  float Value(uint32_t k) const;

  const float* values = nullptr;
  uint32_t index = 0;
  uint32_t divisions = 0;
  uint32_t count = 0;
  bool ready = false;
  float step = 0;
};

// cos by a 256-entry table, angle truncated to the entry below.
struct CosineTable {
  CosineTable();
  float operator()(float x) const {
    return table[static_cast<uint32_t>(static_cast<int32_t>(x * scale)) &
                 mask];
  }

  float scale = 40.7436637878418f;  // 256 / 2 pi
  int32_t quarter = 64;
  int32_t size = 256;
  uint32_t mask = 0xff;
  float table[256];
};

// cos by 64 linear segments over a phase of 2^23 units per turn.
struct InterpolatedCosineTable {
  InterpolatedCosineTable();
  float operator()(float x) const {
    const uint32_t p =
        static_cast<uint32_t>(static_cast<int32_t>(x * scale));
    const uint32_t j = (p & segment_mask) >> 16;
    return table[j] + (p & fraction_mask) * table[j + 1];
  }

  float scale;
  float inverse_scale;
  int32_t quarter = 1 << 21;
  int32_t full = 1 << 23;
  uint32_t segment_mask = 0x3fu << 17;
  uint32_t fraction_mask = 0x1ffff;
  float table[128];
};

class CosineExcitationGenerator {
 public:
  // Buffers of `size` samples of which `frame_period` are new per frame
  // (owners use size = frame_period + 33).
  CosineExcitationGenerator(int sample_rate, uint32_t size,
                            uint32_t frame_period);
  virtual ~CosineExcitationGenerator() = default;
  CosineExcitationGenerator(const CosineExcitationGenerator&) = delete;
  CosineExcitationGenerator& operator=(const CosineExcitationGenerator&) =
      delete;

  // Clears the buffers, the phase and the frame count.
  void Reset(uint32_t num_frames);

  // Reseeds the noise and starts an utterance over the caller's F0 values
  // (Hz, one per frame), which must outlive it.
  void Start(const float* f0, uint32_t num_frames);

  // Fills all `size` samples of both outputs.
  void GenerateFirstFrame(float* pulse_out, float* noise_out);

  // The carried samples, then the new ones. False once the track is used
  // up.
  virtual bool GenerateFrame(float* pulse_out, float* noise_out);

  // Moves samples n .. size - 1 of the output, pulse and noise buffers to
  // the front and zeroes the rest; n must not exceed size.
  void Shift(uint32_t n);

  std::vector<float>& output() { return output_; }
  const std::vector<float>& pulse() const { return pulse_; }
  const std::vector<float>& noise() const { return noise_; }
  const IncrementalLinearInterpolation& f0() const { return f0_; }
  uint32_t frame_index() const { return frame_index_; }
  int seed() const { return seed_; }

  // The pulse train's harmonic count and gain at F0 f.
  void HarmonicsAndGain(float f, float* harmonics, float* gain) const;

 protected:
  void Synthesize(uint32_t from, uint32_t k, float* pulse_out,
                  float* noise_out);
  void WrapPhaseAndCopyOverlap(float* pulse_out, float* noise_out);

  std::vector<float> pulse_;
  std::vector<float> noise_;
  uint32_t size_;
  uint32_t frame_period_;
  uint32_t num_frames_ = 0;
  IncrementalLinearInterpolation f0_;
  uint32_t frame_index_ = 0;
  uint32_t overlap_;
  float phase_ = 0;
  int32_t sample_rate_;
  std::vector<float> output_;
  float max_harmonics_ = 0;
  int32_t seed_;
  CosineTable coarse_cosine_;
  InterpolatedCosineTable fine_cosine_;
};

class StreamingCosineExcitationGenerator : public CosineExcitationGenerator {
 public:
  using CosineExcitationGenerator::CosineExcitationGenerator;

  // Reseeds the noise, resets, and sizes the F0 history to
  // ceil(size / frame_period) + 2 values (new ones 0).
  void Start(uint32_t num_frames);

  // Drops the oldest history value, appends `value` and interpolates over
  // the history afresh.
  void PushF0(float value);

  bool GenerateFrame(float* pulse_out, float* noise_out) override;

  const std::vector<float>& f0_history() const { return f0_history_; }

 private:
  void PointAtHistory();

  std::vector<float> f0_history_;
};

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_DSP_COSINE_EXCITATION_GENERATOR_H_
