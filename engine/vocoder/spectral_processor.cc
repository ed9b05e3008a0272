/*
 * Shapes sampled frames before synthesis. Initialize builds the frequency ramps and the
 * phase-dispersion curve from the rate. TrackVoicing counts voiced samples as frames are pushed,
 * and Process later edits each frame once, choosing a path by f0. Unvoiced frames get their low
 * harmonics reshaped and fully random phases; voiced frames get aperiodicities ramped by frequency
 * and phases jittered by them. Process reads voiced_run, so TrackVoicing must reach a frame first,
 * and every random number comes from the noise source the constructor reseeds.
 */
#include "engine/vocoder/spectral_processor.h"

#include <algorithm>
#include <cmath>

#include "base/logging.h"
#include "engine/dsp/core/noise_random.h"

namespace speech {
namespace lyrra {
namespace {

constexpr int kDispersionSlopes = 30;
constexpr int kDispersionPoints = 30;

// Uniform in [0, 1] over 32768 steps.
float Uniform() {
  return static_cast<float>(NoiseRand() >> 16) / 32767.0f;
}

}  // namespace

SpectralProcessor::SpectralProcessor() { NoiseSrand(kNoiseSeed); }

bool SpectralProcessor::Initialize(float sampling_rate, int32_t frame_size) {
  sample_rate_ = sampling_rate;
  // 512 units span the sample rate, so Nyquist is 256: at 16 kHz one Hz is 0.032 units.
  hz_to_units_ = 512 / sampling_rate;
  enabled_ = true;
  dispersion_slope_ = 10.0f;
  frame_size_ = frame_size;
  high_band_hz_ = 5200.0f;
  // 20 ms of voicing: 320 samples at 16 kHz, four 80-sample frames.
  onset_samples_ = static_cast<int32_t>(std::lround(sampling_rate * 0.02f));

  dispersion_grid_.resize(kDispersionPoints);
  for (int j = 0; j < kDispersionPoints; ++j) {
    dispersion_grid_[j] = static_cast<float>(j) / (kDispersionPoints - 1);
  }
  dispersion_table_.assign(kDispersionSlopes,
                           std::vector<float>(kDispersionPoints));
  for (int s = 0; s < kDispersionSlopes; ++s) {
    const auto sigmoid = [s](double x) {
      return 1 / (1 + std::exp(-s * (x - 0.25)));
    };
    const double low = sigmoid(0);
    const double high = sigmoid(1);
    for (int j = 0; j < kDispersionPoints; ++j) {
      dispersion_table_[s][j] =
          static_cast<float>((sigmoid(dispersion_grid_[j]) - low) /
                             (high - low));
    }
  }
  // Slope 10 selects row 9; the max keeps row 0, the 0 / 0 row, from ever being chosen.
  const int row = std::max(static_cast<int>(dispersion_slope_), 2) - 1;
  dispersion_curve_.Initialize(dispersion_grid_, dispersion_table_[row]);

  const float k = hz_to_units_;
  ramp_values_ = {0, 0, 1, 1};
  // 0 up to high_band_hz_, rising to 1 over the next 400 Hz: at 16 kHz the knots are 166.4 and
  // 179.2 units.
  high_ramp_x_ = {0, high_band_hz_ * k, high_band_hz_ * k + 400 * k, 512};
  // 0 below 750 Hz, 1 from 1000 Hz on: 24 and 32 units at 16 kHz.
  low_ramp_x_ = {0, 0.75f * 1000 * k, 1000 * k, 512};
  high_ramp_.Initialize(high_ramp_x_, ramp_values_);
  low_ramp_.Initialize(low_ramp_x_, ramp_values_);
  voiced_run_ = 0;
  return true;
}

void SpectralProcessor::TrackVoicing(SpeechFrame* frame) {
  voiced_run_ = frame->f0 == 0 ? 0 : voiced_run_ + frame_size_;
  frame->voiced_run = voiced_run_;
}

bool SpectralProcessor::Process(SpeechFrame* frame) {
  CHECK(frame->Sanity());
  if (frame->processed) return true;
  if (frame->f0 == 0) {
    ProcessUnvoiced(frame);
  } else {
    ProcessVoiced(frame);
  }
  // Runs after either path, so voiced onset frames have their phases jittered from the ramped
  // aperiodicities before these are cleared; an unvoiced frame given run 0 by TrackVoicing is
  // cleared here too.
  if (!enabled_ || frame->voiced_run < onset_samples_) {
    std::fill(frame->aperiodicities.begin(), frame->aperiodicities.end(),
              0.0f);
  }
  frame->processed = true;
  return true;
}

void SpectralProcessor::ProcessUnvoiced(SpeechFrame* frame) {
  const int n = frame->num_sinusoids;
  // The pseudo-F0 near 100 Hz gives at least five harmonics at any real
  // rate; fewer only at rates below 1 kHz, where the corner uses the last.
  const int head = std::min(n, 5);
  if (head == 0) return;
  const std::vector<float>& amplitudes = frame->amplitudes;
  int peak = 0;
  float minimum = amplitudes[0];
  for (int i = 1; i < head; ++i) {
    if (amplitudes[i] > amplitudes[peak]) peak = i;
    minimum = std::min(minimum, amplitudes[i]);
  }
  // A silent head (gain 0) has no shape to follow.
  const float ratio =
      amplitudes[peak] > 0 ? minimum / amplitudes[peak] : 1.0f;
  // Gain stays at ratio up to the peak's frequency and rises linearly to 1 at the corner: a 400 Hz
  // peak and a 500 Hz fifth harmonic give a 525 Hz corner, so 500 Hz is scaled by 0.125 + 0.8 *
  // 0.875.
  const float corner = std::max(1.05f * frame->frequencies[head - 1],
                                500 * hz_to_units_);
  const std::vector<float> x = {0, frame->frequencies[peak], corner, 512};
  const std::vector<float> y = {ratio, ratio, 1, 1};
  InterpolatorLinear gain;
  gain.Initialize(x, y);
  for (int i = 0; i < n; ++i) {
    frame->amplitudes[i] *= gain.Interpolate(frame->frequencies[i]);
    // Phases are replaced rather than jittered: uniform over [-256, 256], a whole cycle.
    frame->phases[i] = (Uniform() - 0.5f) * 2 * 256;
  }
}

void SpectralProcessor::ProcessVoiced(SpeechFrame* frame) {
  const int n = frame->num_sinusoids;
  const bool onset = frame->voiced_run < onset_samples_;
  for (int i = 0; i < n; ++i) {
    float& aperiodicity = frame->aperiodicities[i];
    const float frequency = frame->frequencies[i];
    if (!onset) {
      // Outside onset, harmonics above the high band are pushed to full aperiodicity.
      aperiodicity = std::max(aperiodicity, high_ramp_.Interpolate(frequency));
    }
    aperiodicity *= low_ramp_.Interpolate(frequency);
    // Aperiodicity 0 gives no jitter, but the number below is still drawn, keeping one draw per
    // harmonic.
    const float dispersion = dispersion_curve_.Interpolate(aperiodicity);
    frame->phases[i] += (Uniform() - 0.5f) * 2 * dispersion * 256;
  }
}

}  // namespace lyrra
}  // namespace speech
