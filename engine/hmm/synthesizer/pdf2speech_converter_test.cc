/*
 * Exercises Pdf2SpeechConverter::Convert on the synthetic flexible voice. Fixture loads the voice
 * and creates a synthesis state. Tests either append hand-made models whose states come from
 * State(), so every mean, variance and duration is known, or build the models from the voice's
 * trees with SetupModelsFromTrees. They then read the rows, frame counts, voicing and silence
 * flags, generated outputs, F0 contour and logged messages of the state's generator set. The cases
 * cover edge and voicing precisions, the GV option, dimension checks, sample rates, the cougar
 * refinement, every excitation type, and vowel targets that a lossless binary voice must reproduce
 * exactly.
 */
#include "engine/hmm/synthesizer/pdf2speech_converter.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/hmm/synthesizer/create_synthesis_state.h"
#include "engine/hmm/synthesizer/models_from_trees.h"
#include "engine/hmm/synthesizer/testing/test_voices.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tools/hmm_test_voice/flexible_voice.h"
#include "tools/hmm_test_voice/synthetic_parameters.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using hmm::StandardHmmVoiceTraits;
using hmm_test_voice::FlexibleVoice;
using hmm_test_voice::VoiceOptions;
using testing_voices::LoadStandardVoice;

using Converter = Pdf2SpeechConverter<StandardHmmVoiceTraits>;

constexpr int kStatics = 25;  // mel-cepstra of the test voice

// A state of the given frames: mel-cepstral means `level` (static) and 0
// (dynamic), log-F0 means ln 120 and 0, all variances `variance`.
hmm::MultiSpaceState State(uint32_t frames, bool voiced, float level = 1.0f,
                           float variance = 0.5f) {
  // Mel-cepstra get 75 values (25 per window), excitation 15 values with 5 statics at -10, and
  // log-F0 three values; these are the lengths Convert checks against for this voice.
  hmm::MultiSpaceState s;
  s.duration = frames;
  s.voiced = voiced;
  s.voiced_weight = voiced ? 1.0f : 0.0f;
  for (int i = 0; i < 3 * kStatics; ++i) {
    s.mcp.push_back({i < kStatics ? level : 0.0f, variance});
  }
  for (int i = 0; i < 15; ++i) s.me.push_back({i < 5 ? -10.0f : 0.0f, 1.0f});
  // The delta means 0.2 and 0.1 are what varscale_f0 scales in the rows test.
  s.lf0 = {{std::log(120.0f), 0.02f}, {0.2f, 0.01f}, {0.1f, 0.01f}};
  return s;
}

// A state made by the test, models added by hand or from the trees.
struct Fixture {
  explicit Fixture(const hmm_test_voice::BaseVoiceFile& file =
                       FlexibleVoice(VoiceOptions()))
      : voice(LoadStandardVoice(file)) {
    // With no voice the state stays null, which the tests check before using it.
    if (voice == nullptr) return;
    state = CreateSynthesisState(*voice, params, &utterance);
  }
  // One model per entry, named by its centre phone.
  void AddModels(const std::vector<std::pair<std::string,
                                             std::vector<hmm::MultiSpaceState>>>&
                     models) {
    // Each model is named "x^x-<phone>+x=x", so the converter's centre phone is `phone`. The list
    // totals and the model's duration follow its states, and one phoneme item per model keeps the
    // utterance as long as the list.
    hmm::ModelList& list = *state->models();
    for (const auto& [phone, states] : models) {
      auto model = std::make_unique<hmm::Model>(
          static_cast<uint32_t>(states.size()), nullptr, nullptr);
      model->set_name("x^x-" + phone + "+x=x");
      int frames = 0;
      for (size_t i = 0; i < states.size(); ++i) {
        model->state(static_cast<uint32_t>(i)) = states[i];
        frames += static_cast<int>(states[i].duration);
      }
      model->set_duration(frames);
      list.set_total_frames(list.total_frames() + frames);
      list.set_total_states(list.total_states() +
                            static_cast<int>(states.size()));
      utterance.phoneme_stream()->AppendNew();
      list.models().push_back(std::move(model));
    }
  }
  bool Convert(const Pdf2SpeechInputs& inputs = Pdf2SpeechInputs()) {
    return Converter::Convert(state.get(), *voice, inputs);
  }
  ParameterGeneratorSet& set() { return *state->generator_set(); }
  // Both read entry i of row t with the stream's own stride.
  float Precision(const hmm::MlpgWorkspace& ws, int t, int i) const {
    return ws.matrices.precisions[t * ws.matrices.precisions_stride + i];
  }
  float Mean(const hmm::MlpgWorkspace& ws, int t, int i) const {
    return ws.matrices.means[t * ws.matrices.means_stride + i];
  }

