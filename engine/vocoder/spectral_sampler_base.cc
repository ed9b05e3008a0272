/*
 * Holds the rate-dependent state shared by the spectral samplers and runs their common steps:
 * check the period, evaluate amplitudes and aperiodicities, fill phases from the random-phase
 * pulse, then normalise. Initialize must succeed before any Sample, since it sets the rate and the
 * warper pointer.
 */
#include "engine/vocoder/spectral_sampler_base.h"

#include <cmath>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {

bool SpectralSamplerBase::Initialize(
    const SonellPrerequisiteData<float>& prerequisite_data,
    float sampling_rate, float phase_dispersion) {
  sample_rate_ = sampling_rate;
  if (!random_phase_pulse_generator_.Initialize(sampling_rate,
                                                phase_dispersion)) {
    LYRRA_LOG_ERROR(
        "condition failed: random_phase_pulse_generator_.Initialize( "
        "sample_rate, phase_dispersion, &math_)");
    return false;
  }
  // At 16 kHz this is 0.032, turning a 200 Hz harmonic into 6.4 units.
  Hz_to_radians_ = 512 / sample_rate_;
  mel_warper_ = &prerequisite_data.mel_warper();
  return true;
}

bool SpectralSamplerBase::SampleWith(HarmonicSampler spectral_sampler,
                                     HarmonicSampler aperiodicity_sampler,
                                     SpeechFrame* frame) {
  if (!frame->amplitudes.empty()) return true;
  // t0 must match rate / f0_actual within 0.01 samples, e.g. 80 for 200 Hz at 16 kHz; a NaN
  // difference fails too.
  if (!(std::fabs(frame->t0 - static_cast<double>(sample_rate_) /
                                  frame->f0_actual) < 1e-2)) {
    LYRRA_LOG_ERROR(
        "condition failed: fabs(frame->t0 - sample_rate_ / "
        "frame->f0_actual) < 1e-2");
    return false;
  }
  if (!spectral_sampler(math_, mel_warper(), sample_rate_,
                        frame->raw_amplitudes, frame->t0,
                        &frame->amplitudes)) {
    LYRRA_LOG_ERROR(
        "condition failed: spectral_sampler(math_, mel_warper(), "
        "sample_rate_, frame->raw_amplitudes, frame->t0, "
        "&frame->amplitudes)");
    return false;
  }
  // Unvoiced frames skip the aperiodicity evaluation, so their raw_aperiodicities are never read.
  if (frame->f0 == 0) {
    frame->aperiodicities.assign(frame->num_sinusoids, 0.0f);
  } else if (!aperiodicity_sampler(math_, mel_warper(), sample_rate_,
                                   frame->raw_aperiodicities, frame->t0,
                                   &frame->aperiodicities)) {
    LYRRA_LOG_ERROR(
        "condition failed: aperiodicity_sampler(math_, mel_warper(), "
        "sample_rate_, frame->raw_aperiodicities, frame->t0, "
        "&frame->aperiodicities)");
    return false;
  }
  // Sized to the harmonic count before the pulse fills it.
  frame->phases.resize(frame->num_sinusoids, 0.0f);
  if (!GenerateRandomPulse(&frame->phases)) {
    LYRRA_LOG_ERROR("condition failed: GenerateRandomPulse(&frame->phases)");
    return false;
  }
  const float nyquist = 0.5f * sample_rate_;
  // Comes after both evaluations have written the amplitudes it scales.
  if (!NormalizeAmplitudesAndFrequencies(nyquist, Hz_to_radians_, frame)) {
    LYRRA_LOG_ERROR(
        "condition failed: NormalizeAmplitudesAndFrequencies(math_, "
        "nyquist, Hz_to_radians_, frame)");
    return false;
  }
  if (!frame->Sanity()) {
    LYRRA_LOG_ERROR("condition failed: frame->Sanity()");
    return false;
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
