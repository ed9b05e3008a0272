/*
 * Tests EarconManager through its public operations. It covers loading from files written with
 * WriteWavHeader, channel duplication and averaging, saturating mixing of overlapping earcons,
 * restart and stop, and resampling to the output rate. It also checks the two channel mismatches
 * that end the process. Each test builds its own manager with a fresh mutex from Threading.
 */
#include "client/synthesis_service/earcon_manager.h"

#include <cstdio>
#include <string>
#include <vector>

#include "client/synthesis_service/earcon_wav.h"
#include "gtest/gtest.h"

namespace speech_client_synthesis_service {
namespace {

std::unique_ptr<EarconManager> MakeManager(int rate, int channels) {
  return std::make_unique<EarconManager>(rate, channels,
                                         Threading().CreateMutex());
}

// Writes a WAVE file of `samples` under the test's temporary folder.
std::string WriteWav(const std::string& name, int channels, int rate,
                     const std::vector<int16_t>& samples) {
  // gtest's TempDir ends in a path separator, so the name is appended directly.
  const std::string path = testing::TempDir() + name;
  uint8_t header[44];
  // frames is the sample count divided by channels, so the header's data size equals the bytes
  // written after it.
  WriteWavHeader(header, channels, rate,
                 static_cast<int>(samples.size()) / channels);
  FILE* file = fopen(path.c_str(), "wb");
  fwrite(header, 1, 44, file);
  fwrite(samples.data(), 2, samples.size(), file);
  fclose(file);
  return path;
}

TEST(EarconManagerTest, LoadsAndPlaysAMonoEarconOnBothChannels) {
  auto manager = MakeManager(16000, 2);
  const int index =
      manager->LoadWav(WriteWav("mono.wav", 1, 16000, {1000, -1000, 5}));
  ASSERT_EQ(index, 0);
  EXPECT_FALSE(manager->AnyPlaying());
  manager->Play(index);
  EXPECT_TRUE(manager->IsPlaying(index));
  std::vector<int16_t> buffer(8, 1);
  manager->Mix(buffer.data(), 4, 2);
  // The mono earcon is copied to both channels and added to the 1s already there. The fourth frame
  // gets nothing, because the earcon has only three frames.
  EXPECT_EQ(buffer, (std::vector<int16_t>{1001, 1001, -999, -999, 6, 6, 1, 1}));
  EXPECT_FALSE(manager->IsPlaying(index)) << "did not stop at its end";
  manager->Mix(buffer.data(), 4, 2);
  // The second mix adds nothing, since the earcon stopped itself at its end.
  EXPECT_EQ(buffer[0], 1001);
}

TEST(EarconManagerTest, MissingOrBadFilesGiveMinusOne) {
  auto manager = MakeManager(16000, 2);
  EXPECT_EQ(manager->LoadWav(testing::TempDir() + "absent.wav"), -1);
  const std::string path = testing::TempDir() + "short.wav";
  FILE* file = fopen(path.c_str(), "wb");
  // Four bytes is under the 40-byte minimum, so LoadWav refuses the file before parsing and logs
  // the short-file message.
  fwrite("RIFF", 1, 4, file);
  fclose(file);
  testing::internal::CaptureStderr();
  EXPECT_EQ(manager->LoadWav(path), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "File too short to be a WAV file."),
            std::string::npos);
}

TEST(EarconManagerTest, MixSaturatesAndEarconsAddUp) {
  auto manager = MakeManager(8000, 1);
  const int a = manager->AddEarcon(3, std::vector<int16_t>{20000, -20000, 1}.data(), 1, 8000);
  const int b = manager->AddEarcon(2, std::vector<int16_t>{20000, -20000}.data(), 1, 8000);
  manager->Play(a);
  manager->Play(b);
  std::vector<int16_t> speech = {1000, -1000, 7, 7};
  manager->Mix(speech.data(), 4, 1);
  // Frame 0 is 1000 + 20000 + 20000 = 41000, clamped to 32767. Frame 1 clamps to -32768 the same
  // way. Frame 2 gets 7 + 1 from a alone, and frame 3 gets nothing.
  EXPECT_EQ(speech, (std::vector<int16_t>{32767, -32768, 8, 7}));
}

TEST(EarconManagerTest, StereoToMonoAveragesAndIndicesOutsideAreIgnored) {
  auto manager = MakeManager(8000, 1);
  const int index = manager->AddEarcon(
      2, std::vector<int16_t>{3, 4, -3, -4}.data(), 2, 8000);
  // With one earcon, index 1 and -1 lie outside the table, so these calls change nothing and
  // IsPlaying(7) answers false.
  manager->Play(index + 1);
  manager->Stop(-1);
  EXPECT_FALSE(manager->IsPlaying(7));
  manager->Play(index);
  std::vector<int16_t> buffer(2, 0);
  manager->Mix(buffer.data(), 2, 1);
  // (3 + 4) / 2 = 3 and (-3 + -4) / 2 = -3, since integer division truncates toward zero.
  EXPECT_EQ(buffer, (std::vector<int16_t>{3, -3}));
}

TEST(EarconManagerTest, PlayRestartsAndStopAllStops) {
  auto manager = MakeManager(8000, 1);
  const int index = manager->AddEarcon(
      4, std::vector<int16_t>{1, 2, 3, 4}.data(), 1, 8000);
  manager->Play(index);
  std::vector<int16_t> buffer(2, 0);
  manager->Mix(buffer.data(), 2, 1);
  // Play on a playing earcon resets its position, so the second mix repeats samples 1 and 2
  // instead of giving 3 and 4.
  manager->Play(index);
  buffer.assign(2, 0);
  manager->Mix(buffer.data(), 2, 1);
  EXPECT_EQ(buffer, (std::vector<int16_t>{1, 2}));
  manager->StopAll();
  EXPECT_FALSE(manager->AnyPlaying());
}

TEST(EarconManagerTest, ResamplesEachChannelToTheOutputRate) {
  // A stereo earcon with different channels, at 16000 Hz into 44100 Hz.
  const int frames = 1600;
  std::vector<int16_t> samples(frames * 2);
  for (int f = 0; f < frames; ++f) {
    samples[2 * f] = 8000;
    samples[2 * f + 1] = -8000;
  }
  auto manager = MakeManager(44100, 2);
  const int index = manager->AddEarcon(frames, samples.data(), 2, 16000);
  manager->Play(index);
  std::vector<int16_t> buffer(8192 * 2, 0);
  manager->Mix(buffer.data(), 8192, 2);
  // 4410 output frames fit in the 8192-frame buffer, so a single mix reaches the end.
  EXPECT_FALSE(manager->IsPlaying(index)) << "100 ms plays in one buffer";
  // 44100 * 1600 / 16000 frames, the channels kept apart.
  int left = 0, right = 0;
  for (int f = 0; f < 8192; ++f) {
    if (buffer[2 * f] != 0) ++left;
    if (buffer[2 * f + 1] != 0) ++right;
  }
  // Counting nonzero samples per channel measures the converted length, with 2 frames of slack
  // around 4410. Frame 2000 lies well inside the earcon, so its value is checked against the input
  // level.
  EXPECT_NEAR(left, 4410, 2);
  EXPECT_NEAR(right, 4410, 2);
  EXPECT_NEAR(buffer[2 * 2000], 8000, 50);
  EXPECT_NEAR(buffer[2 * 2000 + 1], -8000, 50);
}

TEST(EarconManagerDeathTest, FatalChannelCombinations) {
  auto manager = MakeManager(8000, 2);
  std::vector<int16_t> buffer(4, 0);
  // exit(-1) is reported to the death test as status 255.
  EXPECT_EXIT(manager->Mix(buffer.data(), 2, 1), testing::ExitedWithCode(255),
              "Fatal: EarconManager was initialized with 2 channels, but "
              "FillAudioBuffer is requesting 1 channels.");
  auto mono = MakeManager(8000, 1);
  std::vector<int16_t> three(9, 0);
  // Three channels fit none of Convert's cases, and Convert exits with status 0 after logging.
  EXPECT_EXIT(mono->AddEarcon(3, three.data(), 3, 8000),
              testing::ExitedWithCode(0),
              "Fatal: unsupported number of channels");
}

}  // namespace
}  // namespace speech_client_synthesis_service
