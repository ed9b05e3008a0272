// The Sonell vocoder engine: pushed parameter frames come out as
// pitch-synchronous sinusoidal speech, one frame of samples per pull.
//
// Periods run from one pitch mark to the next and are laid end to end; each
// is synthesised between the oldest buffered frame and the frame holding
// its last sample. A pull hands out nothing while that frame has not been
// pushed yet, so output lags input by the pulls that came out empty. When
// the input ends, PullTrailingFrame hands out what is still owed:
//
//   Sonell engine;
//   if (!SonellCreator<SpectralSamplerForMcep>(data, 80, 16000, &engine))
//     return false;
//   for (each frame) {
//     if (!engine.PushFrameParameters(mcep, kEmpty, ap, f0)) return false;
//     if (!engine.PullFrameWaveform(&samples)) return false;
//     ... samples holds 80 samples or none ...
//   }
//   for (int owed = engine.empty_pulls(); owed > 0;) {
//     if (!engine.PullTrailingFrame(&samples)) return false;
//     if (!samples.empty()) --owed;
//   }

#ifndef ENGINE_VOCODER_SONELL_H_
#define ENGINE_VOCODER_SONELL_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/vocoder/circular_buffer.h"
#include "engine/vocoder/dsp_engine.h"
#include "engine/vocoder/spectral_processor.h"
#include "engine/vocoder/spectral_sampler_base.h"
#include "engine/vocoder/speech_frame.h"
#include "engine/vocoder/vocoder_prerequisite_data.h"

namespace speech {
namespace lyrra {

class Sonell {
 public:
  // No components: only SonellCreator makes an engine usable.
  Sonell() = default;
  Sonell(const Sonell&) = delete;
  Sonell& operator=(const Sonell&) = delete;

  // Sets up the next frame (index last_frame_index() + 1) from a spectral
  // vector in the sampler's form, phases (empty), band or cepstral
  // aperiodicities and F0 in Hz (0: unvoiced), and buffers it. At most 256
  // frames are held; a push beyond logs and returns false.
  bool PushFrameParameters(const std::vector<float>& raw_amplitudes,
                           const std::vector<float>& raw_phases,
                           const std::vector<float>& raw_aperiodicities,
                           float f0);

  // Replaces `waveform` with the next frame_size() samples, or empties it
  // when the period that completes them ends in a frame not pushed yet
  // (counted in empty_pulls()). False, logged, when a step fails.
  bool PullFrameWaveform(std::vector<float>* waveform);

  // After the input ends: pushes a copy of the newest frame's parameters
  // and pulls as above, without counting an empty result. Pulled until as
  // many frames came out as empty_pulls(), it hands out every frame owed
  // within empty_pulls() + ceil(rate / 25 / frame_size()) + 1 calls.
  bool PullTrailingFrame(std::vector<float>* waveform);

  // Drops the buffered frames and samples, so the next frame pushed has
  // index 0; the components stay.
  void Reset();

  int32_t frame_size() const { return frame_size_; }
  int32_t last_frame_index() const { return last_frame_index_; }
  // Absolute index of the last sample synthesised; -1 before the first.
  int32_t pitch_mark() const { return pitch_mark_; }
  // Synthesised samples not handed out yet.
  size_t buffered_samples() const { return buffer_.size(); }
  // PullFrameWaveform calls since Reset that handed out nothing.
  int32_t empty_pulls() const { return empty_pulls_; }

 private:
  template <typename Sampler>
  friend bool SonellCreator(
      const SonellPrerequisiteData<float>& prerequisite_data,
      int frame_size, float sampling_rate, Sonell* engine);

  // The pull both public pulls share.
  bool Pull(std::vector<float>* waveform);

  int32_t frame_size_ = 0;
  int32_t last_frame_index_ = -1;
  std::vector<float> buffer_;
  int32_t pitch_mark_ = -1;
  CircularBuffer<SpeechFrame> frame_buffer_;
  std::unique_ptr<SpectralSamplerBase> spectral_sampler_;
  std::unique_ptr<SpectralProcessor> spectral_processor_;
  std::unique_ptr<DspEngine> dsp_engine_;
  // Kept between periods so that synthesis does not allocate once warm.
  std::vector<float> period_wave_;
  int32_t empty_pulls_ = 0;
};

// Moves the first n samples of `source` into `destination` (resized to n);
// false, with nothing changed, when `source` holds fewer.
bool SplitHeadFromVector(size_t n, std::vector<float>* source,
                         std::vector<float>* destination);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_VOCODER_SONELL_H_
