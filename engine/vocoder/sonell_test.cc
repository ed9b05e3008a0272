/*
 * Drives the engine through helpers that build it for 16000 or 22050 Hz and push a fixed low-pass
 * spectrum with a chosen F0. The tests check the one-pull lag of periods that do not end on a
 * frame boundary, the 256-frame limit, and that Reset or a fresh engine repeat the same samples
 * once the noise source is reseeded. They also check that creation fails cleanly and that trailing
 * pulls hand out every owed frame while the signal keeps its period.
 */
#include "engine/vocoder/sonell.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/dsp/core/noise_random.h"
#include "engine/vocoder/sonell_creator.h"
#include "engine/vocoder/spectral_samplers.h"
#include "engine/vocoder/vocoder_prerequisite_data.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// The data for both rates is built once and never freed, so the references stay valid for every
// engine in every test. Any rate other than 22050 gets the 16000 Hz data.
const SonellPrerequisiteData<float>& RatePrerequisites(float rate) {
  static auto* sixteen = new SonellPrerequisiteData<float>;
  static auto* twentytwo = new SonellPrerequisiteData<float>;
  static const bool ready =
      sixteen->Initialize(16000) && twentytwo->Initialize(22050);
  EXPECT_TRUE(ready);
  return rate == 22050 ? *twentytwo : *sixteen;
}

// A low-pass mel-cepstrum with little aperiodicity.
const std::vector<float> kMcep = {0, 2, 0.5f};
const std::vector<float> kAperiodicity = {-4};
const std::vector<float> kNoPhases;

std::unique_ptr<Sonell> MakeEngine(float rate = 16000, int frame_size = 80) {
  auto engine = std::make_unique<Sonell>();
  EXPECT_TRUE(SonellCreator<SpectralSamplerForMcep>(
      RatePrerequisites(rate), frame_size, rate, engine.get()));
  return engine;
}

bool Push(Sonell* engine, float f0) {
  return engine->PushFrameParameters(kMcep, kNoPhases, kAperiodicity, f0);
}

// Pushes and pulls a frame per F0; the samples handed out.
std::vector<float> Speak(Sonell* engine, const std::vector<float>& f0s) {
  std::vector<float> out, frame;
  for (float f0 : f0s) {
    EXPECT_TRUE(Push(engine, f0));
    EXPECT_TRUE(engine->PullFrameWaveform(&frame));
    out.insert(out.end(), frame.begin(), frame.end());
  }
  return out;
}

TEST(SonellTest, PeriodDividingTheFrameHandsOutAFrameOnEveryPull) {
  auto engine = MakeEngine();
  std::vector<float> frame;
  for (int i = 0; i < 20; ++i) {
    // At 16000 Hz, 200 Hz is an 80-sample period, so each period ends exactly on the last sample
    // of the frame just pushed.
    ASSERT_TRUE(Push(engine.get(), 200));
    ASSERT_TRUE(engine->PullFrameWaveform(&frame));
    EXPECT_THAT(frame, SizeIs(80)) << i;
    EXPECT_EQ(0u, engine->buffered_samples()) << i;
  }
  EXPECT_EQ(0, engine->empty_pulls());
  // Twenty 80-sample periods starting from -1 end at sample 1599.
  EXPECT_EQ(20 * 80 - 1, engine->pitch_mark());
}

TEST(SonellTest, OtherPeriodsLagByOneEmptyPull) {
  // t0 60 and unvoiced frames (t0 160) do not end on frame 0's last sample.
  for (float f0 : {16000.0f / 60, 0.0f}) {
    auto engine = MakeEngine();
    std::vector<float> frame = {1};
    ASSERT_TRUE(Push(engine.get(), f0));
    // With t0 60, samples 0..59 are synthesised but the next period ends in frame 1, which has not
    // been pushed yet. An unvoiced 160-sample period ends in frame 1 straight away.
    ASSERT_TRUE(engine->PullFrameWaveform(&frame));
    EXPECT_THAT(frame, IsEmpty()) << f0;
    for (int i = 0; i < 10; ++i) {
      ASSERT_TRUE(Push(engine.get(), f0));
      ASSERT_TRUE(engine->PullFrameWaveform(&frame));
      EXPECT_THAT(frame, SizeIs(80)) << f0 << " " << i;
    }
    EXPECT_EQ(1, engine->empty_pulls());
  }
}

TEST(SonellTest, RefusesThe257thFrameWithoutAPull) {
  auto engine = MakeEngine();
  for (int i = 0; i < 256; ++i) ASSERT_TRUE(Push(engine.get(), 200));
  ScopedLogCapture log;
  EXPECT_FALSE(Push(engine.get(), 200));
  const char* full = "condition failed: !frame_buffer_.IsFull()";
  EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(EndsWith(full)));
  // The refused push has still advanced the index from 255 to 256.
  EXPECT_EQ(256, engine->last_frame_index());
}

TEST(SonellTest, ResetStartsTheSameSpeechAgain) {
  const std::vector<float> track = {0, 0, 120, 130, 140, 150, 0, 90, 90};
  auto engine = MakeEngine();
  // The noise source is restarted before each run, so any draws made during synthesis repeat.
  NoiseSrand(kNoiseSeed);
  const std::vector<float> first = Speak(engine.get(), track);
  engine->Reset();
  EXPECT_EQ(-1, engine->last_frame_index());
  EXPECT_EQ(-1, engine->pitch_mark());
  EXPECT_EQ(0u, engine->buffered_samples());
  EXPECT_EQ(0, engine->empty_pulls());
  ASSERT_TRUE(Push(engine.get(), 100));
  EXPECT_EQ(0, engine->last_frame_index());
  // This reset drops the single frame pushed above, so it cannot leak into the second run.
  engine->Reset();
  NoiseSrand(kNoiseSeed);
  EXPECT_EQ(first, Speak(engine.get(), track));
}

