/*
 * Tests TtsService end to end with a fake engine, a fake audio output and real threads. The test
 * thread plays the part of the audio thread by pulling buffers from the fake output. What it hears
 * is compared with the fake engine's signal, passed through the same resampling the service
 * applies. Ends counts completion callbacks that ran and those destroyed without running, so a
 * test can check that each utterance ends exactly once. A Gate holds the engine inside a
 * synthesis, so that calls can be made at a known point. Stdout and stderr are captured to keep
 * the service's logs out of the test output, or to inspect them.
 */
#include "client/synthesis_service/tts_service.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "client/synthesis_service/earcon_wav.h"
#include "client/synthesis_service/resampler.h"
#include "client/synthesis_service/testing/fake_audio_output.h"
#include "client/synthesis_service/testing/recording_fake_engine.h"
#include "gtest/gtest.h"

namespace speech_client_synthesis_service {
namespace {

struct Ends {
  // Atomic because the counts are read on the test thread while other threads run or destroy
  // callbacks.
  std::atomic<int> runs{0}, disposed{0};
};

// An utterance's completion callback: counts whether it ran or was disposed
// of without running.
class EndCallback : public Runnable {
 public:
  explicit EndCallback(Ends* ends) : ends_(ends) {}
  // Run sets ran_ before it deletes the callback, so a callback that ran is not also counted as
  // disposed.
  ~EndCallback() override {
    if (!ran_) ++ends_->disposed;
  }
  void Run() override {
    ran_ = true;
    ++ends_->runs;
    // The callback must live on the heap, as WithEnd allocates it.
    delete this;
  }

 private:
  Ends* ends_;
  bool ran_ = false;
};

class Timepoints : public TtsTimepointListener {
 public:
  void OnTimepoint(float seconds, int position) override {
    seen.emplace_back(seconds, position);
  }
  std::vector<std::pair<float, int>> seen;
};

// Holds the engine before its chunks until released.
class Gate {
 public:
  // Announces the waiter, then blocks until Open. Once opened the gate stays open, so every later
  // chunk passes at once.
  void Pass() {
    std::unique_lock<std::mutex> lock(mutex_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
  }
  // Returns once the engine has reached Pass at least once, that is, once it is inside a
  // synthesis.
  void WaitForWaiter() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return waiting_ > 0; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int waiting_ = 0;
  bool open_ = false;
};

// The callback passes to the service on a successful Speak; after a refusal the caller must delete
// it, as the tests do.
SpeakParams WithEnd(Ends* ends) {
  SpeakParams params;
  params.completion = new EndCallback(ends);
  return params;
}

// Plays the parts of the audio thread: pulls buffers until `done` holds.
bool PullUntil(FakeAudioOutput& output, const std::function<bool()>& done,
               std::vector<int16_t>* played) {
  // The deadline turns a hang into a failed assertion.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    if (!output.Pull(played)) std::this_thread::yield();
  }
  return true;
}

// What the resampler makes of the engine's chunks on its own.
std::vector<int16_t> ResampledSignal(int samples, int chunk, int from,
                                     int to) {
  // The answer 1 keeps the resampler going; the service's Receive answers 1 to continue as well.
  struct Collect : TtsGenericDataReceiver<short> {
    int Receive(int, int, const short s[], int n) override {
      audio.insert(audio.end(), s, s + n);
      return 1;
    }
    int Done() override { return 0; }
    std::vector<int16_t> audio;
  } collect;
  // Fed in pieces of `chunk` samples, matching the chunk size the service hands the engine.
  Resampler resampler(collect, from, to, chunk);
  std::vector<short> piece;
  for (int start = 0; start < samples; start += chunk) {
    piece.clear();
    for (int i = start; i < std::min(samples, start + chunk); ++i) {
      piece.push_back(RecordingFakeEngine::Signal(i));
    }
    resampler.Receive(from, 1, piece.data(), static_cast<int>(piece.size()));
  }
  // Done flushes the resampler's tail, which the service also plays.
  resampler.Done();
  return collect.audio;
}

// Checks that `played` (stereo) is silence, then `expected` on both
// channels, then silence, with the audio starting at a buffer boundary.
void ExpectPlayed(const std::vector<int16_t>& played,
                  const std::vector<int16_t>& expected, int frames_per_buffer) {
  const size_t frames = played.size() / 2;
  for (size_t f = 0; f < frames; ++f) {
    ASSERT_EQ(played[2 * f], played[2 * f + 1]) << "left and right differ";
  }
  std::vector<int16_t> left(frames);
  for (size_t f = 0; f < frames; ++f) left[f] = played[2 * f];
  // Looks for `expected` only at buffer starts, for example at frames 0, 256 and 512 for 256-frame
  // buffers. The first match must have silence everywhere else.
  for (size_t start = 0; start + expected.size() <= frames;
       start += frames_per_buffer) {
    if (!std::equal(expected.begin(), expected.end(), left.begin() + start)) {
      continue;
    }
    for (size_t f = 0; f < frames; ++f) {
      if (f < start || f >= start + expected.size()) {
        ASSERT_EQ(left[f], 0) << "not silence at frame " << f;
      }
    }
    return;
  }
  // Reports where non-zero audio lay, to tell a shifted signal from a cut one.
  size_t first_nonzero = 0;
  while (first_nonzero < frames && left[first_nonzero] == 0) ++first_nonzero;
  size_t last_nonzero = frames;
  while (last_nonzero > 0 && left[last_nonzero - 1] == 0) --last_nonzero;
  FAIL() << "the engine's signal was not played whole: " << expected.size()
         << " frames expected, audio from " << first_nonzero << " to "
         << last_nonzero << " of " << frames;
}

class TtsServiceTest : public testing::Test {
 protected:
  // Room for 64 buffers: a whole utterance fits.
  TtsServiceTest()
      : output_(44100, 2, 256, 64), service_(engine_, output_, threading_) {}
  // StopService returns at once when the service is not running.
  ~TtsServiceTest() override { service_.StopService(); }

