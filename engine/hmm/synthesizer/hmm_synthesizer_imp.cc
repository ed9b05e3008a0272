/*
 * Runs HMM synthesis for every voice traits type, both for a whole utterance and as a stream of
 * buffers, and gives SpecializedHmmVoice its synthesis methods by forwarding to it. A whole
 * utterance goes through these steps: create the state, build models from the trees, modify
 * durations, optionally save diagnostics, convert the PDFs to a wave, then write prosody and any
 * generated parameters back onto the utterance. Buffered synthesis splits the same work:
 * InitializeBufferedSynthesis sets up the models and the parameter generators once, and each
 * FillNextBuffer call vocodes frames into the caller's buffer. The generator set carries
 * current_frame and pending_samples from one call to the next, and its one-frame sample_buffer
 * holds any frame that did not fit.
 */
#include "engine/hmm/synthesizer/hmm_synthesizer_imp.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

#include "engine/common/core/logger.h"
#include "engine/hmm/core/segments.h"
#include "engine/hmm/synthesizer/create_synthesis_state.h"
#include "engine/hmm/synthesizer/diagnostics_files.h"
#include "engine/hmm/synthesizer/hmm_debugger.h"
#include "engine/hmm/synthesizer/models_from_trees.h"
#include "engine/hmm/synthesizer/pdf2speech_converter.h"
#include "engine/hmm/synthesizer/pdfs_to_wave.h"
#include "engine/hmm/synthesizer/prosody_to_utterance.h"
#include "engine/hmm/synthesizer/segment_times.h"
#include "engine/hmm/synthesizer/tree_paths.h"
#include "engine/hmm/voice_modification/hmm_voice_modification.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

// A missing option is skipped. When number is set, an INT or FLOAT value is stored as a float, so
// 2 becomes 2.0; any other value, including a string given for a number, is copied as it is.
void CopyOption(const TreeMap& options, const char* name, bool number,
                TreeMap* to) {
  if (!options.Contains(name)) return;
  const Val* value = options.Get(name);
  if (number && (value->type() == Val::INT || value->type() == Val::FLOAT)) {
    to->SetFloat(name, value->GetFloat());
  } else {
    to->Set(name, new Val(*value));
  }
}

// The conversion options of a whole-utterance synthesis.
void BuildConversionOptions(const TreeMap& options, bool copycat,
                            TreeMap* conversion) {
  // copycat is always set, while the other options are copied only when present.
  conversion->Set("copycat", Val::NewBool(copycat));
  CopyOption(options, "f0_alpha_e", true, conversion);
  CopyOption(options, "f0_alpha_m", true, conversion);
  CopyOption(options, "param_scale_factors_file", false, conversion);
  CopyOption(options, "no_gv_for_excitation_and_f0", false, conversion);
  CopyOption(options, "mcep_do_deemphasis", false, conversion);
  CopyOption(options, "apply_mcep_hp_filter", false, conversion);
  CopyOption(options, "param_scale_over_emphasis", true, conversion);
}

// An empty path means there is nothing to write, which counts as success; otherwise each row k
// becomes "(k = 0) 1.000000e+00 5.000000e-01 " in FormatFloatRow's format.
bool SaveLmgeDiagnostics(const TreeMap& options,
                         const LmgeDiagnostics& diagnostics) {
  const std::string path = DiagnosticsPath(options, "lmge_diag_file");
  if (path.empty()) return true;
  LYRRA_LOG_INFO("Saving LMGE diagnostics file");
  std::unique_ptr<FileResource> file = OpenDiagnosticsFile(path);
  if (file == nullptr) {
    LYRRA_LOG_ERROR("Error building LMGE diagnostics");
    return false;
  }
  // k is cast to int to match %d.
  for (size_t k = 0; k < diagnostics.size(); ++k) {
    file->Printf("(k = %d) %s\n", static_cast<int>(k),
                 FormatFloatRow(diagnostics, static_cast<uint32_t>(k)).c_str());
  }
  return true;
}

}  // namespace

