/*
 * Drives MeApExcitation one frame at a time from the F0 contour and one aperiodicity stream of the
 * parameter set. Initialize creates the generator for the voice's sample rate and records the band
 * count. Both frame entry points go through Generate, which picks the stream by ApType and checks
 * that its rows are wide enough. When nothing is generated, Generate falls back to a zeroed frame.
 */
#include "engine/hmm/synthesizer/aperiodic_mixed_excitation.h"

#include <algorithm>

#include "engine/common/core/logger.h"
#include "engine/hmm/dsp/ap_bands.h"

namespace speech {
namespace lyrra {

bool AperiodicMixedExcitation::Initialize(const hmm::HmmVoice& voice) {
  frame_counter_ = 0;
  excitation_.reset(new dsp::me::MeApExcitation(voice.GetSampleRate()));
  dsp::me::ApBands bands(voice.GetSampleRate());
  num_bands_ = bands.Initialize() ? bands.num_bands() : 0;
  if (!excitation_->Initialize(false)) {
    LYRRA_LOG_ERROR("Failed to initialize mixed excitation");
    return false;
  }
  return true;
}

int AperiodicMixedExcitation::ApType(const SynthesisControlParams& control,
                                     const ParameterGeneratorSet& set) {
  // A present fourth stream wins over use_linear_ap: per-bin dB is chosen whenever its static
  // dimension is positive.
  if (set.fourth.static_dimension > 0) return dsp::me::kBinDb;
  return control.use_linear_ap ? dsp::me::kBandLinear : dsp::me::kBandDb;
}

bool AperiodicMixedExcitation::GenerateFirstFrame(
    const SynthesisControlParams& control, const ParameterGeneratorSet& set,
    float* out, bool silent) {
  return Generate(control, set, out, silent, true);
}

bool AperiodicMixedExcitation::GenerateFrame(
    const SynthesisControlParams& control, const ParameterGeneratorSet& set,
    float* out, bool silent) {
  return Generate(control, set, out, silent, false);
}

bool AperiodicMixedExcitation::Generate(const SynthesisControlParams& control,
                                        const ParameterGeneratorSet& set,
                                        float* out, bool silent, bool first) {
  // The frame index is taken before the increment, so after Initialize the first call sees frame 0
  // and the next sees frame 1.
  const int frame = frame_counter_++;
  const int type = ApType(control, set);
  const hmm::MlpgWorkspace& stream =
      type == dsp::me::kBinDb ? set.fourth : set.ap;
  dsp::me::ApMatrix rows;
  rows.data = stream.output;
  rows.stride = stream.output_stride;
  // The generator reads one F0 and one row per frame.
  const int frames =
      std::min(stream.frames, static_cast<int>(set.f0.size()));
  // Rows narrower than the generator reads are refused.
  const int width = type == dsp::me::kBinDb
                        ? (excitation_ ? excitation_->fft_size() / 2 + 1 : 0)
                        : num_bands_;
  bool made = false;
  if (excitation_ != nullptr && rows.data != nullptr &&
      stream.static_dimension >= width) {
    // The form is set before every generated frame, since ApType is evaluated again on each call.
    excitation_->set_ap_type(type);
    made = first ? excitation_->Generate(set.f0.data(), rows,
                                         control.frame_period, frames, out,
                                         silent)
                 : excitation_->GenerateFrame(set.f0.data(), rows,
                                              control.frame_period, frames,
                                              frame, out, silent);
  }
  if (!made) {
    // Zeros rather than the buffer's old samples, which the vocoder would
    // filter again.
    std::fill(out, out + control.frame_period, 0.0f);
  }
  return made;
}

}  // namespace lyrra
}  // namespace speech