  // Declared before voice and state, so they are built first and destroyed after the state that is
  // created from them.
  TreeMap params;
  LinguisticUtterance utterance;
  std::unique_ptr<hmm::StandardHmmVoice> voice;
  std::unique_ptr<HmmSynthesisState> state;
};

TEST(Pdf2SpeechConverterTest, ApFftSize) {
  ScopedLogCapture log;
  EXPECT_EQ(ApFftSize(16000), 512);
  EXPECT_EQ(ApFftSize(22050), 2048);
  EXPECT_EQ(ApFftSize(44100), 2048);
  EXPECT_EQ(ApFftSize(48000), 0);
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr(
                  "No matching DspApFFTSize for stated sample_rate")));
}

TEST(Pdf2SpeechConverterTest, RowsFlagsAndPrecisions) {
  Fixture f;
  ASSERT_NE(f.state, nullptr);
  // Silence flags are on; the excitation type is not pulses, so excitation rows are written;
  // dynamic log-F0 means are halved.
  f.state->control().process_silences = true;
  f.state->control().excitation_type = kApServer;
  f.state->control().varscale_f0 = 0.5f;
  // sil: 3 unvoiced frames; a: 4 voiced then 3 voiced frames; sil: 2.
  hmm::MultiSpaceState far = State(3, true);
  // This is delta 1 of the second "a" state, which starts at frame 7.
  far.mcp[kStatics + 1].variance = 2e19f;
  // The first "sil" has level 0 and variance 0 everywhere.
  f.AddModels({{"sil", {State(3, false, 0.0f, 0.0f)}},
               {"a", {State(4, true), far}},
               {"sil", {State(2, false)}}});
  ASSERT_TRUE(f.Convert());
  ParameterGeneratorSet& set = f.set();
  // 3 + 7 + 2 = 12 frames, 7 of them voiced.
  EXPECT_EQ(set.mcep.frames, 12);
  EXPECT_EQ(set.lf0.frames, 7);
  EXPECT_EQ(set.ap.frames, 12);
  for (int t = 0; t < 12; ++t) {
    const bool voiced = t >= 3 && t < 10;
    EXPECT_EQ(set.voicing.Get(t), voiced) << t;
    // Every unvoiced frame here lies in a "sil" model, so silence is exactly not-voiced.
    EXPECT_EQ(set.silence.Get(t), !voiced) << t;
  }
  // Variance 0 gives 1e37, 2e19 gives 0; the first state's dynamic
  // precisions are 0 in all its frames, as are the last state's.
  for (int t = 0; t < 3; ++t) {
    EXPECT_EQ(f.Precision(set.mcep, t, 0), 1e37f);
    EXPECT_EQ(f.Precision(set.mcep, t, kStatics), 0.0f);
    // Index 5 is the first dynamic excitation value, after the 5 statics.
    EXPECT_EQ(f.Precision(set.ap, t, 5), 0.0f);
  }
  // Frame 3 is not in an edge state: 1 / 0.5 = 2.
  EXPECT_EQ(f.Precision(set.mcep, 3, kStatics), 2.0f);
  EXPECT_EQ(f.Precision(set.mcep, 7, kStatics + 1), 0.0f);
  // Frame 11 belongs to the last state: its delta-delta precision is 0, its static precision still
  // 2.
  EXPECT_EQ(f.Precision(set.mcep, 11, 2 * kStatics), 0.0f);
  EXPECT_EQ(f.Precision(set.mcep, 11, 0), 2.0f);
  // Log F0 rows are the voiced frames; deltas next to unvoiced frames
  // carry nothing; delta means are scaled by varscale_f0.
  EXPECT_EQ(f.Precision(set.lf0, 0, 1), 0.0f);
  EXPECT_EQ(f.Precision(set.lf0, 1, 1), 100.0f);
  EXPECT_EQ(f.Precision(set.lf0, 6, 2), 0.0f);
  EXPECT_FLOAT_EQ(f.Mean(set.lf0, 1, 0), std::log(120.0f));
  // 0.2 × 0.5 and 0.1 × 0.5.
  EXPECT_FLOAT_EQ(f.Mean(set.lf0, 1, 1), 0.1f);
  EXPECT_FLOAT_EQ(f.Mean(set.lf0, 1, 2), 0.05f);
  // F0 contour: 120 Hz in voiced frames, 0 elsewhere.
  ASSERT_EQ(set.f0.size(), 12u);
  EXPECT_EQ(set.f0[0], 0.0f);
  EXPECT_NEAR(set.f0[5], 120.0f, 12.0f);
  for (int t = 0; t < 12; ++t) {
    // The statics of frame t start at t × 25 in the output.
    ASSERT_TRUE(std::isfinite(set.mcep.output[t * kStatics]));
  }

  // A second call does nothing.
  const float before = set.mcep.output[0];
  // The overwritten value survives the second call, which shows the set was left alone; it is
  // restored afterwards.
  set.mcep.output[0] = 99.0f;
  EXPECT_TRUE(f.Convert());
  EXPECT_EQ(set.mcep.output[0], 99.0f);
  set.mcep.output[0] = before;
}

