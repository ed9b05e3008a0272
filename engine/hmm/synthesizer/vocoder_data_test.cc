/*
 * Tests VocoderData on a voice built in code, with frames from MakeSet. Control builds the
 * synthesis parameters from an excitation name alone. Buffered runs the buffered call order:
 * ProcessFrame, then for each frame the first or a later excitation into frame_samples, then
 * FilterFrame. The tests check which excitation object ran (through their frame counters), which
 * failure logs which message, when the pole-scaling table is attached, which path moves the frame
 * index, and that mismatched rows are refused without writing samples.
 */
#include "engine/hmm/synthesizer/vocoder_data.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/hmm/synthesizer/test_utterance.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing_utterance::MakeSet;
using testing_utterance::Voice;

SynthesisControlParams Control(const hmm::HmmVoice& voice,
                               const std::string& excitation) {
  TreeMap params;
  params.AddFeats("hmms")->SetString("excitation_type", excitation);
  return SynthesisControlParams(voice, params);
}

// Buffered synthesis of every frame; the samples of all frames.
std::vector<int16_t> Buffered(VocoderData* vocoder,
                              const SynthesisControlParams& control,
                              ParameterGeneratorSet* set) {
  std::vector<int16_t> samples;
  EXPECT_TRUE(vocoder->ProcessFrame(control, set));
  std::vector<int16_t> frame(control.frame_period);
  for (int t = 0; t < set->mcep.frames; ++t) {
    // MakeSet leaves every frame non-silent, so silent is false throughout.
    const bool silent = set->silence.Get(t);
    if (t == 0) {
      vocoder->GenerateFirstExcitation(control, *set, set->frame_samples,
                                       silent);
    } else {
      vocoder->GenerateExcitation(control, *set, set->frame_samples, silent);
    }
    for (int i = 0; i < control.frame_period; ++i) {
      // Excitation output is checked before filtering, so a non-finite sample is traced to its
      // frame.
      EXPECT_TRUE(std::isfinite(set->frame_samples[i])) << t;
    }
    EXPECT_TRUE(vocoder->FilterFrame(control, set, t, frame.data()));
    samples.insert(samples.end(), frame.begin(), frame.end());
  }
  return samples;
}

double Energy(const std::vector<int16_t>& samples) {
  double energy = 0;
  for (int16_t s : samples) energy += static_cast<double>(s) * s;
  return energy;
}

TEST(VocoderDataTest, ExcitationTypeSelectsTheExcitation) {
  // Each voice type is one this excitation initializes with here. ap_server uses type 6 because
  // Initialize refuses type 9 for it.
  const struct {
    const char* name;
    int type;
    int voice_type;
  } cases[] = {
      {"ap_server", 0, 6},
      {"ap_embedded", 1, 10},
      {"ap_embedded_pulses", 2, 10},
      {"AP_SERVER", 3, 0},  // unknown names select the plain excitation
      {"pulses", 3, 0},
      {"sonell_mcep", 5, 0},
      {"sonell_mcep_band_ap", 6, 6},
      {"sonell_mlsp_band_ap", 7, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // 25 statics by default give static order 24, at 16 kHz with an 80-sample frame period.
    Voice voice(c.voice_type, 16000, 80);
    SynthesisControlParams control = Control(voice, c.name);
    ASSERT_EQ(control.excitation_type, c.type);
    VocoderData vocoder;
    ScopedLogCapture log;
    ASSERT_TRUE(vocoder.Initialize(control, voice));
    EXPECT_EQ(vocoder.order(), 24);
    ParameterGeneratorSet set;
    // MakeSet gets the same excitation code as the control, with five aperiodicity bands and
    // twelve frames.
    MakeSet(12, 80, 5, c.type, &set);
    std::vector<int16_t> samples = Buffered(&vocoder, control, &set);
    EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre());
    EXPECT_GT(Energy(samples), 0);
    // Codes 3 and up, 5 to 7 included, all run the plain excitation once per frame, so twelve
    // frames give a count of 12.
    const uint32_t plain = c.type >= 3 ? 12u : 0u;
    EXPECT_EQ(vocoder.plain_excitation().frame_counter(), plain);
    EXPECT_EQ(vocoder.aperiodic_excitation().frame_counter(),
              c.type == 0 ? 12 : 0);
    EXPECT_EQ(vocoder.cosine_excitation().frame_counter(),
              c.type == 1 ? 12 : 0);
    EXPECT_EQ(vocoder.pulses_excitation().frame_counter(),
              c.type == 2 ? 12u : 0u);
  }
}

