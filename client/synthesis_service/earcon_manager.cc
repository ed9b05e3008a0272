/*
 * Turns WAVE files or raw sample arrays into earcons stored at the output's channel count and
 * sample rate, and mixes the playing ones into audio buffers. LoadWav reads the whole file, parses
 * it with ParseEarconWav and hands the result to AddEarcon. AddEarcon converts through Convert
 * outside the lock and takes the lock only to append. Convert matches channels first; if the rate
 * differs, it runs each channel on its own through a Resampler into an EarconReceiver of fixed
 * capacity, then reinterleaves up to the shortest result. Play, Stop and the queries take the same
 * lock as Mix, so flags and positions change only between mix calls.
 */
#include "client/synthesis_service/earcon_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "client/synthesis_service/earcon_wav.h"
#include "client/synthesis_service/resampler.h"
#include "client/synthesis_service/service_log.h"

namespace speech_client_synthesis_service {

int EarconReceiver::Receive(int /*sample_rate*/, int /*num_channels*/,
                            const short samples[], int num_samples) {
  // room is what is left of the fixed buffer. Samples beyond it are dropped, and once the buffer
  // is full the answer is kReceiveStop.
  const int room = static_cast<int>(samples_.size()) - position_;
  const int n = std::min(num_samples, room);
  std::copy(samples, samples + n, samples_.begin() + position_);
  position_ += n;
  return position_ < static_cast<int>(samples_.size()) ? kReceiveContinue
                                                       : kReceiveStop;
}

EarconManager::EarconManager(int sample_rate, int channels,
                             std::unique_ptr<Mutex> lock)
    : sample_rate_(sample_rate), channels_(channels), lock_(std::move(lock)) {}

int EarconManager::LoadWav(const std::string& path) {
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) return -1;
  long size = -1;
  // ftell after seeking to the end gives the file size. Any failure leaves size at -1, and the
  // file is closed below.
  if (fseek(file, 0, SEEK_END) == 0) size = ftell(file);
  if (size < 0 || fseek(file, 0, SEEK_SET) != 0 || ferror(file)) {
    fclose(file);
    return -1;
  }
  // This matches ParseEarconWav's minimum, so a short file is refused before any read. A longer
  // file is read into memory in one call.
  if (size < 40) {
    fclose(file);
    SERVICE_LOG(ERROR) << "File too short to be a WAV file.";
    return -1;
  }
  std::vector<uint8_t> bytes(size);
  const size_t read = fread(bytes.data(), 1, bytes.size(), file);
  fclose(file);
  if (read != bytes.size()) {
    SERVICE_LOG(ERROR) << "Error reading file.";
    return -1;
  }
  EarconWav wav;
  if (!ParseEarconWav(bytes.data(), bytes.size(), &wav)) return -1;
  return AddEarcon(wav.frames(), wav.samples.data(), wav.channels,
                   wav.sample_rate);
}

