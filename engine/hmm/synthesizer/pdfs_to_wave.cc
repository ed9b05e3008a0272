/*
 * Turns a synthesis state's utterance into audio. PDF-to-speech conversion first fills the state's
 * generator set and vocoder data. The vocoder is then set up on frame 0, given its first
 * excitation, and run over frames 1 to N - 2, writing into a wave sized to N x P samples through
 * one position counter. The optional F0, parameter and excitation tracks take their rows from the
 * same generator set.
 */
#include "engine/hmm/synthesizer/pdfs_to_wave.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/hmm/synthesizer/pdf2speech_converter.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

// A scaling key read with its default when absent or of another kind: the
// feature look-up would end the process.
bool BoolOption(const TreeMap& options, const char* name, bool fallback) {
  if (!options.Contains(name)) return fallback;
  const Val* value = options.Get(name);
  return value->type() == Val::BOOL ? value->GetBool() : fallback;
}

// Same guard as BoolOption, for numbers: INT and FLOAT values are both read through GetFloat, and
// any other kind or a missing key gives the fallback.
float NumberOption(const TreeMap& options, const char* name, float fallback) {
  if (!options.Contains(name)) return fallback;
  const Val* value = options.Get(name);
  return value->type() == Val::INT || value->type() == Val::FLOAT
             ? value->GetFloat()
             : fallback;
}

// Row t starts t x stride floats into the output, so t = 3 with stride 40 is offset 120. t is
// widened to size_t first, so the product is not taken in int.
const float* Row(const MlpgWorkspace& ws, int t) {
  return ws.output + static_cast<size_t>(t) * ws.output_stride;
}

// Copies as many values as the track has channels. A null output or an out-of-range source row
// leaves the track row as it was.
void CopyRow(const MlpgWorkspace& ws, int from, Track* track, int to) {
  if (ws.output == nullptr || from < 0 || from >= ws.frames) return;
  const float* row = Row(ws, from);
  for (int c = 0; c < track->num_channels(); ++c) {
    track->value(to, c) = row[c];
  }
}

// Out-of-range frames read as false. The unsigned cast sends a negative t, such as -1, to a huge
// value that fails the size test.
bool Bit(const BitVector& bits, int t) {
  return static_cast<uint32_t>(t) < bits.size() && bits.Get(t);
}

}  // namespace