TEST(Pdf2SpeechConverterTest, NoVoicedFrame) {
  Fixture f;
  // Seven unvoiced frames over two "sil" models, with process_silences left at its default.
  f.AddModels({{"sil", {State(3, false)}}, {"sil", {State(4, false)}}});
  ASSERT_TRUE(f.Convert());
  // There are no log-F0 rows, yet the F0 contour still covers all seven frames with zeros.
  EXPECT_EQ(f.set().lf0.frames, 0);
  ASSERT_EQ(f.set().f0.size(), 7u);
  for (float v : f.set().f0) EXPECT_EQ(v, 0.0f);
  // Silence flags only with process_silences.
  EXPECT_FALSE(f.set().silence.Get(0));
}

TEST(Pdf2SpeechConverterTest, WalkedFramesDecideTheSizes) {
  Fixture f;
  f.AddModels({{"sil", {State(3, false)}}, {"a", {State(5, true)}}});
  // The list claims fewer frames than its states hold.
  f.state->models()->set_total_frames(4);
  ScopedLogCapture log;
  ASSERT_TRUE(f.Convert());
  EXPECT_THAT(log.Texts(kLogLevelWarning),
              ElementsAre(HasSubstr("Number of frames differ: 4, 8")));
  EXPECT_EQ(f.set().mcep.frames, 8);
  EXPECT_EQ(f.set().f0.size(), 8u);
}