TEST(VocoderDataTest, FailuresAndTheirMessages) {
  // One static gives a spectral order of 2 and a static order of 3 / 3 - 1 = 0, which the vocoder
  // refuses. The excitation cases differ from the passing cases above only in sample rate.
  const struct {
    int voice_type;
    int rate;
    int statics;
    const char* excitation;
    const char* message;
  } cases[] = {
      {0, 16000, 1, "pulses", "Failed to initialize vocoder"},
      {10, 8000, 25, "ap_embedded",
       "Failed to initialize mixed excitation (voicing strength)"},
      {10, 44100, 25, "ap_embedded_pulses",
       "Failed to initialize mixed excitation (voicing strength)"},
      {6, 48000, 25, "ap_server",
       "Failed to initialize mixed excitation (aperiodicity)"},
      {9, 16000, 25, "ap_server", "not supported for voice type 9"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Voice voice(c.voice_type, c.rate, 80, c.statics);
    VocoderData vocoder;
    ScopedLogCapture log;
    EXPECT_FALSE(vocoder.Initialize(Control(voice, c.excitation), voice));
    ASSERT_FALSE(log.Texts(kLogLevelError).empty());
    // back(): the failing step's message is the last one logged.
    EXPECT_THAT(log.Texts(kLogLevelError).back(), HasSubstr(c.message));
  }
}

TEST(VocoderDataTest, PoleScalingTableOfTwoFramesOrMoreIsAttached) {
  Voice voice(0, 16000, 80);
  SynthesisControlParams control = Control(voice, "pulses");
  // Zero and one rows stay below the threshold; two is the smallest table that gets attached.
  for (int frames : {0, 1, 2, 10}) {
    SCOPED_TRACE(frames);
    VocoderData vocoder;
    ASSERT_TRUE(vocoder.Initialize(control, voice));
    ParameterGeneratorSet set;
    MakeSet(10, 80, 5, 3, &set);
    set.mcep_scale_factors.assign(frames, std::vector<float>{0.5f});
    // A nonzero starting index shows that StartUtterance resets it whatever the table size.
    vocoder.vocoder()->set_frame_index(7);
    EXPECT_TRUE(vocoder.StartUtterance(control, &set, 1.0f, false, false));
    EXPECT_EQ(vocoder.vocoder()->has_emphasis(), frames >= 2);
    EXPECT_EQ(vocoder.vocoder()->frame_index(), 0);
    if (frames >= 2) {
      // Primed with frame 0: the history moved on by one value.
      EXPECT_NE(vocoder.vocoder()->emphasis_history(),
                std::vector<float>(2, 0.0f));
    }
  }
}

TEST(VocoderDataTest, OnlyTheWholeUtterancePathSetsTheFrameIndex) {
  Voice voice(7, 16000, 80);  // a type once set up without filter memory
  SynthesisControlParams control = Control(voice, "pulses");
  VocoderData vocoder;
  ASSERT_TRUE(vocoder.Initialize(control, voice));
  ParameterGeneratorSet set;
  MakeSet(6, 80, 5, 3, &set);
  ASSERT_TRUE(vocoder.ProcessFrame(control, &set));
  std::vector<int16_t> frame(80);
  // The buffered path never moves the frame index, so it stays at the 0 the new vocoder starts
  // with.
  for (int t = 0; t < 6; ++t) {
    vocoder.GenerateExcitation(control, set, set.frame_samples, false);
    EXPECT_TRUE(vocoder.FilterFrame(control, &set, t, frame.data()));
    EXPECT_EQ(vocoder.vocoder()->frame_index(), 0);
  }

  VocoderData whole;
  ASSERT_TRUE(whole.Initialize(control, voice));
  ParameterGeneratorSet other;
  MakeSet(6, 80, 5, 3, &other);
  ASSERT_TRUE(whole.ProcessFrame(control, &other));
  std::vector<int16_t> samples;
  int position = 0;
  for (int t = 0; t < 6; ++t) {
    whole.GenerateExcitation(control, other, other.frame_samples, false);
    EXPECT_TRUE(whole.SynthesizeFrame(control, &other, t, &samples,
                                      &position));
    EXPECT_EQ(whole.vocoder()->frame_index(), t);
  }
  // Six frames of 80 samples.
  EXPECT_EQ(position, 480);
  EXPECT_GT(Energy(samples), 0);
}

TEST(VocoderDataTest, RowsThatDoNotFitAreRefused) {
  Voice voice(0, 16000, 80);
  SynthesisControlParams control = Control(voice, "pulses");
  VocoderData vocoder;
  ASSERT_TRUE(vocoder.Initialize(control, voice));
  ParameterGeneratorSet set;
  // Thirteen statics give rows of 13 values, against the 25 that order 24 needs.
  MakeSet(4, 80, 5, 3, &set, 13);  // 13 coefficients for order 24
  ScopedLogCapture log;
  EXPECT_FALSE(vocoder.ProcessFrame(control, &set));
  std::vector<int16_t> frame(80, 5);
  // The buffered step fails the utterance instead: nothing is written.
  EXPECT_FALSE(vocoder.FilterFrame(control, &set, 0, frame.data()));
  for (int16_t s : frame) ASSERT_EQ(s, 5);
  // Only the refused start logs; FilterFrame fails without a message.
  EXPECT_EQ(log.Texts(kLogLevelError).size(), 1u);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
