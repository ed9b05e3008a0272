/*
 * Supplies per-band half filters for the embedded excitation and combines them each frame.
 * EmbeddedBandFilters returns either the fixed 16000 Hz table or the 22050 Hz bank, which is built
 * once. The gain functions turn a band aperiodicity into the share of that band sent to noise.
 * SplitBandFilters sums the bands into a periodic half filter and a noise half filter. FilterBlock
 * runs a half filter over a block, carrying its history from call to call. Only taps 0 .. 16 are
 * stored: tap 16 is the centre and taps 1 .. 15 are mirrored. Tap 0 is zero in both banks.
 */
#include "engine/hmm/synthesizer_common/embedded_band_filters.h"

#include <cmath>

namespace speech {
namespace lyrra {
namespace {

// Kaiser-windowed band-passes at 16000 Hz, each of unit gain at its band's
// reference frequency.
const float k16000[5][kBandFilterHalf] = {
    {0, -0.0030289f, -0.00701117f, -0.01130619f, -0.01494082f, -0.01672586f,
     -0.01544189f, -0.01006619f, 0, 0.01474923f, 0.03347158f, 0.05477206f,
     0.0767089f, 0.09703726f, 0.1135214f, 0.1242638f, 0.1279936f},
    {0, -0.0024942f, -0.00282091f, 0.00257679f, 0.01451271f, 0.0286812f,
     0.03621179f, 0.02784469f, 0, -0.0407987f, -0.07849207f, -0.09392213f,
     -0.07451087f, -0.02211575f, 0.04567473f, 0.1023272f, 0.124326f},
    {0, -0.00231491f, 0.00990113f, 0.02086129f, 0, -0.03086123f,
     -0.02180695f, 0.00769333f, 0, -0.01127245f, 0.04726837f, 0.1010611f, 0,
     -0.1790454f, -0.1603143f, 0.09497157f, 0.2556216f},
    {0, 0.00231491f, 0.00990113f, -0.02086129f, 0, 0.03086123f,
     -0.02180695f, -0.00769333f, 0, 0.01127245f, 0.04726837f, -0.1010611f, 0,
     0.1790454f, -0.1603143f, -0.09497157f, 0.2556216f},
    {0, 0.00554149f, -0.0098175f, 0.00856805f, 0, -0.01267517f, 0.02162277f,
     -0.01841647f, 0, 0.02698425f, -0.04686914f, 0.0415073f, 0, -0.07353666f,
     0.1589603f, -0.2273451f, 0.2534626f},
};

// Windowed ideal band-passes at 22050 Hz; together a unit impulse.
struct Bank22050 {
  Bank22050() {
    static const double kEdges[8] = {0,    900,  2400,  4400,
                                     6200, 8000, 10000, 11025};
    const double pi = 3.14159265358979323846;
    const double rate = 22050;
    // Band b spans kEdges[b] to kEdges[b + 1] Hz, so the seven bands tile 0 Hz up to 11025 Hz,
    // half the rate.
    for (int b = 0; b < 7; ++b) {
      const double lo = kEdges[b], hi = kEdges[b + 1];
      for (int k = 0; k < kBandFilterHalf; ++k) {
        // For taps 0 .. 16, m runs from -16 to 0, so tap 16 is the centre. The ideal band-pass is
        // the difference of two sinc low-passes at hi and lo. At m = 0 it takes its limit 2 (hi -
        // lo) / rate, e.g. 2 * 900 / 22050 ≈ 0.0816 for band 0.
        const int m = k - 16;
        const double ideal =
            m == 0 ? 2 * (hi - lo) / rate
                   : (std::sin(2 * pi * hi * m / rate) -
                      std::sin(2 * pi * lo * m / rate)) /
                         (pi * m);
        // The window is forced to zero at k = 0. It rises to 0.6375 + 0.3625 = 1.0 at the centre,
        // k = 16, where cos(pi) = -1.
        const double window =
            k == 0 ? 0 : 0.6375 - 0.3625 * std::cos(2 * pi * k / 32);
        taps[b][k] = static_cast<float>(window * ideal);
      }
    }
  }
  float taps[7][kBandFilterHalf];
};

}  // namespace

const float (*EmbeddedBandFilters(int sample_rate,
                                  int* bands))[kBandFilterHalf] {
  // The 22050 Hz bank is built once, on the first call at any rate. Both banks are static storage
  // that the caller must not free.
  static const Bank22050 bank22050;
  if (sample_rate == 16000) {
    *bands = 5;
    return k16000;
  }
  if (sample_rate == 22050) {
    *bands = 7;
    return bank22050.taps;
  }
  *bands = 0;
  return nullptr;
}

float EmbeddedBandGain(float aperiodicity_db) {
  // The exponent 0.05 * dB is dB / 20. For example, -20 dB gives 0.1 linear, which gives the gain
  // 1.55 * 0.1 - 0.014 = 0.141.
  return EmbeddedLinearBandGain(std::pow(10.0f, 0.05f * aperiodicity_db));
}

float EmbeddedLinearBandGain(float aperiodicity) {
  const float g = 1.55f * aperiodicity - 0.014f;
  // The negated test also maps NaN to 0. For example, 0 dB gives 1.0 linear, which gives 1.536,
  // clamped to 1.
  if (!(g > 0)) return 0;
  return g >= 1 ? 1.0f : g;
}

void SplitBandFilters(const float (*filters)[kBandFilterHalf], int bands,
                      const float* gains, float* p, float* q) {
  // p and q are zeroed first because the loop only adds to them. Each band puts gain times its
  // filter into q and the remainder into p, so p + q is the plain sum of the band filters whatever
  // the gains.
  for (int k = 0; k < kBandFilterHalf; ++k) p[k] = q[k] = 0;
  for (int b = 0; b < bands; ++b) {
    for (int k = 0; k < kBandFilterHalf; ++k) {
      const float t = gains[b] * filters[b][k];
      p[k] += filters[b][k] - t;
      q[k] += t;
    }
  }
}

void FilterBlock(const float* taps, const float* block, int frame,
                 std::vector<float>* history, float* out) {
  // History holds the 33 carried samples followed by the frame's new samples. It is zero-filled on
  // first use; any size change resizes it.
  const size_t size = static_cast<size_t>(frame) + kBandFilterLength;
  if (history->size() != size) history->resize(size, 0.0f);
  float* h = history->data();
  // The previous call's last 33 samples move to the front, so the filter sees across block
  // boundaries.
  for (int j = 0; j < kBandFilterLength; ++j) h[j] = h[frame + j];
  for (int j = 0; j < frame; ++j) h[kBandFilterLength + j] = block[j];
  for (int i = 0; i < frame; ++i) {
    // x points at history index i + 17 and reads x[-15] .. x[15], which are indices i + 2 .. i +
    // 32. That range stays inside frame + 33. Output i is centred on the sample 16 before
    // block[i], a 16-sample delay.
    const float* x = h + i + 17;
    float y = taps[16] * x[0];
    for (int j = 1; j <= 15; ++j) y += taps[16 - j] * (x[j] + x[-j]);
    out[i] = y;
  }
}

}  // namespace lyrra
}  // namespace speech
