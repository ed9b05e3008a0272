/*
 * Builds a flexible test voice in memory and checks what CreateSynthesisState returns. When setup
 * succeeds it must return a ready state. When Init or the parameter check fails it must return
 * null, with the matching last error.
 */
#include "engine/hmm/synthesizer/create_synthesis_state.h"

#include <memory>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/hmm/synthesizer/specialized_hmm_voice.h"
#include "engine/synthesizer/voice_info.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tools/hmm_test_voice/flexible_voice.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

class CreateSynthesisStateTest : public ::testing::Test {
 protected:
  void SetUp() override { LoadVoice(5); }

  // The header must be read first so the factory sees the voice's opening tag; ASSERT failures
  // here return only from this helper.
  void LoadVoice(int voice_type) {
    hmm_test_voice::VoiceOptions options;
    options.voice_type = voice_type;
    MemoryFileResource file(hmm_test_voice::FlexibleVoice(options).Render());
    VoiceInfo info;
    ASSERT_EQ(info.ReadHeader(&file), VoiceInfo::kHmm);
    voice_ = hmm::HmmVoiceFactory::CreateVoice(&file);
    ASSERT_NE(voice_, nullptr);
    ASSERT_TRUE(voice_->Load(&file, nullptr));
  }

  std::unique_ptr<hmm::HmmVoice> voice_;
  TreeMap params_;
  LinguisticUtterance utterance_;
};

TEST_F(CreateSynthesisStateTest, ReadyStateForTheUtterance) {
  params_.AddFeats("hmms")->SetString("excitation_type", "ap_embedded");
  // A dur_factor of 1.5 passes the check and is copied into the control parameters.
  utterance_.features().AddFeats("hmms")->SetFloat("dur_factor", 1.5f);
  ScopedLogCapture log;
  const std::unique_ptr<HmmSynthesisState> state =
      CreateSynthesisState(*voice_, params_, &utterance_);
  ASSERT_NE(state, nullptr);
  EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());
  EXPECT_NE(state->generator_set(), nullptr);
  EXPECT_EQ(state->control().dur_factor, 1.5f);
  EXPECT_EQ(state->utterance(), &utterance_);
}

TEST_F(CreateSynthesisStateTest, FailuresGiveNoState) {
  // A voice without mixed excitation has no data for the server one.
  LoadVoice(0);
  // With voice type 0 and ap_server, Init fails, so the update step is never reached.
  params_.AddFeats("hmms")->SetString("excitation_type", "ap_server");
  {
    ScopedLogCapture log;
    EXPECT_EQ(CreateSynthesisState(*voice_, params_, &utterance_), nullptr);
    EXPECT_THAT(log.Texts(kLogLevelError).back(),
                HasSubstr("Failed to initialize synthesis state"));
  }
  // Reloading type 5 with ap_embedded lets Init succeed, and a dur_factor of 10 is then refused by
  // the check, which is the second failure path.
  LoadVoice(5);
  params_.AddFeats("hmms")->SetString("excitation_type", "ap_embedded");
  utterance_.features().AddFeats("hmms")->SetFloat("dur_factor", 10.0f);
  // A new capture in this scope, so the last error comes from this call.
  ScopedLogCapture log;
  EXPECT_EQ(CreateSynthesisState(*voice_, params_, &utterance_), nullptr);
  EXPECT_THAT(log.Texts(kLogLevelError).back(),
              HasSubstr("Failed to update and check synthesis parameters"));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
