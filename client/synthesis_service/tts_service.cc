/*
 * Runs a speech queue. Callers queue Utterances under one mutex. The service thread's Run takes
 * them one at a time and, with the lock released, Synthesize builds a TtsRequest and drives the
 * engine. The engine's chunks come back through Receive, either directly or through a Resampler
 * when the voice's rate differs from the output's, and are written to the ring buffer. The audio
 * thread's FillAudioBuffer drains that buffer and mixes earcons on top. Stop and StopService end a
 * synthesis by clearing running_ or synthesising_, which Receive checks before each write. Each
 * utterance's completion callback rides the ring buffer as a marker after its audio.
 */
#include "client/synthesis_service/tts_service.h"

#include <algorithm>
#include <cstdlib>

#include "client/synthesis_service/service_log.h"
#include "client/synthesis_service/tts_request.h"

namespace speech_client_synthesis_service {

// The lock and the condition variable exist from construction. The ring buffer and the earcon
// manager are built only by StartService, which is why FillAudioBuffer checks them for null.
TtsService::TtsService(TtsEngine& engine, AudioOutput& output,
                       Threading& threading)
    : engine_(engine),
      output_(output),
      threading_(threading),
      mutex_(threading.CreateMutex()),
      wake_(threading.CreateCondVar()) {}

TtsService::~TtsService() { StopService(); }

void TtsService::SetTimepointListener(TtsTimepointListener* listener) {
  listener_ = listener;
}

// The running_ check releases the lock before the slow start-up steps. The output is initialised
// first, because the chunk and ring buffer sizes are read from it.
bool TtsService::StartService() {
  {
    ScopedLock lock(*mutex_);
    if (running_) return true;
  }
  SERVICE_LOG(INFO) << "StartService";
  if (!output_.Init(*this)) {
    SERVICE_LOG(ERROR) << "TTS Service unable to open audio output.";
    return false;
  }
  chunk_size_ = output_.GetFramesPerBuffer();
  ring_.reset(new SampleRingBuffer(output_.GetRingBufferFrames(),
                                   output_.GetChannels(),
                                   threading_.CreateMutex()));
  chunk_.assign(chunk_size_, 0);
  if (engine_.Init() != 0) return false;
  earcons_.reset(new EarconManager(output_.GetSampleRate(),
                                   output_.GetChannels(),
                                   threading_.CreateMutex()));
  SERVICE_LOG(INFO) << "StartService";
  output_.Start();
  {
    ScopedLock lock(*mutex_);
    // Both flags are set before the thread is created, because Run returns at once if it finds
    // running_ false.
    audio_open_ = true;
    running_ = true;
  }
  thread_ = threading_.CreateThread(*this);
  // The flags are cleared again under the lock, and the output is stopped, so that Speak and
  // GetStatus treat the service as never started.
  if (thread_ == nullptr) {
    SERVICE_LOG(ERROR) << "TTS Service unable to start its thread.";
    {
      ScopedLock lock(*mutex_);
      running_ = false;
      audio_open_ = false;
    }
    output_.Stop();
    earcons_.reset();
    return false;
  }
  return true;
}

// The voice is looked up before taking the lock. A spec that matches nothing gives -1, which
// std::max turns into 0, so an unknown language such as "fr-FR" falls back to the first voice
// rather than refusing.
bool TtsService::Speak(const std::string& text, const SpeakParams* params) {
  int voice_index = 0;
  if (params != nullptr && params->voice) {
    voice_index = std::max(0, TtsRequest::FindVoice(engine_, *params->voice));
  }
  std::unique_ptr<Utterance> utterance(
      new Utterance(text, voice_index, params));
  ScopedLock lock(*mutex_);
  if (!running_) {
    // The caller keeps the callback: the page is told of the refusal.
    utterance->TakeCompletion();
    return false;
  }
  // Reopens audio that CloseAudioChannel shut.
  if (!audio_open_) {
    output_.Start();
    audio_open_ = true;
  }
  queue_.push_back(std::move(utterance));
  // The one condition variable also wakes WaitUntilDone and any Receive waiting for room, hence
  // Broadcast rather than a single wake.
  wake_->Broadcast();
  return true;
}

// Clearing synthesising_ makes Receive answer kReceiveStop. It also makes Run, once Synthesize
// returns, call StopSynthesis on the engine. Clearing the queue destroys the pending utterances
// without running their callbacks. The current utterance's marker is added after Synthesize, so
// its end is still reported.
void TtsService::Stop() {
  ScopedLock lock(*mutex_);
  if (!running_) return;
  ring_->Reset();
  queue_.clear();
  synthesising_ = false;
  wake_->Broadcast();
}

// Just after Stop this answers kIdle, even while the service thread is still leaving the abandoned
// synthesis.
int TtsService::GetStatus() {
  ScopedLock lock(*mutex_);
  if (!running_) return kNotRunning;
  return !queue_.empty() || synthesising_ ? kBusy : kIdle;
}

void TtsService::CloseAudioChannel() {
  ScopedLock lock(*mutex_);
  // Only the queue is checked, so a closure is refused whenever anything is still waiting behind
  // the current utterance.
  if (!running_ || !queue_.empty()) return;
  output_.Stop();
  audio_open_ = false;
  wake_->Broadcast();
}

void TtsService::WaitUntilDone() {
  ScopedLock lock(*mutex_);
  while (running_ && (!queue_.empty() || synthesising_)) wake_->Wait(*mutex_);
}

// The output is stopped outside the lock. Clearing running_ and broadcasting releases Run if it is
// waiting for work, and Receive if it is waiting for room. Join must happen after the lock is
// dropped, because Run needs that lock to leave its loop.
void TtsService::StopService() {
  {
    ScopedLock lock(*mutex_);
    if (!running_) return;
  }
  SERVICE_LOG(INFO) << "Stopping audio.";
  output_.Stop();
  SERVICE_LOG(INFO) << "Stopping main service.";
  {
    ScopedLock lock(*mutex_);
    audio_open_ = false;
    running_ = false;
    wake_->Broadcast();
  }
  SERVICE_LOG(INFO) << "Joining main thread.";
  thread_->Join();
  SERVICE_LOG(INFO) << "Joined";
  // Earcons are stopped only after the join; the ring buffer is kept for a later restart.
  earcons_->StopAll();
  earcons_.reset();
}

int TtsService::LoadEarcon(const std::string& path) {
  {
    ScopedLock lock(*mutex_);
    if (!running_) {
      SERVICE_LOG(ERROR) << "Fatal: can't load earcons before service is "
                            "running.";
      exit(0);
    }
  }
  // Called after the lock is released.
  return earcons_->LoadWav(path);
}

void TtsService::PlayEarcon(int index) {
  ScopedLock lock(*mutex_);
  if (!running_) return;
  if (!audio_open_) {
    output_.Start();
    audio_open_ = true;
  }
  earcons_->Play(index);
}

void TtsService::StopEarcon(int index) {
  ScopedLock lock(*mutex_);
  if (running_) earcons_->Stop(index);
}

void TtsService::StopAllEarcons() {
  ScopedLock lock(*mutex_);
  if (running_) earcons_->StopAll();
}

// Always answers true; missing or short audio is replaced with silence. For example, 100 frames
// read of 256 stereo frames zero samples 200 to 511. A channel count that differs from the ring
// buffer's plays only silence and earcons.
bool TtsService::FillAudioBuffer(int16_t buffer[], int frames, int channels) {
  int read = 0;
  if (ring_ != nullptr && channels == ring_->channels()) {
    // Whole buffers only, except an utterance's last, padded with silence.
    read = ring_->ReadPlayable(buffer, frames);
  }
  std::fill(buffer + static_cast<size_t>(read) * channels,
            buffer + static_cast<size_t>(frames) * channels, 0);
  if (earcons_ != nullptr) earcons_->Mix(buffer, frames, channels);
  return true;
}

// The lock is held for the whole loop, except while synthesising.
void TtsService::Run() {
  ScopedLock lock(*mutex_);
  if (!running_) return;
  SERVICE_LOG(INFO) << "Running background thread";
  while (true) {
    while (queue_.empty() && running_) wake_->Wait(*mutex_);
    if (!running_) break;
    current_ = std::move(queue_.front());
    queue_.pop_front();
    synthesising_ = true;
    {
      // The engine's callbacks take the lock, and requests and stops go
      // on meanwhile.
      ScopedUnlock unlock(*mutex_);
      Synthesize();
    }
    // A synthesis that ran to its end leaves synthesising_ true, so StopSynthesis is called only
    // when Stop or StopService cleared it meanwhile. A failed synthesis does not lead to this
    // call.
    if (!synthesising_) engine_.StopSynthesis();
    synthesising_ = false;
    wake_->Broadcast();
    current_.reset();
    // A resampler serves one utterance only, because the next voice may have another rate.
    resampler_.reset();
  }
  SERVICE_LOG(INFO) << "Exiting background thread";
  // Utterances still queued when the service stops are destroyed without running their callbacks.
  queue_.clear();
  wake_->Broadcast();
}

void TtsService::Synthesize() {
  const int voice = current_->voice_index();
  const int engine_rate = engine_.GetSampleRate(voice);
  const int output_rate = output_.GetSampleRate();
  TtsGenericDataReceiver<short>* receiver = this;
  // A rate of zero or less gets no resampler here, and no synthesis below.
  if (engine_rate != output_rate && engine_rate > 0) {
    resampler_.reset(new Resampler(*this, engine_rate, output_rate,
                                   chunk_size_));
    receiver = resampler_.get();
  }

  // The setters' answers are ignored: a refused value, such as a NaN pitch, simply stays unset in
  // the request.
  TtsRequest request;
  request.SetText(current_->text().c_str());
  const SpeakParams* params = current_->params();
  // An utterance's own listener replaces the service's; it is not added to it.
  TtsTimepointListener* listener = listener_;
  if (params != nullptr) {
    if (params->rate != SpeakParams::kNotSet) request.SetRate(params->rate);
    if (params->pitch != SpeakParams::kNotSet) request.SetPitch(params->pitch);
    if (params->volume != SpeakParams::kNotSet) {
      request.SetVolume(params->volume);
    }
    if (params->timepoint_listener != nullptr) {
      listener = params->timepoint_listener;
    }
  }
  // The index is at least 0, because Speak clamps it.
  request.SetVoice(engine_, voice);
  if (listener != nullptr) request.SetTimepointListener(*listener);

  if (engine_rate > 0) {
    int samples = 0;
    engine_.SynthesizeText(request, *receiver, chunk_.data(), chunk_size_,
                           &samples);
  } else {
    SERVICE_LOG(ERROR) << "Voice " << voice << " has sample rate "
                       << engine_rate;
  }
  // Also after a failed or stopped synthesis, so that its end is reported.
  ring_->AddMarker(current_->TakeCompletion());
  // The text stays private: only its size is logged.
  SERVICE_LOG(INFO) << "Synthesized: " << current_->text().size()
                    << " bytes";
}

// The first flag check is a quick refusal, for example when the engine calls back outside a
// synthesis. The lock is then released for the checks and the upmix.
int TtsService::Receive(int sample_rate, int num_channels,
                        const short samples[], int num_samples) {
  {
    ScopedLock lock(*mutex_);
    if (!running_ || !synthesising_) return kReceiveStop;
  }
  if (num_samples == 0) return kReceiveContinue;
  const int output_channels = output_.GetChannels();
  if (output_channels != ring_->channels()) {
    SERVICE_LOG(ERROR) << "Audio output wants " << output_channels
                       << " channels, but the ring buffer is "
                       << ring_->channels() << " channels.";
    exit(-1);
  }
  const short* audio = samples;
  // Only mono can be upmixed: each sample is copied to every output channel, so stereo output
  // turns [a, b] into [a, a, b, b].
  if (output_channels != num_channels) {
    if (num_channels != 1 || output_channels < 1) {
      SERVICE_LOG(ERROR) << "The audio output must have at least as many "
                         << "channels as "
                         << "the engine. Audio Output: " << output_channels
                         << "Engine: " << num_channels;
      exit(1);
    }
    upmixed_.resize(static_cast<size_t>(num_samples) * output_channels);
    for (int i = 0; i < num_samples; ++i) {
      std::fill_n(&upmixed_[static_cast<size_t>(i) * output_channels],
                  output_channels, samples[i]);
    }
    audio = upmixed_.data();
  }
  // A chunk larger than the whole ring buffer could never find room, so the loop below would wait
  // forever.
  if (num_samples > ring_->capacity_frames()) {
    SERVICE_LOG(INFO) << "Unable to write to ring buffer";
    exit(0);
  }

  // Waits in slices of one chunk's duration (at least 1 ms, so a small
  // chunk does not spin), so that a stop is noticed quickly. The write
  // happens under the same hold as the last flag check, so that no audio of
  // a stopped utterance lands after the Stop's reset.
  const int slice_ms =
      std::max(1, static_cast<int>(static_cast<int64_t>(num_samples) * 1000 /
                                   std::max(1, sample_rate)));
  ScopedLock lock(*mutex_);
  while (true) {
    if (!running_ || !synthesising_) return kReceiveStop;
    if (ring_->FreeFrames() >= num_samples) break;
    // The wait is timed because FillAudioBuffer frees room without signalling wake_; only the
    // timeout lets the loop notice the space.
    wake_->TimedWait(*mutex_, slice_ms);
  }
  if (!ring_->Write(audio, num_samples)) {
    SERVICE_LOG(INFO) << "Unable to write to ring buffer";
    exit(0);
  }
  return kReceiveContinue;
}

}  // namespace speech_client_synthesis_service
