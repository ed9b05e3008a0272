/*
 * Tests the shared HMM state with a stub voice that only carries a voice type. Construction leaves
 * every derived flag at its default. Init maps each voice type and requested excitation to the
 * flags, the outcome and the exact log line. A successful Init puts the status back to running,
 * and the control parameters can still be updated from the utterance.
 */
#include "engine/hmm/core/common_hmm_synthesis_state.h"

#include <string>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The stub's load, save and convert always fail, and it reports a spectral order of 24. Only the
// voice type matters to Init.
class Voice : public HmmVoice {
 public:
  explicit Voice(int type) { set_voice_type(type); }
  bool Load(FileResource*, ProjectFile*) override { return false; }
  bool Save(FileResource*) const override { return false; }
  bool ConvertFrom(const HmmVoice&) override { return false; }
  int GetSpectralOrder() const override { return 24; }
};

TEST(CommonHmmSynthesisStateTest, ConstructionLeavesEverythingForInit) {
  Voice voice(10);
  TreeMap params;
  LinguisticUtterance utterance;
  // Deleting a state that never ran Init frees only the state.
  CommonHmmSynthesisState state(voice, params, &utterance);
  EXPECT_EQ(nullptr, state.models());
  EXPECT_EQ(kInvalidExcitation, state.excitation_voice());
  EXPECT_FALSE(state.pitch_direct());
  EXPECT_FALSE(state.use_mixed_excitation());
  // Running is already the status before Init; the base state provides it.
  EXPECT_EQ(SynthesisState::kRunning, state.status());
  EXPECT_EQ(&utterance, state.utterance());
  EXPECT_EQ(&voice, &state.voice());
}

// One case per row. The excitation is written under "hmms" as excitation_type; each row records
// whether Init succeeds, the resulting flags and the expected error. Type 7 with a non-"ap_"
// excitation succeeds, because only pulse-only voices are checked against the request.
TEST(CommonHmmSynthesisStateTest, InitByVoiceTypeAndExcitation) {
  const char kUnknown[] = "Unknown mixed excitation type defined in voice";
  const struct {
    int voice_type;
    const char* excitation;  // null: the default
    bool ok;
    int excitation_voice;
    bool mixed;
    bool pitch_direct;
    const char* message;  // null: nothing logged
  } kCases[] = {
      {10, "ap_embedded", true, kApEmbedded, true, true, nullptr},
      {6, nullptr, true, kApServer, true, false, nullptr},
      {5, "ap_server", true, kApServer, true, true, nullptr},
      {7, "sonell_mlsp_band_ap", true, kApServer, true, false, nullptr},
      {8, "ap_embedded_pulses", true, kApServer, true, true, nullptr},
      {9, nullptr, true, kApServer, true, true, nullptr},
      {0, "ap_server", false, kPulses, false, true,
       "This voice does not support any type of mixed excitation: voice(0), "
       "excitation_voice(3)"},
      {0, "ap_embedded_pulses", false, kPulses, false, true,
       "This voice does not support any type of mixed excitation: voice(0), "
       "excitation_voice(3)"},
      {0, "sonell_mcep", true, kPulses, false, true, nullptr},
      {0, nullptr, true, kPulses, false, true, nullptr},
      {1, nullptr, false, kInvalidExcitation, false, false, kUnknown},
      {2, "sonell_mcep", false, kInvalidExcitation, false, true, kUnknown},
      {3, "ap_server", false, kInvalidExcitation, false, true, kUnknown},
      {4, nullptr, false, kInvalidExcitation, false, false, kUnknown},
      {11, nullptr, false, kInvalidExcitation, false, false, kUnknown},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << "voice type " << c.voice_type << " "
                                    << (c.excitation ? c.excitation : "-"));
    Voice voice(c.voice_type);
    TreeMap params;
    if (c.excitation != nullptr) {
      params.AddFeats("hmms")->SetString("excitation_type", c.excitation);
    }
    LinguisticUtterance utterance;
    CommonHmmSynthesisState state(voice, params, &utterance);
    // Opened after construction, so only messages from Init are captured.
    ScopedLogCapture log;
    EXPECT_EQ(c.ok, state.Init());
    EXPECT_EQ(c.excitation_voice, state.excitation_voice());
    EXPECT_EQ(c.mixed, state.use_mixed_excitation());
    EXPECT_EQ(c.pitch_direct, state.pitch_direct());
    // Only type 8 sets the flag, and only when Init succeeds.
    EXPECT_EQ(c.ok && c.voice_type == 8, state.voice_type_8());
    // The list exists whatever the outcome and is freed with the state.
    ASSERT_NE(nullptr, state.models());
    EXPECT_THAT(state.models()->models(), IsEmpty());
    if (c.message == nullptr) {
      EXPECT_THAT(log.messages(), IsEmpty());
    } else {
      EXPECT_THAT(log.Texts(kLogLevelError),
                  ElementsAre(testing::EndsWith(c.message)));
    }
  }
}

TEST(CommonHmmSynthesisStateTest, InitResetsStatusAndControlIsUpdatable) {
  Voice voice(0);
  TreeMap params;
  LinguisticUtterance utterance;
  CommonHmmSynthesisState state(voice, params, &utterance);
  // A finished status must not survive Init.
  state.set_status(SynthesisState::kFinished);
  ASSERT_TRUE(state.Init());
  EXPECT_EQ(SynthesisState::kRunning, state.status());
  // The gain is read from the utterance's features, not from the parameter tree.
  utterance.features().SetFloat("output_gain", 2);
  EXPECT_TRUE(state.control().Update(utterance));
  EXPECT_FLOAT_EQ(2.0f, state.control().output_gain);
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
