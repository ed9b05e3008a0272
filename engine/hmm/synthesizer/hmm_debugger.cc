/*
 * Writes per-utterance HMM diagnostics. The per-state durations and voicing of each model go
 * either to a text trace file or, as a serialized HmmDiagsProto, onto the utterance. In verbose
 * mode a text report adds the synthesis parameters and, for each state, its time span, pdf indices
 * and decision-tree answers. SaveHmmDiagnostics builds an HmmDebugger over the models, the
 * parameters, the voice's states per model and the tree paths, then picks the outputs from the
 * options. File names go through DiagnosticsPath, so an absent or refused name means no file.
 * Every per-state loop stops at StatesOf, which never exceeds the model's own state count.
 */
#include "engine/hmm/synthesizer/hmm_debugger.h"

#include <algorithm>
#include <string>

#include "engine/common/core/logger.h"
#include "engine/hmm/synthesizer/diagnostics_files.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

// "    yes\t- name" lines of one state's path; empty for a missing state.
std::string QuestionText(const std::vector<TreePathRecord>& records,
                         size_t model, uint32_t state) {
  // The result is empty when the model or state has no record, so the report still prints its F0
  // and MCP headings.
  std::string text;
  if (model >= records.size() || state >= records[model].paths().size()) {
    return text;
  }
  // Each entry pairs a question name with its answer, and each gives one line, in record order.
  for (const auto& question : records[model].paths()[state]) {
    text += "    ";
    text += question.second ? "yes" : "no";
    text += "\t- ";
    text += question.first;
    text += "\n";
  }
  return text;
}

// Returns the records for one stream name, or null when the map has none.
const std::vector<TreePathRecord>* Records(const TreePathMap& paths,
                                           const char* stream) {
  auto found = paths.find(stream);
  return found == paths.end() ? nullptr : &found->second;
}

}  // namespace

// A negative states-per-model count clamps to 0 and gives no states; otherwise the result is the
// smaller of it and the model's own count.
uint32_t HmmDebugger::StatesOf(const Model& model) const {
  return std::min(model.num_states(),
                  static_cast<uint32_t>(std::max(states_per_model_, 0)));
}

// Always returns true. Each list model becomes one proto model, in order, holding states up to
// StatesOf.
bool HmmDebugger::FillDiags(HmmDiagsProto* record) const {
  for (const std::unique_ptr<Model>& model : models_.models()) {
    HmmDiagsProto::HmmModel* entry = record->add_model();
    entry->set_name(model->name());
    for (uint32_t s = 0; s < StatesOf(*model); ++s) {
      HmmDiagsProto::HmmModel::State* state = entry->add_state();
      state->set_num_frames(static_cast<int32_t>(model->state(s).duration));
      state->set_voiced(model->state(s).voiced);
    }
  }
  return true;
}

bool HmmDebugger::TraceDurations(FileResource* file) const {
  for (const std::unique_ptr<Model>& model : models_.models()) {
    // The header line prints states_per_model_ as given, even when fewer states follow.
    file->Printf("%s %d", model->name().c_str(), states_per_model_);
    for (uint32_t s = 0; s < StatesOf(*model); ++s) {
      // For example, a voiced state of 10 frames adds "  10 1".
      file->Printf(" %3d", static_cast<int>(model->state(s).duration));
      file->Printf(" %d", model->state(s).voiced ? 1 : 0);
    }
    file->Printf("\n");
  }
  return true;
}

