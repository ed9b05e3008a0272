/*
 * Tests TtsRequest on its own: the range checks of rate, pitch and volume, the voice index checked
 * against the engine, the order in which CopyTo replays the settings, what Reset keeps, and how
 * FindVoice matches a partly filled voice spec. RecordingRequest is the target of CopyTo. It logs
 * each setter call as a string, so one vector comparison checks both which settings were passed
 * and in what order. It can also refuse any chosen call, which shows where the replay stops.
 */
#include "client/synthesis_service/tts_request.h"

#include <cmath>
#include <string>
#include <vector>

#include "client/synthesis_service/testing/recording_fake_engine.h"
#include "gtest/gtest.h"
#include "speech/synthesizer/vessa2/proto/engine_specific.pb.h"

namespace speech_client_synthesis_service {
namespace {

// Records every call in order; answers `fail_with` to the call named
// `fail_on`.
class RecordingRequest : public TtsRequestInterface {
 public:
  // The engine argument is ignored; only the index is logged.
  int SetVoice(TtsEngine&, int index) override {
    return Note("voice " + std::to_string(index));
  }
  // SetText answers nothing, so a fail_on naming "text" is logged but can never stop a replay.
  void SetText(const char* text) override { Note("text " + std::string(text)); }
  int SetEngineSpecificRequest(
      const speech::SynthesisEngineSpecificRequest&) override {
    return Note("engine_specific");
  }
  // Str keeps four characters of std::to_string: 0.5f gives "0.500000", logged as "0.50".
  int SetRate(float v) override { return Note("rate " + Str(v)); }
  int SetPitch(float v) override { return Note("pitch " + Str(v)); }
  int SetVolume(float v) override { return Note("volume " + Str(v)); }
  int AddKeyValue(const char* key, const char* value) override {
    return Note(std::string("pair ") + key + "=" + value);
  }
  // Answers kTtsNotOffered whatever fail_on says, yet the replay test expects CopyTo to answer
  // kTtsOk, so this answer does not fail the copy.
  int SetTimepointListener(TtsTimepointListener&) override {
    Note("listener");
    return kTtsNotOffered;
  }

  // Every call reached, in order; its size tells how far a replay got before a refusal.
  std::vector<std::string> calls;
  // A prefix of the logged call: "pair a" refuses "pair a=1" but lets "pair b=2" through.
  std::string fail_on;
  int fail_with = kTtsOk;

