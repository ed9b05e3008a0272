#include "engine/hmm/embedded_synthesizer/basic_pulse_excitation.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/hmm/embedded_synthesizer/specialized_hmm_voice.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

constexpr int kPeriod = 80;

// A voice at 16000 Hz with 80-sample frames.
class BasicPulseExcitationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    voice_.set_sample_rate(16000);
    voice_.set_frame_period(kPeriod);
    ASSERT_TRUE(excitation_.Initialize(voice_));
  }

  std::vector<float> Frame(float f0, bool first = false) {
    std::vector<float> out(kPeriod, -7.0f);
    EXPECT_TRUE(first ? excitation_.GenerateFirstFrames(f0, out.data())
                      : excitation_.GenerateFrame(f0, out.data()));
    return out;
  }

  // Positions of non-zero samples.
  static std::vector<int> Pulses(const std::vector<float>& frame) {
    std::vector<int> at;
    for (int i = 0; i < kPeriod; ++i) {
      if (frame[i] != 0) at.push_back(i);
    }
    return at;
  }

  hmm::embedded::StandardHmmVoice voice_;
  BasicPulseExcitation excitation_;
};

TEST_F(BasicPulseExcitationTest, SteadyPitchPulsesEveryPeriod) {
  const std::vector<float> first = Frame(200, true);
  EXPECT_EQ(Pulses(first), (std::vector<int>{0, 79}));
  EXPECT_FLOAT_EQ(first[0], std::sqrt(80.0f));
  EXPECT_FLOAT_EQ(first[79], std::sqrt(80.0f));
  EXPECT_EQ(Pulses(Frame(200)), (std::vector<int>{79}));
}

// The period glides from the previous frame's to the current one's, by
// (new - old) / 80 a sample.
TEST_F(BasicPulseExcitationTest, PeriodGlidesAcrossTheFrame) {
  Frame(200, true);
  // 80 -> 100: 0.25 a sample keeps the period ahead of the count, so no
  // pulse falls in the frame; the next comes 100 samples after the last.
  EXPECT_TRUE(Pulses(Frame(160)).empty());
  const std::vector<float> next = Frame(160);
  EXPECT_EQ(Pulses(next), (std::vector<int>{19}));
  EXPECT_FLOAT_EQ(next[19], 10.0f);
}

TEST_F(BasicPulseExcitationTest, ShorteningPeriodMeetsTheCountMidFrame) {
  Frame(200, true);
  // 80 -> 40: -0.5 a sample; sample 53 counts 54 >= 80 - 26.5.
  const std::vector<float> frame = Frame(400);
  EXPECT_EQ(Pulses(frame), (std::vector<int>{53}));
  EXPECT_FLOAT_EQ(frame[53], std::sqrt(53.5f));
}

TEST_F(BasicPulseExcitationTest, VoicingStartsOneFrameLate) {
  const std::vector<float> unvoiced = Frame(0, true);
  EXPECT_GT(Pulses(unvoiced).size(), 70u);
  EXPECT_GT(Pulses(Frame(200)).size(), 70u);  // still noise
  const std::vector<float> voiced = Frame(200);
  EXPECT_EQ(Pulses(voiced), (std::vector<int>{0, 79}));
  EXPECT_FLOAT_EQ(voiced[0], std::sqrt(80.0f));
}

// The noise generators: polar-method pairs over the C standard's example
// generator from seed 1, and the M-sequence from 0x55555555.
TEST_F(BasicPulseExcitationTest, NoiseSequences) {
  uint32_t next = 1;
  auto uniform = [&next] {
    next = next * 1103515245u + 12345u;
    return ((next >> 16) & 32767) / 32767.0;
  };
  std::vector<float> gaussian;
  while (gaussian.size() < kPeriod) {
    double r1, r2, s;
    do {
      r1 = 2 * uniform() - 1;
      r2 = 2 * uniform() - 1;
      s = r1 * r1 + r2 * r2;
    } while (s > 1 || s == 0);
    const float scale = static_cast<float>(std::sqrt(-2 * std::log(s) / s));
    gaussian.push_back(static_cast<float>(r1) * scale);
    gaussian.push_back(static_cast<float>(r2) * scale);
  }
  const std::vector<float> noise = Frame(0, true);
  for (int i = 0; i < kPeriod; ++i) ASSERT_FLOAT_EQ(noise[i], gaussian[i]) << i;

  ASSERT_TRUE(excitation_.Initialize(voice_));
  excitation_.set_gaussian(false);
  int32_t x = 0x55555555;
  const std::vector<float> sequence = Frame(0, true);
  for (int i = 0; i < kPeriod; ++i) {
    x >>= 1;
    const int x0 = (x & 1) ? 1 : -1;
    const int x28 = (x & (1 << 28)) ? 1 : -1;
    uint32_t bits = static_cast<uint32_t>(x);
    bits = x0 + x28 != 0 ? bits & ~(1u << 31) : bits | (1u << 31);
    x = static_cast<int32_t>(bits);
    ASSERT_EQ(sequence[i], x0) << i;
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
