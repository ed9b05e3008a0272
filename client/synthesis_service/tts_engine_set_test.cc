/*
 * Tests the engine set with recording fake engines: index mapping across engines in the order
 * added, the answer of each forwarding call to bad indices, synthesis on the inner voice with the
 * caller's request unchanged, and lifecycle calls reaching every engine.
 */
#include "client/synthesis_service/tts_engine_set.h"

#include <memory>
#include <vector>

#include "client/synthesis_service/testing/recording_fake_engine.h"
#include "gtest/gtest.h"

namespace speech_client_synthesis_service {
namespace {

class NullReceiver : public TtsGenericDataReceiver<short> {
 public:
  // Answers 1, kReceiveContinue, for every chunk and accepts the end of the stream.
  int Receive(int, int, const short*, int) override { return 1; }
  int Done() override { return 0; }
};

std::vector<TtsVoice> Voices(int count, int rate) {
  std::vector<TtsVoice> voices(count);
  for (int i = 0; i < count; ++i) {
    voices[i].name = "v" + std::to_string(i);
    voices[i].sample_rate = rate;
  }
  return voices;
}

TEST(TtsEngineSetTest, VoicesRunThroughTheEnginesInOrder) {
  TtsEngineSet set;
  auto a = std::make_unique<RecordingFakeEngine>(Voices(2, 8000));
  auto b = std::make_unique<RecordingFakeEngine>(Voices(3, 22050));
  RecordingFakeEngine* engine_b = b.get();
  // Ten samples fit in the 16-sample buffer, so the synthesis below is a single chunk.
  engine_b->samples_per_utterance = 10;
  set.AddEngine(std::move(a));
  set.AddEngine(std::move(b));
  EXPECT_EQ(set.GetVoiceCount(), 5);

  int index = 3, engine = -1;
  EXPECT_EQ(set.MapVoiceIndex(&index, &engine), kTtsOk);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(engine, 1);
  EXPECT_EQ(set.GetVoice(3), engine_b->GetVoice(1));
  EXPECT_EQ(set.GetSampleRate(1), 8000);
  EXPECT_EQ(set.GetSampleRate(4), 22050);
  // Voice 4 is engine b's voice 2, and the fake answers kTtsVoiceExtension for any voice.
  EXPECT_EQ(set.VoiceExtension(4, nullptr, nullptr), kTtsVoiceExtension);

  NullReceiver receiver;
  short buffer[16];
  // 5 equals the voice count, the first index past the end; -1 is rejected before any engine is
  // asked.
  for (int bad : {5, -1}) {
    int i = bad, e = -1;
    EXPECT_EQ(set.MapVoiceIndex(&i, &e), kTtsOutOfRange);
    EXPECT_EQ(set.GetVoice(bad), nullptr);
    EXPECT_EQ(set.GetSampleRate(bad), 0);
    EXPECT_EQ(set.VoiceExtension(bad, nullptr, nullptr), kTtsOutOfRange);
  }
  TtsRequest request;
  // The request names the set and its index 3, which is engine b's voice 1.
  request.SetVoice(set, 3);
  request.SetText("hi");
  int samples = -1;
  EXPECT_EQ(set.SynthesizeText(request, receiver, buffer, 16, &samples), 0);
  EXPECT_EQ(samples, 10);
  ASSERT_EQ(engine_b->requests.size(), 1u);
  EXPECT_EQ(engine_b->requests[0].voice_index(), 1) << "the inner index";
  EXPECT_EQ(engine_b->requests[0].engine(), engine_b);
  EXPECT_EQ(engine_b->requests[0].text(), "hi");
  EXPECT_EQ(request.voice_index(), 3) << "the caller's request changed";
  EXPECT_EQ(request.engine(), &set);

  TtsRequest outside;
  TtsEngineSet empty_engine_set;
  // The index is valid for set, but the set asked to synthesise has no engines and maps nothing.
  outside.SetVoice(set, 4);
  EXPECT_EQ(empty_engine_set.SynthesizeText(outside, receiver, buffer, 16,
                                            nullptr),
            kTtsOutOfRange);
}

TEST(TtsEngineSetTest, EnginesWithoutVoicesArePassedOver) {
  TtsEngineSet set;
  set.AddEngine(std::make_unique<RecordingFakeEngine>(Voices(0, 8000)));
  set.AddEngine(std::make_unique<RecordingFakeEngine>(Voices(1, 11025)));
  int index = 0, engine = -1;
  EXPECT_EQ(set.MapVoiceIndex(&index, &engine), kTtsOk);
  EXPECT_EQ(engine, 1);
  // An engine with no voices never takes an index, so voice 0 is the second engine's first.
  EXPECT_EQ(index, 0);
  EXPECT_EQ(set.GetSampleRate(0), 11025);
}

TEST(TtsEngineSetTest, EmptySetMapsNothing) {
  TtsEngineSet set;
  EXPECT_EQ(set.GetVoiceCount(), 0);
  int index = 0, engine = -1;
  EXPECT_EQ(set.MapVoiceIndex(&index, &engine), kTtsOutOfRange);
  // With no engines there is no failure to report, so each lifecycle call answers 0.
  EXPECT_EQ(set.Init(), 0);
  EXPECT_EQ(set.Shutdown(), 0);
  EXPECT_EQ(set.StopSynthesis(), 0);
}

TEST(TtsEngineSetTest, InitReachesEveryEngineAndAnswersTheLastFailure) {
  struct Case {
    int a, b, want;
  } cases[] = {{-1, 0, -1}, {-1, -2, -2}, {0, 0, 0}, {0, 3, 3}};
  for (const Case& c : cases) {
    TtsEngineSet set;
    auto a = std::make_unique<RecordingFakeEngine>();
    auto b = std::make_unique<RecordingFakeEngine>();
    a->init_result = c.a;
    b->init_result = c.b;
    RecordingFakeEngine* engine_b = b.get();
    set.AddEngine(std::move(a));
    set.AddEngine(std::move(b));
    EXPECT_EQ(set.Init(), c.want) << c.a << " " << c.b;
    EXPECT_EQ(engine_b->inits, 1);
    // The fake's StopSynthesis always answers 0 and counts the call.
    EXPECT_EQ(set.StopSynthesis(), 0);
    EXPECT_EQ(engine_b->stops, 1);
  }
}

}  // namespace
}  // namespace speech_client_synthesis_service
