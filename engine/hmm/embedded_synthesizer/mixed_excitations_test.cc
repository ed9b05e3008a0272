// The embedded road's two mixed excitations over a static-only
// aperiodicity stream of the 16000 Hz tool voice's five bands.

#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/hmm/embedded_synthesizer/aperiodic_mixed_excitation.h"
#include "engine/hmm/embedded_synthesizer/cosine_embedded_mixed_excitation.h"
#include "engine/hmm/embedded_synthesizer/specialized_hmm_voice.h"
#include "engine/synthesizer/voice_info.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tools/hmm_test_voice/compressed_voice.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace embedded {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The voice's band count; FillStream sizes the excitation stream with it.
constexpr int kBands = 5;
// One 5 ms frame at 16000 Hz.
constexpr int kFrameLength = 80;

class MixedExcitationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hmm_test_voice::VoiceOptions options;
    options.states = 2;
    file_ = std::make_unique<MemoryFileResource>(
        hmm_test_voice::VoiceOfType(options, 0).Render());
    VoiceInfo info;
    // The test stops unless the header reads as a known voice type.
    ASSERT_NE(info.ReadHeader(file_.get()), VoiceInfo::kUnknown);
    voice_ = EmbeddedVoiceFactory::CreateVoice(file_.get());
    ASSERT_TRUE(voice_ != nullptr && voice_->Load(file_.get(), nullptr));
  }

  // `frames` frames of aperiodicity `db` in every band, all voiced.
  void FillStream(int frames, float db) {
    // A static-only window set, so all kBands values are statics. The stream uses a delay of 2 and
    // no GV model.
    windows_ = DeltaWindowSet::Create("1 1.0\n");
    streams_.excitation.windows = windows_.get();
    ASSERT_TRUE(streams_.excitation.Initialize(kBands, kBands, 2, nullptr));
    // Every frame gets mean `db` and precision 1000 in every band.
    streams_.excitation_pdfs.assign(frames,
                                    RlsPdf(kBands, {db, 1000.0f}));
    streams_.voicing.Resize(frames, true);
  }

  std::unique_ptr<MemoryFileResource> file_;
  std::unique_ptr<HmmVoice> voice_;
  std::unique_ptr<DeltaWindowSet> windows_;
  EmbeddedParameterStreams streams_;
  SynthesisControlParams control_;
  std::vector<float> frame_ = std::vector<float>(kFrameLength);
};

TEST_F(MixedExcitationTest, EmbeddedSpanAndInitialF0Count) {
  CosineEmbeddedMixedExcitation excitation;
  ASSERT_TRUE(excitation.Initialize(*voice_));
  EXPECT_EQ(excitation.core()->span(), 113);
  EXPECT_EQ(excitation.initial_f0_count(), 5u);
  FillStream(10, -40.0f);
  const struct {
    size_t count;
    const char* message;
  } kCounts[] = {{4, "3 <-> 4"}, {6, "5 <-> 4"}};
  for (const auto& c : kCounts) {
    ScopedLogCapture log;
    EXPECT_FALSE(excitation.GenerateFirstFrames(
        control_, &streams_, std::vector<float>(c.count, 120.0f),
        frame_.data()));
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr("Invalid size of F0 excitation buffer: " +
                                      std::string(c.message))));
  }
  // Exactly five initial F0s are accepted.
  EXPECT_TRUE(excitation.GenerateFirstFrames(
      control_, &streams_, std::vector<float>(5, 120.0f), frame_.data()));
  EXPECT_TRUE(excitation.GenerateFrame(control_, &streams_, 120.0f,
                                       frame_.data()));
  // GenerateFirstFrames and one GenerateFrame leave the counter at 2.
  EXPECT_EQ(excitation.frame(), 2u);
}

// 0 dB is noise only; -40 dB leaves the pulse nearly alone; a linear
// aperiodicity is used as it is.
TEST_F(MixedExcitationTest, BandGains) {
  // 0 dB gives a gain of exactly 1, and -40 dB gives about 0.0015.
  EXPECT_EQ(EmbeddedBandGain(0.0f), 1.0f);
  EXPECT_NEAR(EmbeddedBandGain(-40.0f), 0.0015f, 1e-6f);
  EXPECT_NEAR(EmbeddedLinearBandGain(0.5f), 0.761f, 1e-6f);
  CosineEmbeddedMixedExcitation excitation;
  ASSERT_TRUE(excitation.Initialize(*voice_));
  FillStream(10, 0.0f);
  ASSERT_TRUE(excitation.GenerateFirstFrames(
      control_, &streams_, std::vector<float>(5, 120.0f), frame_.data()));
  // With 0 dB in every band, the first kBandFilterHalf periodic taps are zero, so no pulse passes.
  for (int t = 0; t < kBandFilterHalf; ++t) {
    EXPECT_EQ(excitation.core()->periodic_taps()[t], 0.0f);
  }
}

TEST_F(MixedExcitationTest, EmbeddedRefusesOtherRates) {
  // Both rates must fail with the rate message followed by the initialization message.
  for (const int rate : {8000, 44100}) {
    ScopedLogCapture log;
    EmbeddedMeCore core(kFrameLength, rate);
    EXPECT_FALSE(core.Initialize());
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr("Unsupported sample rate for embedded "
                                      "excitation: " +
                                      std::to_string(rate) + " Hz!"),
                            HasSubstr("Failed to initialize mixed "
                                      "excitation")));
  }
}

// Each call fills its own row and F0 and the next one's; the last only
// its own.
TEST_F(MixedExcitationTest, ServerRowsAndF0s) {
  AperiodicMixedExcitation excitation;
  ASSERT_TRUE(excitation.Initialize(*voice_));
  FillStream(3, -20.0f);
  // The server excitation takes a single initial F0.
  ASSERT_TRUE(excitation.GenerateFirstFrames(control_, &streams_, {120.0f},
                                             frame_.data(), false));
  // After the first call only frame 0 holds an F0; the second call writes 130 into both frames 1
  // and 2.
  EXPECT_THAT(excitation.f0s(), ElementsAre(120.0f, 0.0f, 0.0f));
  ASSERT_TRUE(
      excitation.GenerateFrame(control_, &streams_, 130.0f, frame_.data(),
                               false));
  EXPECT_THAT(excitation.f0s(), ElementsAre(120.0f, 130.0f, 130.0f));
  // Row 2 starts at index 2 × 5 = 10 and already holds the stream's -20 dB after the second call.
  EXPECT_NEAR(excitation.aperiodicities()[2 * kBands], -20.0f, 0.1f);
  ASSERT_TRUE(
      excitation.GenerateFrame(control_, &streams_, 140.0f, frame_.data(),
                               false));
  EXPECT_THAT(excitation.f0s(), ElementsAre(120.0f, 130.0f, 140.0f));
  // 3 frames × 5 bands = 15 values; the last call adds no row past the stream's end.
  EXPECT_EQ(excitation.aperiodicities().size(), size_t{3 * kBands});
  EXPECT_EQ(excitation.frame(), 3u);
}

}  // namespace
}  // namespace embedded
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
