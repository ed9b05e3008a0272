// Test helpers: a voice built in code and a parameter-generator set of
// made-up frames, as PDF-to-speech conversion would leave it.

#ifndef ENGINE_HMM_SYNTHESIZER_TEST_UTTERANCE_H_
#define ENGINE_HMM_SYNTHESIZER_TEST_UTTERANCE_H_

#include <cmath>
#include <memory>

#include "engine/hmm/core/delta_window_set.h"
#include "engine/hmm/core/hmm_voice.h"
#include "engine/hmm/synthesizer_common/parameter_generator_set.h"

namespace speech {
namespace lyrra {
namespace testing_utterance {

// Three windows per stream, 25 static mel-cepstra.
class Voice : public hmm::HmmVoice {
 public:
  // statics_ feeds only GetSpectralOrder: three windows times the static count, less one. For
  // example, 25 statics give 74, which StaticSpectralOrder turns back into 75 / 3 - 1 = 24.
  Voice(int voice_type, int rate, int frame_period, int statics = 25)
      : statics_(statics) {
    set_voice_type(voice_type);
    set_sample_rate(rate);
    set_frame_period(frame_period);
    set_frequency_warping(0.42f);
    // One window set is shared by all three streams through the shared_ptr.
    std::shared_ptr<hmm::DeltaWindowSet> windows(hmm::DeltaWindowSet::Create(
        "1 1 \n3 -0.5 0 0.5 \n3 1 -2 1 \n"));
    (*mutable_window_sets())[hmm::kMcp] = windows;
    (*mutable_window_sets())[hmm::kLf0] = windows;
    (*mutable_window_sets())[hmm::kMe] = windows;
  }
  // Loading, saving and conversion always fail, because this voice exists only as built in the
  // constructor.
  bool Load(FileResource*, ProjectFile*) override { return false; }
  bool Save(FileResource*) const override { return false; }
  bool ConvertFrom(const HmmVoice&) override { return false; }
  int GetSpectralOrder() const override { return 3 * statics_ - 1; }

 private:
  int statics_;
};

// `frames` frames: a gently moving vowel-like mel-cepstrum, F0 120 Hz with
// every fifth frame unvoiced, band aperiodicities of -10 dB.
inline void MakeSet(int frames, int frame_period, int bands,
                    int excitation_type, ParameterGeneratorSet* set,
                    int statics = 25) {
  // The set is released from its unique_ptr, so it is never freed and stays valid for every set
  // made here; the workspaces keep only the raw pointer.
  static const hmm::DeltaWindowSet* windows =
      hmm::DeltaWindowSet::Create("1 1 \n3 -0.5 0 0.5 \n3 1 -2 1 \n")
          .release();
  // Each stream holds three values per static dimension, one per window. The log-F0 stream has a
  // single static.
  auto stream = [&](hmm::MlpgWorkspace* ws, int m) {
    ws->frames = frames;
    ws->static_dimension = m;
    ws->values_per_frame = 3 * m;
    ws->windows = windows;
  };
  stream(&set->mcep, statics);
  stream(&set->lf0, 1);
  stream(&set->ap, bands);
  set->AllocateWorkspace(frame_period, true, excitation_type, nullptr,
                         nullptr, nullptr, false);
  set->voicing.Resize(frames, false);
  set->silence.Resize(frames, false);
  set->f0.assign(frames, 0.0f);
  for (int t = 0; t < frames; ++t) {
    // Rows are output_stride apart; only the first `statics` values of each row are written.
    float* row = set->mcep.output + t * set->mcep.output_stride;
    row[0] = 4.0f + 0.5f * std::sin(t * 0.1f);
    for (int i = 1; i < statics; ++i) {
      row[i] = 0.6f * std::cos(0.7f * i + t * 0.05f) / i;
    }
    // Aperiodicities are written only when that output was allocated. Band b gets -10 - 5b, so
    // band 2 gets -20.
    if (set->ap.output != nullptr) {
      float* ap = set->ap.output + t * set->ap.output_stride;
      for (int b = 0; b < bands; ++b) ap[b] = -10.0f - 5 * b;
    }
    // Frames 4, 9, 14 and so on stay unvoiced with F0 0. The others get 120 Hz plus or minus up to
    // 10 Hz.
    if (t % 5 != 4) {
      set->voicing.Set(t);
      set->f0[t] = 120.0f + 10 * std::sin(t * 0.2f);
    }
  }
}

}  // namespace testing_utterance
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_TEST_UTTERANCE_H_
