// The three spectral samplers, one per Sonell vocoder kind. Each reads the
// frame's raw_amplitudes and, for voiced frames, raw_aperiodicities (an
// unvoiced frame gets aperiodicity 0 at every harmonic):
//
//   SpectralSamplerForMcep: a mel-cepstrum (natural-log amplitude) and an
//     aperiodicity cepstrum no longer than it.
//   SpectralSamplerForMcepWithBandAperiodicities: a mel-cepstrum and one
//     aperiodicity in dB per band of the rate (ApBands).
//   SpectralSamplerForMelLspWithBandAperiodicities: a gain followed by an
//     even number of mel-LSPs in radians (at most 61 values in all), and
//     band aperiodicities in dB.

#ifndef ENGINE_VOCODER_SPECTRAL_SAMPLERS_H_
#define ENGINE_VOCODER_SPECTRAL_SAMPLERS_H_

#include "engine/vocoder/spectral_sampler_base.h"
#include "engine/vocoder/speech_frame.h"

namespace speech {
namespace lyrra {

class SpectralSamplerForMcep : public SpectralSamplerBase {
 public:
  bool Sample(SpeechFrame* frame) override;
};

class SpectralSamplerForMcepWithBandAperiodicities
    : public SpectralSamplerBase {
 public:
  bool Sample(SpeechFrame* frame) override;
};

class SpectralSamplerForMelLspWithBandAperiodicities
    : public SpectralSamplerBase {
 public:
  bool Sample(SpeechFrame* frame) override;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_VOCODER_SPECTRAL_SAMPLERS_H_
