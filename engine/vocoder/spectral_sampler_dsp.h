// Spectral envelopes and aperiodicities evaluated at the harmonics of a
// frame's period t0, and the normalisation that readies a frame for
// synthesis.
//
// Each evaluation reads the mel warper's row for t0 (t0 / 2 warped angles)
// and resizes its output to that count. Each checks its input sizes, and
// that t0 has a row, before it writes anything, logging the failed
// condition. Cosines come from the math object's table, the argument
// advanced by addition.

#ifndef ENGINE_VOCODER_SPECTRAL_SAMPLER_DSP_H_
#define ENGINE_VOCODER_SPECTRAL_SAMPLER_DSP_H_

#include <cstdint>
#include <vector>

#include "engine/vocoder/fast_math_functions.h"
#include "engine/vocoder/mel_warper.h"
#include "engine/vocoder/speech_frame.h"

namespace speech {
namespace lyrra {

// The shared form of an evaluation: (math, warper, sample rate, input, t0,
// output).
using HarmonicSampler = bool (*)(const FastMathFunctions<float>& math,
                                 const MelWarper& warper, float sample_rate,
                                 const std::vector<float>& input, int32_t t0,
                                 std::vector<float>* output);

// exp(c_0 + sum_m c_m cos(m w)) at each warped angle w of a mel-cepstrum
// c_0 .. c_{M-1} (natural-log amplitude), M >= 1.
bool SampleMcepSpectraAtHarmonicFrequencies(
    const FastMathFunctions<float>& math, const MelWarper& warper,
    float sample_rate, const std::vector<float>& raw_amplitudes, int32_t t0,
    std::vector<float>* amplitudes);

// The mel-cepstral amplitudes and, from the same cosines, exp of the
// aperiodicity cepstrum q_0 .. q_{M_aper-1} clamped into [0, 1]; needs
// 1 <= M_aper <= M_ampl.
bool SampleMcepSpectraAndAperiodicitiesAtHarmonicFrequencies(
    const FastMathFunctions<float>& math, const MelWarper& warper,
    const std::vector<float>& raw_amplitudes,
    const std::vector<float>& raw_aperiodicities, int32_t t0,
    std::vector<float>* amplitudes, std::vector<float>* aperiodicities);

// g / |A(w)| of a gain g followed by p mel-LSPs in radians, increasing in
// (0, pi): M = p + 1 values, odd, at most 62.
bool SampleMelLspSpectraAtHarmonicFrequencies(
    const FastMathFunctions<float>& math, const MelWarper& warper,
    float sample_rate, const std::vector<float>& raw_amplitudes, int32_t t0,
    std::vector<float>* amplitudes);

// One aperiodicity in dB per band of the rate's ApBands, made linear
// (clamped into [0, 1]) and interpolated at the harmonics of
// sample_rate / t0 with 400 Hz crossfades at the band edges.
bool SampleBandAperiodicitiesAtHarmonicFrequencies(
    const FastMathFunctions<float>& math, const MelWarper& warper,
    float sample_rate, const std::vector<float>& band_aper, int32_t t0,
    std::vector<float>* aperiodicities);

// Scales the amplitudes by sqrt(f0_actual / nyquist) and turns the
// frequencies from Hz into units per sample; false (logged, nothing
// changed) when the two vectors differ in size.
bool NormalizeAmplitudesAndFrequencies(float nyquist, float Hz_to_radians,
                                       SpeechFrame* frame);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_VOCODER_SPECTRAL_SAMPLER_DSP_H_
