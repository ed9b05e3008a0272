/*
 * Builds a frame's harmonic grid from its F0, and checks, range-tests and prints frames.
 * Initialize fixes t0, f0_actual and the Hz frequencies that a sampler later fills amplitudes,
 * phases and aperiodicities against. Sanity then checks that all four per-harmonic vectors hold
 * num_sinusoids entries, and InRange guards sinusoid indices against the same count.
 */
#include "engine/vocoder/speech_frame.h"

#include <algorithm>
#include <cmath>

#include "engine/common/core/logger.h"
#include "engine/dsp/core/interpolator.h"
#include "engine/vocoder/mel_warper.h"

namespace speech {
namespace lyrra {

bool SpeechFrame::Initialize(float sample_rate, float frame_index,
                             const std::vector<float>& raw_amplitudes_in,
                             const std::vector<float>& raw_phases_in,
                             const std::vector<float>& raw_aperiodicities_in,
                             float f0_in) {
  // The unvoiced rate uses a whole-sample period near 100 Hz: 16000 / 160 = 100, and 22050 / 221
  // is about 99.77 because 220.5 rounds up.
  f0_unvoiced = sample_rate / std::round(sample_rate / 100);
  // A negative or non-finite F0 would never leave the folding loops.
  const bool voiced = f0_in > 0 && std::isfinite(f0_in);
  f0 = voiced ? f0_in : 0;
  if (!voiced) {
    f0_actual = f0_unvoiced;
    t0 = static_cast<int32_t>(std::lround(sample_rate / f0_unvoiced));
  } else {
    // Folding by octaves keeps the pitch class: 1000 Hz halves to 500, 10 Hz doubles twice to 40,
    // and 800 and 25 stay as they are.
    float folded = f0_in;
    while (folded > 800) folded *= 0.5f;
    while (folded < 25) folded *= 2;
    // Just above 25 Hz rounds to a period one past the warper's last row.
    const int32_t longest = MelWarper::RowsFor(sample_rate) - 1;
    // The period is clamped to [1, longest]. For example, 123.4 Hz gives round(129.66) = 130
    // samples, and 25.01 Hz rounds to 640, which is clamped to 639.
    t0 = std::max<int32_t>(
        1, std::min<int32_t>(longest, std::lround(sample_rate / folded)));
    // f0 and f0_actual both become rate / t0 (123.4 Hz becomes about 123.08), so every harmonic is
    // an exact multiple of a whole-sample period.
    f0 = f0_actual = sample_rate / static_cast<float>(t0);
  }
  raw_amplitudes = raw_amplitudes_in;
  raw_phases = raw_phases_in;
  raw_aperiodicities = raw_aperiodicities_in;
  index = static_cast<int32_t>(frame_index);
  // Integer halving keeps the top harmonic at or below half the rate: t0 80 gives 40 harmonics up
  // to 8000 Hz, and t0 221 gives 110 harmonics up to about 10975 Hz.
  num_sinusoids = t0 / 2;
  frequencies.resize(num_sinusoids);
  for (int32_t k = 0; k < num_sinusoids; ++k) {
    frequencies[k] = static_cast<float>(k + 1) * f0_actual;
  }
  // Amplitudes, phases and aperiodicities are not cleared here; the header expects a zeroed frame,
  // and a sampler leaves a frame alone if its amplitudes are already set.
  processed = false;
  voiced_run = 0;
  return true;
}

bool SpeechFrame::Sanity() const {
  const int32_t n = num_sinusoids;
  // Checks run in a fixed order and stop at the first mismatch, so a frame short in both
  // amplitudes and phases reports only amplitudes.
  if (static_cast<int32_t>(frequencies.size()) != n) {
    LYRRA_LOG_ERROR(
        "frequencies size %d is not equal to number of harmonics %d",
        static_cast<int>(frequencies.size()), n);
    return false;
  }
  if (static_cast<int32_t>(amplitudes.size()) != n) {
    LYRRA_LOG_ERROR("amplitude size %d is not equal to number of harmonics %d",
                    static_cast<int>(amplitudes.size()), n);
    return false;
  }
  if (static_cast<int32_t>(phases.size()) != n) {
    LYRRA_LOG_ERROR("phases size %d is not equal to number of harmonics %d",
                    static_cast<int>(phases.size()), n);
    return false;
  }
  if (static_cast<int32_t>(aperiodicities.size()) != n) {
    // Only this mismatch dumps the frame, and the dump comes before the error, so the log shows
    // eight info lines and then the error.
    Dump();
    LYRRA_LOG_ERROR(
        "aperiodicities size %d is not equal to number of harmonics %d",
        static_cast<int>(aperiodicities.size()), n);
    return false;
  }
  return true;
}

void SpeechFrame::Dump() const {
  const std::string space = " ";
  LYRRA_LOG_INFO("%d: raw amplitudes: %s", index,
                 FloatVectorToString(raw_amplitudes, space).c_str());
  LYRRA_LOG_INFO("%d: raw phases: %s", index,
                 FloatVectorToString(raw_phases, space).c_str());
  LYRRA_LOG_INFO("%d: raw aperiodicities: %s", index,
                 FloatVectorToString(raw_aperiodicities, space).c_str());
  LYRRA_LOG_INFO(
      "%d: f0_unvoiced = %.3f, f0 = %.3f, f0_actual = %.3f, t0 = %d, "
      "num_sinusoids = %d, processed = %d",
      index, f0_unvoiced, f0, f0_actual, t0, num_sinusoids,
      processed ? 1 : 0);
  LYRRA_LOG_INFO("%d: frequencies: %s", index,
                 FloatVectorToString(frequencies, space).c_str());
  LYRRA_LOG_INFO("%d: amplitudes: %s", index,
                 FloatVectorToString(amplitudes, space).c_str());
  LYRRA_LOG_INFO("%d: phases: %s", index,
                 FloatVectorToString(phases, space).c_str());
  LYRRA_LOG_INFO("%d: aperiodicities: %s", index,
                 FloatVectorToString(aperiodicities, space).c_str());
}

bool InRange(int32_t index, const SpeechFrame& frame) {
  if (index < 0) {
    LYRRA_LOG_ERROR("Index %d is negative", index);
    return false;
  }
  if (index >= frame.num_sinusoids) {
    LYRRA_LOG_ERROR("Index %d is out of range [0, %d]", index,
                    frame.num_sinusoids);
    return false;
  }
  return true;
}

bool InRange(IndexRange range, const SpeechFrame& frame) {
  // A reversed range such as (3, 1) passes when both ends are in range; the header treats such a
  // range as empty.
  if (range.first < 0 || range.last < 0) {
    LYRRA_LOG_ERROR("IndexRange (%d, %d) contains negative indices",
                    range.first, range.last);
    return false;
  }
  if (range.first >= frame.num_sinusoids ||
      range.last >= frame.num_sinusoids) {
    LYRRA_LOG_ERROR("IndexRange (%d, %d) is out of range [0, %d]", range.first,
                    range.last, frame.num_sinusoids);
    return false;
  }
  return true;
}

// Empty input yields an empty string.
std::string FloatVectorToString(const std::vector<float>& values,
                                const std::string& separator) {
  return JoinFloats(values.data(), static_cast<int>(values.size()),
                    separator);
}

}  // namespace lyrra
}  // namespace speech
