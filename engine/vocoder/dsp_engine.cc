/*
 * Builds one pitch period of samples from two frames of sinusoids, each given by frequency,
 * amplitude, phase and aperiodicity, with phases in units of 512 per cycle. SynthesizePeriod uses
 * the frames' voicing to decide which sinusoids are matched, which die and which are born.
 * SynthesizeMatched must run first: it sizes the waveform to t0 and overwrites it, and the death
 * and birth passes then add into it. The matched pass sets per-period working values that
 * StartTrack, WriteFundamental and AddHarmonic share. The fundamental's pass leaves the pitch
 * window in scratch_ for the harmonics to read, and death and birth later reuse scratch_ to sum
 * their sinusoids before the fade.
 */
#include "engine/vocoder/dsp_engine.h"

#include <algorithm>
#include <cmath>

#include "engine/common/core/logger.h"
#include "engine/dsp/core/noise_random.h"

namespace speech {
namespace lyrra {
namespace {

// Phase units in one cycle; the cosine table has one entry per unit, so a phase of 128 is a
// quarter cycle.
constexpr float kUnitsPerCycle = 512;
// Reserve for scratch_, and half of it for tracks_, so periods up to this many samples, with up to
// half as many matched sinusoids, grow neither vector.
constexpr size_t kScratchReserve = 4096;

// std::round without the library call (a tenth of a short period's time);
// exact below 2^31.
float RoundHalfAway(float x) {
  // Truncates toward zero, then steps one unit away from zero: 2.5 gives 2 + 1 = 3, -2.5 gives -2
  // - 1 = -3, and 2.4 stays 2.
  const float whole = static_cast<float>(static_cast<int32_t>(x));
  const float fraction = x - whole;
  return whole + static_cast<float>(fraction >= 0.5f) -
         static_cast<float>(fraction <= -0.5f);
}

// Gain of dying or born sinusoid j: the fundamental is plain, the others
// carry the aperiodicity modulation at the anchor's pitch window.
float EdgeGain(int32_t j, float window, float aperiodicity) {
  // For j = 2, a window of 0.5 and an aperiodicity of 0.4, the gain is 1.5 - 0.2 = 1.3.
  return j == 0 ? 1.0f : 1.5f - window * aperiodicity;
}

}  // namespace

bool DspEngine::Initialize() {
  // StartTrack multiplies by 1/512 to turn a phase advance into a count of cycles.
  inverse_cycle_ = 1 / kUnitsPerCycle;
  half_ = 0.5f;
  harmonic_gain_ = 1.5f;
  table_step_ = static_cast<float>(M_PI / 256);
  // Entry i holds cos(2 * pi * i / 512); TableCos masks the truncated phase to 0..511 to pick it.
  cosine_table_.resize(kTableMask + 1);
  for (int32_t i = 0; i <= kTableMask; ++i) {
    cosine_table_[i] = std::cos(static_cast<float>(i) * table_step_);
  }
  // These stay zero until SynthesizeMatched sets them for a period; StartTrack, WriteFundamental
  // and AddHarmonic all read them.
  period_length_ = 0;
  inverse_period_ = 0;
  inverse_period_squared_ = 0;
  half_period_ = 0;
  half_period_whole_ = 0;
  half_period_whole_plus_one_ = 0;
  // Reserving here lets the first periods up to these sizes resize the vectors without allocating.
  scratch_.reserve(kScratchReserve);
  tracks_.reserve(kScratchReserve / 2);
  return true;
}

bool DspEngine::SynthesizePeriod(int32_t t0, const SpeechFrame& left,
                                 const SpeechFrame& right,
                                 std::vector<float>* waveform) {
  // Any nonzero f0 counts as voiced, and each of the four voicing pairs takes its own route below.
  const bool left_voiced = left.f0 != 0;
  const bool right_voiced = right.f0 != 0;
  // Both unvoiced: sinusoids pair one to one by number, so the counts must agree; zero sinusoids
  // give matched = -1 and a silent period.
  if (!left_voiced && !right_voiced) {
    if (left.num_sinusoids != right.num_sinusoids) {
      LYRRA_LOG_ERROR(
          "condition failed: left.num_sinusoids == right.num_sinusoids");
      return false;
    }
    return SynthesizeMatched(t0, left, right, left.num_sinusoids - 1,
                             waveform);
  }
  // Onset: the unvoiced left sinusoids fade out against a zero-amplitude copy of themselves, then
  // every right harmonic is born.
  if (!left_voiced) {
    const SpeechFrame& fadeout = FadeoutOf(left);
    if (!SynthesizeMatched(t0, left, fadeout, left.num_sinusoids - 1,
                           waveform)) {
      LYRRA_LOG_ERROR(
          "condition failed: SynthesizeMatched( t0, left, fadeout, "
          "left.num_sinusoids - 1, waveform)");
      return false;
    }
    const IndexRange birth = {0, right.num_sinusoids - 1};
    if (!SynthesizeBirth(t0, right, birth, waveform)) {
      LYRRA_LOG_ERROR(
          "condition failed: SynthesizeBirth(t0, right, birth, waveform)");
      return false;
    }
    return true;
  }
  // Offset: the mirror of the onset. The unvoiced right sinusoids rise from a silent copy while
  // every left harmonic dies.
  if (!right_voiced) {
    const SpeechFrame& fadeout = FadeoutOf(right);
    if (!SynthesizeMatched(t0, fadeout, right, right.num_sinusoids - 1,
                           waveform)) {
      LYRRA_LOG_ERROR(
          "condition failed: SynthesizeMatched( t0, fadeout, right, "
          "right.num_sinusoids - 1, waveform)");
      return false;
    }
    const IndexRange death = {0, left.num_sinusoids - 1};
    if (!SynthesizeDeath(t0, left, death, waveform)) {
      LYRRA_LOG_ERROR(
          "condition failed: SynthesizeDeath(t0, left, death, waveform)");
      return false;
    }
    return true;
  }

  const int32_t nl = left.num_sinusoids;
  const int32_t nr = right.num_sinusoids;
  // The ratio divides by the right count only: 13 to 10 gives 3/10 = 0.3 and still matches, while
  // 10 to 15 gives 5/15, about 0.33, and matches nothing.
  const float ratio = static_cast<float>(std::abs(nr - nl)) /
                      static_cast<float>(nr);
  int32_t matched = -1;
  IndexRange death = {0, -1};
  IndexRange birth = {0, -1};
  // Counts too far apart: every left harmonic dies and every right one is born, and matched stays
  // -1, so the matched pass only zeroes the waveform.
  if (ratio > 0.3f) {
    death = {0, nl - 1};
    birth = {0, nr - 1};
  } else {
    // Close counts: the shared lower harmonics are matched and only the surplus at the top dies or
    // is born; 10 to 12 gives matched 9 and birth {10, 11}.
    matched = std::min(nl, nr) - 1;
    if (nr < nl) death = {nr, nl - 1};
    if (nr > nl) birth = {nl, nr - 1};
  }
  if (!SynthesizeMatched(t0, left, right, matched, waveform)) {
    LYRRA_LOG_ERROR(
        "condition failed: SynthesizeMatched(t0, left, right, matched, "
        "waveform)");
    return false;
  }
  // The empty range {0, -1} skips its pass.
  if (death.first <= death.last &&
      !SynthesizeDeath(t0, left, death, waveform)) {
    LYRRA_LOG_ERROR(
        "condition failed: SynthesizeDeath(t0, left, death, waveform)");
    return false;
  }
  if (birth.first <= birth.last &&
      !SynthesizeBirth(t0, right, birth, waveform)) {
    LYRRA_LOG_ERROR(
        "condition failed: SynthesizeBirth(t0, right, birth, waveform)");
    return false;
  }
  return true;
}

// Sample i of a period is sample n = i + 1 after the left anchor. The
// phase is quadratic on each half with a knot at n = T / 2, continuous in
// value and slope, and reaches the right frame's phase (plus the whole
// cycles that best fit both frequencies) at n = T.
inline DspEngine::Track DspEngine::StartTrack(const SpeechFrame& left,
                                       const SpeechFrame& right,
                                       int32_t k) const {
  const float h = half_period_;
  const float wl = left.frequencies[k];
  const float wr = right.frequencies[k];
  const float pl = left.phases[k];
  const float pr = right.phases[k];
  const float cycles =
      RoundHalfAway(((pl - pr) + wr * h + wl * h) * inverse_cycle_);
  const float end = pr + kUnitsPerCycle * cycles;
  const float rise = end - pl;
  // The first half's phase is pl + wl * n + b * n^2, and b makes its value and slope at n = h
  // equal mid and c, where the second half starts.
  const float b = (2 * rise - (3 * wl + wr) * h) * inverse_period_squared_;
  // The second half's phase is mid + c * d + g * d^2 with d = n - h; g makes it reach end at n = T
  // with slope wr.
  const float mid = (pl + end) * half_ + (wl - wr) * h * 0.25f;
  const float c = (2 * rise - (wl + wr) * h) * inverse_period_;
  const float g = ((wl + 3 * wr) * h - 2 * rise) * inverse_period_squared_;

  Track track;
  // Amplitude and aperiodicity move linearly, from the left value at n = 0 to the right value at n
  // = T.
  track.amplitude_step =
      (right.amplitudes[k] - left.amplitudes[k]) * inverse_period_;
  track.aperiodicity_step =
      (right.aperiodicities[k] - left.aperiodicities[k]) * inverse_period_;
  // Forward differences at n = 1 (sample 0): the phase, its step wl + b * (2n + 1) = wl + 3b, and
  // the constant bend 2b, so Advance needs only additions.
  track.first = {pl + wl + b, wl + 3 * b, 2 * b,
                 left.amplitudes[k] + track.amplitude_step,
                 left.aperiodicities[k] + track.aperiodicity_step};
  // The second half starts at sample H = t0 / 2 rounded down, which is n = H + 1. For T = 81 that
  // gives H = 40, n = 41 and d = 0.5; for T = 80 it gives d = 1.
  const float after_knot = static_cast<float>(half_period_whole_plus_one_);
  const float d = after_knot - h;
  track.second = {mid + c * d + g * d * d, c + g * (2 * d + 1), 2 * g,
                  left.amplitudes[k] + after_knot * track.amplitude_step,
                  left.aperiodicities[k] +
                      after_knot * track.aperiodicity_step};
  return track;
}

// Overwrites every sample, so it must precede AddHarmonic, and scratch_ must already hold t0
// entries for the window.
void DspEngine::WriteFundamental(Track track, float* out) {
  float* window = scratch_.data();
  const int32_t knot = half_period_whole_;
  const auto write = [&](const TrackHalf& half, int32_t i) {
    const float c = TableCos(half.phase);
    out[i] = half.amplitude * c;
    // The pitch window comes from the fundamental's own phase: 0 where its cosine is 1 and 1 half
    // a cycle later. The harmonics read it back sample by sample.
    window[i] = half_ - half_ * c;
  };
  // The halves advance together: the first half gives sample i and the second half sample H + i.
  // For T = 3, H = 1, so this loop writes samples 0 and 1 and the line below writes sample 2.
  for (int32_t i = 0; i < knot; ++i) {
    write(track.first, i);
    write(track.second, knot + i);
    Advance(track, &track.first);
    Advance(track, &track.second);
  }
  // An odd period's last sample takes one more second-half step.
  if (2 * knot < period_length_) write(track.second, 2 * knot);
}

// Reads the window that WriteFundamental left in scratch_, so it must run after it; it adds into
// out rather than writing.
void DspEngine::AddHarmonic(Track track, float* out) const {
  const int32_t knot = half_period_whole_;
  const bool odd = 2 * knot < period_length_;
  // Both must be zero: a zero at sample 0 with a nonzero step would still grow along the period.
  // With both zero, Voice's gain is the constant harmonic_gain_.
  if (track.first.aperiodicity == 0 && track.aperiodicity_step == 0) {
    // Most harmonics carry no aperiodicity (every unvoiced one, voiced ones
    // below 750 Hz): the same samples without reading the window.
    const auto voice = [this](const TrackHalf& half) {
      return half.amplitude * harmonic_gain_ * TableCos(half.phase);
    };
    for (int32_t i = 0; i < knot; ++i) {
      out[i] += voice(track.first);
      out[knot + i] += voice(track.second);
      Advance(track, &track.first);
      Advance(track, &track.second);
    }
    if (odd) out[2 * knot] += voice(track.second);
    return;
  }
  const float* window = scratch_.data();
  for (int32_t i = 0; i < knot; ++i) {
    out[i] += Voice(track.first, window[i]);
    out[knot + i] += Voice(track.second, window[knot + i]);
    Advance(track, &track.first);
    Advance(track, &track.second);
  }
  if (odd) out[2 * knot] += Voice(track.second, window[2 * knot]);
}

bool DspEngine::SynthesizeMatched(int32_t t0, const SpeechFrame& left,
                                  const SpeechFrame& right, int32_t matched,
                                  std::vector<float>* waveform) {
  // -1 means nothing matched: the waveform becomes t0 zeros for the death and birth passes to add
  // into, and the frames go unchecked.
  if (matched == -1) {
    waveform->assign(t0, 0.0f);
    return true;
  }
  if (!left.Sanity()) {
    LYRRA_LOG_ERROR("condition failed: left.Sanity()");
    return false;
  }
  if (!right.Sanity()) {
    LYRRA_LOG_ERROR("condition failed: right.Sanity()");
    return false;
  }
  if (!InRange(matched, left)) {
    LYRRA_LOG_ERROR("condition failed: InRange(matched, left)");
    return false;
  }
  if (!InRange(matched, right)) {
    LYRRA_LOG_ERROR("condition failed: InRange(matched, right)");
    return false;
  }
  waveform->resize(t0);
  // Working values for this period, read by StartTrack and the write loops. For t0 = 81:
  // half_period_ is 40.5, the whole half 40 and the one after it 41.
  period_length_ = t0;
  inverse_period_ = 1 / static_cast<float>(t0);
  inverse_period_squared_ = inverse_period_ * inverse_period_;
  half_period_ = static_cast<float>(t0) * half_;
  half_period_whole_ = t0 / 2;
  half_period_whole_plus_one_ = half_period_whole_ + 1;

  // All tracks first: their set-ups are independent and overlap.
  tracks_.resize(matched + 1);
  for (int32_t k = 0; k <= matched; ++k) {
    tracks_[k] = StartTrack(left, right, k);
  }
  // Holds the pitch window once WriteFundamental runs; death and birth reassign it afterwards.
  scratch_.resize(t0);
  WriteFundamental(tracks_[0], waveform->data());
  for (int32_t k = 1; k <= matched; ++k) {
    AddHarmonic(tracks_[k], waveform->data());
  }
  return true;
}

bool DspEngine::SynthesizeDeath(int32_t t0, const SpeechFrame& left,
                                const IndexRange& death,
                                std::vector<float>* waveform) {
  if (!left.Sanity()) {
    LYRRA_LOG_ERROR("condition failed: left.Sanity()");
    return false;
  }
  if (!InRange(death, left)) {
    LYRRA_LOG_ERROR("condition failed: InRange(death, left)");
    return false;
  }
  if (waveform->size() != static_cast<size_t>(t0)) {
    LYRRA_LOG_ERROR("condition failed: waveform->size() == t0");
    return false;
  }
  // Dying sinusoids use a single pitch-window value for the whole fade, taken from the
  // fundamental's phase at the left anchor.
  const float window = half_ * (1 - TableCos(left.phases[0]));
  // The fade covers the shorter of the period and the left frame's own period; later samples get
  // nothing.
  const int32_t length = std::min(t0, left.t0);
  scratch_.assign(t0, 0.0f);
  for (int32_t j = death.first; j <= death.last; ++j) {
    const float gain =
        EdgeGain(j, window, left.aperiodicities[j]) * left.amplitudes[j];
    const float w = left.frequencies[j];
    // The phase advances before each use, so sample n sits n + 1 steps after the left anchor, as
    // in the matched tracks; the gain stays fixed.
    float phase = left.phases[j];
    for (int32_t n = 0; n < length; ++n) {
      phase += w;
      scratch_[n] += TableCos(phase) * gain;
    }
  }
  // psi starts at half a cycle (256 units) and climbs by 256 / length to a full cycle at the last
  // sample, so the weight 0.5 - 0.5 cos falls from near 1 to about 0. For length 4, psi 320, 384,
  // 448 and 512 give weights 0.85, 0.5, 0.15 and 0.
  const float step = 256.0f / static_cast<float>(length);
  float psi = static_cast<float>(length) * step;
  float* out = waveform->data();
  for (int32_t n = 0; n < length; ++n) {
    psi += step;
    out[n] += (half_ - half_ * TableCos(psi)) * scratch_[n];
  }
  return true;
}

bool DspEngine::SynthesizeBirth(int32_t t0, const SpeechFrame& right,
                                const IndexRange& birth,
                                std::vector<float>* waveform) {
  if (!right.Sanity()) {
    LYRRA_LOG_ERROR("condition failed: right.Sanity()");
    return false;
  }
  if (!InRange(birth, right)) {
    LYRRA_LOG_ERROR("condition failed: InRange(birth, right)");
    return false;
  }
  if (waveform->size() != static_cast<size_t>(t0)) {
    LYRRA_LOG_ERROR("condition failed: waveform->size() == t0");
    return false;
  }
  // As for death, but the window value comes from the fundamental's phase at the right anchor.
  const float window = half_ * (1 - TableCos(right.phases[0]));
  const int32_t length = std::min(t0, right.t0);
  // Born sinusoids fill only the last length samples; the first offset samples get nothing.
  const int32_t offset = t0 - length;
  scratch_.assign(t0, 0.0f);
  for (int32_t j = birth.first; j <= birth.last; ++j) {
    const float gain =
        EdgeGain(j, window, right.aperiodicities[j]) * right.amplitudes[j];
    const float w = right.frequencies[j];
    // Runs back from the right anchor, so the last sample has its phase.
    float phase = right.phases[j] - static_cast<float>(length) * w;
    // Subtracting whole 512-unit cycles keeps the running phase within one cycle of zero, so the
    // float sums keep more of the fraction.
    phase -= std::trunc(phase / kUnitsPerCycle) * kUnitsPerCycle;
    for (int32_t n = 0; n < length; ++n) {
      phase += w;
      scratch_[offset + n] += TableCos(phase) * gain;
    }
  }
  // psi runs from 256 / length up to 256 at the last sample, where the weight 0.5 - 0.5 cos
  // reaches 1. For length 4, psi 64, 128, 192 and 256 give weights 0.15, 0.5, 0.85 and 1.
  const float step = 256.0f / static_cast<float>(length);
  float psi = step;
  float* out = waveform->data();
  for (int32_t n = offset; n < t0; ++n) {
    out[n] += (half_ - half_ * TableCos(psi)) * scratch_[n];
    psi += step;
  }
  return true;
}

// The returned reference stays valid until the next call overwrites it. Each call draws one noise
// value per phase from the noise source.
const SpeechFrame& DspEngine::FadeoutOf(const SpeechFrame& frame) {
  // Only what the period synthesis reads is copied, into storage kept
  // between periods, so that voicing changes do not allocate once warm.
  fadeout_.f0 = frame.f0;
  fadeout_.t0 = frame.t0;
  fadeout_.num_sinusoids = frame.num_sinusoids;
  fadeout_.frequencies = frame.frequencies;
  fadeout_.aperiodicities = frame.aperiodicities;
  // Zero amplitudes make the matched track carry the frame's sinusoids to or from silence,
  // depending on which side of the pass the copy stands.
  fadeout_.amplitudes.assign(frame.amplitudes.size(), 0.0f);
  fadeout_.phases.resize(frame.phases.size());
  for (float& phase : fadeout_.phases) {
    const float u = static_cast<float>(NoiseRand() >> 16) / 32767.0f;
    // A u from 0 to 1 maps to 256..768 units, half a cycle to one and a half; u = 0.5 gives 512.
    phase = kUnitsPerCycle + (u - 0.5f) * 2 * 256;
  }
  return fadeout_;
}

}  // namespace lyrra
}  // namespace speech
