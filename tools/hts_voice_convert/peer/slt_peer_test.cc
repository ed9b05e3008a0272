// The slt voice converted at build time from Debian's festvox-us-slt-hts,
// checked stage by stage against the peer engine on the same labels.
// Skipped when the build could not make the voice.

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/temp_directory.h"
#include "engine/hmm/core/model_type.h"
#include "engine/hmm/synthesizer/create_synthesis_state.h"
#include "engine/hmm/synthesizer/hmm_synthesizer_imp.h"
#include "engine/hmm/synthesizer/models_from_trees.h"
#include "engine/hmm/synthesizer/pdf2speech_converter.h"
#include "engine/hmm/synthesizer/specialized_hmm_voice.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tools/hmm_speak/phone_utterance.h"
#include "tools/hts_voice_convert/peer/hts_peer.h"

namespace speech {
namespace lyrra {
namespace hts_voice_convert {
namespace {

using ::testing::IsEmpty;

const std::string kVoiceDir = SLT_VOICE_DIR;
// The trajectory tests take every third sentence, those with GV every
// tenth: parameter generation under the sanitizers is the slow part.
constexpr size_t kTrajectoryStep = 3;
constexpr size_t kGvStep = 10;

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

#define SKIP_WITHOUT_VOICE()                                           \
  if (!Exists(kVoiceDir + "/slt.htsvoice")) {                          \
    GTEST_SKIP() << "No voice in " << kVoiceDir                        \
                 << " (festvox-us-slt-hts not available)";             \
  }

template <typename Voice>
void ExpectSltShape(const Voice& voice) {
  EXPECT_EQ(voice.voice_type(), 0);
  EXPECT_EQ(voice.GetSampleRate(), 32000);
  EXPECT_EQ(voice.GetFramePeriod(), 160);
  EXPECT_FLOAT_EQ(voice.frequency_warping(), 0.45f);
  ASSERT_EQ(voice.gv_models().size(), 2u);
  EXPECT_EQ(voice.gv_models().at(hmm::kMcp)->dimension(), 45);
  EXPECT_EQ(voice.gv_models().at(hmm::kLf0)->dimension(), 1);
}

TEST(SltVoiceTest, BothFormsLoadThroughTheEngine) {
  SKIP_WITHOUT_VOICE();
  ScopedLogCapture log;
  hmm::StandardHmmVoice flexible;
  ASSERT_TRUE(flexible.LoadFromFile(kVoiceDir + "/voice_flexible.bin"));
  ExpectSltShape(flexible);
  hmm::BinaryHmmVoice lossless;
  ASSERT_TRUE(lossless.LoadFromFile(kVoiceDir + "/voice_lossless.bin"));
  EXPECT_EQ(lossless.compression_type(), 3);
  ExpectSltShape(lossless);
  EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The label files of the fixtures, in order.
std::vector<std::string> LabelFiles() {
  std::vector<std::string> files;
  for (int n = 1;; ++n) {
    char name[16];
    std::snprintf(name, sizeof(name), "/%02d.lab", n);
    const std::string path = std::string(LABEL_DIR) + name;
    if (!Exists(path)) return files;
    files.push_back(path);
  }
}

// The synthesis options the peer's settings match; GV as asked.
TreeMap Options(bool gv) {
  TreeMap options;
  options.SetString("unit_type", "phone");
  TreeMap* hmms = options.AddFeats("hmms");
  hmms->Set("use_gv", Val::NewBool(gv));
  hmms->SetInt("gv_max_steps", 5);
  hmms->SetFloat("mcep_gvweight", 1.0f);
  hmms->SetFloat("lf0_gvweight", 1.0f);
  hmms->SetFloat("postfilter_coef", 0.0f);
  hmms->SetFloat("sils_duration", 0.0f);
  return options;
}

// One sentence through the engine up to its parameter trajectories.
struct EngineRun {
  std::unique_ptr<LinguisticUtterance> utterance;
  std::unique_ptr<HmmSynthesisState> state;
};

// The models from the trees; with `durations` (frames per state) those
// replace the engine's own before the parameters are generated.
template <typename Traits>
bool RunEngine(const hmm::SpecializedHmmVoice<Traits>& voice,
               const TreeMap& options,
               const std::vector<std::string>& labels,
               const std::vector<int>* durations, EngineRun* run) {
  run->utterance = hmm_speak::LabelUtterance(labels);
  run->state = CreateSynthesisState(voice, options, run->utterance.get());
  if (run->state == nullptr) return false;
  hmm::ModelList& models = *run->state->models();
  if (!hmm::SetupModelsFromTrees(voice, &run->state->control(),
                                 *run->utterance, &models, nullptr, nullptr,
                                 false, false)) {
    return false;
  }
  if (durations == nullptr) return true;
  size_t k = 0;
  int32_t total = 0;
  for (std::unique_ptr<hmm::Model>& model : models.models()) {
    int32_t frames = 0;
    for (uint32_t s = 0; s < model->num_states(); ++s, ++k) {
      if (k >= durations->size()) return false;
      model->state(s).duration = (*durations)[k];
      frames += (*durations)[k];
    }
    model->set_duration(frames);
    total += frames;
  }
  models.set_total_frames(total);
  Pdf2SpeechInputs inputs;
  return Pdf2SpeechConverter<Traits>::Convert(run->state.get(), voice,
                                              inputs);
}

// Static dimension d of a workspace's rows solved again, in double: the
// same normal equations as the engine's float generator, with the given
// precisions (rows of the workspace's stride).
std::vector<double> SolveInDouble(const hmm::MlpgWorkspace& ws,
                                  const float* precisions, int d) {
  const hmm::DeltaWindowSet& windows = *ws.windows;
  const int T = ws.frames;
  const int M = ws.static_dimension;
  const int B = 2 * windows.max_right() + 1;  // band of P
  std::vector<double> storage(static_cast<size_t>(T) * B, 0.0);
  auto band = [&storage, B](int t) {
    return &storage[static_cast<size_t>(t) * B];
  };
  std::vector<double> r(T, 0.0);
  for (int t = 0; t < T; ++t) {
    for (int w = 0; w < windows.count(); ++w) {
      // Row t of window w: sum over k of c(k) x(t + k).
      const int i = w * M + d;
      const double p = precisions[t * ws.matrices.precisions_stride + i];
      const double mean = ws.matrices.means[t * ws.matrices.means_stride + i];
      if (p == 0.0) continue;
      for (int k = windows.left(w); k <= windows.right(w); ++k) {
        const int u = t + k;
        const double a = windows.coefficient(w, k);
        if (u < 0 || u >= T || a == 0.0) continue;
        r[u] += a * p * mean;
        for (int l = k; l <= windows.right(w); ++l) {
          const int v = t + l;
          const double b = windows.coefficient(w, l);
          if (v < 0 || v >= T || b == 0.0) continue;
          band(u)[v - u] += a * p * b;
        }
      }
    }
  }
  // LDL^T of the band, then the two substitutions.
  for (int t = 0; t < T; ++t) {
    for (int j = 1; j < B && t - j >= 0; ++j) {
      band(t)[0] -= band(t - j)[j] * band(t - j)[j] * band(t - j)[0];
    }
    for (int j = 1; j < B && t + j < T; ++j) {
      for (int k = 1; j + k < B && t - k >= 0; ++k) {
        band(t)[j] -= band(t - k)[k] * band(t - k)[j + k] * band(t - k)[0];
      }
      band(t)[j] /= band(t)[0];
    }
  }
  for (int t = 0; t < T; ++t) {
    for (int j = 1; j < B && t - j >= 0; ++j) r[t] -= band(t - j)[j] * r[t - j];
  }
  for (int t = T - 1; t >= 0; --t) {
    r[t] /= band(t)[0];
    for (int j = 1; j < B && t + j < T; ++j) r[t] -= band(t)[j] * r[t + j];
  }
  return r;
}

// The mel-cepstral precisions with the peer's edge rule: over the first
// state of the first model and the last state of the last model the
// dynamic entries keep their precisions unless the window leaves the
// utterance.
std::vector<float> PeerEdgePrecisions(const hmm::MlpgWorkspace& ws,
                                      const hmm::ModelList& models) {
  const int stride = ws.matrices.precisions_stride;
  std::vector<float> precisions(ws.matrices.precisions,
                                ws.matrices.precisions + ws.frames * stride);
  const hmm::DeltaWindowSet& windows = *ws.windows;
  const int M = ws.static_dimension;
  const int T = ws.frames;
  const hmm::MultiSpaceState& first = models.models().front()->states().front();
  const hmm::MultiSpaceState& last = models.models().back()->states().back();
  auto restore = [&](const hmm::MultiSpaceState& state, int begin, int end) {
    for (int t = begin; t < end; ++t) {
      for (int w = 1; w < windows.count(); ++w) {
        const bool inside =
            t + windows.left(w) >= 0 && t + windows.right(w) < T;
        for (int d = 0; d < M; ++d) {
          const int i = w * M + d;
          precisions[t * stride + i] =
              inside ? 1.0f / state.mcp[i].variance : 0.0f;
        }
      }
    }
  };
  restore(first, 0, static_cast<int>(first.duration));
  restore(last, T - static_cast<int>(last.duration), T);
  return precisions;
}

// The peer on the voice and on its copy without GV, the engine on the
// flexible voice; loaded once for all sentences.
class SltPeerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!Exists(kVoiceDir + "/slt.htsvoice")) return;
    std::string bytes = ReadFile(kVoiceDir + "/slt.htsvoice");
    peer_ = HtsPeer::Load(kVoiceDir + "/slt.htsvoice").release();
    // The same byte length, so every position stays.
    for (const char* key : {"USE_GV[MCP]:1", "USE_GV[LF0]:1"}) {
      const size_t at = bytes.find(key);
      if (at != std::string::npos) bytes[at + std::strlen(key) - 1] = '0';
    }
    directory_ = new TempDirectory("/tmp/slt_peer_test_XXXXXX");
    directory_->Write("slt_nogv.htsvoice", bytes);
    peer_no_gv_ =
        HtsPeer::Load(directory_->path() + "/slt_nogv.htsvoice").release();
    voice_ = new hmm::StandardHmmVoice;
    if (!voice_->LoadFromFile(kVoiceDir + "/voice_flexible.bin")) {
      delete voice_;
      voice_ = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete peer_;
    delete peer_no_gv_;
    delete voice_;
    delete directory_;
  }
  void SetUp() override {
    SKIP_WITHOUT_VOICE();
    ASSERT_NE(peer_, nullptr);
    ASSERT_NE(peer_no_gv_, nullptr);
    ASSERT_NE(voice_, nullptr);
  }

