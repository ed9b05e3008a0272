/*
 * Implements the fake engine: each synthesis records its request, reports the configured
 * timepoints to the request's listener, then fills the caller's buffer with successive pieces of
 * Signal and hands each to the receiver. This continues until the utterance is out or the receiver
 * stops asking.
 */
#include "client/synthesis_service/testing/recording_fake_engine.h"

#include <algorithm>
#include <cmath>

namespace speech_client_synthesis_service {

// The sine repeats every 32 samples (16000 / 500), so the i % 1000 term is what makes a shift by
// whole periods visible; sample 8, for example, is 8000 * sin(pi / 2) + 8 = 8008, and no sample
// exceeds 8999.
int16_t RecordingFakeEngine::Signal(int i) {
  // 500 Hz at 16000 Hz, with a slow ramp so that shifts show.
  return static_cast<int16_t>(8000 * std::sin(2 * M_PI * 500 * i / 16000.0) +
                              (i % 1000));
}

RecordingFakeEngine::RecordingFakeEngine() {
  TtsVoice voice;
  voice.name = "fake";
  voice.language = "en-GB";
  voice.engine = "Fake";
  voice.sample_rate = 16000;
  voices_.push_back(voice);
}

RecordingFakeEngine::RecordingFakeEngine(std::vector<TtsVoice> voices)
    : voices_(std::move(voices)) {}

int RecordingFakeEngine::Init() {
  ++inits;
  return init_result;
}

int RecordingFakeEngine::StopSynthesis() {
  ++stops;
  return 0;
}

const TtsVoice* RecordingFakeEngine::GetVoice(int index) {
  if (index < 0 || index >= GetVoiceCount()) return nullptr;
  return &voices_[index];
}

int RecordingFakeEngine::GetSampleRate(int voice_index) {
  const TtsVoice* voice = GetVoice(voice_index);
  return voice != nullptr ? voice->sample_rate : 0;
}

int RecordingFakeEngine::SynthesizeText(TtsRequest& request,
                                        TtsGenericDataReceiver<short>& receiver,
                                        int16_t buffer[], int buffer_size,
                                        int* samples_out) {
  ++syntheses;
  requests.push_back(request);
  const int rate = GetSampleRate(request.voice_index());
  if (request.timepoint_listener() != nullptr) {
    for (int w = 0; w < words; ++w) {
      request.timepoint_listener()->OnTimepoint(w / 10.0f, 5 * (w + 1));
    }
  }
  // With fail set, 3000 samples become 1500; with a 1024-sample buffer the chunks are then 1024
  // and 476.
  const int total = fail ? samples_per_utterance / 2 : samples_per_utterance;
  int produced = 0;
  int answer = kReceiveContinue;
  while (produced < total && answer == kReceiveContinue) {
    const int n = std::min(buffer_size, total - produced);
    for (int i = 0; i < n; ++i) buffer[i] = Signal(produced + i);
    if (before_chunk) before_chunk();
    ++chunks;
    // The loop ends on any answer but kReceiveContinue, and the chunk still counts in produced.
    answer = receiver.Receive(rate, 1, buffer, n);
    produced += n;
  }
  if (samples_out != nullptr) *samples_out = produced;
  // A failure returns before Done is called.
  if (fail) return -1;
  const int done = receiver.Done();
  // A kReceiveStop answer followed by a zero Done still yields 0.
  return answer == kReceiveError || done != 0 ? -1 : 0;
}

}  // namespace speech_client_synthesis_service