bool WriteHmmDebugInfo(const HmmDebugger& debugger, FileResource* file) {
  const SynthesisControlParams& p = debugger.params();
  const ModelList& models = debugger.models();
  // Holding the rate as a double keeps the msec and second conversions out of integer division;
  // 80-point frames at 16000 Hz print 5.00 msec.
  const double rate = p.sample_rate;
  file->Printf("sampling frequency                   -> %d(Hz)\n",
               p.sample_rate);
  file->Printf("frame period                           -> %d(point) %.2f(msec)\n",
               p.frame_period, p.frame_period * 1000.0 / rate);
  file->Printf("use state alignment for duration     -> %d\n",
               p.use_state_align ? 1 : 0);
  file->Printf("use phoneme alignment for duration   -> %d\n",
               p.use_phone_align ? 1 : 0);
  file->Printf("all-pass constant                    -> %f\n",
               static_cast<double>(p.alpha));
  file->Printf("postfiltering coefficient            -> %f\n",
               static_cast<double>(p.beta));
  file->Printf("using global variance                -> %d\n", p.use_gv ? 1 : 0);
  file->Printf("GV max number of steps               -> %d\n", p.gv_max_steps);
  file->Printf("GV step size                         -> %f\n",
               static_cast<double>(p.gv_step_size));
  file->Printf("GV mcep weigth                       -> %f\n",
               static_cast<double>(p.mcep_gvweight));
  file->Printf("GV lf0 weigth                        -> %f\n",
               static_cast<double>(p.lf0_gvweight));
  file->Printf("GV me weigth                         -> %f\n",
               static_cast<double>(p.me_gvweight));
  file->Printf("control duration parameter           -> %f\n",
               static_cast<double>(p.dur_factor));
  file->Printf("multilply f0                         -> %f\n",
               static_cast<double>(p.multiply_f0));
  file->Printf("add f0                               -> %f\n",
               static_cast<double>(p.add_f0));
  file->Printf("voiced/unvoiced threshold            -> %f\n",
               static_cast<double>(p.uv_threshold));
  file->Printf("start and end silences duration      -> %f\n",
               static_cast<double>(p.sils_duration));
  file->Printf("use vocoding                         -> %d\n",
               p.no_vocoder ? 0 : 1);
  file->Printf("specified utterance length           -> %f(sec.)\n\n",
               static_cast<double>(p.total_length_secs));
  file->Printf("number of HMMs        -> %zu\n", models.models().size());
  file->Printf("number of HMM states  -> %d\n", models.total_states());
  file->Printf("length of this speech -> %1.3lf sec. (%d frames)\n\n",
               models.total_frames() * static_cast<double>(p.frame_period) /
                   rate,
               models.total_frames());

  const std::vector<TreePathRecord>* f0 = Records(debugger.paths(), "f0");
  const std::vector<TreePathRecord>* mcp = Records(debugger.paths(), "mcp");
  const size_t count = models.models().size();
  // Every model needs one F0 record and one MCP record. The parameter and model summary is already
  // written by the time this check fails.
  if (f0 == nullptr || mcp == nullptr || f0->size() != count ||
      mcp->size() != count) {
    LYRRA_LOG_ERROR("HMM Diagnostics: incorrect number of models!");
    return false;
  }
  // shift is seconds per frame, and t counts frames across all states of all models. With a 0.005
  // s shift, a 10-frame state starting at frame 20 spans 0.100--0.150.
  const double shift = p.frame_period / rate;
  int64_t t = 0;
  for (size_t i = 0; i < count; ++i) {
    const Model& model = *models.models()[i];
    // Models are numbered from 1.
    file->Printf("%d: %s \n", static_cast<int>(i + 1), model.name().c_str());
    file->Printf("            duration -> %-3d\n", model.duration());
    for (uint32_t s = 0; s < debugger.StatesOf(model); ++s) {
      const MultiSpaceState& state = model.state(s);
      const int64_t d = state.duration;
      file->Printf(" %2d-state : spectrum -> %-3d   f0 -> %-3d   ",
                   static_cast<int>(s), state.mcp_pdf, state.lf0_pdf);
      file->Printf(" %1.3lf--%1.3lf(sec)", t * shift, (t + d) * shift);
      file->Printf(" %3d(frame)", static_cast<int>(d));
      file->Printf("   %s\n", state.voiced ? "voiced" : "unvoiced");
      file->Printf("  F0\n%s\n", QuestionText(*f0, i, s).c_str());
      file->Printf("  MCP\n%s\n", QuestionText(*mcp, i, s).c_str());
      t += d;
    }
  }
  return true;
}

template <typename Traits>
bool SaveHmmDiagnostics(const SpecializedHmmVoice<Traits>& voice,
                        const TreeMap& options,
                        const SynthesisControlParams& params,
                        const ModelList& models, const TreePathMap& paths,
                        LinguisticUtterance* utterance) {
  // The voice's state count per model caps the states listed for each model.
  const HmmDebugger debugger(
      models, params, static_cast<int32_t>(voice.pools().num_states), paths);
  const std::string trace = DiagnosticsPath(options, "trace_durs_file");
  // An absent or refused trace name falls through to storing the proto on the utterance instead.
  if (!trace.empty()) {
    LYRRA_LOG_INFO("Saving HMM diagnostics file");
    std::unique_ptr<FileResource> file = OpenDiagnosticsFile(trace);
    if (file == nullptr) return false;
    if (!debugger.TraceDurations(file.get())) {
      LYRRA_LOG_ERROR("Error tracing durations");
      return false;
    }
  } else {
    HmmDiagsProto record;
    if (!debugger.FillDiags(&record)) {
      LYRRA_LOG_ERROR("Error tracing durations");
      return false;
    }
    // The serialized bytes are stored in the utterance feature "hmm_state_durs" as a string.
    std::string bytes;
    if (!record.SerializeToString(&bytes)) {
      LYRRA_LOG_ERROR("Failed to serialize to string");
      return false;
    }
    utterance->features().SetString("hmm_state_durs", bytes);
  }
  // The report is written only in verbose mode and only when "hmm_diag_file" yields a path; a
  // missing name is not a failure.
  if (!params.verbose) return true;
  const std::string report = DiagnosticsPath(options, "hmm_diag_file");
  if (report.empty()) return true;
  std::unique_ptr<FileResource> file = OpenDiagnosticsFile(report);
  if (file == nullptr) return false;
  return WriteHmmDebugInfo(debugger, file.get());
}

// These explicit instantiations for the two voice types let the template body stay in this file.
template bool SaveHmmDiagnostics(const StandardHmmVoice&, const TreeMap&,
                                 const SynthesisControlParams&,
                                 const ModelList&, const TreePathMap&,
                                 LinguisticUtterance*);
template bool SaveHmmDiagnostics(const BinaryHmmVoice&, const TreeMap&,
                                 const SynthesisControlParams&,
                                 const ModelList&, const TreePathMap&,
                                 LinguisticUtterance*);

}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
