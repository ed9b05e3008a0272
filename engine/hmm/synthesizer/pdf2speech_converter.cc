/*
 * Turns the models of a synthesis state into generator inputs and generated trajectories through
 * ConvertStreams; Convert only adds the voice's pool sizes and scale postfilter. ConvertStreams
 * returns at once when the set already has a buffer. Otherwise it shapes each stream from its
 * delta windows, optionally prepares the LMGE refiner, walks every state's duration to mark voiced
 * and silent frames, checks PDF lengths, allocates the workspace and writes one mean and precision
 * row per frame (log-F0 only on voiced frames unless frame-aligned). It then runs F0 modification,
 * log-F0 generation, the F0 contour, mel-cepstral generation, pole scaling, excitation generation
 * and LMGE, in that order. The first failure logs and returns false.
 */
#include "engine/hmm/synthesizer/pdf2speech_converter.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/hmm/parameter_generator/ml_parameter_generator.h"
#include "engine/hmm/parameter_generator/rls_ml_parameter_stream.h"
#include "engine/hmm/synthesizer/f0_generator.h"
#include "engine/hmm/synthesizer/stream_sources.h"
#include "engine/hmm/synthesizer_common/pole_scaling_mcep_postfilter.h"

namespace speech {
namespace lyrra {
namespace {

using hmm::GaussianPair;
using hmm::Model;
using hmm::MlpgWorkspace;
using hmm::MultiSpaceState;

// The pools' vector sizes of one voice.
struct PoolSizes {
  int mcp = 0;
  int me = 0;
  // Taken from the pool's num_f0_streams; it is used as the log-F0 values per frame unless
  // frame-aligned.
  int lf0 = 0;
};

// The text between the first '-' and the first '+' after it.
std::string CentrePhone(const std::string& label) {
  // "x^sil-a+i=x" gives "a"; a missing mark gives an empty string, which never equals "sil".
  const size_t minus = label.find('-');
  if (minus == std::string::npos) return "";
  const size_t plus = label.find('+', minus + 1);
  if (plus == std::string::npos) return "";
  return label.substr(minus + 1, plus - minus - 1);
}

// One frame's row: the PDF's means and precisions; the dynamic entries
// (from `statics` on) carry no information when `edge`.
void FillRow(const hmm::Gaussian& pdf, int values, int statics, bool edge,
             MlpgWorkspace* ws, int t) {
  float* means = ws->matrices.means + t * ws->matrices.means_stride;
  float* precisions =
      ws->matrices.precisions + t * ws->matrices.precisions_stride;
  for (int i = 0; i < values; ++i) {
    means[i] = pdf[i].mean;
    // The precision is the guarded inverse of the variance; the tests show variance 0 giving 1e37
    // and 2e19 giving 0. At the edges, entries from `statics` on get precision 0.
    precisions[i] = edge && i >= statics ? 0.0f
                                         : hmm::GuardedInverse(pdf[i].variance);
  }
}

void AddRecord(int state, int pdf, const hmm::Gaussian& gaussian, int values,
               std::vector<LmgeFrameRecord>* sequence) {
  // One LMGE record per frame: the state index within its model, the PDF index and all `values`
  // means.
  LmgeFrameRecord record;
  record.state = state;
  record.pdf = pdf;
  for (int i = 0; i < values; ++i) record.means.push_back(gaussian[i].mean);
  sequence->push_back(std::move(record));
}

// Takes the static dimension from the windows unless set; false, logged,
// without windows or when the values per frame are not a multiple of them.
bool Shape(const char* name, MlpgWorkspace* ws) {
  if (ws->windows == nullptr) {
    LYRRA_LOG_ERROR("No delta windows for stream \"%s\"", name);
    return false;
  }
  // For example, 75 mel-cepstral values and 3 windows give 25 statics; a preset static dimension,
  // such as log-F0's 1, is only checked, so 1 × 3 must equal its 3 values.
  const int count = ws->windows->count();
  if (ws->static_dimension == 0) {
    ws->static_dimension = ws->values_per_frame / count;
  }
  if (ws->static_dimension * count != ws->values_per_frame) {
    LYRRA_LOG_ERROR("Stream \"%s\" has %d values per frame for %d windows",
                    name, ws->values_per_frame, count);
    return false;
  }
  return true;
}

bool ConvertStreams(HmmSynthesisState* state, const hmm::HmmVoice& voice,
                    const PoolSizes& sizes,
                    const PoleScalingPostfilter* scale_postfilter,
                    const Pdf2SpeechInputs& inputs) {
  ParameterGeneratorSet& set = *state->generator_set();
  // A buffer means an earlier call already filled the set, and a second call leaves it as it is.
  if (set.buffer != nullptr) return true;
  const SynthesisControlParams& control = state->control();
  const hmm::ModelList& models = *state->models();
  // The option touches only log-F0 and excitation generation; the mel-cepstra still follow
  // control.use_gv.
  const bool no_gv = inputs.options != nullptr &&
                     inputs.options->IsTrue("no_gv_for_excitation_and_f0");
  const bool mixed = state->use_mixed_excitation();
  // Excitation rows are written and generated only with mixed excitation and an excitation type
  // other than pulses.
  const bool with_me = mixed && control.excitation_type != kPulses;
  // With voice type 8, log-F0 gets three values and a row on every frame, voiced or not.
  const bool frame_aligned = state->voice_type_8();
  // Voice type 9 with mixed excitation adds the aperiodicity spectrum as the "fourth" stream.
  const bool ap_spectrum = mixed && voice.voice_type() == 9;

  // Stream shapes.
  set.mcep.windows = hmm::StreamWindows(voice, hmm::kMcp);
  set.lf0.windows = hmm::StreamWindows(voice, hmm::kLf0);
  set.ap.windows = mixed ? hmm::StreamWindows(voice, hmm::kMe) : nullptr;
  // Only the aperiodicity spectrum needs it; asking logs for other rates.
  const int fft_size = ap_spectrum ? ApFftSize(voice.GetSampleRate()) : 0;
  set.mcep.values_per_frame = sizes.mcp;
  set.lf0.values_per_frame = frame_aligned ? 3 : sizes.lf0;
  // Preset so that Shape checks it rather than derives it: the values per frame must equal the
  // window count.
  set.lf0.static_dimension = 1;
  set.ap.values_per_frame = sizes.me;
  if (!Shape("mcp", &set.mcep) || !Shape("lf0", &set.lf0) ||
      (mixed && !Shape("me", &set.ap))) {
    return false;
  }
  if (ap_spectrum) {
    set.fourth.values_per_frame = fft_size;
    set.fourth.static_dimension = fft_size;
  }

  std::unique_ptr<Lmge> lmge;
  // The hybrid needs a "lmge" feature tree and a string "unit_type" in the state's parameters;
  // only "diphone" turns on LMGE's diphone mode.
  if (control.cougar_hybrid) {
    const TreeMap& params = state->params();
    if (!params.Contains("lmge")) {
      LYRRA_LOG_ERROR("Feature 'lmge' not found");
      return false;
    }
    // Fails the conversion rather than the process.
    if (!params.Contains("unit_type") ||
        params.Get("unit_type")->type() != Val::STRING) {
      LYRRA_LOG_ERROR("Feature 'unit_type' not found");
      return false;
    }
    const bool diphone = params.Get("unit_type")->GetString() == "diphone";
    lmge = std::make_unique<Lmge>(params, *state->utterance(), diphone,
                                  inputs.natural_tracks);
  }

  // Voicing and silence flags over the frames the states give.
  const bool weighted = voice.compression_type() == hmm::kFlexible;
  int frames = 0;
  for (const auto& model : models.models()) {
    for (const MultiSpaceState& s : model->states()) {
      frames += static_cast<int>(s.duration);
    }
  }
  // This is only a warning: a list total of 4 against 8 walked frames still converts, sized 8.
  if (frames != models.total_frames()) {
    LYRRA_LOG_WARNING("Number of frames differ: %d, %d", models.total_frames(),
                      frames);
  }
  // The streams and flags follow the frames walked, which the rows are
  // written for, rather than the list's total.
  set.voicing.Clear();
  set.voicing.Resize(frames, false);
  set.silence.Clear();
  set.silence.Resize(frames, false);
  int voiced_frames = 0;
  int t = 0;
  for (const auto& model : models.models()) {
    const bool silent_model =
        control.process_silences && CentrePhone(model->name()) == "sil";
    for (const MultiSpaceState& s : model->states()) {
      const bool voiced =
          hmm::StateVoiced(s, weighted, control.uv_threshold);
      for (uint32_t k = 0; k < s.duration; ++k, ++t) {
        if (voiced) {
          set.voicing.Set(t);
          ++voiced_frames;
        } else if (silent_model) {
          set.silence.Set(t);
        }
      }
    }
  }

  // Dimensions every PDF read below must have (custom models included).
  for (const auto& model : models.models()) {
    for (const MultiSpaceState& s : model->states()) {
      const bool voiced =
          hmm::StateVoiced(s, weighted, control.uv_threshold);
      // Zero-duration states write no rows and are not checked; log-F0 is read on every frame when
      // frame-aligned, otherwise only in voiced states.
      const bool lf0_used = s.duration > 0 && (frame_aligned || voiced);
      if ((s.duration > 0 &&
           static_cast<int>(s.mcp.size()) < set.mcep.values_per_frame) ||
          (s.duration > 0 && with_me &&
           static_cast<int>(s.me.size()) < set.ap.values_per_frame) ||
          (lf0_used &&
           static_cast<int>(s.lf0.size()) < set.lf0.values_per_frame)) {
        // FillRow and the log-F0 loop read `values_per_frame` entries of each PDF, so shorter PDFs
        // stop the conversion here, before anything is allocated.
        LYRRA_LOG_ERROR("Mismatching PDF dimensions in model \"%s\"",
                        model->name().c_str());
        return false;
      }
    }
  }

  set.mcep.frames = frames;
  // Log-F0 has rows for voiced frames only unless frame-aligned; zero voiced frames give zero
  // rows.
  set.lf0.frames = frame_aligned ? frames : voiced_frames;
  set.ap.frames = frames;
  set.fourth.frames = frames;
  const hmm::GvModel* mcep_gv =
      hmm::StreamGvModel(voice, hmm::kMcp, control.use_gv);
  const hmm::GvModel* lf0_gv =
      hmm::StreamGvModel(voice, hmm::kLf0, control.use_gv);
  const hmm::GvModel* me_gv =
      hmm::StreamGvModel(voice, hmm::kMe, control.use_gv);
  // Runs once the frame counts and GV models are known; the GV weights and step limit are set on
  // the streams after it.
  set.AllocateWorkspace(control.frame_period, mixed, control.excitation_type,
                        mcep_gv, lf0_gv, me_gv, ap_spectrum);
  set.mcep.gv.weight = control.mcep_gvweight;
  set.lf0.gv.weight = control.lf0_gvweight;
  set.ap.gv.weight = control.me_gvweight;
  set.mcep.gv.max_iterations = set.lf0.gv.max_iterations =
      set.ap.gv.max_iterations = static_cast<uint32_t>(control.gv_max_steps);

  // Generator inputs, frame by frame.
  const hmm::DeltaWindowSet& lf0_windows = *set.lf0.windows;
  const int last_model = static_cast<int>(models.models().size()) - 1;
  int row = 0;
  t = 0;
  for (int m = 0; m <= last_model; ++m) {
    const Model& model = *models.models()[m];
    const int last_state = static_cast<int>(model.num_states()) - 1;
    for (int i = 0; i <= last_state; ++i) {
      const MultiSpaceState& s = model.state(i);
      // Edges are the utterance's first state and its last state: every frame of these states, not
      // only the outermost one, gets dynamic precision 0.
      const bool edge = (m == 0 && i == 0) || (m == last_model && i == last_state);
      for (uint32_t k = 0; k < s.duration; ++k, ++t) {
        FillRow(s.mcp, set.mcep.values_per_frame, set.mcep.static_dimension,
                edge, &set.mcep, t);
        if (lmge != nullptr) {
          AddRecord(i, s.mcp_pdf, s.mcp, set.mcep.values_per_frame,
                    lmge->FrameSequence("spectrum"));
        }
        if (with_me) {
          FillRow(s.me, set.ap.values_per_frame, set.ap.static_dimension,
                  edge, &set.ap, t);
          if (lmge != nullptr) {
            AddRecord(i, s.me_pdf, s.me, set.ap.values_per_frame,
                      lmge->FrameSequence("me"));
          }
        }
        if (frame_aligned) {
          FillRow(s.lf0, set.lf0.values_per_frame, set.lf0.values_per_frame,
                  false, &set.lf0, t);
          continue;
        }
        // Unvoiced frames get no log-F0 row, so `row` lags `t`: after three unvoiced frames, row 0
        // is frame 3.
        if (!set.voicing.Get(t)) continue;
        float* means = set.lf0.matrices.means + row * set.lf0.matrices.means_stride;
        float* precisions =
            set.lf0.matrices.precisions + row * set.lf0.matrices.precisions_stride;
        for (int d = 0; d < set.lf0.values_per_frame; ++d) {
          // Dynamic means are scaled: 0.2 with varscale_f0 0.5 gives 0.1.
          means[d] = s.lf0[d].mean * (d > 0 ? control.varscale_f0 : 1.0f);
          float precision = hmm::GuardedInverse(s.lf0[d].variance);
          // A dynamic value whose window reaches outside the utterance or onto an unvoiced frame
          // gets precision 0. In the test, the delta of the first voiced frame, which follows an
          // unvoiced one, is 0. Only values below the window count are checked.
          if (d > 0 && d < lf0_windows.count()) {
            for (int j = lf0_windows.left(d); j <= lf0_windows.right(d); ++j) {
              const int u = t + j;
              if (u < 0 || u >= frames || !set.voicing.Get(u)) {
                precision = 0.0f;
                break;
              }
            }
          }
          precisions[d] = precision;
        }
        ++row;
      }
    }
  }

  // F0 modification and log-F0 generation run only when some frame is voiced; with none, the
  // log-F0 stream has no rows.
  if (voiced_frames > 0 && inputs.modification != nullptr &&
      !inputs.modification->ModifyF0Stream(set.voicing, &set.lf0)) {
    LYRRA_LOG_ERROR("Failed to perform F0 modification.");
    return false;
  }
  if (voiced_frames > 0 &&
      !hmm::MlParameterGenerator::GenerateBasic(&set.lf0, !no_gv, !no_gv)) {
    LYRRA_LOG_ERROR("Parameter generation for lf0 failed");
    return false;
  }
  LogF0Rows lf0_rows;
  lf0_rows.data = set.lf0.output;
  lf0_rows.rows = set.lf0.frames;
  lf0_rows.stride = set.lf0.output_stride;
  // Runs even with no voiced frames; the contour spans all `frames`, and in the tests it is 0 on
  // every unvoiced frame.
  GenerateF0(control, *state->utterance(), models, lf0_rows, set.voicing,
             frames, inputs.options, frame_aligned, voice.f0_box_cox_lambda(),
             &set.f0);
  if (!hmm::MlParameterGenerator::Generate(&set.mcep, true, false,
                                           &set.voicing)) {
    LYRRA_LOG_ERROR("Parameter generation for mcp failed");
    return false;
  }
  // Pole scaling follows mel-cepstral generation; the option only asks for it, and the postfilter
  // must have been read when the voice loaded.
  if (inputs.options != nullptr &&
      inputs.options->Contains("param_scale_factors_file")) {
    if (scale_postfilter == nullptr) {
      LYRRA_LOG_ERROR("No scale file was read when the voice loaded");
      return false;
    }
    scale_postfilter->Apply(models, &set);
  }
  if (with_me &&
      !hmm::MlParameterGenerator::GenerateBasic(&set.ap, !no_gv, !no_gv)) {
    LYRRA_LOG_ERROR("Parameter generation for me failed");
    return false;
  }
  // LMGE runs last, on the generated mel-cepstra and excitation and on the records gathered per
  // frame.
  if (lmge != nullptr) {
    if (!lmge->Initialize(&set.mcep, &set.ap)) {
      LYRRA_LOG_ERROR("Failed to initialize LMGE");
      return false;
    }
    if (!lmge->Run(set.voicing, state->models(), inputs.diagnostics)) {
      LYRRA_LOG_ERROR("Failed to apply LMGE algorithm");
      return false;
    }
  }
  return true;
}

template <typename Traits>
PoolSizes SizesOf(const hmm::SpecializedHmmVoice<Traits>& voice) {
  PoolSizes sizes;
  sizes.mcp = static_cast<int>(voice.pools().mcp_dimension);
  sizes.me = static_cast<int>(voice.pools().me_dimension);
  sizes.lf0 = static_cast<int>(voice.pools().num_f0_streams);
  return sizes;
}

}  // namespace

int ApFftSize(int sample_rate) {
  if (sample_rate == 16000) return 512;
  if (sample_rate == 22050 || sample_rate == 44100) return 2048;
  LYRRA_LOG_ERROR("No matching DspApFFTSize for stated sample_rate");
  return 0;
}

template <typename Traits>
bool Pdf2SpeechConverter<Traits>::Convert(
    HmmSynthesisState* state, const hmm::SpecializedHmmVoice<Traits>& voice,
    const Pdf2SpeechInputs& inputs) {
  // Only the pool sizes and the scale postfilter come from the typed voice; the rest works on the
  // common voice base.
  return ConvertStreams(state, voice, SizesOf(voice), voice.scale_postfilter(),
                        inputs);
}

// Convert is defined in this file, so other files can use it only with these four trait types.
template class Pdf2SpeechConverter<hmm::StandardHmmVoiceTraits>;
template class Pdf2SpeechConverter<hmm::QuantizedHmmVoiceTraits<uint16_t>>;
template class Pdf2SpeechConverter<hmm::QuantizedHmmVoiceTraits<uint8_t>>;
template class Pdf2SpeechConverter<hmm::BinaryHmmVoiceTraits>;

}  // namespace lyrra
}  // namespace speech
