// The synthesis service: a queue of utterances synthesised one at a time on
// a service thread of its own, through one engine, into a ring buffer that
// the audio thread drains.
//
// Threads: the main thread calls the control operations (StartService,
// Speak, Stop, GetStatus, CloseAudioChannel, StopService, the earcon
// operations); the service thread runs Run and, from inside the engine,
// Receive and Done; the audio thread calls FillAudioBuffer, which never takes
// the service lock. Lock order: the service lock, then the ring buffer's.

#ifndef CLIENT_SYNTHESIS_SERVICE_TTS_SERVICE_H_
#define CLIENT_SYNTHESIS_SERVICE_TTS_SERVICE_H_

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "client/synthesis_service/audio_output.h"
#include "client/synthesis_service/audio_provider.h"
#include "client/synthesis_service/earcon_manager.h"
#include "client/synthesis_service/resampler.h"
#include "client/synthesis_service/runnable.h"
#include "client/synthesis_service/sample_ring_buffer.h"
#include "client/synthesis_service/threading.h"
#include "client/synthesis_service/tts_engine.h"
#include "client/synthesis_service/tts_generic_data_receiver.h"
#include "client/synthesis_service/tts_timepoint_listener.h"
#include "client/synthesis_service/utterance.h"

namespace speech_client_synthesis_service {

class TtsService : public AudioProvider,
                   public Runnable,
                   public TtsGenericDataReceiver<short> {
 public:
  enum Status { kIdle = 0, kBusy = 1, kNotRunning = 2 };

  // None of the three is owned; all must outlive the service.
  TtsService(TtsEngine& engine, AudioOutput& output, Threading& threading);
  // Stops the service first if it still runs; queued utterances are
  // dropped without running their completion callbacks.
  ~TtsService() override;
  TtsService(const TtsService&) = delete;
  TtsService& operator=(const TtsService&) = delete;

  // The listener of every utterance whose parameters name none. Not owned.
  void SetTimepointListener(TtsTimepointListener* listener);

  // Opens and starts the audio output, initialises the engine and starts the
  // service thread; false when the output, the engine or the thread fails
  // to start (the service then stays stopped). Answers true at once when
  // the service already runs.
  bool StartService();

  // Queues one utterance; `params` (may be null) is copied, and on success
  // the utterance takes its completion callback. False, with the callback
  // left to the caller, when the service is not running.
  bool Speak(const std::string& text, const SpeakParams* params);

  // Drops everything queued (callbacks disposed of without running), empties
  // the ring buffer and abandons the current synthesis; its end is still
  // reported.
  void Stop();

  // kNotRunning, or kBusy while anything is queued or being synthesised.
  int GetStatus();

  // Stops the audio output when nothing is queued; the next Speak starts it.
  void CloseAudioChannel();

  // Stops the audio output and the service thread and joins it.
  void StopService();

  // Blocks until nothing is queued or being synthesised.
  void WaitUntilDone();

  // Earcons; see EarconManager. LoadEarcon before StartService ends the
  // process.
  int LoadEarcon(const std::string& path);
  void PlayEarcon(int index);
  void StopEarcon(int index);
  void StopAllEarcons();

  // AudioProvider, on the audio thread.
  bool FillAudioBuffer(int16_t buffer[], int frames, int channels) override;
  // Runnable: the service thread's body.
  void Run() override;
  // TtsGenericDataReceiver<short>, on the service thread: audio at the
  // output's rate, written to the ring buffer once it has room.
  int Receive(int sample_rate, int num_channels, const short samples[],
              int num_samples) override;
  int Done() override { return 0; }

 private:
  // Synthesises the current utterance; called without the service lock.
  void Synthesize();

  TtsEngine& engine_;
  AudioOutput& output_;
  std::unique_ptr<SampleRingBuffer> ring_;
  Threading& threading_;
  std::unique_ptr<Thread> thread_;
  std::unique_ptr<Utterance> current_;
  std::unique_ptr<Resampler> resampler_;
  std::vector<int16_t> chunk_;
  std::vector<int16_t> upmixed_;
  std::unique_ptr<EarconManager> earcons_;
  int chunk_size_ = 0;
  TtsTimepointListener* listener_ = nullptr;
  bool audio_open_ = false;

  // Guards the queue, the flags and audio_open_.
  std::unique_ptr<Mutex> mutex_;
  // Waited on by the service thread (for work, or for ring buffer room) and
  // by WaitUntilDone, so it is always broadcast.
  std::unique_ptr<CondVar> wake_;
  std::deque<std::unique_ptr<Utterance>> queue_;
  bool running_ = false;
  bool synthesising_ = false;
};

}  // namespace speech_client_synthesis_service

#endif  // CLIENT_SYNTHESIS_SERVICE_TTS_SERVICE_H_