  static HtsPeer* peer_;
  static HtsPeer* peer_no_gv_;
  static hmm::StandardHmmVoice* voice_;
  static TempDirectory* directory_;
};

HtsPeer* SltPeerTest::peer_ = nullptr;
HtsPeer* SltPeerTest::peer_no_gv_ = nullptr;
hmm::StandardHmmVoice* SltPeerTest::voice_ = nullptr;
TempDirectory* SltPeerTest::directory_ = nullptr;

// Every state's PDF per stream is the peer's; durations are at most one
// frame per state off (the engine carries its rounding remainder).
TEST_F(SltPeerTest, PdfsAndDurations) {
  const std::vector<std::string> files = LabelFiles();
  ASSERT_GE(files.size(), 30u);
  int states = 0;
  int differing = 0;
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    const std::vector<std::string> labels =
        hmm_speak::LabelLines(ReadFile(file));
    PeerRun peer;
    ASSERT_TRUE(peer_->Run(labels, false, &peer));
    EngineRun run;
    ScopedLogCapture log;
    ASSERT_TRUE(RunEngine(*voice_, Options(true), labels, nullptr, &run));
    const hmm::ModelList& models = *run.state->models();
    ASSERT_EQ(models.models().size(), labels.size());
    const int n = peer_->states();
    for (size_t i = 0; i < labels.size(); ++i) {
      const hmm::Model& model = *models.models()[i];
      ASSERT_EQ(static_cast<int>(model.num_states()), n);
      for (int s = 0; s < n; ++s) {
        const hmm::MultiSpaceState& state = model.states()[s];
        const size_t k = i * n + s;
        EXPECT_EQ(state.duration_pdf + 1, peer.duration_pdfs[i]) << i;
        EXPECT_EQ(state.mcp_pdf + 1, peer.mcp_pdfs[k]) << i << " " << s;
        EXPECT_EQ(state.lf0_pdf + 1, peer.lf0_pdfs[k]) << i << " " << s;
        const int gap = static_cast<int>(state.duration) -
                        peer.state_durations[k];
        EXPECT_LE(std::abs(gap), 1) << i << " " << s;
        ++states;
        if (gap != 0) ++differing;
      }
    }
    EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());
  }
  std::printf("states %d, durations differing by a frame %d\n", states,
              differing);
}

// GV off on both sides, the peer's durations imposed. The engine builds
// the peer's normal equations but for one rule: over the edge states
// (first state of the first model, last state of the last model) it
// drops the dynamic features entirely, the peer only where a window leaves
// the utterance. With the peer's rule put back and solved in double, the
// rows give the peer's trajectories; the engine's float solution of its
// own rows stays within float rounding of their double solution.
TEST_F(SltPeerTest, TrajectoriesWithoutGv) {
  double rows_mcp = 0;    // peer-rule rows in double against the peer
  double rows_lf0 = 0;
  double float_mcp = 0;   // the engine against its rows in double
  double float_lf0 = 0;
  double engine_mcp = 0;  // the engine against the peer
  double engine_lf0 = 0;
  auto gap = [](double* max, double a, double b) {
    *max = std::max(*max, std::abs(a - b));
  };
  const std::vector<std::string> files = LabelFiles();
  for (size_t f = 0; f < files.size(); f += kTrajectoryStep) {
    SCOPED_TRACE(files[f]);
    const std::vector<std::string> labels =
        hmm_speak::LabelLines(ReadFile(files[f]));
    PeerRun peer;
    ASSERT_TRUE(peer_no_gv_->Run(labels, true, &peer));
    EngineRun run;
    ScopedLogCapture log;
    ASSERT_TRUE(RunEngine(*voice_, Options(false), labels,
                          &peer.state_durations, &run));
    EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());
    const ParameterGeneratorSet& set = *run.state->generator_set();
    const int frames = static_cast<int>(peer.mcp.size());
    ASSERT_EQ(set.mcep.frames, frames);
    ASSERT_EQ(set.mcep.static_dimension, 45);
    const std::vector<float> peer_rule =
        PeerEdgePrecisions(set.mcep, *run.state->models());
    for (int d = 0; d < 45; ++d) {
      const std::vector<double> own =
          SolveInDouble(set.mcep, set.mcep.matrices.precisions, d);
      const std::vector<double> rows =
          SolveInDouble(set.mcep, peer_rule.data(), d);
      for (int t = 0; t < frames; ++t) {
        const double ours = set.mcep.output[t * set.mcep.output_stride + d];
        gap(&rows_mcp, rows[t], peer.mcp[t][d]);
        gap(&float_mcp, ours, own[t]);
        gap(&engine_mcp, ours, peer.mcp[t][d]);
      }
    }
    const std::vector<double> lf0 =
        SolveInDouble(set.lf0, set.lf0.matrices.precisions, 0);
    int voiced = 0;
    for (int t = 0; t < frames; ++t) {
      ASSERT_EQ(set.voicing.Get(t), peer.voiced[t]) << t;
      if (!peer.voiced[t]) continue;
      ASSERT_LT(voiced, set.lf0.frames);
      const double ours = set.lf0.output[voiced * set.lf0.output_stride];
      gap(&rows_lf0, lf0[voiced], peer.lf0[t]);
      gap(&float_lf0, ours, lf0[voiced]);
      gap(&engine_lf0, ours, peer.lf0[t]);
      ++voiced;
    }
    EXPECT_EQ(voiced, set.lf0.frames);
  }
  std::printf("GV off, max |difference|: rows in double %.3g (mcp), %.3g "
              "(lf0); float against double %.3g, %.3g; engine against "
              "peer %.3g, %.3g\n",
              rows_mcp, rows_lf0, float_mcp, float_lf0, engine_mcp,
              engine_lf0);
  EXPECT_LE(rows_mcp, 1e-5);
  EXPECT_LE(rows_lf0, 1e-5);
  EXPECT_LE(float_mcp, 1e-3);
  EXPECT_LE(float_lf0, 5e-3);
}

