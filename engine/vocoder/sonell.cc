/*
 * Runs the engine. PushFrameParameters numbers each frame, lets the spectral processor track
 * voicing in push order and stores the frame in the ring. Pull turns the ring into samples one
 * pitch period at a time. Each period spans the oldest held frame and the frame holding its last
 * sample; both are sampled and processed, the DspEngine synthesises t0 samples between them,
 * pitch_mark_ advances, and the frames before the right one are dropped. Samples collect in
 * buffer_ until a whole frame can be split off, and the remainder waits for the next pull.
 */
#include "engine/vocoder/sonell.h"

#include <algorithm>

#include "engine/common/core/logger.h"
#include "engine/vocoder/period_locator.h"

namespace speech {
namespace lyrra {

bool Sonell::PushFrameParameters(const std::vector<float>& raw_amplitudes,
                                 const std::vector<float>& raw_phases,
                                 const std::vector<float>& raw_aperiodicities,
                                 float f0) {
  // The index advances before the checks below, so a refused push still moves last_frame_index()
  // on.
  ++last_frame_index_;
  auto frame = std::make_unique<SpeechFrame>();
  frame->Initialize(spectral_sampler_->sample_rate(),
                    static_cast<float>(last_frame_index_), raw_amplitudes,
                    raw_phases, raw_aperiodicities, f0);
  spectral_processor_->TrackVoicing(frame.get());
  if (frame_buffer_.IsFull()) {
    LYRRA_LOG_ERROR("condition failed: !frame_buffer_.IsFull()");
    return false;
  }
  if (!frame_buffer_.Push(frame.release())) {
    LYRRA_LOG_ERROR("condition failed: frame_buffer_.Push(frame)");
    return false;
  }
  return true;
}

bool Sonell::PullFrameWaveform(std::vector<float>* waveform) {
  if (!Pull(waveform)) return false;
  if (waveform->empty()) ++empty_pulls_;
  return true;
}

bool Sonell::PullTrailingFrame(std::vector<float>* waveform) {
  const int32_t newest_index = frame_buffer_.end_index();
  if (newest_index < 0) {
    LYRRA_LOG_ERROR("condition failed: frame_buffer_.end_index() >= 0");
    return false;
  }
  const SpeechFrame* newest = frame_buffer_.GetItem(newest_index);
  if (newest == nullptr) return false;
  // Its f0 is already folded and gives back the same period.
  if (!PushFrameParameters(newest->raw_amplitudes, newest->raw_phases,
                           newest->raw_aperiodicities, newest->f0)) {
    return false;
  }
  // Calls Pull directly, so an empty result here leaves empty_pulls_ unchanged.
  return Pull(waveform);
}

bool Sonell::Pull(std::vector<float>* waveform) {
  while (buffer_.size() < static_cast<size_t>(frame_size_)) {
    const int32_t left_index = frame_buffer_.start_index();
    int32_t right_frame_index = -1;
    int32_t t0 = 0;
    if (!LocateNextPeriod(frame_buffer_, frame_size_, pitch_mark_,
                          left_index, &right_frame_index, &t0)) {
      // A right index at or below the end index means the left frame was missing, which is an
      // error. Otherwise the right frame is still to come, so nothing is handed out and the
      // buffered samples wait. For example, with t0 60 and 80-sample frames, the first pull
      // synthesises samples 0..59; the next period ends at sample 119 in frame 1, so the pull
      // comes out empty.
      if (right_frame_index <= frame_buffer_.end_index()) return false;
      waveform->clear();
      return true;
    }
    SpeechFrame* left = frame_buffer_.GetItem(left_index);
    SpeechFrame* right = frame_buffer_.GetItem(right_frame_index);
    if (left == nullptr || right == nullptr) return false;
    // Frame 0 is sampled here once. Every later left frame was the previous period's right frame,
    // which DeleteUntilItem keeps as the new start.
    if (left_index == 0) {
      if (!spectral_sampler_->Sample(left)) {
        LYRRA_LOG_ERROR("condition failed: spectral_sampler_->Sample(left)");
        return false;
      }
      if (!spectral_processor_->Process(left)) {
        LYRRA_LOG_ERROR(
            "condition failed: spectral_processor_->Process(left)");
        return false;
      }
    }
    if (!spectral_sampler_->Sample(right)) {
      LYRRA_LOG_ERROR("condition failed: spectral_sampler_->Sample(right)");
      return false;
    }
    if (!spectral_processor_->Process(right)) {
      LYRRA_LOG_ERROR("condition failed: spectral_processor_->Process(right)");
      return false;
    }
    period_wave_.clear();
    if (!dsp_engine_->SynthesizePeriod(t0, *left, *right, &period_wave_)) {
      LYRRA_LOG_ERROR(
          "condition failed: dsp_engine_->SynthesizePeriod( t0, *left, "
          "*right, &period_wave)");
      return false;
    }
    // Starting from -1, an 80-sample period ends at sample 79, the last sample of frame 0.
    pitch_mark_ += t0;
    buffer_.insert(buffer_.end(), period_wave_.begin(), period_wave_.end());
    if (!frame_buffer_.DeleteUntilItem(right_frame_index)) {
      LYRRA_LOG_ERROR(
          "condition failed: frame_buffer_.DeleteUntilItem(right_frame_index)");
      return false;
    }
  }
  if (!SplitHeadFromVector(frame_size_, &buffer_, waveform)) {
    LYRRA_LOG_ERROR(
        "condition failed: SplitHeadFromVector(frame_size_, &buffer_, "
        "waveform)");
    return false;
  }
  return true;
}

void Sonell::Reset() {
  frame_buffer_.Clear();
  last_frame_index_ = -1;
  pitch_mark_ = -1;
  buffer_.clear();
  if (spectral_processor_ != nullptr) spectral_processor_->ResetVoicing();
  empty_pulls_ = 0;
}

bool SplitHeadFromVector(size_t n, std::vector<float>* source,
                         std::vector<float>* destination) {
  if (source->size() < n) return false;
  destination->assign(source->begin(), source->begin() + n);
  source->erase(source->begin(), source->begin() + n);
  return true;
}

}  // namespace lyrra
}  // namespace speech
