/*
 * Tests the saturation and truncation of ScaleSamples, and the ownership rules of SharedWaveData.
 * A borrowed wave is copied before Mutable or MakeWritable change it, but ApplyGain changes it in
 * place. A Save followed by a Load gives back the same samples and rate.
 */
#include "engine/ling_arch/shared_wave_data.h"

#include <cstdint>
#include <memory>
#include <string>

#include "engine/common/core/testing/temp_stdio_file.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

WaveData Wave(int n, int rate) {
  WaveData wave;
  wave.set_sample_rate(rate);
  // Sample i holds i, so the value checked at an index shows whether that sample moved.
  for (int i = 0; i < n; ++i) wave.samples().push_back(static_cast<int16_t>(i));
  return wave;
}

TEST(ScaleSamplesTest, TruncatesAndSaturates) {
  int16_t samples[] = {20000, -20000, 3, -3};
  // Only the first two samples are scaled, since the count bounds the loop.
  EXPECT_FALSE(ScaleSamples(2.0f, samples, 2));
  EXPECT_EQ(samples[0], 32766);
  EXPECT_EQ(samples[1], -32767);
  EXPECT_TRUE(ScaleSamples(0.5f, samples + 2, 2));
  EXPECT_EQ(samples[2], 1);
  EXPECT_EQ(samples[3], -1);
  // With zero samples nothing can saturate, so the result is true.
  EXPECT_TRUE(ScaleSamples(2.0f, samples, 0));
}

TEST(SharedWaveDataTest, CopyOnWrite) {
  WaveData lender = Wave(100, 22050);
  // Mutable's flag changes nothing.
  for (const bool flag : {false, true}) {
    SCOPED_TRACE(flag);
    SharedWaveData borrowed(&lender);
    EXPECT_FALSE(borrowed.owns());
    borrowed.Mutable(50, flag);
    EXPECT_TRUE(borrowed.owns());
    EXPECT_EQ(lender.samples().size(), 100u);
    EXPECT_EQ(borrowed.wave()->samples().size(), 50u);
    EXPECT_EQ(borrowed.wave()->sample_rate(), 22050);

    SharedWaveData owner;
    owner.SetCopy(lender);
    // An owned wave is resized in place: the pointer stays the same and the new samples 100 to 119
    // are 0.
    WaveData* own = owner.wave();
    owner.Mutable(120, flag);
    EXPECT_EQ(owner.wave(), own);
    EXPECT_EQ(own->samples().size(), 120u);
    EXPECT_EQ(own->samples()[99], 99);
    EXPECT_EQ(own->samples()[119], 0);
  }

  SharedWaveData zeroed(&lender);
  zeroed.MakeWritable();
  EXPECT_EQ(lender.samples()[5], 5);
  EXPECT_EQ(zeroed.wave()->samples().size(), 100u);
  EXPECT_EQ(zeroed.wave()->samples()[5], 0);

  // Gain changes a borrowed wave in place.
  SharedWaveData gain(&lender);
  // Samples go up to 99, so doubling clips nothing and the call returns true.
  EXPECT_TRUE(gain.ApplyGain(2.0f));
  EXPECT_EQ(lender.samples()[5], 10);

  SharedWaveData reset(&lender);
  reset.Reset();
  EXPECT_EQ(reset.wave(), nullptr);
  EXPECT_TRUE(reset.owns());
  // Reset on a borrowing handle leaves the lender intact.
  EXPECT_EQ(lender.samples().size(), 100u);
  reset.Mutable(3, true);  // no wave: nothing happens
  EXPECT_EQ(reset.wave(), nullptr);
}

TEST(SharedWaveDataTest, SaveAndLoad) {
  WaveData source = Wave(300, 22050);
  SharedWaveData wave(&source);
  const std::string bytes =
      SaveToBytes([&wave](FileResource* f) { return wave.Save(f); });
  // A 44-byte header plus 2 bytes for each of the 300 16-bit samples.
  EXPECT_EQ(bytes.size(), 44u + 600u);
  std::unique_ptr<FileResource> file = StdioResourceOver(bytes);
  SharedWaveData loaded;
  ASSERT_TRUE(loaded.Load(file.get()));
  EXPECT_EQ(loaded.wave()->sample_rate(), 22050);
  EXPECT_EQ(loaded.wave()->samples(), source.samples());
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
