/*
 * Tests that replies reach the page on the main thread and in order, that page commands sent
 * before any data is loaded are answered without an engine, and that the audio output pulls whole
 * buffers from its provider and ends the process on a buffer that is not a whole number of frames.
 */
#include "plugin/capsa/capsa_tts_instance.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "plugin/capsa/capsa_audio_output.h"
#include "plugin/cm/host_config.h"
#include "plugin/cm/main_loop.h"

namespace speech_lyrra_vitrel_capsa {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class CapsaTtsInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test thread becomes the main thread, so replies posted from it arrive at once and those
    // from other threads wait for RunUntilIdle.
    cm::MainLoop::Get().BindToCurrentThread();
    cm::GetHostConfig() = cm::HostConfig();
    // Every reply the host receives is recorded, and each must arrive on the main thread.
    cm::GetHostConfig().on_reply = [this](int32_t, const std::string& reply) {
      EXPECT_TRUE(cm::MainLoop::Get().IsMainThread());
      replies_.push_back(reply);
    };
    // The plug-in prints from its constructor, so standard output is captured around instance
    // creation for the first test to check.
    testing::internal::CaptureStdout();
    instance_.reset(static_cast<CapsaTtsInstance*>(module_.CreateInstance(5)));
    out_ = testing::internal::GetCapturedStdout();
  }
  void TearDown() override {
    instance_.reset();
    // Clears the main loop and the host configuration so that no state carries into the next test.
    cm::MainLoop::Get().Clear();
    cm::GetHostConfig() = cm::HostConfig();
  }

  CapsaTtsModule module_;
  std::unique_ptr<CapsaTtsInstance> instance_;
  std::vector<std::string> replies_;
  std::string out_;
};

TEST_F(CapsaTtsInstanceTest, RepliesFromTheMainThreadArePostedAtOnce) {
  EXPECT_EQ(out_, "CapsaTtsPlugin ctor\n");
  EXPECT_TRUE(instance_->Init(0, nullptr, nullptr));
  instance_->PostMessageFromAnyThread(cm::Var("idle"));
  EXPECT_THAT(replies_, ElementsAre("idle"));
}

TEST_F(CapsaTtsInstanceTest, RepliesFromOtherThreadsArePostedOnceOnTheMainThread) {
  std::thread audio([this] {
    instance_->PostMessageFromAnyThread(cm::Var("end:1"));
    instance_->PostMessageFromAnyThread(cm::Var("end:2"));
  });
  audio.join();
  // Both replies are queued for the main thread, so none has arrived until the loop runs; the
  // second run checks that each is delivered only once.
  EXPECT_THAT(replies_, IsEmpty());
  cm::MainLoop::Get().RunUntilIdle();
  EXPECT_THAT(replies_, ElementsAre("end:1", "end:2"));
  cm::MainLoop::Get().RunUntilIdle();
  EXPECT_EQ(replies_.size(), 2u);
}

TEST_F(CapsaTtsInstanceTest, CommandsBeforeTheDataIsLoaded) {
  testing::internal::CaptureStdout();
  instance_->HandleMessage(cm::Var(7));  // not a string: ignored
  instance_->HandleMessage(cm::Var("status"));
  instance_->HandleMessage(cm::Var("stop"));
  instance_->HandleMessage(cm::Var("closeAudioChannel"));
  instance_->HandleMessage(cm::Var("stopService"));
  instance_->HandleMessage(cm::Var("speak:1:1:1:1:a:a"));
  instance_->HandleMessage(cm::Var("setProjectFileAndPrefix:/p"));
  instance_->HandleMessage(cm::Var("removeDataFile"));
  instance_->HandleMessage(cm::Var("addMemoryFile:a:b:c"));
  instance_->HandleMessage(cm::Var("Status"));
  const std::string out = testing::internal::GetCapturedStdout();
  // Five errors: status without a service, speak before loading, and the three commands with the
  // wrong number of arguments; stop, closeAudioChannel and stopService do nothing without a
  // service, and "Status" only prints.
  EXPECT_THAT(replies_, ElementsAre("error", "error", "error", "error", "error"));
  EXPECT_EQ(out,
            "Can't speak, because not initialized.\n"
            "Wrong number of arguments to SetProjectFileAndPrefix\n"
            "Wrong number of arguments to RemoveDataFile\n"
            "Wrong number of arguments to AddMemoryFile\n"
            "CapsaTtsInstance::HandleMessage no method\n");
}

class CountingProvider : public speech_client_synthesis_service::AudioProvider {
 public:
  bool FillAudioBuffer(int16_t buffer[], int frames, int channels) override {
    last_frames = frames;
    last_channels = channels;
    // Marks the first sample so the test can see that the provider's data reached the host's audio
    // sink.
    buffer[0] = 99;
    ++calls;
    return true;
  }
  std::atomic<int> calls{0};
  std::atomic<int> last_frames{0};
  std::atomic<int> last_channels{0};
};

TEST(CapsaAudioOutputTest, PullsWholeBuffersFromItsProvider) {
  cm::GetHostConfig() = cm::HostConfig();
  cm::GetHostConfig().audio_speed = 50;
  std::atomic<int> sunk{0};
  std::atomic<int16_t> first_sample{0};
  cm::GetHostConfig().on_audio = [&](const int16_t* samples, int frames) {
    EXPECT_EQ(frames, 64);
    first_sample = samples[0];
    ++sunk;
  };
  // Requests 16 frames per buffer; after Init the ring buffer is four of the 64 recommended
  // frames, 256.
  CapsaAudioOutput output(1, 16);
  EXPECT_EQ(output.GetFramesPerBuffer(), 16);
  CountingProvider provider;
  EXPECT_TRUE(output.Init(provider));
  // The browser recommends 64 frames for a request of 16.
  EXPECT_EQ(output.GetFramesPerBuffer(), 64);
  EXPECT_EQ(output.GetRingBufferFrames(), 256);
  EXPECT_EQ(output.GetSampleRate(), 44100);
  EXPECT_EQ(output.GetChannels(), 2);
  output.Start();
  while (provider.calls < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  output.Stop();
  const int calls = provider.calls;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(provider.calls, calls);  // no call after Stop
  EXPECT_EQ(provider.last_frames, 64);
  EXPECT_EQ(provider.last_channels, 2);
  EXPECT_EQ(first_sample, 99);
  EXPECT_GE(sunk, 3);
  cm::GetHostConfig() = cm::HostConfig();
}

void PlayOddBuffers() {
  // Makes the host deliver buffers whose size is not a whole number of frames; the sleep gives the
  // callback time to end the process.
  cm::GetHostConfig().faults = {{"odd_buffer", ""}};
  CapsaAudioOutput output(1, 64);
  CountingProvider provider;
  output.Init(provider);
  output.Start();
  std::this_thread::sleep_for(std::chrono::seconds(5));
}

TEST(CapsaAudioOutputDeathTest, OddBufferSizeEndsTheProcess) {
  EXPECT_EXIT(PlayOddBuffers(), ::testing::ExitedWithCode(1),
              "E: .*: Fatal: got odd buffer size: 258\n");
}

}  // namespace
}  // namespace speech_lyrra_vitrel_capsa
