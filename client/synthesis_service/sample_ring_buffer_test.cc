/*
 * Tests SampleRingBuffer's frame counts, wrap-around and end markers in single-threaded cases,
 * then with a writer and a reader thread together. Markers are observed through callbacks that
 * append a name or a frame count to a log and delete themselves, so the order of the log is the
 * order in which markers fired.
 */
#include "client/synthesis_service/sample_ring_buffer.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"

namespace speech_client_synthesis_service {
namespace {

// Appends its name to a shared log when run, then disposes of itself.
class LoggingCallback : public Runnable {
 public:
  // Deletes itself in Run, as a completion callback that has been run must dispose of itself.
  LoggingCallback(std::vector<std::string>* log, std::string name)
      : log_(log), name_(std::move(name)) {}
  void Run() override {
    log_->push_back(name_);
    delete this;
  }

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

// The buffer takes ownership of the mutex the Threading object creates.
std::unique_ptr<SampleRingBuffer> MakeBuffer(int frames, int channels) {
  Threading threading;
  return std::make_unique<SampleRingBuffer>(frames, channels,
                                            threading.CreateMutex());
}

// Consecutive values make any lost, repeated or reordered sample show up in a vector comparison.
std::vector<int16_t> Ramp(int first, int count) {
  std::vector<int16_t> samples(count);
  for (int i = 0; i < count; ++i) samples[i] = static_cast<int16_t>(first + i);
  return samples;
}

TEST(SampleRingBufferTest, FullAndEmpty) {
  auto ring = MakeBuffer(4, 2);
  EXPECT_EQ(ring->FillFrames(), 0);
  EXPECT_EQ(ring->FreeFrames(), 4);
  std::vector<int16_t> in = Ramp(1, 8);
  // 4 frames of 2 channels fill all 8 samples, leaving read_ equal to write_, the full state.
  ASSERT_TRUE(ring->Write(in.data(), 4));
  EXPECT_EQ(ring->FillFrames(), 4);
  EXPECT_EQ(ring->FreeFrames(), 0);
  EXPECT_FALSE(ring->Write(in.data(), 1));

  std::vector<int16_t> out(8);
  EXPECT_FALSE(ring->Read(out.data(), 5));
  ASSERT_TRUE(ring->Read(out.data(), 4));
  EXPECT_EQ(out, in);
  EXPECT_EQ(ring->FillFrames(), 0);
  EXPECT_EQ(ring->FreeFrames(), 4);
  EXPECT_FALSE(ring->Read(out.data(), 1));
  // Zero-frame reads and writes succeed on an empty buffer and change nothing.
  EXPECT_TRUE(ring->Read(out.data(), 0));
  EXPECT_TRUE(ring->Write(in.data(), 0));
  EXPECT_EQ(ring->FillFrames(), 0);
}

TEST(SampleRingBufferTest, WrapKeepsOrder) {
  auto ring = MakeBuffer(5, 2);
  std::vector<int16_t> out(10);
  int next_in = 0, next_out = 0;
  // Chunks of 3 frames through a 5-frame buffer wrap at every other step.
  for (int step = 0; step < 20; ++step) {
    std::vector<int16_t> in = Ramp(next_in, 6);
    // write_ moves by 6 samples mod 10 through 0, 6, 2, 8, 4 and back to 0, so the copy splits in
    // two when it starts at 6 or 8.
    ASSERT_TRUE(ring->Write(in.data(), 3)) << step;
    next_in += 6;
    ASSERT_TRUE(ring->Read(out.data(), 3)) << step;
    EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 6),
              Ramp(next_out, 6))
        << step;
    next_out += 6;
    EXPECT_EQ(ring->FillFrames(), 0);
  }
  // Reading exactly what is queued empties it; writing goes on from there.
  std::vector<int16_t> in = Ramp(100, 10);
  ASSERT_TRUE(ring->Write(in.data(), 2));
  // 2 frames then 3 more fill all 5; the second write takes in[4..9], so the buffer holds in[0..9]
  // in order.
  ASSERT_TRUE(ring->Write(in.data() + 4, 3));
  EXPECT_EQ(ring->FreeFrames(), 0);
  ASSERT_TRUE(ring->Read(out.data(), 5));
  EXPECT_EQ(out, in);
}

TEST(SampleRingBufferTest, MarkersCountFrames) {
  std::vector<std::string> log;
  auto ring = MakeBuffer(8192, 2);
  std::vector<int16_t> in(8192 * 2, 7), out(8192 * 2);
  ASSERT_TRUE(ring->Write(in.data(), 8192));
  // The marker counts the 8192 frames queued, not 16384 samples; reads of 4096 and 4095 leave it
  // at 1 and the last single frame fires it.
  ring->AddMarker(new LoggingCallback(&log, "a"));
  ASSERT_TRUE(ring->Read(out.data(), 4096));
  EXPECT_TRUE(log.empty()) << "fired after half of its audio";
  ASSERT_TRUE(ring->Read(out.data(), 4095));
  EXPECT_TRUE(log.empty());
  ASSERT_TRUE(ring->Read(out.data(), 1));
  EXPECT_EQ(log, std::vector<std::string>{"a"});
  // The marker was erased when it fired, so a later zero-frame read finds nothing to run.
  ASSERT_TRUE(ring->Read(out.data(), 0));
  EXPECT_EQ(log.size(), 1u) << "fired twice";
}

TEST(SampleRingBufferTest, MarkerOrderAndZeroFrameRead) {
  std::vector<std::string> log;
  auto ring = MakeBuffer(16, 1);
  std::vector<int16_t> in(16, 1), out(16);
  // Placed on an empty buffer: due at once, even for a read of zero frames.
  ring->AddMarker(new LoggingCallback(&log, "empty"));
  ASSERT_TRUE(ring->Read(out.data(), 0));
  EXPECT_EQ(log, std::vector<std::string>{"empty"});

  ASSERT_TRUE(ring->Write(in.data(), 4));
  ring->AddMarker(new LoggingCallback(&log, "older"));
  // older and newer both count 4 frames and later will count 6; the list keeps newer ahead of
  // older.
  ring->AddMarker(new LoggingCallback(&log, "newer"));
  ASSERT_TRUE(ring->Write(in.data(), 2));
  ring->AddMarker(new LoggingCallback(&log, "later"));
  // 6 frames are queued, so the read of 7 is refused before any countdown and no marker moves.
  EXPECT_FALSE(ring->Read(out.data(), 7));
  EXPECT_EQ(log.size(), 1u) << "a refused read fired markers";
  // Reading 4 frames brings older and newer to zero and they fire newest first; later is left at
  // 2.
  ASSERT_TRUE(ring->Read(out.data(), 4));
  EXPECT_EQ(log, (std::vector<std::string>{"empty", "newer", "older"}));
  ASSERT_TRUE(ring->Read(out.data(), 2));
  EXPECT_EQ(log.back(), "later");
}

TEST(SampleRingBufferTest, ResetEmptiesAndFiresPendingMarkers) {
  std::vector<std::string> log;
  auto ring = MakeBuffer(8, 2);
  std::vector<int16_t> in(16, 3), out(16);
  ASSERT_TRUE(ring->Write(in.data(), 3));
  ring->AddMarker(new LoggingCallback(&log, "first"));
  ASSERT_TRUE(ring->Write(in.data(), 3));
  ring->AddMarker(new LoggingCallback(&log, "second"));
  // first counts 3 and second 6, but Reset runs both at once, newest first, whatever their counts.
  ring->Reset();
  EXPECT_EQ(ring->FillFrames(), 0);
  EXPECT_EQ(ring->FreeFrames(), 8);
  EXPECT_EQ(log, (std::vector<std::string>{"second", "first"}));
  // The markers are gone after the reset, so filling and emptying the whole buffer fires nothing
  // more.
  ASSERT_TRUE(ring->Write(in.data(), 8));
  ASSERT_TRUE(ring->Read(out.data(), 8));
  EXPECT_EQ(log.size(), 2u);
}

TEST(SampleRingBufferTest, ReadPlayableStopsAtTheLastEndedUtterance) {
  std::vector<std::string> log;
  auto ring = MakeBuffer(32, 2);
  std::vector<int16_t> in = Ramp(1, 64), out(16, -1);
  // Nothing ended: no partial buffer is played.
  ASSERT_TRUE(ring->Write(in.data(), 3));
  // 3 frames queued, 8 asked for and no marker: take stays 0, nothing is read and the 3 frames
  // wait.
  EXPECT_EQ(ring->ReadPlayable(out.data(), 8), 0);
  EXPECT_EQ(ring->FillFrames(), 3);
  // An utterance ends after 3 frames and the next one has begun.
  ring->AddMarker(new LoggingCallback(&log, "end"));
  ASSERT_TRUE(ring->Write(in.data() + 6, 2));
  // 5 frames are queued and the marker counts 3, so the read stops at 3, the marker fires, and the
  // next utterance's 2 frames remain.
  EXPECT_EQ(ring->ReadPlayable(out.data(), 8), 3);
  EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 6), Ramp(1, 6));
  EXPECT_EQ(log, std::vector<std::string>{"end"});
  EXPECT_EQ(ring->FillFrames(), 2);
  // A whole buffer is read as such.
  ASSERT_TRUE(ring->Write(in.data() + 10, 6));
  // 2 + 6 = 8 frames match the 8 asked for, so markers play no part and out receives values 7 to
  // 22.
  EXPECT_EQ(ring->ReadPlayable(out.data(), 8), 8);
  EXPECT_EQ(out, Ramp(7, 16));
}

