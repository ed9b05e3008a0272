// Mixed excitation of HMM parametric synthesis, frame by frame, from an F0
// track and aperiodicities: voiced frames get one pitch-synchronous grain
// per period (a zero-mean pulse with a random phase above 4 kHz, mixed per
// FFT bin with a short decaying noise burst by the aperiodicity), unvoiced
// frames Gaussian noise. Grains and noise are overlap-added into running
// buffers; each call returns one frame of `shift` samples.
//
//   MeApExcitation excitation(16000);
//   if (!excitation.Initialize(false)) ...;
//   excitation.set_ap_type(kBandDb);
//   excitation.Generate(f0s, ap, shift, num_frames, out, false);   // frame 0
//   for (int f = 1; f < num_frames; ++f)
//     excitation.GenerateFrame(f0s, ap, shift, num_frames, f, out, false);
//
// The first two frames carry the same window (Generate does not advance
// it). The noise comes from the thread's noise source, reseeded with 814 by
// the constructor, Generate and every noise burst.

#ifndef ENGINE_HMM_DSP_ME_AP_EXCITATION_H_
#define ENGINE_HMM_DSP_ME_AP_EXCITATION_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/dsp/core/fft.h"
#include "engine/hmm/dsp/ap_bands.h"
#include "engine/hmm/dsp/ap_converter.h"

namespace speech {
namespace lyrra {
namespace dsp {
namespace me {

// 512 at 16000 Hz, 2048 at 22050 and 44100 Hz; other rates log "No
// matching DspApFFTSize for stated sample_rate" and give 0.
unsigned DspApFFTSize(int sample_rate);

// One frame's aperiodicity values start at data + frame * stride.
struct ApMatrix {
  const float* data = nullptr;
  int32_t stride = 0;
};

class MeApExcitation {
 public:
  explicit MeApExcitation(int sample_rate);
  MeApExcitation(const MeApExcitation&) = delete;
  MeApExcitation& operator=(const MeApExcitation&) = delete;

  // Builds the tables, band table and converter; false for a rate other
  // than 8000, 16000, 22050 and 44100. The flag has no effect.
  bool Initialize(bool flag);

  // Empties the running buffers and the random phase.
  void Reset();

  // Starts an utterance: f0s holds num_frames values (0 unvoiced), ap one
  // row per frame. Writes frame 0 into out (shift samples). The flag has
  // no effect.
  bool Generate(const float* f0s, const ApMatrix& ap, int shift,
                int num_frames, float* out, bool flag);

  // Writes frame f >= 1. `silent` makes no pulses and noise of variance
  // 0.001 instead of 2.
  bool GenerateFrame(const float* f0s, const ApMatrix& ap, int shift,
                     int num_frames, int f, float* out, bool silent);

  // The form of the aperiodicity rows; set before each generation call.
  void set_ap_type(int type) { ap_type_ = type; }

  unsigned fft_size() const { return fft_size_; }
  float pulse_position() const { return pulse_position_; }
  float pulse_offset() const { return pulse_offset_; }
  int end_sample() const { return end_sample_; }
  int seed() const { return seed_; }

 private:
  bool CheckReady(int shift) const;
  float PulseF0(const float* f0s, int num_frames, int frame,
                float position) const;
  void PulseLoop(const float* f0s, const ApMatrix& ap, int shift,
                 int num_frames, int f, bool first_frame, float frame_end);
  float Gaussian(float variance) const;
  void BuildRandomPhase();
  void NoiseBurst(float period);
  void AddGrain(float period, const std::vector<float>& noise_gain,
                const std::vector<float>& pulse_gain);

  const float noise_corner_hz_ = 4000;
  const float smoothing_bandwidth_hz_ = 70;
  const float group_delay_ms_ = 0.8f;
  const float time_scale_ = 1.0f;
  unsigned fft_size_;
  ComplexBuffer fft_work_;
  std::vector<float> grain_;
  ComplexBuffer pulse_spectrum_;
  ComplexBuffer noise_spectrum_;
  ComplexBuffer pulse_shape_;
  std::vector<float> highpass_weight_;
  std::vector<float> grain_window_;
  std::vector<float> warped_axis_;
  std::vector<float> crossfade_ramp_;
  std::vector<float> smoothing_spectrum_;
  int sample_rate_;
  float bin_radians_;
  std::unique_ptr<ApBands> bands_;
  std::vector<float> pulse_buffer_;
  float pulse_offset_ = 0;
  std::vector<float> noise_buffer_;
  float noise_offset_ = 0;
  std::vector<float> sample_frame_;
  std::vector<float> frame_start_;
  std::vector<int> mirror_;
  ComplexBuffer random_phase_;
  ComplexBuffer shift_phase_;  // per-pulse fractional delay
  float pulse_position_ = 0;
  float noise_position_ = 0;
  int pulse_sample_ = 0;
  int pulse_frame_ = 0;
  int end_sample_ = 0;
  int noise_frame_ = 0;
  bool initialized_ = false;
  std::unique_ptr<AperiodicityConverter> converter_;
  int total_samples_ = 0;
  int ap_type_ = kBandDb;
  int seed_;
};

// One generator with the inputs of its generation calls, as the embedded
// synthesizer keeps it: nothing is allocated until its owner creates the
// generator for the voice's rate.
struct AperiodicMixedExcitation {
  std::unique_ptr<MeApExcitation> excitation;
  int32_t next_frame = 0;  // the next frame to generate
  std::vector<float> f0s;  // one F0 per frame, 0 unvoiced
  std::unique_ptr<float[]> ap_storage;  // stride values per frame
  ApMatrix ap;  // points into ap_storage
};

}  // namespace me
}  // namespace dsp
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_DSP_ME_AP_EXCITATION_H_
