/*
 * Tests Resampler by feeding it mono audio and recording what reaches a downstream Collector: the
 * rate and size of each Receive, the joined audio, and how often Done was called. Collector can be
 * told to answer something other than 1 from a chosen Receive on, and to give a chosen answer from
 * Done, so the tests can check how Resampler hands those answers back. The death tests use Sink,
 * since only the exit matters there.
 */
#include "client/synthesis_service/resampler.h"

#include <cmath>
#include <vector>

#include "gtest/gtest.h"

namespace speech_client_synthesis_service {
namespace {

// Collects what reaches it; answers `answer` from the `stop_at`-th Receive on.
class Collector : public TtsGenericDataReceiver<short> {
 public:
  // The answer switches once sizes holds stop_at entries, this call included; with stop_at = 2 the
  // first Receive answers 1 and the second and every later one answers `answer`.
  int Receive(int sample_rate, int num_channels, const short samples[],
              int num_samples) override {
    rates.push_back(sample_rate);
    EXPECT_EQ(num_channels, 1);
    sizes.push_back(num_samples);
    audio.insert(audio.end(), samples, samples + num_samples);
    return static_cast<int>(sizes.size()) >= stop_at ? answer : 1;
  }
  int Done() override {
    ++dones;
    return done_answer;
  }
  std::vector<int> rates, sizes;
  std::vector<short> audio;
  // stop_at starts far beyond any number of calls a test makes, so by default every Receive
  // answers 1 and Done answers 0.
  int stop_at = 1 << 30, answer = 1, dones = 0, done_answer = 0;
};

// Takes everything.
class Sink : public TtsGenericDataReceiver<short> {
 public:
  int Receive(int, int, const short*, int) override { return 1; }
  int Done() override { return 0; }
};

// Sample i has phase 2π·frequency·i/rate; 440 Hz at 16000 Hz gives about 36.4 samples per cycle,
// and amplitude 10000 stays well inside the range of a short.
std::vector<short> Sine(double frequency, int rate, int count) {
  std::vector<short> samples(count);
  for (int i = 0; i < count; ++i) {
    samples[i] = static_cast<short>(
        10000 * std::sin(2 * M_PI * frequency * i / rate));
  }
  return samples;
}

// Counts sign changes between neighbouring samples in [from, to); zero counts as non-negative, so
// a step from -1 to 0 is one crossing, and a pure tone of f Hz gives 2f a second.
int ZeroCrossings(const std::vector<short>& samples, size_t from, size_t to) {
  int crossings = 0;
  for (size_t i = from + 1; i < to; ++i) {
    if ((samples[i - 1] < 0) != (samples[i] < 0)) ++crossings;
  }
  return crossings;
}

TEST(ResamplerTest, ConvertsSixteenToFortyFourKilohertz) {
  Collector out;
  Resampler resampler(out, 16000, 44100, 4096);
  const std::vector<short> in = Sine(440, 16000, 16000);
  // In engine-sized chunks, as the service feeds it.
  for (size_t start = 0; start < in.size(); start += 1000) {
    // 16000 samples go in as 16 chunks of 1000, each smaller than the 4096-sample buffer.
    ASSERT_EQ(resampler.Receive(16000, 1, in.data() + start, 1000), 1);
  }
  ASSERT_EQ(resampler.Done(), 0);
  EXPECT_EQ(out.dones, 1);
  EXPECT_EQ(out.sizes.back(), 0) << "the flush ends with an empty Receive";
  for (int rate : out.rates) EXPECT_EQ(rate, 44100);
  // One second in, one second out.
  EXPECT_NEAR(static_cast<double>(out.audio.size()), 44100.0, 2.0);
  // 440 Hz has 880 zero crossings a second; count over the steady middle.
  const size_t a = 4410, b = 4410 + 35280;  // 0.8 s
  // a skips the first 0.1 s at 44100 Hz; 35280 samples are 0.8 s, so about 0.8 × 880 = 704
  // crossings are expected, give or take 3.
  EXPECT_NEAR(ZeroCrossings(out.audio, a, b), 0.8 * 880, 3);
}

TEST(ResamplerTest, LongChunksAreCutIntoBufferSizedPieces) {
  Collector out;
  // Doubling the rate turns 10000 samples into about 20000, and the single Receive of 10000
  // samples is larger than the 4096-sample buffer, so Resampler has to cut it.
  Resampler resampler(out, 16000, 16000 * 2, 4096);
  std::vector<short> in(10000, 100);
  ASSERT_EQ(resampler.Receive(16000, 1, in.data(), 10000), 1);
  ASSERT_EQ(resampler.Done(), 0);
  EXPECT_NEAR(static_cast<double>(out.audio.size()), 20000.0, 20.0);
  // No step hands on more than one buffer.
  for (int size : out.sizes) EXPECT_LE(size, 4096);
}

TEST(ResamplerTest, DownstreamStopEndsTheChunkAtOnce) {
  Collector out;
  // Downstream answers 1 to the first Receive and 0 from the second on; Resampler must return that
  // 0 and stop the chunk there, so exactly two Receives are recorded although 4000 samples need
  // many 256-sample pieces.
  out.stop_at = 2;
  out.answer = 0;
  Resampler resampler(out, 16000, 44100, 256);
  std::vector<short> in = Sine(300, 16000, 4000);
  EXPECT_EQ(resampler.Receive(16000, 1, in.data(), 4000), 0);
  EXPECT_EQ(out.sizes.size(), 2u);
  // stop_at stays 2, so the very next (third) Receive answers 2 and again ends the chunk after one
  // call.
  out.answer = 2;
  EXPECT_EQ(resampler.Receive(16000, 1, in.data(), 4000), 2);
  EXPECT_EQ(out.sizes.size(), 3u);
}

TEST(ResamplerTest, FlushOfNothingStillReachesDownstream) {
  Collector out;
  out.done_answer = 7;
  Resampler resampler(out, 22050, 44100, 512);
  // A chunk of zero samples, even with a null pointer, answers 1.
  EXPECT_EQ(resampler.Receive(22050, 1, nullptr, 0), 1);
  // The flush inside Done still sends its empty Receive, which answers 1, so Done returns
  // downstream's Done answer, 7.
  EXPECT_EQ(resampler.Done(), 7);
  ASSERT_FALSE(out.sizes.empty());
  EXPECT_EQ(out.sizes.back(), 0);
  EXPECT_EQ(out.dones, 1);
}

TEST(ResamplerTest, FlushAnswerOtherThanContinueSkipsDone) {
  Collector out;
  // stop_at = 1 makes the very first Receive, the flush inside Done, answer 2; Done returns it
  // without calling downstream's Done.
  out.stop_at = 1;
  out.answer = 2;
  Resampler resampler(out, 22050, 44100, 512);
  EXPECT_EQ(resampler.Done(), 2);
  EXPECT_EQ(out.dones, 0);
}

// Each EXPECT_EXIT runs its statement in a child process and matches the text against what that
// process wrote to standard error before exiting with code 255.
TEST(ResamplerDeathTest, RefusesStereoAndTheWrongRate) {
  Sink out;
  short two[4] = {};
  EXPECT_EXIT(
      {
        Resampler resampler(out, 16000, 44100, 64);
        resampler.Receive(16000, 2, two, 2);
      },
      testing::ExitedWithCode(255), "Unsupported num_channels 2");
  EXPECT_EXIT(
      {
        Resampler resampler(out, 16000, 44100, 64);
        resampler.Receive(8000, 1, two, 2);
      },
      testing::ExitedWithCode(255), "Got input rate of 8000 expected 16000");
}

}  // namespace
}  // namespace speech_client_synthesis_service
