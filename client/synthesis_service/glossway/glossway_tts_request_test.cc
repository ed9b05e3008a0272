/*
 * Unit tests for GlosswayTtsRequest, used both directly and as the target of TtsRequest::CopyTo.
 * They check the rate and pitch curves at five points and how a text becomes a single Say. They
 * also cover which input BuildSentences emits when text and extension sentences compete, the log
 * lines and untouched state of refused calls, and the defaults of the plain accessors. Sentences
 * are read back through First, which also asserts that no second-generation sentence was built.
 */
#include "client/synthesis_service/glossway/glossway_tts_request.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "client/synthesis_service/testing/recording_fake_engine.h"
#include "client/synthesis_service/tts_request.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "speech/lyrra/public/lyrra.pb.h"

namespace speech_client_synthesis_service {
namespace {

using ::testing::HasSubstr;

// A listener whose only job is to be a distinct address the request can store.
class NullListener : public TtsTimepointListener {
 public:
  void OnTimepoint(float, int) override {}
};

// Builds both outputs and returns the first-generation one, failing the test if a
// second-generation sentence also appeared.
std::unique_ptr<speech::lyrra::markup::Sentence> First(
    const GlosswayTtsRequest& request) {
  std::unique_ptr<speech::lyrra::markup::Sentence> first;
  std::unique_ptr<speech::lyrra::Sentence> second;
  request.BuildSentences(&first, &second);
  EXPECT_EQ(second, nullptr);
  return first;
}

TEST(GlosswayTtsRequestTest, RateAndPitchMappings) {
  struct Case {
    float value;
    float dur_scale;
    float f0_scale;
  };
  // The same value feeds rate and pitch: at 0.25, dur_scale is 2^((0.5-0.25)x4) = 2 and f0_scale
  // is 2^(-0.5x20/12) ≈ 0.561.
  for (const Case& c : std::vector<Case>{{0.0f, 4.0f, 0.31498027f},
                                         {0.25f, 2.0f, 0.56123102f},
                                         {0.5f, 1.0f, 1.0f},
                                         {0.75f, 0.5f, 1.7817974f},
                                         {1.0f, 0.25f, 3.1748021f}}) {
    SCOPED_TRACE(c.value);
    GlosswayTtsRequest request;
    request.SetText("x");
    ASSERT_EQ(request.SetRate(c.value), kTtsOk);
    ASSERT_EQ(request.SetPitch(c.value), kTtsOk);
    const auto first = First(request);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->say(0).has_voicemod());
    EXPECT_FLOAT_EQ(first->say(0).voicemod().dur_scale(), c.dur_scale);
    EXPECT_FLOAT_EQ(first->say(0).voicemod().f0_scale(), c.f0_scale);
  }
  // NaN is listed because it fails every comparison and must still be refused.
  for (float bad : {1.5f, -0.1f, std::numeric_limits<float>::quiet_NaN()}) {
    GlosswayTtsRequest request;
    request.SetText("x");
    EXPECT_EQ(request.SetRate(bad), kTtsOutOfRange);
    EXPECT_EQ(request.SetPitch(bad), kTtsOutOfRange);
    // Refused setters never set the modification flag, so the built Say carries no voicemod.
    EXPECT_FALSE(First(request)->say(0).has_voicemod());
  }
}

TEST(GlosswayTtsRequestTest, TextBecomesOneSay) {
  GlosswayTtsRequest plain;
  plain.SetText("abc");
  auto first = First(plain);
  ASSERT_EQ(first->say_size(), 1);
  EXPECT_EQ(first->say(0).text(), "abc");
  EXPECT_FALSE(first->say(0).has_voicemod());

  GlosswayTtsRequest pitched;
  pitched.SetText("abc");
  pitched.SetPitch(0.5f);
  first = First(pitched);
  ASSERT_EQ(first->say_size(), 1);
  EXPECT_EQ(first->say(0).text(), "abc");
  EXPECT_FLOAT_EQ(first->say(0).voicemod().f0_scale(), 1.0f);
  // Only pitch was set, so the merged modification holds f0_scale alone.
  EXPECT_FALSE(first->say(0).voicemod().has_dur_scale());
}

TEST(GlosswayTtsRequestTest, CopyToStopsAtTheVoiceAndAtKeyValues) {
  TtsVoice voice;
  voice.language = "en-US";
  // Two voices let TtsRequest accept index 1, which GlosswayTtsRequest then refuses.
  RecordingFakeEngine engine({voice, voice});
  TtsRequest request;
  request.SetText("hello");
  ASSERT_EQ(request.SetVoice(engine, 1), kTtsOk);
  {
    GlosswayTtsRequest target;
    testing::internal::CaptureStderr();
    // The refusal of the voice ends the copy, and the target's text stays null, so the test
    // expects the voice to be replayed before the text.
    EXPECT_EQ(request.CopyTo(target), kTtsFailed);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_THAT(err, HasSubstr("E: speech/client/synthesis_service/glossway/"
                               "glossway_tts_request.cc:"));
    EXPECT_THAT(err, HasSubstr(": Voice index 1 is out of range\n"));
    EXPECT_EQ(target.text(), nullptr);
  }

  TtsRequest pairs;
  ASSERT_EQ(pairs.SetVoice(engine, 0), kTtsOk);
  pairs.SetText("hello");
  pairs.SetVolume(0.25f);
  pairs.AddKeyValue("key", "value");
  NullListener listener;
  pairs.SetTimepointListener(listener);
  GlosswayTtsRequest target;
  // AddKeyValue answers kTtsNotOffered; text and volume arrive before it while the listener stays
  // unset, so the test expects the copy to stop there.
  EXPECT_EQ(pairs.CopyTo(target), kTtsNotOffered);
  EXPECT_STREQ(target.text(), "hello");
  EXPECT_EQ(target.volume(), 0.25f);
  EXPECT_EQ(target.timepoint_listener(), nullptr);
  EXPECT_EQ(target.last_timepoint_position(), -1);
}

TEST(GlosswayTtsRequestTest, ExtensionSentenceReplacesTheText) {
  speech::SynthesisEngineSpecificRequest markup;
  markup.MutableExtension(speech::lyrra::lyrra_request)
      ->mutable_sentence()
      ->add_say()
      ->set_text("from markup");
  TtsRequest request;
  request.SetText("plain text");
  // The rate is set on the source request, yet the extension sentence comes out without voicemod:
  // stored sentences pass unchanged.
  request.SetRate(0.0f);
  request.SetEngineSpecificRequest(markup);
  GlosswayTtsRequest target;
  ASSERT_EQ(request.CopyTo(target), kTtsOk);
  EXPECT_EQ(target.text(), nullptr);
  const auto first = First(target);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->say_size(), 1);
  EXPECT_EQ(first->say(0).text(), "from markup");
  EXPECT_FALSE(first->say(0).has_voicemod());