  // Hides the start-up log lines.
  void Start() {
    testing::internal::CaptureStdout();
    ASSERT_TRUE(service_.StartService());
    testing::internal::GetCapturedStdout();
  }

  // Members are built in declaration order, so service_ comes after the three objects it refers to
  // and is destroyed before them.
  Threading threading_;
  RecordingFakeEngine engine_;
  FakeAudioOutput output_;
  TtsService service_;
  Ends ends_;
};

// The default voice's 16000 Hz signal must come out resampled to the output's 44100 Hz, whole and
// starting on a buffer boundary.
TEST_F(TtsServiceTest, SpeakPlaysTheResampledSignalAndReportsTheEndOnce) {
  Start();
  EXPECT_EQ(output_.starts, 1);
  SpeakParams params = WithEnd(&ends_);
  ASSERT_TRUE(service_.Speak("hello", &params));
  // Played only once synthesised: a test pulls faster than real time, and
  // would hear gaps while the engine is behind.
  service_.WaitUntilDone();
  std::vector<int16_t> played;
  ASSERT_TRUE(PullUntil(output_, [&] { return ends_.runs > 0; }, &played));
  // The last partial buffer comes with the end, padded with silence.
  ExpectPlayed(played,
               ResampledSignal(engine_.samples_per_utterance, 256, 16000, 44100),
               256);
  // Five more buffers show that the end is reported only once.
  for (int i = 0; i < 5; ++i) output_.Pull(&played);
  EXPECT_EQ(ends_.runs, 1);
  EXPECT_EQ(ends_.disposed, 0);
  service_.WaitUntilDone();
  EXPECT_EQ(service_.GetStatus(), TtsService::kIdle);
}

// Equal rates mean no resampler, so the played audio must be the raw signal.
TEST(TtsServiceRateTest, EqualRatesPlayTheEngineSamplesAsTheyAre) {
  Threading threading;
  TtsVoice voice;
  voice.sample_rate = 44100;
  RecordingFakeEngine engine({voice});
  FakeAudioOutput output(44100, 2, 128, 32);
  TtsService service(engine, output, threading);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(service.StartService());
  Ends ends;
  SpeakParams params = WithEnd(&ends);
  ASSERT_TRUE(service.Speak("x", &params));
  service.WaitUntilDone();
  std::vector<int16_t> played;
  ASSERT_TRUE(PullUntil(output, [&] { return ends.runs > 0; }, &played));
  service.StopService();
  testing::internal::GetCapturedStdout();
  std::vector<int16_t> signal;
  for (int i = 0; i < engine.samples_per_utterance; ++i) {
    signal.push_back(RecordingFakeEngine::Signal(i));
  }
  ExpectPlayed(played, signal, 128);
}

// No one pulls, so the ring buffer fills and Receive waits in its timed slices. Stop must end that
// wait, abandon the synthesis and drop the queued second utterance.
TEST(TtsServiceStopTest, StopDuringSynthesisAbandonsItAndReportsTheEnd) {
  Threading threading;
  RecordingFakeEngine engine;
  FakeAudioOutput output(44100, 2, 256);
  TtsService service(engine, output, threading);
  Ends ends;
  engine.samples_per_utterance = 1000000;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(service.StartService());
  SpeakParams first = WithEnd(&ends), second = WithEnd(&ends);
  ASSERT_TRUE(service.Speak("long", &first));
  ASSERT_TRUE(service.Speak("queued", &second));
  // Nobody plays: the ring buffer fills and the service waits for room.
  while (engine.chunks < 2) std::this_thread::yield();
  EXPECT_EQ(service.GetStatus(), TtsService::kBusy);
  service.Stop();
  // Idle at once; the service thread finishes the abandoned synthesis.
  EXPECT_EQ(service.GetStatus(), TtsService::kIdle);
  EXPECT_EQ(ends.disposed, 1) << "the queued utterance";
  while (engine.stops == 0) std::this_thread::yield();
  EXPECT_EQ(engine.syntheses, 1);
  // Few chunks show that the stop was noticed within a slice or two.
  EXPECT_LT(engine.chunks, 10);
  std::vector<int16_t> played;
  ASSERT_TRUE(output.Pull(&played));
  EXPECT_EQ(ends.runs, 1);
  // The ring buffer was reset, so the pulled buffer carries only the marker and silence.
  for (int16_t s : played) ASSERT_EQ(s, 0);
  service.StopService();
  testing::internal::GetCapturedStdout();
}

// Stop on an idle service does nothing. A failing synthesis still reports its end, and needs no
// StopSynthesis because synthesising_ is still set when it returns.
TEST_F(TtsServiceTest, StopWhileIdleAndFailedSynthesesStillEnd) {
  Start();
  service_.Stop();
  EXPECT_EQ(service_.GetStatus(), TtsService::kIdle);
  engine_.fail = true;
  SpeakParams params = WithEnd(&ends_);
  ASSERT_TRUE(service_.Speak("fails", &params));
  ASSERT_TRUE(PullUntil(output_, [&] { return ends_.runs > 0; }, nullptr));
  service_.WaitUntilDone();
  EXPECT_EQ(engine_.stops, 0);
}

// Speak is refused both before start and after stop. Stop, CloseAudioChannel and WaitUntilDone on
// a stopped service then return at once.
TEST_F(TtsServiceTest, SpeakOutsideTheServiceIsRefused) {
  SpeakParams params = WithEnd(&ends_);
  EXPECT_FALSE(service_.Speak("early", &params));
  EXPECT_EQ(service_.GetStatus(), TtsService::kNotRunning);
  Start();
  EXPECT_EQ(service_.GetStatus(), TtsService::kIdle);
  testing::internal::CaptureStdout();
  service_.StopService();
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(service_.Speak("late", &params));
  EXPECT_EQ(service_.GetStatus(), TtsService::kNotRunning);
  EXPECT_EQ(engine_.syntheses, 0);
  EXPECT_EQ(ends_.disposed, 0) << "the caller keeps the callback";
  delete params.completion;
  service_.Stop();
  service_.CloseAudioChannel();
  service_.WaitUntilDone();
}

// Each log line carries ".cc:" and then ": " before its message, which is what the loop cuts out.
// A start logs "StartService" twice, and the second start logs nothing.
TEST_F(TtsServiceTest, StartAndStopLog) {
  testing::internal::CaptureStdout();
  ASSERT_TRUE(service_.StartService());
  ASSERT_TRUE(service_.StartService()) << "a second start is ignored";
  service_.StopService();
  const std::string out = testing::internal::GetCapturedStdout();
  std::vector<std::string> messages;
  for (size_t at = out.find(".cc:"); at != std::string::npos;
       at = out.find(".cc:", at + 1)) {
    const size_t begin = out.find(": ", at) + 2;
    messages.push_back(out.substr(begin, out.find('\n', at) - begin));
  }
  // The background thread's own lines, if it got to run, come in between.
  messages.erase(std::remove_if(messages.begin(), messages.end(),
                                [](const std::string& m) {
                                  return m.find("background thread") !=
                                         std::string::npos;
                                }),
                 messages.end());
  EXPECT_EQ(messages, (std::vector<std::string>{
                          "StartService", "StartService", "Stopping audio.",
                          "Stopping main service.", "Joining main thread.",
                          "Joined"}))
      << out;
  // A single engine initialisation confirms that the second start did nothing.
  EXPECT_EQ(engine_.inits, 1);
}

// After a stop, a start must initialise the engine again and build a fresh thread that still
// serves Speak.
TEST_F(TtsServiceTest, RestartBuildsANewServiceThread) {
  Start();
  testing::internal::CaptureStdout();
  service_.StopService();
  testing::internal::GetCapturedStdout();
  Start();
  EXPECT_EQ(engine_.inits, 2);
  SpeakParams params = WithEnd(&ends_);
  ASSERT_TRUE(service_.Speak("again", &params));
  service_.WaitUntilDone();
  ASSERT_TRUE(PullUntil(output_, [&] { return ends_.runs == 1; }, nullptr));
  EXPECT_EQ(engine_.syntheses, 1);
}

// The first "StartService" line comes before the output is opened and the second after the engine
// starts, so each failure leaves exactly one line. A failed output also means the engine is never
// initialised.
TEST(TtsServiceStartTest, FailuresToStart) {
  Threading threading;
  RecordingFakeEngine engine;
  FakeAudioOutput output(44100, 2, 256);
  TtsService service(engine, output, threading);
  output.init_result = false;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(service.StartService());
  std::string out = testing::internal::GetCapturedStdout();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out.find("StartService"), out.rfind("StartService"));
  EXPECT_NE(err.find("TTS Service unable to open audio output."),
            std::string::npos);
  EXPECT_EQ(engine.inits, 0);