// GV on: the engine's GV differs from the peer's by design (one GV leaf,
// statistics over every frame, voiced frames only, never on c0), so this
// measures the distance against the GV-on-against-off scale of the peer
// (about 2.5 dB, 24 cents) rather than asserting parity.
TEST_F(SltPeerTest, TrajectoriesWithGvStayNearThePeer) {
  const std::vector<std::string> files = LabelFiles();
  double mcd = 0;
  double cents = 0;
  int64_t frames_in = 0;
  int64_t voiced_in = 0;
  for (size_t f = 1; f < files.size(); f += kGvStep / 2) {
    SCOPED_TRACE(files[f]);
    const std::vector<std::string> labels =
        hmm_speak::LabelLines(ReadFile(files[f]));
    PeerRun peer;
    ASSERT_TRUE(peer_->Run(labels, true, &peer));
    EngineRun run;
    ScopedLogCapture log;
    ASSERT_TRUE(RunEngine(*voice_, Options(true), labels,
                          &peer.state_durations, &run));
    const ParameterGeneratorSet& set = *run.state->generator_set();
    const int frames = static_cast<int>(peer.mcp.size());
    ASSERT_EQ(set.mcep.frames, frames);
    int voiced = 0;
    for (int t = 0; t < frames; ++t) {
      double sum = 0;
      for (int d = 1; d < 45; ++d) {
        const double gap =
            set.mcep.output[t * set.mcep.output_stride + d] - peer.mcp[t][d];
        sum += gap * gap;
      }
      mcd += 10.0 / std::log(10.0) * std::sqrt(2.0 * sum);
      ++frames_in;
      if (!peer.voiced[t] || !set.voicing.Get(t)) continue;
      const double gap =
          set.lf0.output[voiced++ * set.lf0.output_stride] - peer.lf0[t];
      cents += gap * gap;
      ++voiced_in;
    }
  }
  mcd /= std::max<int64_t>(frames_in, 1);
  cents = 1200.0 / std::log(2.0) *
          std::sqrt(cents / std::max<int64_t>(voiced_in, 1));
  std::printf("GV on: mel-cepstral distance %.2f dB, log F0 RMSE %.1f "
              "cents\n",
              mcd, cents);
  EXPECT_LT(mcd, 2.5);
  EXPECT_LT(cents, 30.0);
}