TEST(Pdf2SpeechConverterTest, NoGvForExcitationAndF0) {
  // Converts one "a" model with four voiced 3-frame states whose mel-cepstral levels (0, 0.2, 0.4,
  // 0.6) and F0 means (100 to 130 Hz) differ, so GV has something to change. It returns the log-F0
  // output and fills `mcep` with the static mel-cepstra.
  auto lf0_output = [](bool use_gv, bool no_gv, std::vector<float>* mcep) {
    Fixture f;
    f.state->control().use_gv = use_gv;
    std::vector<hmm::MultiSpaceState> states;
    for (int i = 0; i < 4; ++i) {
      states.push_back(State(3, true, 0.2f * i));
      states.back().lf0[0].mean = std::log(100.0f + 10 * i);
    }
    f.AddModels({{"a", states}});
    TreeMap options;
    options.Set("no_gv_for_excitation_and_f0", Val::NewBool(no_gv));
    options.Set("copycat", Val::NewBool(false));
    Pdf2SpeechInputs inputs;
    inputs.options = &options;
    EXPECT_TRUE(f.Convert(inputs));
    // Log-F0 has one static per row, so `frames` values cover it.
    std::vector<float> lf0(f.set().lf0.output,
                           f.set().lf0.output + f.set().lf0.frames);
    mcep->assign(f.set().mcep.output,
                 f.set().mcep.output + f.set().mcep.frames * kStatics);
    return lf0;
  };
  std::vector<float> plain_mcep, gv_mcep, mixed_mcep;
  const std::vector<float> plain = lf0_output(false, false, &plain_mcep);
  const std::vector<float> gv = lf0_output(true, false, &gv_mcep);
  const std::vector<float> mixed = lf0_output(true, true, &mixed_mcep);
  // GV changes log-F0, and the option takes it off log-F0 again, while the mel-cepstra still
  // follow use_gv.
  EXPECT_NE(plain, gv);
  EXPECT_EQ(plain, mixed);
  EXPECT_NE(plain_mcep, mixed_mcep);
  EXPECT_EQ(gv_mcep, mixed_mcep);
}

TEST(Pdf2SpeechConverterTest, RefusesPdfsOfTheWrongDimension) {
  Fixture f;
  hmm::MultiSpaceState short_state = State(2, true);
  // Only the 25 statics remain, fewer than the 75 values per frame.
  short_state.mcp.resize(kStatics);
  f.AddModels({{"a", {short_state}}});
  ScopedLogCapture log;
  EXPECT_FALSE(f.Convert());
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Mismatching PDF dimensions")));
}

// Without an aperiodicity spectrum no FFT size is looked up, so a rate
// the table lacks logs nothing.
TEST(Pdf2SpeechConverterTest, OtherSampleRatesConvertQuietly) {
  hmm_test_voice::BaseVoiceFile file = FlexibleVoice(VoiceOptions());
  file.sample_rate = "32000";
  Fixture f(file);
  ASSERT_NE(f.state, nullptr);
  f.AddModels({{"a", {State(3, true)}}});
  ScopedLogCapture log;
  EXPECT_TRUE(f.Convert());
  EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());
}

TEST(Pdf2SpeechConverterTest, CougarRefinement) {
  struct Case {
    bool lmge;
    bool unit_type;
    bool natural;
    const char* error;  // null: converts
  };
  // Each of the first three cases lacks one input and expects its own error as the last one
  // logged; the fourth has everything and converts.
  const Case cases[] = {
      {false, true, true, "Feature 'lmge' not found"},
      {true, false, true, "Feature 'unit_type' not found"},
      {true, true, false, "Failed to initialize LMGE"},
      {true, true, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error == nullptr ? "converts" : c.error);
    Fixture f;
    f.state->control().cougar_hybrid = true;
    if (c.lmge) {
      // The settings go into the "lmge" feature tree; engine_sample_rate goes into the top-level
      // parameters.
      TreeMap* lmge = f.params.AddFeats("lmge");
      lmge->SetFloat("s_l", 0.0f);
      lmge->SetFloat("s_m", 0.25f);
      lmge->SetFloat("s_u", 0.5f);
      lmge->SetInt("swop_frame_shift", 80);
      lmge->Set("use_join_cost", Val::NewBool(false));
      lmge->SetString("cepstral_warping", "time");
      f.params.SetInt("engine_sample_rate", 16000);
    }
    // Any string other than "diphone" leaves diphone mode off.
    if (c.unit_type) f.params.SetString("unit_type", "phone");
    // 5 + 10 + 5 = 20 frames: the vowel spans frames 5 to 14 at level 1, the silences are at level
    // 0.
    f.AddModels({{"sil", {State(5, false, 0.0f)}}, {"a", {State(10, true)}},
                 {"sil", {State(5, false, 0.0f)}}});
    for (LinguisticItem* item = f.utterance.phoneme_stream()->head();
         item != nullptr; item = item->next()) {
      item->features().AddFeats("uf")->SetFloat("val_duration", 0.0334f);
    }
    // Natural mel-cepstra a little above the generated ones.
    Track natural;
    // One row per frame with 75 values; only coefficient 0 is set.
    natural.Resize(20, 3 * kStatics);
    for (int t = 0; t < 20; ++t) {
      natural.value(t, 0) = t >= 5 && t < 15 ? 1.5f : 0.5f;
    }
    Pdf2SpeechInputs inputs;
    // Without a natural spectrum, initialisation fails, which is the third case.
    if (c.natural) inputs.natural_tracks.spectrum = &natural;
    LmgeDiagnostics diagnostics;
    inputs.diagnostics = &diagnostics;
    ScopedLogCapture log;
    if (c.error != nullptr) {
      EXPECT_FALSE(f.Convert(inputs));
      EXPECT_THAT(log.Texts(kLogLevelError).back(), HasSubstr(c.error));
      continue;
    }
    ASSERT_TRUE(f.Convert(inputs));
    // One diagnostic entry per mel-cepstral value: 3 × 25.
    EXPECT_EQ(diagnostics.size(), static_cast<size_t>(3 * kStatics));
    // The vowel's first coefficient moved up towards 1.5.
    EXPECT_GT(f.set().mcep.output[10 * kStatics], 1.0f);
  }
}