  output.init_result = true;
  engine.init_result = -1;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(service.StartService());
  out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.find("StartService"), out.rfind("StartService"));
  EXPECT_EQ(service.GetStatus(), TtsService::kNotRunning);
}

// A factory whose threads the platform refuses.
class NoThreads : public Threading {
 public:
  // CreateThread returns nullptr, like a thread the platform refuses.
  std::unique_ptr<Thread> CreateThread(Runnable&) override { return nullptr; }
};

TEST(TtsServiceStartTest, AThreadThatDoesNotStartFailsTheStart) {
  NoThreads threading;
  RecordingFakeEngine engine;
  FakeAudioOutput output(44100, 2, 256);
  TtsService service(engine, output, threading);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(service.StartService());
  testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(" E: "), std::string::npos);
  EXPECT_NE(err.find(": TTS Service unable to start its thread.\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(service.GetStatus(), TtsService::kNotRunning);
  // The output was started and then stopped again on the failure path.
  EXPECT_FALSE(output.started);
  Ends ends;
  SpeakParams params = WithEnd(&ends);
  EXPECT_FALSE(service.Speak("never", &params));
  delete params.completion;
  // Nothing to join: stopping a service that never ran does nothing.
  service.StopService();
}

// Builds its own engine and output but shares the fixture's threading. The German spec matches
// voice 1 regardless of case, the NaN pitch stays unset, and "fr-FR" matches nothing and falls
// back to voice 0.
TEST_F(TtsServiceTest, RequestCarriesTheParametersAndTheVoice) {
  std::vector<TtsVoice> voices(2);
  voices[0].sample_rate = voices[1].sample_rate = 16000;
  voices[1].language = "de-DE";
  RecordingFakeEngine engine(voices);
  FakeAudioOutput output(44100, 2, 256);
  TtsService service(engine, output, threading_);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(service.StartService());
  SpeakParams params = WithEnd(&ends_);
  params.rate = 0.25f;
  params.volume = 0.5f;
  params.voice = TtsVoice();
  params.voice->language = "DE-de";
  ASSERT_TRUE(service.Speak("guten Tag", &params));
  SpeakParams none = WithEnd(&ends_);
  none.pitch = std::nanf("");  // refused by the request
  none.voice = TtsVoice();
  none.voice->language = "fr-FR";  // no such voice: the first
  ASSERT_TRUE(service.Speak("bonjour", &none));
  ASSERT_TRUE(PullUntil(output, [&] { return ends_.runs == 2; }, nullptr));
  service.StopService();
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(engine.requests.size(), 2u);
  const TtsRequest& first = engine.requests[0];
  EXPECT_EQ(first.text(), "guten Tag");
  EXPECT_EQ(first.voice_index(), 1);
  EXPECT_EQ(first.rate(), 0.25f);
  EXPECT_EQ(first.pitch(), TtsRequest::kNotSet);
  EXPECT_EQ(first.volume(), 0.5f);
  EXPECT_EQ(first.engine(), &engine);
  EXPECT_EQ(engine.requests[1].voice_index(), 0);
  EXPECT_EQ(engine.requests[1].pitch(), TtsRequest::kNotSet);
}

// The fake engine reports two timepoints per utterance. The first utterance's go only to its own
// listener and the second's to the service's, so each list holds just two.
TEST_F(TtsServiceTest, TimepointsGoToTheUtterancesOwnListener) {
  engine_.words = 2;
  Timepoints service_listener, own;
  service_.SetTimepointListener(&service_listener);
  Start();
  SpeakParams mine = WithEnd(&ends_);
  mine.timepoint_listener = &own;
  ASSERT_TRUE(service_.Speak("one two", &mine));
  SpeakParams plain = WithEnd(&ends_);
  ASSERT_TRUE(service_.Speak("three four", &plain));
  ASSERT_TRUE(PullUntil(output_, [&] { return ends_.runs == 2; }, nullptr));
  service_.WaitUntilDone();
  const std::vector<std::pair<float, int>> words = {{0.0f, 5}, {0.1f, 10}};
  EXPECT_EQ(own.seen, words);
  EXPECT_EQ(service_listener.seen, words);
}

// The gate holds "a" inside its synthesis, so "b" is still queued when CloseAudioChannel is called
// and the output stays open.
TEST_F(TtsServiceTest, CloseAudioChannelWaitsForAnEmptyQueue) {
  Gate gate;
  engine_.before_chunk = [&] { gate.Pass(); };
  Start();
  SpeakParams first = WithEnd(&ends_), second = WithEnd(&ends_);
  ASSERT_TRUE(service_.Speak("a", &first));
  gate.WaitForWaiter();
  ASSERT_TRUE(service_.Speak("b", &second));
  service_.CloseAudioChannel();
  EXPECT_EQ(output_.stops, 0) << "closed with an utterance queued";
  gate.Open();
  ASSERT_TRUE(PullUntil(output_, [&] { return ends_.runs == 2; }, nullptr));
  service_.WaitUntilDone();
  service_.CloseAudioChannel();
  EXPECT_EQ(output_.stops, 1);
  EXPECT_FALSE(output_.started);
  SpeakParams third = WithEnd(&ends_);
  ASSERT_TRUE(service_.Speak("c", &third));
  EXPECT_EQ(output_.starts, 2) << "Speak opens the audio again";
  testing::internal::CaptureStdout();
  // The engine's hook refers to the local gate, so the service must stop before the gate is
  // destroyed.
  service_.StopService();  // before the gate goes
  testing::internal::GetCapturedStdout();
}

TEST_F(TtsServiceTest, ReceiveOutsideASynthesisAndEmptyChunks) {
  Start();
  short chunk[4] = {1, 2, 3, 4};
  // Outside a synthesis Receive answers 0, asking the engine to stop.
  EXPECT_EQ(service_.Receive(44100, 1, chunk, 4), 0) << "nothing synthesising";
  Gate gate;
  std::atomic<int> answer{-1};
  engine_.before_chunk = [&] {
    // An empty chunk answers 1 (continue), even from inside a synthesis.
    answer = service_.Receive(44100, 1, chunk, 0);
    gate.Pass();
  };
  SpeakParams params = WithEnd(&ends_);
  ASSERT_TRUE(service_.Speak("x", &params));
  gate.WaitForWaiter();
  EXPECT_EQ(answer, 1);
  gate.Open();
  ASSERT_TRUE(PullUntil(output_, [&] { return ends_.runs == 1; }, nullptr));
  testing::internal::CaptureStdout();
  service_.StopService();  // before the gate goes
  testing::internal::GetCapturedStdout();
}

// A two-sample mono earcon must play upmixed on both channels, followed by silence, and each kind
// of stop must silence it before the next buffer.
TEST_F(TtsServiceTest, EarconsMixIntoTheOutputUntilStopped) {
  Start();
  const std::string path = testing::TempDir() + "service_earcon.wav";
  uint8_t header[44];
  WriteWavHeader(header, 1, 44100, 2);
  const int16_t samples[2] = {300, -300};
  FILE* file = fopen(path.c_str(), "wb");
  fwrite(header, 1, 44, file);
  fwrite(samples, 2, 2, file);
  fclose(file);
  const int index = service_.LoadEarcon(path);
  ASSERT_EQ(index, 0);
  service_.PlayEarcon(index);
  std::vector<int16_t> played;
  ASSERT_TRUE(output_.Pull(&played));
  EXPECT_EQ(std::vector<int16_t>(played.begin(), played.begin() + 6),
            (std::vector<int16_t>{300, 300, -300, -300, 0, 0}));
  for (bool stop_all : {false, true}) {
    service_.PlayEarcon(index);
    if (stop_all) {
      service_.StopAllEarcons();
    } else {
      service_.StopEarcon(index);
    }
    played.clear();
    ASSERT_TRUE(output_.Pull(&played));
    EXPECT_TRUE(std::all_of(played.begin(), played.end(),
                            [](int16_t sample) { return sample == 0; }))
        << (stop_all ? "StopAllEarcons" : "StopEarcon") << " left it playing";
  }
}

TEST(TtsServiceDeathTest, EarconsBeforeTheServiceRunsEndTheProcess) {
  Threading threading;
  RecordingFakeEngine engine;
  FakeAudioOutput output(44100, 2, 256);
  TtsService service(engine, output, threading);
  // LoadEarcon on a service that never started exits with code 0 and logs this message.
  EXPECT_EXIT(service.LoadEarcon("any.wav"), testing::ExitedWithCode(0),
              "Fatal: can't load earcons before service is running.");
}

// Two threads speak and stop 1000 utterances while a third plays: every
// utterance ends or is dropped exactly once, and nothing deadlocks.
TEST(TtsServiceSoakTest, SpeakAndStopFromTwoThreads) {
  Threading threading;
  RecordingFakeEngine engine;
  // Short utterances keep many syntheses, stops and ends happening within the run.
  engine.samples_per_utterance = 200;
  FakeAudioOutput output(44100, 2, 64);
  TtsService service(engine, output, threading);
  testing::internal::CaptureStdout();
  ASSERT_TRUE(service.StartService());

  std::atomic<bool> playing{true};
  std::thread audio([&] {
    while (playing) {
      if (!output.Pull(nullptr)) std::this_thread::yield();
    }
  });
  Ends ends;
  std::atomic<int> refused{0};
  auto speaker = [&](int seed) {
    for (int i = 0; i < 500; ++i) {
      SpeakParams params = WithEnd(&ends);
      if (!service.Speak("utterance " + std::to_string(i), &params)) {
        ++refused;
        delete params.completion;
      }
      // Different seeds stagger the stops: thread a stops at i = 0, 37, 74, and so on, and thread
      // b at i = 26, 63, and so on.
      if ((i + seed) % 37 == 0) service.Stop();
      if ((i + seed) % 101 == 0) service.GetStatus();
    }
  };
  std::thread a(speaker, 0), b(speaker, 11);
  a.join();
  b.join();
  service.WaitUntilDone();
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Ends arrive only as the audio thread pulls their markers, so the test waits for them after
  // WaitUntilDone.
  while (ends.runs + ends.disposed < 1000 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  playing = false;
  audio.join();
  service.StopService();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(ends.runs + ends.disposed, 1000);
  EXPECT_GT(ends.runs, 0);
  // Every synthesis, even an abandoned one, runs its callback, while dropped utterances were never
  // synthesised.
  EXPECT_EQ(engine.syntheses, ends.runs);
}

}  // namespace
}  // namespace speech_client_synthesis_service
