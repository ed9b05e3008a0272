/*
 * Turns the state's models into the per-frame inputs of streaming parameter generation. Each frame
 * gets a voicing bit and a spectrum entry, plus an excitation entry when mixed excitation is used;
 * F0 entries go to voiced frames only. A first pass sums the state durations and marks voicing.
 * Then each stream is initialized with its windows, delay and GV model. A second pass walks the
 * states in the same order to append the entries and, with GV on, collect static means for the
 * utterance statistics. Finally the voice modification adjusts the F0 entries.
 */
#include "engine/hmm/embedded_synthesizer/pdf2speech_initializer.h"

#include <vector>

#include "engine/common/core/logger.h"
#include "engine/hmm/synthesizer/stream_sources.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace embedded {
namespace {

// Static means of one stream, frame by frame, for its GV statistics.
struct StaticRows {
  // Static count per row; values holds the rows one after another.
  int columns = 0;
  std::vector<float> values;

  void Add(const Gaussian& pdf) {
    // Only the first `columns` entries, the statics, are kept.
    for (int j = 0; j < columns; ++j) values.push_back(pdf[j].mean);
  }
};

// Per column the mean and the mean squared deviation of the rows, into
// the stream's statistics; a stream without GV or rows gets none.
void StoreStatistics(const StaticRows& rows, RlsMlParameterStream* stream) {
  // Population statistics, dividing by n. E.g. one column with rows 1 and 3 gives mean 2 and
  // deviation (1 + 1) / 2 = 1.
  if (stream->utterance_statistics.empty() || rows.values.empty()) return;
  const size_t n = rows.values.size() / rows.columns;
  for (int j = 0; j < rows.columns; ++j) {
    float sum = 0.0f;
    for (size_t r = 0; r < n; ++r) sum += rows.values[r * rows.columns + j];
    const float mean = sum / static_cast<float>(n);
    float squares = 0.0f;
    for (size_t r = 0; r < n; ++r) {
      const float d = rows.values[r * rows.columns + j] - mean;
      squares += d * d;
    }
    stream->utterance_statistics[j] = {mean, squares / static_cast<float>(n)};
  }
}

// One frame's entry: means and precisions; the dynamic entries (from
// `statics` on) carry no information at the utterance's edges.
RlsPdf Entry(const Gaussian& pdf, int values, int statics, bool edge) {
  RlsPdf entry(values);
  for (int j = 0; j < values; ++j) {
    entry[j].first = pdf[j].mean;
    // E.g. with 3 values and 1 static at an edge frame, only entry 0 keeps a precision; entries 1
    // and 2 get 0.
    entry[j].second =
        edge && j >= statics ? 0.0f : GuardedInverse(pdf[j].variance);
  }
  return entry;
}

// Whether every frame window k reaches from frame t is an inner voiced one
// (frame 0 counts as outside).
bool SpanVoiced(const DeltaWindowSet& windows, int k, uint32_t t,
                const BitVector& voicing) {
  for (int o = windows.left(k); o <= windows.right(k); ++o) {
    // Widened to 64 bits, so a negative offset from t = 0 gives -1 instead of wrapping around.
    const int64_t u = static_cast<int64_t>(t) + o;
    // E.g. a window reaching -1..1 at t = 1 checks frames 0..2 and fails at frame 0.
    if (u < 1 || u >= voicing.size() || !voicing.Get(u)) return false;
  }
  return true;
}

}  // namespace

