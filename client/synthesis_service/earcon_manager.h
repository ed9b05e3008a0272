// Earcons: short sounds kept converted to the output's channels and rate,
// mixed on top of the speech in the audio callback while they play.

#ifndef CLIENT_SYNTHESIS_SERVICE_EARCON_MANAGER_H_
#define CLIENT_SYNTHESIS_SERVICE_EARCON_MANAGER_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/synthesis_service/threading.h"
#include "client/synthesis_service/tts_generic_data_receiver.h"

namespace speech_client_synthesis_service {

// One earcon's audio at the output's channels and rate.
struct Earcon {
  int frames = 0;
  std::vector<int16_t> samples;  // frames x output channels, interleaved
  bool playing = false;
  int position = 0;  // next frame to mix
};

// Collects one channel of a resampled earcon into a buffer of fixed length.
class EarconReceiver : public TtsGenericDataReceiver<short> {
 public:
  explicit EarconReceiver(int capacity) : samples_(capacity) {}

  // Stores what fits; answers 1 while there is room, 0 when full.
  int Receive(int sample_rate, int num_channels, const short samples[],
              int num_samples) override;
  int Done() override { return 0; }

  const std::vector<int16_t>& samples() const { return samples_; }
  int stored() const { return position_; }

 private:
  std::vector<int16_t> samples_;
  int position_ = 0;
};

// The table of earcons. Mix runs on the audio thread; the other operations
// on any thread. They are separated by the manager's own lock, which Mix
// holds only for mixing: loading and converting happen outside it.
class EarconManager {
 public:
  EarconManager(int sample_rate, int channels, std::unique_ptr<Mutex> lock);
  EarconManager(const EarconManager&) = delete;
  EarconManager& operator=(const EarconManager&) = delete;

  // Loads a WAVE file (see ParseEarconWav); the new earcon's index, or -1.
  int LoadWav(const std::string& path);
  // Appends an earcon from `frames` frames of interleaved `samples` with
  // `channels` channels at `sample_rate`; returns its index. Channel counts
  // other than equal, mono to more, or stereo to mono end the process.
  int AddEarcon(int frames, const int16_t samples[], int channels,
                int sample_rate);

  // An index outside the table is ignored (IsPlaying answers false).
  void Play(int index);  // from the start, also when already playing
  void Stop(int index);
  void StopAll();
  bool IsPlaying(int index);
  bool AnyPlaying();

  // Adds the playing earcons into `buffer`, saturating; an earcon stops by
  // itself at its end. `channels` must be the manager's.
  void Mix(int16_t buffer[], int frames, int channels);

 private:
  // The earcon at `channels`/`sample_rate` converted to the output's.
  Earcon Convert(int frames, const int16_t samples[], int channels,
                 int sample_rate) const;

  const int sample_rate_;
  const int channels_;
  std::unique_ptr<Mutex> lock_;
  std::vector<Earcon> earcons_;
};

}  // namespace speech_client_synthesis_service

#endif  // CLIENT_SYNTHESIS_SERVICE_EARCON_MANAGER_H_