template <typename Traits>
bool ConvertPdfsToWave(HmmSynthesisState* state,
                       const SpecializedHmmVoice<Traits>& voice,
                       const TreeMap* options,
                       const HmmVoiceModification* modification,
                       SharedWaveData* wave, Track* parameters,
                       Track* excitation, Track* f0, LmgeDiagnostics* lmge) {
  Pdf2SpeechInputs inputs;
  inputs.options = options;
  inputs.modification = modification;
  inputs.diagnostics = lmge;
  if (!Pdf2SpeechConverter<Traits>::Convert(state, voice, inputs)) {
    return false;
  }
  const SynthesisControlParams& control = state->control();
  ParameterGeneratorSet& set = *state->generator_set();
  VocoderData& vocoder = *state->vocoder_data();
  // The frame count comes from the mel-cepstrum workspace. The aperiodicity workspace may hold
  // another count, hence its own last-row index below.
  const int frames = set.mcep.frames;
  const int period = control.frame_period;
  const float rate = static_cast<float>(control.sample_rate);

  wave->wave()->set_sample_rate(control.sample_rate);
  wave->Mutable(frames * period, false);
  wave->MakeWritable();
  int position = 0;

  if (f0 != nullptr) f0->Resize(frames, 1);
  const bool with_excitation = parameters != nullptr && excitation != nullptr &&
                               state->use_mixed_excitation() &&
                               control.excitation_type != kPulses;
  if (parameters != nullptr) {
    parameters->Resize(frames, set.mcep.static_dimension);
    if (excitation != nullptr && state->use_mixed_excitation()) {
      excitation->Resize(frames, set.ap.static_dimension);
    }
    // The loop below covers only frames 1 to N - 2, so the first and last rows are copied here.
    // With one frame, both copies land on row 0.
    if (frames > 0) {
      CopyRow(set.mcep, 0, parameters, 0);
      CopyRow(set.mcep, frames - 1, parameters, frames - 1);
      if (with_excitation) {
        CopyRow(set.ap, 0, excitation, 0);
        // An aperiodicity workspace with no frames gives source row -1, which CopyRow skips.
        CopyRow(set.ap, set.ap.frames - 1, excitation, frames - 1);
      }
    }
  }

  // Without frames there is no row 0 to set the vocoder up with.
  if (frames == 0) return true;
  // The key's presence alone selects the scaled set-up and its value is not read. The scaling keys
  // default to 1, false and false.
  if (options != nullptr && options->Contains("param_scale_factors_file")) {
    vocoder.StartUtterance(
        control, &set,
        NumberOption(*options, "param_scale_over_emphasis", 1.0f),
        BoolOption(*options, "mcep_do_deemphasis", false),
        BoolOption(*options, "apply_mcep_hp_filter", false));
  } else {
    vocoder.ProcessFrame(control, &set);
  }
  vocoder.GenerateFirstExcitation(control, set, set.frame_samples,
                                  Bit(set.silence, 0));

  // Frames 0 and N - 1 are never synthesized here. With N of 1 or 2 the loop does not run, and F0
  // rows 0 and N - 1 keep what Resize left.
  for (int t = 1; t < frames - 1; ++t) {
    if (f0 != nullptr) {
      const float v = static_cast<size_t>(t) < set.f0.size() ? set.f0[t] : 0;
      // Unless pitch is direct, a nonzero value becomes rate / v, so 16000 / 160 gives 100. A 0
      // stays 0 instead of dividing by zero.
      const float value =
          state->pitch_direct() ? v : (v == 0.0f ? 0.0f : rate / v);
      f0->value(t, 0) = value;
      // Frame t's time in seconds: t = 10, period 80 and rate 16000 give 0.05.
      f0->time(t) = static_cast<float>(t) * static_cast<float>(period) / rate;
      f0->voicing(t) = value != 0.0f;
    }
    if (parameters != nullptr) {
      CopyRow(set.mcep, t, parameters, t);
      if (with_excitation) CopyRow(set.ap, t, excitation, t);
    }
    // With no vocoder, the tracks are still filled but no further excitation or samples are
    // generated.
    if (!control.no_vocoder) {
      vocoder.GenerateExcitation(control, set, set.frame_samples,
                                 Bit(set.silence, t));
      vocoder.SynthesizeFrame(control, &set, t, &wave->wave()->samples(),
                              &position);
    }
  }
  return true;
}

// Only these four voice types are instantiated, so any other Traits will not link.
template bool ConvertPdfsToWave(HmmSynthesisState*, const StandardHmmVoice&,
                                const TreeMap*, const HmmVoiceModification*,
                                SharedWaveData*, Track*, Track*, Track*,
                                LmgeDiagnostics*);
template bool ConvertPdfsToWave(HmmSynthesisState*, const Quantized16HmmVoice&,
                                const TreeMap*, const HmmVoiceModification*,
                                SharedWaveData*, Track*, Track*, Track*,
                                LmgeDiagnostics*);
template bool ConvertPdfsToWave(HmmSynthesisState*, const Quantized8HmmVoice&,
                                const TreeMap*, const HmmVoiceModification*,
                                SharedWaveData*, Track*, Track*, Track*,
                                LmgeDiagnostics*);
template bool ConvertPdfsToWave(HmmSynthesisState*, const BinaryHmmVoice&,
                                const TreeMap*, const HmmVoiceModification*,
                                SharedWaveData*, Track*, Track*, Track*,
                                LmgeDiagnostics*);

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