Earcon EarconManager::Convert(int frames, const int16_t samples[],
                              int channels, int sample_rate) const {
  std::vector<int16_t> converted(static_cast<size_t>(frames) * channels_);
  // Equal counts copy. Mono is duplicated onto every output channel. Stereo to mono averages each
  // pair in int, so 3 and 4 give 7 / 2 = 3, and the sum cannot overflow int16 before the division.
  if (channels == channels_) {
    std::copy(samples, samples + converted.size(), converted.begin());
  } else if (channels == 1) {
    for (int f = 0; f < frames; ++f) {
      std::fill_n(&converted[static_cast<size_t>(f) * channels_], channels_,
                  samples[f]);
    }
  } else if (channels == 2 && channels_ == 1) {
    for (int f = 0; f < frames; ++f) {
      converted[f] = static_cast<int16_t>(
          (samples[2 * f] + samples[2 * f + 1]) / 2);
    }
  } else {
    SERVICE_LOG(ERROR) << "Fatal: unsupported number of channels";
    exit(0);
  }

  Earcon earcon;
  if (sample_rate == sample_rate_) {
    earcon.frames = frames;
    earcon.samples = std::move(converted);
    return earcon;
  }
  // In 64 bits: the product overflows 32 for earcons of under a minute.
  const int64_t capacity =
      static_cast<int64_t>(sample_rate_) * frames / sample_rate;
  if (capacity <= 0 || capacity * channels_ > 0x7fffffff) return earcon;
  // The resampler takes mono audio only: convert each channel on its own.
  std::vector<std::unique_ptr<EarconReceiver>> outputs;
  // One buffer is reused for each channel in turn, because the resampler is fed mono input at the
  // earcon's own rate.
  std::vector<short> channel(frames);
  int stored = static_cast<int>(capacity);
  for (int c = 0; c < channels_; ++c) {
    for (int f = 0; f < frames; ++f) {
      channel[f] = converted[static_cast<size_t>(f) * channels_ + c];
    }
    // Each receiver holds exactly capacity frames. Anything the resampler produces past that is
    // dropped.
    outputs.emplace_back(new EarconReceiver(static_cast<int>(capacity)));
    Resampler resampler(*outputs.back(), sample_rate, sample_rate_,
                        static_cast<int>(capacity));
    resampler.Receive(sample_rate, 1, channel.data(), frames);
    resampler.Done();
    // Channels may come out with different lengths. Keeping the shortest count means every
    // interleaved frame below has a sample for each channel.
    stored = std::min(stored, outputs.back()->stored());
  }
  earcon.frames = stored;
  earcon.samples.resize(static_cast<size_t>(stored) * channels_);
  for (int f = 0; f < stored; ++f) {
    for (int c = 0; c < channels_; ++c) {
      earcon.samples[static_cast<size_t>(f) * channels_ + c] =
          outputs[c]->samples()[f];
    }
  }
  return earcon;
}

int EarconManager::AddEarcon(int frames, const int16_t samples[],
                             int channels, int sample_rate) {
  Earcon earcon = Convert(frames, samples, channels, sample_rate);
  // Convert ran without the lock, so the audio thread waits only for the append. The returned
  // index stays valid because no operation removes earcons.
  ScopedLock lock(*lock_);
  earcons_.push_back(std::move(earcon));
  return static_cast<int>(earcons_.size()) - 1;
}

void EarconManager::Play(int index) {
  ScopedLock lock(*lock_);
  if (index < 0 || index >= static_cast<int>(earcons_.size())) return;
  earcons_[index].playing = true;
  earcons_[index].position = 0;
}

void EarconManager::Stop(int index) {
  ScopedLock lock(*lock_);
  if (index < 0 || index >= static_cast<int>(earcons_.size())) return;
  earcons_[index].playing = false;
}

void EarconManager::StopAll() {
  ScopedLock lock(*lock_);
  for (Earcon& earcon : earcons_) earcon.playing = false;
}

bool EarconManager::IsPlaying(int index) {
  ScopedLock lock(*lock_);
  if (index < 0 || index >= static_cast<int>(earcons_.size())) return false;
  return earcons_[index].playing;
}

bool EarconManager::AnyPlaying() {
  ScopedLock lock(*lock_);
  for (const Earcon& earcon : earcons_) {
    if (earcon.playing) return true;
  }
  return false;
}

void EarconManager::Mix(int16_t buffer[], int frames, int channels) {
  // The frame arithmetic below assumes buffer and earcon share one interleaving. A mismatch ends
  // the process with exit(-1) before the lock is taken.
  if (channels != channels_) {
    SERVICE_LOG(ERROR) << "Fatal: EarconManager was initialized with "
                       << channels_
                       << " channels, but FillAudioBuffer is requesting "
                       << channels << " channels.";
    exit(-1);
  }
  ScopedLock lock(*lock_);
  for (Earcon& earcon : earcons_) {
    if (!earcon.playing) continue;
    // m is the number of frames this earcon can still give, at most the buffer's length. Reaching
    // its end clears playing, so it sounds again only after another Play.
    const int m = std::min(frames, earcon.frames - earcon.position);
    const int16_t* from =
        earcon.samples.data() + static_cast<size_t>(earcon.position) * channels;
    for (int i = 0; i < m * channels; ++i) {
      // Summed in int and clamped: 1000 + 20000 + 20000 = 41000 across two earcons ends at 32767,
      // not wrapped to a negative value.
      const int sum = buffer[i] + from[i];
      buffer[i] = static_cast<int16_t>(std::max(-32768, std::min(32767, sum)));
    }
    earcon.position += m;
    if (earcon.position >= earcon.frames) earcon.playing = false;
  }
}

}  // namespace speech_client_synthesis_service
