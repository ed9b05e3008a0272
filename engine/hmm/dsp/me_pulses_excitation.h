// The two raw excitation signals of the pulses-embedded mixed excitation,
// frame by frame: a pulse train at the pitch period (pulses of height
// sqrt(period)) and uniform noise in [-1.2, 1.2].
//
// The generator works on a buffer of buffer_length samples: positions
// before switch_index follow the F0 of the frame being generated, later
// ones (the lookahead) already follow the next frame's F0. Per utterance:
//
//   excitation.Reset(f0, frames);
//   excitation.AdvanceFrame(&pulses, &noise);        // first frame
//   excitation.ShiftBuffers(frame_period);
//   excitation.GenerateFrame(&pulses, &noise);       // every later frame
//   excitation.ShiftBuffers(frame_period);
//
// The noise comes from the thread's noise source, reseeded with 814 by the
// constructor and Reset.

#ifndef ENGINE_HMM_DSP_ME_PULSES_EXCITATION_H_
#define ENGINE_HMM_DSP_ME_PULSES_EXCITATION_H_

#include <vector>

namespace speech {
namespace lyrra {
namespace dsp {
namespace me {

class MePulsesExcitation {
 public:
  MePulsesExcitation(int sample_rate, unsigned buffer_length,
                     unsigned switch_index);

  // Starts an utterance over the caller's F0 track (Hz per frame, 0
  // unvoiced), which must outlive the generation.
  void Reset(const float* f0, unsigned frame_count);

  // The first frame: every buffer position, copied to the outputs (grown
  // to buffer_length when shorter).
  void AdvanceFrame(std::vector<float>* pulses, std::vector<float>* noise);

  // The next frame: the carried lookahead, then the new positions. Past the
  // end of the track it logs a warning and changes nothing.
  void GenerateFrame(std::vector<float>* pulses, std::vector<float>* noise);

  // Moves both buffers left by n, zero-filling the last n positions.
  void ShiftBuffers(unsigned n);

  unsigned current_frame() const { return current_frame_; }
  // -1 before the first seeding, then 814.
  int seed() const { return seed_; }

 private:
  void GenerateSample(unsigned i, float* counter, unsigned* frame,
                      float* f0_now, float* period);
  void Copy(unsigned from, unsigned to, std::vector<float>* pulses,
            std::vector<float>* noise) const;

  int sample_rate_;
  std::vector<float> pulse_buffer_;
  std::vector<float> noise_buffer_;
  unsigned buffer_length_;
  unsigned switch_index_;
  unsigned frame_count_ = 0;
  const float* f0_ = nullptr;
  unsigned current_frame_ = 0;
  unsigned carried_;
  int phase_ = 0;
  int seed_;
};

}  // namespace me
}  // namespace dsp
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_DSP_ME_PULSES_EXCITATION_H_