  speech::SynthesisEngineSpecificRequest second;
  second.MutableExtension(speech::lyrra::lyrra_request)
      ->mutable_lyrra2_sentence()
      ->add_say();
  GlosswayTtsRequest target2;
  target2.SetText("plain text");
  // Called directly after SetText, the extension drops the text and only the second-generation
  // output is built.
  ASSERT_EQ(target2.SetEngineSpecificRequest(second), kTtsOk);
  std::unique_ptr<speech::lyrra::markup::Sentence> built_first;
  std::unique_ptr<speech::lyrra::Sentence> built_second;
  target2.BuildSentences(&built_first, &built_second);
  EXPECT_EQ(built_first, nullptr);
  ASSERT_NE(built_second, nullptr);
  EXPECT_EQ(built_second->say_size(), 1);
}

// Each of the three refusals must leave the earlier text in place and log its own message.
TEST(GlosswayTtsRequestTest, RefusedExtensionsKeepTheText) {
  speech::SynthesisEngineSpecificRequest missing;
  speech::SynthesisEngineSpecificRequest both;
  both.MutableExtension(speech::lyrra::lyrra_request)->mutable_sentence();
  both.MutableExtension(speech::lyrra::lyrra_request)
      ->mutable_lyrra2_sentence();
  speech::SynthesisEngineSpecificRequest neither;
  neither.MutableExtension(speech::lyrra::lyrra_request);
  struct Case {
    const speech::SynthesisEngineSpecificRequest* request;
    const char* message;
  };
  for (const Case& c : std::vector<Case>{
           {&missing,
            "SynthesisEngineSpecificRequest LyrraRequest extension missing"},
           {&both, "Both lyrra1 and lyrra2 sentences specified in request!"},
           {&neither,
            "LyrraRequest needs lyrra1 or lyrra2 sentence specified!"}}) {
    SCOPED_TRACE(c.message);
    GlosswayTtsRequest request;
    request.SetText("kept");
    testing::internal::CaptureStderr();
    EXPECT_EQ(request.SetEngineSpecificRequest(*c.request), kTtsFailed);
    EXPECT_THAT(testing::internal::GetCapturedStderr(),
                HasSubstr(std::string(": ") + c.message + "\n"));
    EXPECT_STREQ(request.text(), "kept");
    // The text still builds into the one Say.
    EXPECT_EQ(First(request)->say(0).text(), "kept");
  }
}

TEST(GlosswayTtsRequestTest, PlainSettersAndUnsupportedPairs) {
  GlosswayTtsRequest request;
  RecordingFakeEngine engine;
  EXPECT_EQ(request.SetVoice(engine, 0), kTtsOk);
  EXPECT_EQ(request.volume(), 1.0f);
  // The engine's gain clamps; the request takes any volume.
  EXPECT_EQ(request.SetVolume(3.0f), kTtsOk);
  EXPECT_EQ(request.volume(), 3.0f);
  EXPECT_EQ(request.AddKeyValue("a", "b"), kTtsNotOffered);
  NullListener listener;
  EXPECT_EQ(request.SetTimepointListener(listener), kTtsOk);
  EXPECT_EQ(request.timepoint_listener(), &listener);
  request.set_last_timepoint_position(7);
  EXPECT_EQ(request.last_timepoint_position(), 7);
  // No text and no sentence: nothing to build.
  std::unique_ptr<speech::lyrra::markup::Sentence> first(
      new speech::lyrra::markup::Sentence);
  // Outputs are preset to non-null so the test can see BuildSentences reset them when neither text
  // nor sentence is held.
  std::unique_ptr<speech::lyrra::Sentence> second(new speech::lyrra::Sentence);
  request.BuildSentences(&first, &second);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(second, nullptr);
}

}  // namespace
}  // namespace speech_client_synthesis_service
