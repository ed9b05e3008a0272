/*
 * Tests SynthesizerCommon through a derived synthesizer whose CreateVoice builds fake voices. The
 * fakes record in a shared Calls what they were asked to do and when they were freed. The tests
 * cover loading and replacing voices, each load failure and what it leaves behind, and freeing on
 * destruction. They also check that transforms reach the voice only when valid, in both whole and
 * streaming synthesis, and that ConvertToUnits gives empty output.
 */
#include "engine/hmm/synthesizer_common/synthesizer_common.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// What the fake voices saw.
struct Calls {
  // Counts runs of the FakeVoice destructor, which is how the tests see voices being freed.
  int deleted = 0;
  // Holds the last transform pointer the voice received; each Synthesize or InitializeSynthesis
  // call overwrites it.
  const SpeakerTransformsProto* transforms = nullptr;
  int synthesized = 0;
  int started = 0;
  int buffers = 0;
};

class FakeVoice : public HmmVoice {
 public:
  FakeVoice(Calls* calls, bool loads, int rate)
      : calls_(calls), loads_(loads), rate_(rate) {
    // Matches the checksum that TransformTest writes into its transforms, so those transforms pass
    // validation.
    set_checksum(0x1234);
  }
  ~FakeVoice() override { ++calls_->deleted; }

  bool Load(FileResource* file, ProjectFile*) override {
    // The file is past its header line.
    loaded_from_ = file->Tell();
    set_sample_rate(rate_);
    return loads_;
  }
  bool Save(FileResource*) const override { return true; }
  bool ConvertFrom(const HmmVoice&) override { return false; }
  int GetSpectralOrder() const override { return 24; }
  bool Synthesize(TreeMap*, const SpeakerTransformsProto* transforms,
                  SynthesisOutput*) override {
    calls_->transforms = transforms;
    ++calls_->synthesized;
    return true;
  }
  std::unique_ptr<SynthesisState> InitializeSynthesis(
      TreeMap*, const SpeakerTransformsProto* transforms,
      LinguisticUtterance*) override {
    calls_->transforms = transforms;
    ++calls_->started;
    return std::unique_ptr<SynthesisState>(new SynthesisState);
  }
  int SynthesizeNextBuffer(SynthesisOutput*, int16_t*, int capacity,
                           SynthesisState* state) override {
    ++calls_->buffers;
    state->set_status(SynthesisState::kFinished);
    // Returns half the capacity, e.g. 4 for 8, so the test can tell the count came from the voice;
    // the state is also marked finished.
    return capacity / 2;
  }

  int64_t loaded_from_ = -1;

 private:
  Calls* calls_;
  bool loads_;
  int rate_;
};

// Makes the voices a test asks for; null when `make_voice` is false.
class FakeSynthesizer : public SynthesizerCommon {
 public:
  std::unique_ptr<HmmVoice> CreateVoice(FileResource*) override {
    ++created;
    if (!make_voice) return nullptr;
    // Each voice reports to sink, which can outlive the synthesizer.
    return std::unique_ptr<HmmVoice>(new FakeVoice(sink, loads, rate));
  }

  Calls calls;
  // Where the voices report; the synthesizer's own record by default.
  Calls* sink = &calls;
  int created = 0;
  bool make_voice = true;
  bool loads = true;
  int rate = 16000;
};

bool LoadFrom(FakeSynthesizer* synthesizer, const std::string& bytes) {
  // The file lives only for this call, so nothing may keep a pointer to it after LoadVoice
  // returns.
  MemoryFileResource file(bytes);
  return synthesizer->LoadVoice(&file);
}

TEST(SynthesizerCommonTest, LoadsThroughTheDerivedFactory) {
  FakeSynthesizer synthesizer;
  EXPECT_EQ(synthesizer.SampleRate(), -1);
  ScopedLogCapture log;
  ASSERT_TRUE(LoadFrom(&synthesizer, "GLOSS-WAY3\r\nvoice"));
  EXPECT_THAT(log.Texts(kLogLevelWarning), IsEmpty());
  EXPECT_EQ(synthesizer.SampleRate(), 16000);
  // That is 12 bytes: the header line including its CRLF.
  EXPECT_EQ(static_cast<const FakeVoice*>(synthesizer.voice())->loaded_from_,
            12);
  // A second load replaces and frees the first voice.
  synthesizer.rate = 22050;
  ASSERT_TRUE(LoadFrom(&synthesizer, "GLOSS-WAY2\r\nvoice"));
  // Only the first voice has been freed; the second is still held.
  EXPECT_EQ(synthesizer.calls.deleted, 1);
  EXPECT_EQ(synthesizer.SampleRate(), 22050);
}

TEST(SynthesizerCommonTest, LoadFailures) {
  {
    FakeSynthesizer synthesizer;
    ScopedLogCapture log;
    EXPECT_FALSE(LoadFrom(&synthesizer, "GLOSS-WAY9\r\nvoice"));
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr("Cannot determine voice type")));
    // An unknown header stops LoadVoice before CreateVoice is called.
    EXPECT_EQ(synthesizer.created, 0);
  }
  {
    FakeSynthesizer synthesizer;
    synthesizer.make_voice = false;
    ScopedLogCapture log;
    EXPECT_FALSE(LoadFrom(&synthesizer, "GLOSS-WAY2\r\nvoice"));
    // Nothing is logged here: the base returns a null from CreateVoice silently.
    EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());
  }
  {
    FakeSynthesizer synthesizer;
    ASSERT_TRUE(LoadFrom(&synthesizer, "GLOSS-WAY2\r\nvoice"));
    synthesizer.loads = false;
    ScopedLogCapture log;
    EXPECT_FALSE(LoadFrom(&synthesizer, "GLOSS-WAY2\r\nvoice"));
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr("Failed to load HMM voice")));
    EXPECT_EQ(synthesizer.voice(), nullptr);
    EXPECT_EQ(synthesizer.SampleRate(), -1);
    // Two frees: the voice from the first load and the new one whose Load failed.
    EXPECT_EQ(synthesizer.calls.deleted, 2);
  }
}