TEST(SampleRingBufferTest, UnfiredCallbacksAreDisposedOf) {
  // Under the leak checker a callback lost here would be reported.
  std::vector<std::string> log;
  auto ring = MakeBuffer(8, 1);
  std::vector<int16_t> in(5);
  ASSERT_TRUE(ring->Write(in.data(), 5));
  ring->AddMarker(new LoggingCallback(&log, "never"));
  // Destroying the buffer deletes the pending callback without running it, so the log stays empty.
  ring.reset();
  EXPECT_TRUE(log.empty());
}

// One writer and one reader through a small buffer: every sample arrives in
// order and every marker fires exactly once, after its utterance's audio.
TEST(SampleRingBufferTest, TwoThreadStress) {
  // Utterances of up to 100 frames exceed the 64-frame capacity, so the writer often finds no room
  // and yields.
  const int kChannels = 2, kCapacity = 64, kUtterances = 300;
  auto ring = MakeBuffer(kCapacity, kChannels);

  // Runs on the reading thread, inside the read that used its count up.
  struct Ended : public Runnable {
    Ended(std::vector<int64_t>* fired, int64_t due) : fired(fired), due(due) {}
    void Run() override {
      fired->push_back(due);
      delete this;
    }
    std::vector<int64_t>* fired;
    int64_t due;
  };
  std::vector<int64_t> fired;
  std::atomic<bool> writer_done{false};
  int64_t frames_written = 0;

  std::thread writer([&] {
    uint32_t seed = 1;
    int16_t value = 0;
    for (int u = 0; u < kUtterances; ++u) {
      seed = seed * 1103515245 + 12345;
      // The fixed seed makes the same lengths each run; lengths are 1 to 100 frames.
      int length = 1 + (seed >> 16) % 100;
      while (length > 0) {
        // Chunks are 1 to 20 frames; the seed does not change within an utterance, so all its
        // chunks but the last are the same size.
        int chunk = std::min(length, 1 + static_cast<int>(seed >> 8) % 20);
        std::vector<int16_t> samples(chunk * kChannels);
        for (int16_t& s : samples) s = value++;
        while (!ring->Write(samples.data(), chunk)) std::this_thread::yield();
        frames_written += chunk;
        length -= chunk;
      }
      // due is the total written up to this utterance's end, which is where the reader must be
      // when the marker fires; fired is touched only by the reader, since markers run inside its
      // reads.
      ring->AddMarker(new Ended(&fired, frames_written));
    }
    writer_done = true;
  });

  int16_t expected = 0;
  bool in_order = true, on_time = true;
  int64_t frames_read = 0;
  size_t checked = 0;
  std::vector<int16_t> out(16 * kChannels);
  // The last clause keeps reading after the buffer empties, because a marker placed on an empty
  // buffer fires only at a further read.
  while (!writer_done || ring->FillFrames() > 0 ||
         fired.size() < static_cast<size_t>(kUtterances)) {
    // Either 16 frames or only up to the last end marker within the queue, so a finished
    // utterance's tail is read without waiting for more audio.
    int n = ring->ReadPlayable(out.data(), 16);
    for (int i = 0; i < n * kChannels; ++i) {
      if (out[i] != expected++) in_order = false;
    }
    // A marker fires in the read that takes its utterance's last frame.
    for (; checked < fired.size(); ++checked) {
      // A marker firing in this read must count from frames_read (a zero-count marker fired by an
      // empty read) up to frames_read + n.
      if (fired[checked] < frames_read || fired[checked] > frames_read + n) {
        on_time = false;
      }
    }
    frames_read += n;
    if (n == 0) std::this_thread::yield();
  }
  writer.join();
  EXPECT_TRUE(in_order);
  EXPECT_EQ(frames_read, frames_written);
  EXPECT_EQ(fired.size(), static_cast<size_t>(kUtterances));
  EXPECT_TRUE(on_time);
}

}  // namespace
}  // namespace speech_client_synthesis_service