// The voice's own models for sil a i u sil, converted.
template <typename Traits>
void ConvertUtterance(const hmm::SpecializedHmmVoice<Traits>& voice,
                      std::vector<float>* mcep, std::vector<bool>* voicing,
                      std::vector<int>* vowel_middles) {
  // Labels take the form "x^left-phone+right=x", with "x" at both ends.
  TreeMap params;
  LinguisticUtterance utterance;
  const std::vector<std::string> phones = {"sil", "a", "i", "u", "sil"};
  for (size_t i = 0; i < phones.size(); ++i) {
    const std::string left = i > 0 ? phones[i - 1] : "x";
    const std::string right = i + 1 < phones.size() ? phones[i + 1] : "x";
    utterance.phoneme_stream()->AppendNew()->features().SetString(
        "hmm_label", "x^" + left + "-" + phones[i] + "+" + right + "=x");
  }
  auto state = CreateSynthesisState(voice, params, &utterance);
  ASSERT_NE(state, nullptr);
  ASSERT_TRUE(hmm::SetupModelsFromTrees(voice, &state->control(), utterance,
                                        state->models(), nullptr, nullptr,
                                        false, true));
  ASSERT_TRUE(Pdf2SpeechConverter<Traits>::Convert(state.get(), voice,
                                                   Pdf2SpeechInputs()));
  const ParameterGeneratorSet& set = *state->generator_set();
  mcep->assign(set.mcep.output, set.mcep.output + set.mcep.frames * kStatics);
  voicing->clear();
  for (int t = 0; t < set.mcep.frames; ++t) {
    voicing->push_back(set.voicing.Get(t));
  }
  vowel_middles->clear();
  int t = 0;
  for (const auto& model : state->models()->models()) {
    const int d = model->duration();
    // Skips "sil" models; each other model's middle frame is its first frame plus half its
    // duration.
    if (model->name().find("-sil+") == std::string::npos) {
      vowel_middles->push_back(t + d / 2);
    }
    t += d;
  }
}