// The lossless voice, made by the engine from the flexible one, generates
// the same parameters bit for bit, and speaks the same samples (on the
// first words of a sentence: vocoding at 32 kHz is slow under the
// sanitizers).
TEST_F(SltPeerTest, LosslessSpeaksLikeFlexible) {
  hmm::BinaryHmmVoice lossless;
  ASSERT_TRUE(lossless.LoadFromFile(kVoiceDir + "/voice_lossless.bin"));
  const std::vector<std::string> files = LabelFiles();
  const TreeMap options = Options(true);
  for (size_t f = 2; f < files.size(); f += kGvStep) {
    SCOPED_TRACE(files[f]);
    const std::vector<std::string> labels =
        hmm_speak::LabelLines(ReadFile(files[f]));
    PeerRun peer;
    ASSERT_TRUE(peer_->Run(labels, false, &peer));
    EngineRun flexible_run;
    EngineRun lossless_run;
    ASSERT_TRUE(RunEngine(*voice_, options, labels, &peer.state_durations,
                          &flexible_run));
    ASSERT_TRUE(RunEngine(lossless, options, labels, &peer.state_durations,
                          &lossless_run));
    const ParameterGeneratorSet& a = *flexible_run.state->generator_set();
    const ParameterGeneratorSet& b = *lossless_run.state->generator_set();
    ASSERT_EQ(a.mcep.frames, b.mcep.frames);
    ASSERT_EQ(a.lf0.frames, b.lf0.frames);
    EXPECT_TRUE(std::equal(a.mcep.output, a.mcep.output + a.mcep.frames * 45,
                           b.mcep.output));
    EXPECT_TRUE(std::equal(a.lf0.output, a.lf0.output + a.lf0.frames,
                           b.lf0.output));
  }

  std::vector<std::string> labels = hmm_speak::LabelLines(ReadFile(files[0]));
  labels.resize(8);
  std::vector<int16_t> samples[2];
  for (int kind = 0; kind < 2; ++kind) {
    SynthesisOutput output;
    output.utterance = hmm_speak::LabelUtterance(labels);
    ScopedLogCapture log;
    ASSERT_TRUE(
        kind == 0
            ? hmm::HmmSynthesizerImp<hmm::StandardHmmVoiceTraits>::
                  SynthesizeUtterance(*voice_, options, nullptr, &output)
            : hmm::HmmSynthesizerImp<hmm::BinaryHmmVoiceTraits>::
                  SynthesizeUtterance(lossless, options, nullptr, &output));
    EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());
    samples[kind] = output.wave->wave()->samples();
  }
  EXPECT_GT(samples[0].size(), 16000u);
  EXPECT_TRUE(samples[0] == samples[1]);
}

}  // namespace
}  // namespace hts_voice_convert
}  // namespace lyrra
}  // namespace speech