template <typename Traits>
bool HmmSynthesizerImp<Traits>::SynthesizeUtterance(
    const Voice& voice, const TreeMap& options,
    const SpeakerTransformsProto* transforms, SynthesisOutput* output) {
  // Outputs the caller did not supply are created here; the parameter track is filled by the
  // conversion and read by ProsodyToUtt.
  if (output->wave == nullptr) output->wave = std::make_unique<SharedWaveData>();
  if (output->parameter_track == nullptr) {
    output->parameter_track = std::make_unique<Track>();
  }
  LinguisticUtterance* utterance = output->utterance.get();
  if (utterance == nullptr) {
    LYRRA_LOG_ERROR("No utterance to synthesize");
    return false;
  }
  const bool copycat = output->copycat;
  std::unique_ptr<HmmSynthesisState> state =
      CreateSynthesisState(voice, options, utterance);
  if (state == nullptr) return false;
  SynthesisControlParams& control = state->control();

  const CustomModelList* custom = nullptr;
  // A custom model list is taken only from a VOID value, which holds the pointer; any other type
  // of value is ignored.
  if (utterance->features().Contains("custom_models") &&
      utterance->features().Get("custom_models")->type() == Val::VOID) {
    custom = static_cast<const CustomModelList*>(
        utterance->features().Get("custom_models")->GetVoid());
  }
  if (!SetupModelsFromTrees(voice, &control, *utterance, state->models(),
                            transforms, custom, copycat,
                            state->use_mixed_excitation())) {
    LYRRA_LOG_ERROR("Failed to setup models");
    return false;
  }
  // The modification borrows the utterance, the control parameters and the models, and it is used
  // again by the conversion below, so it must outlive that call.
  HmmVoiceModification modification(utterance, &control, state->models());
  ModifyDurations(&modification);

  std::unique_ptr<TreePathMap> paths;
  // Tree paths and the HMM diagnostics exist only for standard voices; for the other traits these
  // blocks are compiled out. Paths are collected only when verbose is set.
  if constexpr (std::is_same_v<Traits, StandardHmmVoiceTraits>) {
    if (control.verbose) paths = CollectTreePaths(voice, *utterance);
  }
  TreeMap conversion;
  BuildConversionOptions(options, copycat, &conversion);
  if constexpr (std::is_same_v<Traits, StandardHmmVoiceTraits>) {
    if (paths != nullptr) {
      if (!SaveHmmDiagnostics(voice, options, control, *state->models(),
                              *paths, utterance)) {
        LYRRA_LOG_ERROR("Error building HMM diagnostics");
        return false;
      }
      // The paths are not needed past the diagnostics.
      paths.reset();
    }
  }

  std::unique_ptr<Track> parameters;
  std::unique_ptr<Track> excitation;
  // A null track tells the conversion not to fill it: parameters are kept only with
  // save_gen_params, and excitation only with mixed excitation.
  if (control.save_gen_params) parameters = std::make_unique<Track>();
  if (state->use_mixed_excitation()) excitation = std::make_unique<Track>();
  LmgeDiagnostics lmge;
  if (!ConvertPdfsToWave(state.get(), voice, &conversion, &modification,
                         output->wave.get(), parameters.get(),
                         excitation.get(), output->parameter_track.get(),
                         &lmge)) {
    LYRRA_LOG_ERROR("Failed to convert PDFs to speech");
    return false;
  }
  // A failure here fails the synthesis even though the wave is already made.
  if (!SaveLmgeDiagnostics(options, lmge)) return false;
  // Seconds per frame, e.g. 80 / 16000 = 0.005.
  const float shift = static_cast<float>(control.frame_period) /
                      static_cast<float>(control.sample_rate);
  if (!ProsodyToUtt(shift, *state->models(), *output->parameter_track,
                    utterance)) {
    return false;
  }
  // The generated tracks go onto the utterance as VOID values; p_mcp and p_me take the released
  // pointers, and p_me exists only with mixed excitation.
  if (control.save_gen_params) {
    TreeMap& features = utterance->features();
    features.Set("p_mcp", new Val(Val::VOID, parameters.release()));
    if (excitation != nullptr) {
      features.Set("p_me", new Val(Val::VOID, excitation.release()));
    }
    features.Set("p_f0", new Val(Val::VOID, output->parameter_track.get()));
  }
  return true;
}

