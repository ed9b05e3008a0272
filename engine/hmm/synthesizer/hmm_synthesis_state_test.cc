/*
 * Tests HmmSynthesisState::Init through its three outcomes: a successful init that creates the
 * generator set and the vocoder, a failure inside the base initialisation, and a failure in the
 * vocoder set-up. Each test builds a test voice and a parameter tree whose "hmms" subtree names
 * the excitation type, then calls Init while capturing the log so the reported errors can be
 * checked in order.
 */
#include "engine/hmm/synthesizer/hmm_synthesis_state.h"

#include <memory>
#include <string>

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
using testing_utterance::Voice;

// Returns its argument so that it can be passed inline to the constructor.
TreeMap* Params(TreeMap* params, const std::string& excitation) {
  params->AddFeats("hmms")->SetString("excitation_type", excitation);
  return params;
}

TEST(HmmSynthesisStateTest, InitialisedStateOwnsSetAndVocoder) {
  Voice voice(10, 16000, 80);
  TreeMap params;
  LinguisticUtterance utterance;
  auto state = std::make_unique<HmmSynthesisState>(
      voice, *Params(&params, "ap_embedded"), &utterance);
  // No generator set exists before Init.
  EXPECT_EQ(state->generator_set(), nullptr);
  ScopedLogCapture log;
  ASSERT_TRUE(state->Init());
  EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre());
  ASSERT_NE(state->generator_set(), nullptr);
  ASSERT_NE(state->models(), nullptr);
  EXPECT_NE(state->vocoder_data()->vocoder(), nullptr);
  // The order this test voice gives the vocoder.
  EXPECT_EQ(state->vocoder_data()->order(), 24);
  // Deleted through the root: the set and the vocoder go once (ASan).
  std::unique_ptr<SynthesisState> root(state.release());
}

TEST(HmmSynthesisStateTest, UnsupportedExcitationFailsInTheBase) {
  Voice voice(0, 16000, 80);
  TreeMap params;
  LinguisticUtterance utterance;
  // With "ap_server" the base rejects the voice, and both errors are logged, the base's first.
  HmmSynthesisState state(voice, *Params(&params, "ap_server"), &utterance);
  ScopedLogCapture log;
  EXPECT_FALSE(state.Init());
  EXPECT_THAT(
      log.Texts(kLogLevelError),
      ElementsAre(HasSubstr("This voice does not support any type of mixed "
                            "excitation: voice(0), excitation_voice(3)"),
                  HasSubstr("Core HMM state initialization failed!")));
  // Init returns before creating either, so both stay unset.
  EXPECT_EQ(state.generator_set(), nullptr);
  EXPECT_EQ(state.vocoder_data()->vocoder(), nullptr);
}

TEST(HmmSynthesisStateTest, FailedVocoderSetUpFailsInit) {
  // Differs from the first test only in the 8000 Hz rate; the base still succeeds, so the
  // vocoder's error is the last one logged.
  Voice voice(10, 8000, 80);
  TreeMap params;
  LinguisticUtterance utterance;
  HmmSynthesisState state(voice, *Params(&params, "ap_embedded"), &utterance);
  ScopedLogCapture log;
  EXPECT_FALSE(state.Init());
  EXPECT_THAT(log.Texts(kLogLevelError).back(),
              HasSubstr("Failed to initialize mixed excitation (voicing "
                        "strength)"));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
