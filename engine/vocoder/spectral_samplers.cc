/*
 * Implements Sample for the three spectral samplers. The two band-aperiodicity kinds hand their
 * envelope evaluation and the band evaluation to SampleWith. The mel-cepstrum kind runs the same
 * steps itself, so that voiced frames get amplitudes and aperiodicity cepstrum from one set of
 * cosines.
 */
#include "engine/vocoder/spectral_samplers.h"

#include <cmath>

#include "engine/common/core/logger.h"
#include "engine/vocoder/spectral_sampler_dsp.h"

namespace speech {
namespace lyrra {

bool SpectralSamplerForMcep::Sample(SpeechFrame* frame) {
  // A frame that already has amplitudes is returned as is.
  if (!frame->amplitudes.empty()) return true;
  if (!(std::fabs(frame->t0 - static_cast<double>(sample_rate()) /
                                  frame->f0_actual) < 1e-2)) {
    LYRRA_LOG_ERROR(
        "condition failed: fabs(frame->t0 - this->sample_rate() / "
        "frame->f0_actual) < 1e-2");
    return false;
  }
  // Unvoiced frames get amplitudes alone and aperiodicity 0 at every harmonic; voiced frames fill
  // both vectors in one pass, which needs an aperiodicity cepstrum no longer than the
  // mel-cepstrum.
  if (frame->f0 == 0) {
    if (!SampleMcepSpectraAtHarmonicFrequencies(
            math_, mel_warper(), sample_rate(),
            frame->raw_amplitudes, frame->t0, &frame->amplitudes)) {
      LYRRA_LOG_ERROR(
          "condition failed: spectral_sampler(this->math_, "
          "this->mel_warper(), this->sample_rate(), frame->raw_amplitudes, "
          "frame->t0, &frame->amplitudes)");
      return false;
    }
    frame->aperiodicities.assign(frame->num_sinusoids, 0.0f);
  } else if (!SampleMcepSpectraAndAperiodicitiesAtHarmonicFrequencies(
                 math_, mel_warper(), frame->raw_amplitudes,
                 frame->raw_aperiodicities, frame->t0, &frame->amplitudes,
                 &frame->aperiodicities)) {
    LYRRA_LOG_ERROR(
        "condition failed: "
        "SampleMcepSpectraAndAperiodicitiesAtHarmonicFrequencies( "
        "this->math_, this->mel_warper(), frame->raw_amplitudes, "
        "frame->raw_aperiodicities, frame->t0, &frame->amplitudes, "
        "&frame->aperiodicities)");
    return false;
  }
  // Sized to the harmonic count before the pulse drawn at Initialize fills it.
  frame->phases.resize(frame->num_sinusoids, 0.0f);
  if (!GenerateRandomPulse(&frame->phases)) {
    LYRRA_LOG_ERROR(
        "condition failed: this->GenerateRandomPulse(&frame->phases)");
    return false;
  }
  const float nyquist = 0.5f * sample_rate();
  // Scales amplitudes and converts frequencies only after both vectors are written.
  if (!NormalizeAmplitudesAndFrequencies(nyquist, Hz_to_radians(),
                                         frame)) {
    LYRRA_LOG_ERROR(
        "condition failed: NormalizeAmplitudesAndFrequencies(this->math_, "
        "nyquist, this->Hz_to_radians(), frame)");
    return false;
  }
  // SpectralProcessor::Process aborts on a frame failing Sanity, so a failing frame is reported
  // here instead.
  if (!frame->Sanity()) {
    LYRRA_LOG_ERROR("condition failed: frame->Sanity()");
    return false;
  }
  return true;
}

bool SpectralSamplerForMcepWithBandAperiodicities::Sample(SpeechFrame* frame) {
  // Mel-cepstrum envelope with band aperiodicities in dB.
  return SampleWith(SampleMcepSpectraAtHarmonicFrequencies,
                    SampleBandAperiodicitiesAtHarmonicFrequencies, frame);
}

bool SpectralSamplerForMelLspWithBandAperiodicities::Sample(
    SpeechFrame* frame) {
  // Gain-and-LSP envelope with band aperiodicities in dB.
  return SampleWith(SampleMelLspSpectraAtHarmonicFrequencies,
                    SampleBandAperiodicitiesAtHarmonicFrequencies, frame);
}

}  // namespace lyrra
}  // namespace speech