TEST(Pdf2SpeechConverterTest, FiniteStreamsForEveryExcitation) {
  struct Case {
    int voice_type;
    const char* excitation;
  };
  // Pairs of voice type and excitation, each run with and without GV.
  for (const Case& c : {Case{0, "pulses"}, Case{5, "pulses"},
                        Case{5, "ap_server"}, Case{10, "ap_embedded"}}) {
    for (bool use_gv : {false, true}) {
      SCOPED_TRACE(std::to_string(c.voice_type) + " " + c.excitation +
                   (use_gv ? " gv" : ""));
      VoiceOptions options;
      options.voice_type = c.voice_type;
      TreeMap params;
      params.AddFeats("hmms")->SetString("excitation_type", c.excitation);
      LinguisticUtterance utterance;
      const std::vector<std::string> phones = {"sil", "a", "i",
                                               "s",   "u", "sil"};
      for (size_t i = 0; i < phones.size(); ++i) {
        const std::string left = i > 0 ? phones[i - 1] : "x";
        const std::string right = i + 1 < phones.size() ? phones[i + 1] : "x";
        utterance.phoneme_stream()->AppendNew()->features().SetString(
            "hmm_label", "x^" + left + "-" + phones[i] + "+" + right + "=x");
      }
      auto voice = LoadStandardVoice(FlexibleVoice(options));
      ASSERT_NE(voice, nullptr);
      auto state = CreateSynthesisState(*voice, params, &utterance);
      ASSERT_NE(state, nullptr);
      state->control().use_gv = use_gv;
      ASSERT_TRUE(hmm::SetupModelsFromTrees(
          *voice, &state->control(), utterance, state->models(), nullptr,
          nullptr, false, state->use_mixed_excitation()));
      ASSERT_TRUE(Converter::Convert(state.get(), *voice, Pdf2SpeechInputs()));
      const ParameterGeneratorSet& set = *state->generator_set();
      auto finite = [](const hmm::MlpgWorkspace& ws) {
        // A stream that was never generated has no output and passes.
        if (ws.output == nullptr) return true;
        for (int i = 0; i < ws.frames * ws.static_dimension; ++i) {
          if (!std::isfinite(ws.output[i])) return false;
        }
        return true;
      };
      EXPECT_TRUE(finite(set.mcep));
      EXPECT_TRUE(finite(set.lf0));
      EXPECT_TRUE(finite(set.ap));
      for (float f0 : set.f0) ASSERT_TRUE(std::isfinite(f0));
    }
  }
}

TEST(Pdf2SpeechConverterTest, TestVoicesGiveVowelTargets) {
  auto flexible = LoadStandardVoice(FlexibleVoice(VoiceOptions()));
  ASSERT_NE(flexible, nullptr);
  std::vector<float> mcep;
  std::vector<bool> voicing;
  std::vector<int> middles;
  ConvertUtterance(*flexible, &mcep, &voicing, &middles);
  for (float v : mcep) ASSERT_TRUE(std::isfinite(v));
  // Voicing in the vowels only: 40 silent frames at each end.
  const int frames = static_cast<int>(voicing.size());
  for (int t = 0; t < frames; ++t) {
    EXPECT_EQ(voicing[t], t >= 40 && t < frames - 40) << t;
  }
  const hmm_test_voice::Sound sounds[] = {hmm_test_voice::Sound::kA,
                                          hmm_test_voice::Sound::kI,
                                          hmm_test_voice::Sound::kU};
  ASSERT_EQ(middles.size(), 3u);
  for (int v = 0; v < 3; ++v) {
    // The synthetic voice's target mel-cepstrum for this vowel; each vowel's middle frame must
    // come within 0.05 of it.
    const std::vector<double> target = hmm_test_voice::MelCepstrum(sounds[v]);
    for (int d = 0; d < kStatics; ++d) {
      EXPECT_NEAR(mcep[middles[v] * kStatics + d], target[d], 0.05)
          << v << " " << d;
    }
  }

  hmm::BinaryHmmVoice lossless;
  ASSERT_TRUE(lossless.ConvertFrom(*flexible));
  std::vector<float> lossless_mcep;
  std::vector<bool> lossless_voicing;
  ConvertUtterance(lossless, &lossless_mcep, &lossless_voicing, &middles);
  // Exact equality: the binary voice must give the same floats, frame for frame.
  EXPECT_EQ(mcep, lossless_mcep);
  EXPECT_EQ(voicing, lossless_voicing);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