template <typename Traits>
std::unique_ptr<HmmSynthesisState>
HmmSynthesizerImp<Traits>::InitializeBufferedSynthesis(
    const Voice& voice, const TreeMap& options,
    const SpeakerTransformsProto* transforms, LinguisticUtterance* utterance) {
  // Unlike the whole-utterance path, this one passes no custom models and copycat true.
  std::unique_ptr<HmmSynthesisState> state =
      CreateSynthesisState(voice, options, utterance);
  if (state == nullptr) {
    LYRRA_LOG_ERROR("Failed to initialize state");
    return nullptr;
  }
  SynthesisControlParams& control = state->control();
  if (!SetupModelsFromTrees(voice, &control, *utterance, state->models(),
                            transforms, nullptr, true,
                            state->use_mixed_excitation())) {
    LYRRA_LOG_ERROR("Failed to setup models");
    return nullptr;
  }
  HmmVoiceModification modification(utterance, &control, state->models());
  ModifyDurations(&modification);
  // Segment times are written from the modified durations here, because this path never runs
  // ProsodyToUtt.
  WriteSegmentTimes(control, *state->models(), utterance);

  Pdf2SpeechInputs inputs;
  inputs.modification = &modification;
  // Fills the state's generator set, which FillNextBuffer then reads frame by frame.
  if (!Pdf2SpeechConverter<Traits>::Convert(state.get(), voice, inputs)) {
    LYRRA_LOG_ERROR("Failed to initialize parameter generator");
    return nullptr;
  }
  ParameterGeneratorSet& set = *state->generator_set();
  // One frame of samples for the frame that overflows a buffer; the max keeps the allocation at
  // least one element when frame_period is 0 or less, and () zero-fills it.
  set.sample_buffer.reset(new int16_t[std::max(control.frame_period, 1)]());
  // Frame 0 tells the first FillNextBuffer call to prime the vocoder.
  set.current_frame = 0;
  set.pending_samples = 0;
  state->set_status(SynthesisState::kRunning);
  return state;
}

// Fills at most capacity samples and returns how many it wrote. It finishes any frame left over
// from the last call, then filters frames into the buffer.
template <typename Traits>
int HmmSynthesizerImp<Traits>::FillNextBuffer(HmmSynthesisState* state,
                                              int16_t* buffer, int capacity) {
  const SynthesisControlParams& control = state->control();
  // Without a vocoder no samples are made, and the stream ends at once.
  if (control.no_vocoder) {
    state->set_status(SynthesisState::kFinished);
    return 0;
  }
  ParameterGeneratorSet& set = *state->generator_set();
  VocoderData& vocoder = *state->vocoder_data();
  const int frames = set.mcep.frames;
  const int period = control.frame_period;
  // For example, 10 frames give last = 9, so frames 1 to 8 produce 8 × 80 = 640 samples at a
  // period of 80.
  const int last = frames - 1;  // frames 1 .. last - 1 give samples
  // A negative capacity is treated as 0.
  capacity = std::max(capacity, 0);
  int16_t* pending = set.sample_buffer.get();
  int written = 0;
  int f = set.current_frame;
  int delivered = set.pending_samples;
  // A frame past the end of the silence flags counts as not silent.
  auto silent = [&set](int t) {
    return static_cast<uint32_t>(t) < set.silence.size() && set.silence.Get(t);
  };

  // On the first call only, frame 0 is processed and its excitation generated, and output starts
  // from frame 1.
  if (f == 0) {
    state->set_status(kProducing);
    f = 1;
    // Without a frame to filter there is nothing to prime.
    if (frames > 2) {
      vocoder.ProcessFrame(control, &set);
      vocoder.GenerateFirstExcitation(control, set, set.frame_samples,
                                      silent(0));
    }
  }
  // delivered counts the samples of the pending frame already handed out. With a period of 80 and
  // 30 samples delivered, a capacity of 100 copies the other 50 and clears the frame; a capacity
  // of 20 copies 20 and leaves 30 pending.
  if (delivered > 0) {
    const int n = std::min(period - delivered, capacity);
    std::memcpy(buffer, pending + delivered, n * sizeof(int16_t));
    written += n;
    delivered += n;
    if (delivered >= period) delivered = 0;
    // Once the last pending sample is out and no frames remain, the stream ends.
    if (delivered == 0 && f >= last) {
      set.pending_samples = 0;
      set.current_frame = f;
      state->set_status(SynthesisState::kFinished);
      return written;
    }
  }
  // A frame goes straight into the buffer while a whole period fits. Otherwise it goes into
  // pending, and only the part that fits is copied out. With a capacity of 200 and a period of 80,
  // frames land at 0 and 80, and the third fills 160..199, leaving 40 samples pending.
  while (written < capacity && f < last) {
    vocoder.GenerateExcitation(control, set, set.frame_samples, silent(f));
    int16_t* target = written + period <= capacity ? buffer + written : pending;
    // A failed filter marks the state failed and reports no samples.
    if (!vocoder.FilterFrame(control, &set, f, target)) {
      state->set_status(SynthesisState::kFailed);
      return 0;
    }
    if (target != pending) {
      written += period;
    } else {
      // Here capacity - written lies between 1 and period - 1, since a whole period did not fit
      // but written < capacity.
      delivered = capacity - written;
      std::memcpy(buffer + written, pending, delivered * sizeof(int16_t));
      written = capacity;
    }
    ++f;
  }
  // Saved so the next call resumes at this frame and this offset into the pending frame.
  set.current_frame = f;
  set.pending_samples = delivered;
  // The stream ends only when every frame has been filtered and none of it is left pending.
  if (f >= last && delivered == 0) {
    state->set_status(SynthesisState::kFinished);
  }
  return written;
}

