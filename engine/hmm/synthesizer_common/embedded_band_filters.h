// The band filter bank of the embedded mixed excitations: per aperiodicity
// band a 33-tap symmetric filter, for 16000 Hz (5 bands) and 22050 Hz
// (7 bands), and the per-frame split of the bank into a periodic and a
// noise filter by the bands' noise gains.

#ifndef ENGINE_HMM_SYNTHESIZER_COMMON_EMBEDDED_BAND_FILTERS_H_
#define ENGINE_HMM_SYNTHESIZER_COMMON_EMBEDDED_BAND_FILTERS_H_

#include <vector>

namespace speech {
namespace lyrra {

constexpr int kBandFilterLength = 33;
constexpr int kBandFilterHalf = 17;  // taps 0 .. 16, the rest by symmetry

// Taps 0 .. 16 of each band's filter at the rate, or null for a rate
// without a bank. *bands receives the band count.
const float (*EmbeddedBandFilters(int sample_rate, int* bands))[kBandFilterHalf];

// The noise gain of a band aperiodicity in dB: 1.55 * 10^(a / 20) - 0.014,
// clamped to [0, 1] (NaN gives 0).
float EmbeddedBandGain(float aperiodicity_db);
// The same for a linear aperiodicity a: 1.55 a - 0.014, clamped.
float EmbeddedLinearBandGain(float aperiodicity);

// Builds taps 0 .. 16 of the periodic filter p and the noise filter q from
// the frame's band gains.
void SplitBandFilters(const float (*filters)[kBandFilterHalf], int bands,
                      const float* gains, float* p, float* q);

// Moves the last 33 history values to the front, appends the block's first
// `frame` samples (history sized frame + 33 on first use) and writes
// `frame` samples of the folded symmetric filter `taps`, output i centred on
// history value i + 17.
void FilterBlock(const float* taps, const float* block, int frame,
                 std::vector<float>* history, float* out);

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_COMMON_EMBEDDED_BAND_FILTERS_H_