 private:
  static std::string Str(float v) { return std::to_string(v).substr(0, 4); }
  // The empty check is needed: comparing zero characters always matches, so without it an unset
  // fail_on would make every call answer fail_with.
  int Note(const std::string& call) {
    calls.push_back(call);
    return call.compare(0, fail_on.size(), fail_on) == 0 && !fail_on.empty()
               ? fail_with
               : kTtsOk;
  }
};

// Only its address matters: the tests compare it or pass it on.
class NullListener : public TtsTimepointListener {
 public:
  void OnTimepoint(float, int) override {}
};

// Infinity and NaN are refused as well as plain out-of-range values, and a refused value leaves
// the setting at kNotSet rather than clamping it.
TEST(TtsRequestTest, RangeChecksRefuseOutsideValuesAndNaN) {
  TtsRequest request;
  for (float bad : {1.5f, -0.1f, std::nanf(""), INFINITY}) {
    EXPECT_EQ(request.SetRate(bad), kTtsOutOfRange) << bad;
    EXPECT_EQ(request.SetPitch(bad), kTtsOutOfRange) << bad;
    EXPECT_EQ(request.SetVolume(bad), kTtsOutOfRange) << bad;
  }
  EXPECT_EQ(request.rate(), TtsRequest::kNotSet);
  EXPECT_EQ(request.pitch(), TtsRequest::kNotSet);
  EXPECT_EQ(request.volume(), TtsRequest::kNotSet);
  RecordingRequest target;
  // Unset settings are not replayed, and with no engine there is no voice call, so the text (empty
  // here) is the only call.
  EXPECT_EQ(request.CopyTo(target), kTtsOk);
  EXPECT_EQ(target.calls, std::vector<std::string>{"text "});

  // Both ends of the scale are accepted.
  for (float good : {0.0f, 0.25f, 1.0f}) {
    EXPECT_EQ(request.SetRate(good), kTtsOk);
    EXPECT_EQ(request.rate(), good);
  }
}

// The default fake engine accepts index 0 and refuses 1.
TEST(TtsRequestTest, VoiceIndexOutsideTheEngineKeepsTheOldOne) {
  RecordingFakeEngine engine;
  TtsRequest request;
  EXPECT_EQ(request.SetVoice(engine, 1), kTtsFailed);
  EXPECT_EQ(request.voice_index(), 0);
  // The engine is stored even though its index was refused.
  EXPECT_EQ(request.engine(), &engine);
  EXPECT_EQ(request.SetVoice(engine, -1), kTtsFailed);
  EXPECT_EQ(request.SetVoice(engine, 0), kTtsOk);
}

TEST(TtsRequestTest, CopyToReplaysInOrderAndStopsAtTheFirstRefusal) {
  RecordingFakeEngine engine(std::vector<TtsVoice>(3));
  speech::SynthesisEngineSpecificRequest markup;
  NullListener listener;
  TtsRequest request;
  request.SetVoice(engine, 2);
  request.SetText("hello");
  request.SetEngineSpecificRequest(markup);
  request.SetVolume(0.75f);
  request.SetRate(0.5f);
  request.AddKeyValue("a", "1");
  request.AddKeyValue("b", "2");
  request.SetTimepointListener(listener);

  // The replay order is fixed, not the order of the setters: volume was set before rate but is
  // replayed after it. Key-value pairs keep their insertion order, and the listener comes last.
  RecordingRequest all;
  EXPECT_EQ(request.CopyTo(all), kTtsOk) << "the listener's answer counts";
  EXPECT_EQ(all.calls,
            (std::vector<std::string>{"voice 2", "text hello",
                                      "engine_specific", "rate 0.50",
                                      "volume 0.75", "pair a=1", "pair b=2",
                                      "listener"}));

  // For each refused call, CopyTo must answer the target's own code and make no calls after it.
  // For example, "engine_specific" is the third call, so the replay stops with three calls logged.
  // Pitch was never set, so the counts skip it.
  struct Case {
    const char* fail_on;
    int code;
    size_t calls;
  } cases[] = {
      {"voice", kTtsFailed, 1},      {"engine_specific", kTtsFailed, 3},
      {"rate", kTtsOutOfRange, 4},   {"volume", kTtsOutOfRange, 5},
      {"pair a", kTtsNotOffered, 6}, {"pair b", kTtsNotOffered, 7},
  };
  for (const Case& c : cases) {
    RecordingRequest target;
    target.fail_on = c.fail_on;
    target.fail_with = c.code;
    EXPECT_EQ(request.CopyTo(target), c.code) << c.fail_on;
    EXPECT_EQ(target.calls.size(), c.calls) << c.fail_on;
  }

  // Without an engine no voice is passed; an empty text still is.
  TtsRequest bare;
  RecordingRequest target;
  EXPECT_EQ(bare.CopyTo(target), kTtsOk);
  EXPECT_EQ(target.calls, std::vector<std::string>{"text "});
}

// Reset drops the voice index, the markup, rate, pitch, volume and the pairs, but keeps the
// engine, the text and the listener.
TEST(TtsRequestTest, ResetKeepsEngineTextAndListener) {
  RecordingFakeEngine engine(std::vector<TtsVoice>(2));
  speech::SynthesisEngineSpecificRequest markup;
  NullListener listener;
  TtsRequest request;
  request.SetVoice(engine, 1);
  request.SetText("x");
  request.SetEngineSpecificRequest(markup);
  request.SetPitch(0.1f);
  request.AddKeyValue("k", "v");
  request.SetTimepointListener(listener);
  EXPECT_EQ(request.Reset(), kTtsOk);
  EXPECT_EQ(request.voice_index(), 0);
  EXPECT_EQ(request.engine_specific_request(), nullptr);
  EXPECT_EQ(request.pitch(), TtsRequest::kNotSet);
  EXPECT_TRUE(request.key_values().empty());
  EXPECT_EQ(request.engine(), &engine);
  EXPECT_EQ(request.text(), "x");
  EXPECT_EQ(request.timepoint_listener(), &listener);
}

// A voice spec matches when every field it sets equals the voice's, with strings compared without
// regard to case. FindVoice answers the first matching index, or -1. An empty spec therefore picks
// voice 0.
TEST(TtsRequestTest, FindVoiceMatchesTheSetFields) {
  std::vector<TtsVoice> voices(3);
  voices[0].language = "en-US";
  voices[0].gender = kGenderFemale;
  voices[1].language = "en-GB";
  voices[1].gender = kGenderMale;
  voices[1].name = "Alba";
  voices[1].sample_rate = 16000;
  voices[2].language = "de-DE";
  voices[2].quality = kQualityUnitSelection;
  voices[2].region = "CH";
  RecordingFakeEngine engine(voices);

  struct Case {
    const char* what;
    TtsVoice wanted;
    int index;
  };
  // Builds a spec that sets only a language and a gender.
  auto voice = [](const char* language, int gender) {
    TtsVoice v;
    v.language = language;
    v.gender = gender;
    return v;
  };
  TtsVoice by_name;
  by_name.name = "ALBA";
  TtsVoice by_rate;
  by_rate.sample_rate = 16000;
  TtsVoice by_region;
  by_region.region = "ch";
  by_region.quality = kQualityUnitSelection;
  TtsVoice wrong_rate = by_name;
  wrong_rate.sample_rate = 22050;
  const Case cases[] = {
      {"nothing set", TtsVoice(), 0},
      {"language", voice("en-GB", 0), 1},
      {"language in other case", voice("EN-gb", 0), 1},
      {"language and other gender", voice("en-GB", kGenderFemale), -1},
      {"language and gender", voice("en-US", kGenderFemale), 0},
      {"name, case-blind", by_name, 1},
      {"rate", by_rate, 1},
      {"region and quality", by_region, 2},
      {"name and other rate", wrong_rate, -1},
      {"unknown language", voice("fr-FR", 0), -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TtsRequest::FindVoice(engine, c.wanted), c.index) << c.what;
  }

  // SetVoiceBySpec stores the index FindVoice finds and keeps the old one when the lookup fails.
  TtsRequest request;
  EXPECT_EQ(request.SetVoiceBySpec(engine, voice("de-de", 0)), kTtsOk);
  EXPECT_EQ(request.voice_index(), 2);
  EXPECT_EQ(request.SetVoiceBySpec(engine, voice("fr-FR", 0)), kTtsFailed);
  EXPECT_EQ(request.voice_index(), 2);
  EXPECT_EQ(request.SetVoiceByLanguage(engine, "EN-GB"), kTtsOk);
  EXPECT_EQ(request.voice_index(), 1);
  // Unlike SetVoice with a bad index, a failed lookup stores no engine at all.
  TtsRequest fresh;
  EXPECT_EQ(fresh.SetVoiceByLanguage(engine, "fr-FR"), kTtsFailed);
  EXPECT_EQ(fresh.engine(), nullptr) << "stored something";
}

}  // namespace
}  // namespace speech_client_synthesis_service