// The template bodies live in this file, so each traits type the voices use is instantiated here.
template class HmmSynthesizerImp<StandardHmmVoiceTraits>;
template class HmmSynthesizerImp<QuantizedHmmVoiceTraits<uint16_t>>;
template class HmmSynthesizerImp<QuantizedHmmVoiceTraits<uint8_t>>;
template class HmmSynthesizerImp<BinaryHmmVoiceTraits>;

// The voice's synthesis operations.

template <typename Traits>
bool SpecializedHmmVoice<Traits>::Synthesize(
    TreeMap* params, const SpeakerTransformsProto* transforms,
    SynthesisOutput* output) {
  // Stands in for null params; it is allocated once and never freed, so the reference stays valid.
  static const TreeMap* const empty = new TreeMap;
  return HmmSynthesizerImp<Traits>::SynthesizeUtterance(
      *this, params != nullptr ? *params : *empty, transforms, output);
}

template <typename Traits>
std::unique_ptr<SynthesisState> SpecializedHmmVoice<Traits>::InitializeSynthesis(
    TreeMap* params, const SpeakerTransformsProto* transforms,
    LinguisticUtterance* utterance) {
  static const TreeMap* const empty = new TreeMap;
  // The buffered path dereferences the utterance, so null is refused here.
  if (utterance == nullptr) {
    LYRRA_LOG_ERROR("Failed to initialize state");
    return nullptr;
  }
  return HmmSynthesizerImp<Traits>::InitializeBufferedSynthesis(
      *this, params != nullptr ? *params : *empty, transforms, utterance);
}

template <typename Traits>
int SpecializedHmmVoice<Traits>::SynthesizeNextBuffer(SynthesisOutput*,
                                                      int16_t* buffer,
                                                      int capacity,
                                                      SynthesisState* state) {
  // Null, failed and finished states yield 0 samples without touching the generators.
  if (state == nullptr || state->status() == SynthesisState::kFailed ||
      state->status() == SynthesisState::kFinished) {
    return 0;
  }
  // Only this voice's InitializeSynthesis makes the states it is given.
  return HmmSynthesizerImp<Traits>::FillNextBuffer(
      static_cast<HmmSynthesisState*>(state), buffer, capacity);
}

// Instantiates the three voice synthesis methods for one traits type; it is applied to each of the
// four below.
#define LYRRA_HMM_VOICE_SYNTHESIS(Traits)                                    \
  template bool SpecializedHmmVoice<Traits>::Synthesize(                     \
      TreeMap*, const SpeakerTransformsProto*, SynthesisOutput*);            \
  template std::unique_ptr<SynthesisState>                                   \
  SpecializedHmmVoice<Traits>::InitializeSynthesis(                          \
      TreeMap*, const SpeakerTransformsProto*, LinguisticUtterance*);        \
  template int SpecializedHmmVoice<Traits>::SynthesizeNextBuffer(            \
      SynthesisOutput*, int16_t*, int, SynthesisState*);

LYRRA_HMM_VOICE_SYNTHESIS(StandardHmmVoiceTraits)
LYRRA_HMM_VOICE_SYNTHESIS(QuantizedHmmVoiceTraits<uint16_t>)
LYRRA_HMM_VOICE_SYNTHESIS(QuantizedHmmVoiceTraits<uint8_t>)
LYRRA_HMM_VOICE_SYNTHESIS(BinaryHmmVoiceTraits)
#undef LYRRA_HMM_VOICE_SYNTHESIS

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