TEST(SynthesizerCommonTest, DestructionFreesTheVoice) {
  Calls calls;
  {
    FakeSynthesizer synthesizer;
    synthesizer.sink = &calls;
    ASSERT_TRUE(LoadFrom(&synthesizer, "GLOSS-WAY2\r\nvoice"));
    EXPECT_EQ(calls.deleted, 0);
  }
  // The external sink lets the count be read after the synthesizer is gone.
  EXPECT_EQ(calls.deleted, 1);
}

class TransformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LoadFrom(&synthesizer_, "GLOSS-WAY2\r\nvoice"));
    // The transform starts empty: hmm_xforms is absent until Transforms() calls its mutable
    // accessor.
    output_.transform.reset(new markup::Transform);
  }
  SpeakerTransformsProto* Transforms() {
    SpeakerTransformsProto* transforms =
        output_.transform->mutable_hmm_xforms();
    // Only the checksum is set; type and inversion keep their proto defaults, and the
    // valid-transform test relies on those defaults passing validation.
    transforms->set_voice_checksum(0x1234);
    return transforms;
  }

  FakeSynthesizer synthesizer_;
  SynthesisOutput output_;
};

TEST_F(TransformTest, ValidTransformsReachTheVoice) {
  const SpeakerTransformsProto* transforms = Transforms();
  ScopedLogCapture log;
  EXPECT_TRUE(synthesizer_.GenerateWaveform(&output_));
  // The voice receives the very same transform object, not a copy.
  EXPECT_EQ(synthesizer_.calls.transforms, transforms);
  std::unique_ptr<SynthesisState> state =
      synthesizer_.StartStreaming(&output_);
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(synthesizer_.calls.transforms, transforms);
  int16_t buffer[8];
  EXPECT_EQ(synthesizer_.StreamNextBuffer(&output_, buffer, 8, state.get()),
            4);
  EXPECT_EQ(state->status(), SynthesisState::kFinished);
  EXPECT_THAT(log.Texts(kLogLevelWarning), IsEmpty());
}

TEST_F(TransformTest, InvalidTransformsAreNotApplied) {
  const struct {
    void (*damage)(SpeakerTransformsProto*);
    std::string message;
  } kCases[] = {
      {[](SpeakerTransformsProto* t) { t->set_voice_checksum(0xabc); },
       "Voice and supplied transform mismatch (transform checksum: abc, "
       "voice checksum: 1234)!"},
      {[](SpeakerTransformsProto* t) { t->set_xform_type(TRANSFORM_MAP); },
       "Transform type 3 is currently unsupported!"},
      {[](SpeakerTransformsProto* t) { t->set_inverted_blocks(false); },
       "Transform matrixes should be inverted!"},
  };
  for (const auto& c : kCases) {
    // The transform is cleared between cases so that exactly one field is damaged at a time.
    output_.transform->Clear();
    c.damage(Transforms());
    for (const bool streaming : {false, true}) {
      ScopedLogCapture log;
      // Preset to non-null so that the check below proves the voice got null and not a stale
      // value.
      synthesizer_.calls.transforms = &output_.transform->hmm_xforms();
      if (streaming) {
        EXPECT_NE(synthesizer_.StartStreaming(&output_), nullptr);
      } else {
        EXPECT_TRUE(synthesizer_.GenerateWaveform(&output_));
      }
      EXPECT_EQ(synthesizer_.calls.transforms, nullptr);
      // Each call gives exactly one error, from the first failing check, and one warning.
      EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(HasSubstr(c.message)));
      EXPECT_THAT(log.Texts(kLogLevelWarning),
                  ElementsAre(HasSubstr("Invalid transform. Not applying")));
    }
  }
}

TEST_F(TransformTest, WithoutHmmTransformsNothingIsSaid) {
  ScopedLogCapture log;
  EXPECT_EQ(SynthesizerCommon::GetSpeakerTransforms(nullptr), nullptr);
  // output_ has a transform here but no hmm_xforms.
  EXPECT_EQ(SynthesizerCommon::GetSpeakerTransforms(&output_), nullptr);
  EXPECT_TRUE(synthesizer_.GenerateWaveform(&output_));
  // A null transform takes the other early return.
  output_.transform.reset();
  EXPECT_TRUE(synthesizer_.GenerateWaveform(&output_));
  EXPECT_EQ(synthesizer_.calls.transforms, nullptr);
  EXPECT_THAT(log.Texts(kLogLevelWarning), IsEmpty());
  EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());
}

TEST(SynthesizerCommonTest, ConvertToUnitsGivesEmptyWaveAndTrack) {
  FakeSynthesizer synthesizer;
  SynthesisOutput output;
  // An n-best of 3 changes nothing, because the arguments are ignored.
  EXPECT_TRUE(synthesizer.ConvertToUnits(&output, 3, nullptr, nullptr));
  ASSERT_NE(output.wave, nullptr);
  ASSERT_NE(output.wave->wave(), nullptr);
  EXPECT_TRUE(output.wave->wave()->samples().empty());
  ASSERT_NE(output.parameter_track, nullptr);
  EXPECT_EQ(output.parameter_track->num_frames(), 0);
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
