/*
 * Implements the SharedWaveData handle, whose whole state is the wave pointer and the ownership
 * bit, and the ScaleSamples helper it uses for gain. Each operation that drops a wave goes through
 * Reset, which deletes only an owned one. Resizing and clearing go through CopyOnWrite first,
 * while ApplyGain and Load write into whatever wave is held. Save and Load pass the samples and
 * rate to WaveIO.
 */
#include "engine/ling_arch/shared_wave_data.h"

#include <algorithm>
#include <vector>

#include "libs/io/wave_io.h"

namespace speech {
namespace lyrra {

bool ScaleSamples(float gain, int16_t* samples, int count) {
  bool clipped = false;
  for (int i = 0; i < count; ++i) {
    // The cast truncates: 1.5 becomes 1 and -1.5 becomes -1, while 20000 * 2 = 40000 saturates to
    // 32766.
    const double v = static_cast<double>(samples[i]) * gain;
    if (v > 32766) {
      samples[i] = 32766;
      clipped = true;
    } else if (v < -32767) {
      samples[i] = -32767;
      clipped = true;
    } else {
      samples[i] = static_cast<int16_t>(v);
    }
  }
  return !clipped;
}

SharedWaveData::SharedWaveData() : wave_(new WaveData()), owns_(true) {}

void SharedWaveData::Reset() {
  if (owns_) delete wave_;
  wave_ = nullptr;
  owns_ = true;
}

void SharedWaveData::Borrow(WaveData* wave) {
  Reset();
  wave_ = wave;
  owns_ = false;
}

void SharedWaveData::SetCopy(const WaveData& wave) {
  // The copy is made before Reset, so SetCopy(*wave()) still reads a live wave.
  WaveData* copy = new WaveData(wave);
  Reset();
  wave_ = copy;
  owns_ = true;
}

void SharedWaveData::CopyOnWrite() {
  if (owns_ || wave_ == nullptr) return;
  wave_ = new WaveData(*wave_);
  owns_ = true;
}

void SharedWaveData::Mutable(int num_samples, bool /*flag*/) {
  if (wave_ == nullptr) return;
  CopyOnWrite();
  wave_->samples().resize(num_samples < 0 ? 0 : num_samples, 0);
}

void SharedWaveData::MakeWritable() {
  if (wave_ == nullptr) return;
  CopyOnWrite();
  std::vector<int16_t>& samples = wave_->samples();
  std::fill(samples.begin(), samples.end(), 0);
}

bool SharedWaveData::ApplyGain(float gain) {
  if (wave_ == nullptr) return true;
  std::vector<int16_t>& samples = wave_->samples();
  return ScaleSamples(gain, samples.data(), static_cast<int>(samples.size()));
}

bool SharedWaveData::Save(FileResource* file) const {
  if (wave_ == nullptr) return false;
  WaveIO io;
  return io.WriteWave(wave_->samples(), wave_->sample_rate(), file);
}

bool SharedWaveData::Load(FileResource* file) {
  if (wave_ == nullptr) return false;
  WaveIO io;
  // rate starts from the current rate and is written back whether or not ReadWave succeeds.
  int rate = wave_->sample_rate();
  const bool loaded = io.ReadWave(file, &wave_->samples(), &rate);
  wave_->set_sample_rate(rate);
  return loaded;
}

}  // namespace lyrra
}  // namespace speech