bool InitializePdf2Speech(EmbeddedHmmSynthesisState* state,
                          const HmmVoice& voice,
                          const StreamDimensions& dimensions,
                          const HmmVoiceModification& modification) {
  EmbeddedParameterStreams& streams = *state->streams();
  // When the excitation buffer is already set, the state is taken as prepared and nothing is
  // redone.
  if (streams.excitation_buffer != nullptr) return true;
  const SynthesisControlParams& control = state->control();
  const ModelList& models = *state->models();

  // The voice's load guarantees every stream's windows.
  streams.spectrum.windows = StreamWindows(voice, kMcp);
  streams.lf0.windows = StreamWindows(voice, kLf0);
  // Excitation entries are built only when the state uses mixed excitation and the excitation type
  // is not pulses.
  const bool with_me =
      state->use_mixed_excitation() && control.excitation_type != kPulses;
  if (with_me) streams.excitation.windows = StreamWindows(voice, kMe);
  // Statics per frame are the dimension divided by the window count, e.g. 75 values over 3 windows
  // give 25.
  const int mcp_statics = dimensions.mcp / streams.spectrum.windows->count();
  const int me_statics =
      with_me ? dimensions.me / streams.excitation.windows->count() : 0;

  // Voicing over the frames the states give.
  const bool weighted = voice.compression_type() == kFlexible;
  uint32_t frames = 0;
  for (const auto& model : models.models()) {
    for (const MultiSpaceState& s : model->states()) frames += s.duration;
  }
  streams.voicing.Clear();
  streams.voicing.Resize(frames, false);
  uint32_t voiced_frames = 0;
  uint32_t t = 0;
  for (const auto& model : models.models()) {
    for (const MultiSpaceState& s : model->states()) {
      const bool voiced = StateVoiced(s, weighted, control.uv_threshold);
      // t advances through unvoiced states too, so bit t always matches frame t.
      for (uint32_t k = 0; k < s.duration; ++k, ++t) {
        if (!voiced) continue;
        streams.voicing.Set(t);
        ++voiced_frames;
      }
    }
  }

  streams.AllocateFrameBuffers(control.frame_period);
  const int delay = control.num_rls_delay_frame;
  // F0 always has one static, whatever dimensions.lf0 holds. The excitation stream is initialized
  // only with mixed excitation.
  if (!streams.spectrum.Initialize(
          dimensions.mcp, mcp_statics, delay,
          StreamGvModel(voice, kMcp, control.use_gv)) ||
      !streams.lf0.Initialize(dimensions.lf0, 1, delay,
                              StreamGvModel(voice, kLf0, control.use_gv)) ||
      (with_me && !streams.excitation.Initialize(
                      dimensions.me, me_statics, delay,
                      StreamGvModel(voice, kMe, control.use_gv)))) {
    return false;
  }
  const uint32_t gv_steps = static_cast<uint32_t>(control.gv_max_steps);
  streams.spectrum.gv.weight = control.mcep_gvweight;
  streams.lf0.gv.weight = control.lf0_gvweight;
  streams.excitation.gv.weight = control.me_gvweight;
  streams.spectrum.gv.max_iterations = streams.lf0.gv.max_iterations =
      streams.excitation.gv.max_iterations = gv_steps;

  StaticRows mcp_rows{mcp_statics, {}};
  StaticRows me_rows{me_statics, {}};
  StaticRows lf0_rows{1, {}};
  const bool use_gv = control.use_gv;
  // Rows are only added with GV on, so the reservations are only needed then.
  if (use_gv) {
    mcp_rows.values.reserve(size_t{frames} * mcp_statics);
    me_rows.values.reserve(with_me ? size_t{frames} * me_statics : 0);
    lf0_rows.values.reserve(voiced_frames);
  }
  streams.spectrum_pdfs.reserve(frames);
  // One F0 entry per voiced frame, not per frame.
  streams.lf0_pdfs.reserve(voiced_frames);
  if (with_me) streams.excitation_pdfs.reserve(frames);

  const DeltaWindowSet& lf0_windows = *streams.lf0.windows;
  const size_t count = models.models().size();
  t = 0;
  for (size_t m = 0; m < count; ++m) {
    const Model& model = *models.models()[m];
    for (uint32_t i = 0; i < model.num_states(); ++i) {
      const MultiSpaceState& s = model.state(i);
      // Only the utterance's first and last states are edges, over all their frames.
      const bool edge = (m == 0 && i == 0) ||
                        (m + 1 == count && i + 1 == model.num_states());
      for (uint32_t k = 0; k < s.duration; ++k, ++t) {
        streams.spectrum_pdfs.push_back(
            Entry(s.mcp, dimensions.mcp, mcp_statics, edge));
        if (use_gv) mcp_rows.Add(s.mcp);
        if (with_me) {
          streams.excitation_pdfs.push_back(
              Entry(s.me, dimensions.me, me_statics, edge));
          if (use_gv) me_rows.Add(s.me);
        }
        // Unvoiced frames get no F0 entry, so lf0_pdfs is shorter than spectrum_pdfs whenever a
        // frame is unvoiced.
        if (!streams.voicing.Get(t)) continue;
        RlsPdf entry(dimensions.lf0);
        for (int j = 0; j < dimensions.lf0; ++j) {
          // Only dynamic means are scaled by varscale_f0; the static mean stays as it is.
          entry[j].first =
              s.lf0[j].mean * (j >= 1 ? control.varscale_f0 : 1.0f);
          // The static precision is always kept. Dynamic entry j keeps its precision only if
          // window j's whole reach is inner voiced, so deltas across voicing edges carry no
          // weight.
          entry[j].second =
              j == 0 || SpanVoiced(lf0_windows, j, t, streams.voicing)
                  ? GuardedInverse(s.lf0[j].variance)
                  : 0.0f;
        }
        streams.lf0_pdfs.push_back(std::move(entry));
        if (use_gv) lf0_rows.Add(s.lf0);
      }
    }
  }
  // Streams without GV statistics, or with no collected rows, are left as they are.
  StoreStatistics(mcp_rows, &streams.spectrum);
  StoreStatistics(lf0_rows, &streams.lf0);
  if (with_me) StoreStatistics(me_rows, &streams.excitation);

  // With no voiced frames there are no F0 entries, and the modification is skipped.
  if (voiced_frames > 0 &&
      !modification.ModifyF0Pdfs(streams.voicing, &streams.lf0_pdfs)) {
    LYRRA_LOG_ERROR("Failed to perform F0 modification.");
    return false;
  }
  return true;
}

}  // namespace embedded
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