TEST(SonellTest, CreatorLeavesTheNoiseAtItsSeedAndEnginesAlike) {
  // Seeding with 1 shows that creation overrides whatever seed came before.
  NoiseSrand(1);
  auto one = MakeEngine();
  const int next = NoiseRand();
  NoiseSrand(kNoiseSeed);
  // The draw after creation equals the first draw after kNoiseSeed, so creation leaves the source
  // freshly seeded.
  EXPECT_EQ(NoiseRand(), next);

  auto other = MakeEngine();
  const std::vector<float> track(12, 150);
  NoiseSrand(kNoiseSeed);
  const std::vector<float> a = Speak(one.get(), track);
  NoiseSrand(kNoiseSeed);
  EXPECT_EQ(a, Speak(other.get(), track));
}

TEST(SonellTest, CreatorFailureLogsAndLeavesTheEngineEmpty) {
  Sonell engine;
  ScopedLogCapture log;
  EXPECT_FALSE(SonellCreator<SpectralSamplerForMcep>(RatePrerequisites(16000),
                                                     80, 0, &engine));
  EXPECT_THAT(log.Texts(kLogLevelError).back(),
              EndsWith("condition failed: spectral_sampler->Initialize("
                       "prerequisite_data, sampling_rate, "
                       "kPhaseDispersion)"));
  EXPECT_EQ(0, engine.frame_size());
}

// Normalised correlation of each sample from `begin` on with the one `lag`
// before it.
double CorrelationWithPeriodBefore(const std::vector<float>& x, size_t begin,
                                   size_t lag) {
  // The sums are kept in double. lag must not exceed begin, and a signal that repeats every lag
  // samples gives 1.
  double xy = 0, xx = 0, yy = 0;
  for (size_t i = begin; i < x.size(); ++i) {
    xy += x[i] * x[i - lag];
    xx += x[i] * x[i];
    yy += x[i - lag] * x[i - lag];
  }
  return xy / std::sqrt(xx * yy);
}

TEST(SonellTest, TrailingPullsHandOutEveryOwedFrame) {
  const struct {
    const char* name;
    std::function<float(int)> f0;
    bool steady;
  } kTracks[] = {
      {"200 Hz", [](int) { return 200.0f; }, true},
      {"123.4 Hz", [](int) { return 123.4f; }, true},
      {"60 Hz", [](int) { return 60.0f; }, true},
      {"25.01 Hz", [](int) { return 25.01f; }, true},
      {"unvoiced", [](int) { return 0.0f; }, false},
      {"alternating", [](int i) { return i / 5 % 2 ? 0.0f : 150.0f; }, false},
  };
  const int kFrames = 60;
  for (const float rate : {16000.0f, 22050.0f}) {
    // At 22050 Hz, 110-sample frames cover the same 5 ms as 80 samples at 16000 Hz.
    const int frame_size = rate == 16000 ? 80 : 110;
    for (const auto& track : kTracks) {
      SCOPED_TRACE(std::string(track.name) + " at " + std::to_string(rate));
      auto engine = MakeEngine(rate, frame_size);
      std::vector<float> out, frame;
      int frames_out = 0;
      for (int i = 0; i < kFrames; ++i) {
        ASSERT_TRUE(Push(engine.get(), track.f0(i)));
        ASSERT_TRUE(engine->PullFrameWaveform(&frame));
        frames_out += frame.empty() ? 0 : 1;
        out.insert(out.end(), frame.begin(), frame.end());
      }
      const size_t drained_from = out.size();
      const int owed = engine->empty_pulls();
      // This is the bound promised for PullTrailingFrame: owed + 9 calls at 16000 Hz (ceil(640 /
      // 80) = 8, plus 1) and owed + 10 at 22050 Hz (ceil(882 / 110) = 9, plus 1).
      const int bound =
          owed + static_cast<int>(std::ceil(rate / 25 / frame_size)) + 1;
      int trailing = 0;
      // The loop stops once all 60 frames are out, or when the bound is reached, which the count
      // check below then reports.
      while (frames_out < kFrames && trailing < bound) {
        ASSERT_TRUE(engine->PullTrailingFrame(&frame));
        ++trailing;
        frames_out += frame.empty() ? 0 : 1;
        out.insert(out.end(), frame.begin(), frame.end());
      }
      EXPECT_EQ(kFrames, frames_out);
      // Trailing pulls that come out empty are not counted.
      EXPECT_EQ(owed, engine->empty_pulls());
      if (track.steady && out.size() > drained_from) {
        SpeechFrame probe;
        // The probe frame only turns the track's F0 into its period length at this rate.
        probe.Initialize(rate, 0, {}, {}, {}, track.f0(0));
        // Repeating the newest frame should continue the same periodic wave, so each drained
        // sample closely matches the one a period earlier.
        EXPECT_GT(CorrelationWithPeriodBefore(out, drained_from, probe.t0),
                  0.9);
      }
    }
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
