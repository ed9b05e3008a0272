// The spoken vowels of the synthetic test voice keep the formants the voice
// was built from: the average spectrum of a vowel's frames peaks near them.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/hmm/synthesizer/hmm_synthesizer.h"
#include "engine/hmm/synthesizer/testing/test_voices.h"
#include "engine/ling_arch/track.h"
#include "engine/synthesizer/synthesis_output.h"
#include "gtest/gtest.h"
#include "tools/hmm_test_voice/flexible_voice.h"
#include "tools/hmm_test_voice/synthetic_parameters.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

using testing_voices::SegmentedOutput;

constexpr int kRate = 16000;
constexpr int kPeriod = 80;
constexpr int kWindow = 512;
constexpr double kStepHz = 5;

// Power at `hz` of every Hann-windowed frame of `samples` (hop a quarter
// window), averaged.
double AveragePower(const std::vector<int16_t>& samples, double hz) {
  double total = 0;
  int frames = 0;
  for (size_t start = 0; start + kWindow <= samples.size();
       start += kWindow / 4, ++frames) {
    double re = 0, im = 0;
    for (int n = 0; n < kWindow; ++n) {
      const double w = 0.5 - 0.5 * std::cos(2 * M_PI * n / (kWindow - 1));
      const double phase = 2 * M_PI * hz * n / kRate;
      re += w * samples[start + n] * std::cos(phase);
      im -= w * samples[start + n] * std::sin(phase);
    }
    total += re * re + im * im;
  }
  return total / frames;
}

TEST(VowelSpectrumTest, AverageSpectrumPeaksNearTheFirstTwoFormants) {
  TreeMap params;
  params.SetString("unit_type", "phone");
  params.AddFeats("hmms")->SetString("excitation_type", "ap_embedded");
  params.AddFeats("hmms")->Set("use_gv", Val::NewBool(true));
  MemoryFileResource file(
      hmm_test_voice::FlexibleVoice(hmm_test_voice::VoiceOptions()).Render());
  HmmSynthesizer synthesizer;
  synthesizer.set_params(&params);
  ASSERT_TRUE(synthesizer.LoadVoice(&file));

  const struct {
    const char* phone;
    hmm_test_voice::Sound sound;
  } kVowels[] = {{"a", hmm_test_voice::Sound::kA},
                 {"i", hmm_test_voice::Sound::kI},
                 {"u", hmm_test_voice::Sound::kU}};
  for (const auto& vowel : kVowels) {
    SCOPED_TRACE(vowel.phone);
    // Three of the same vowel: the middle one is steady.
    std::unique_ptr<SynthesisOutput> output =
        SegmentedOutput({"sil", vowel.phone, vowel.phone, vowel.phone, "sil"});
    ASSERT_TRUE(synthesizer.GenerateWaveform(output.get()));
    std::vector<int> frames;
    for (const LinguisticItem* item =
             output->utterance->specification_stream()->head();
         item != nullptr; item = item->next()) {
      const float seconds =
          item->features().Get("uf")->GetFeats()->Get("duration")->GetFloat();
      frames.push_back(
          static_cast<int>(std::lround(seconds * kRate / kPeriod)));
    }
    ASSERT_EQ(frames.size(), 5u);
    const std::vector<int16_t>& wave = output->wave->wave()->samples();
    const size_t first = (frames[0] + frames[1]) * kPeriod;
    const size_t last = first + frames[2] * kPeriod;
    ASSERT_LE(last, wave.size());
    const std::vector<int16_t> middle(wave.begin() + first,
                                      wave.begin() + last);

    // The vowel's F0 and the spectrum's level at each harmonic.
    const Track& track = *output->parameter_track;
    double f0 = 0;
    for (int t = frames[0] + frames[1]; t < frames[0] + frames[1] + frames[2];
         ++t) {
      ASSERT_TRUE(track.voiced(t));
      f0 += track.value(t, 0) / frames[2];
    }
    ASSERT_GT(f0, 80);
    std::vector<double> harmonic_hz, harmonic_db;
    for (double h = f0; h < 3500; h += f0) {
      double best_hz = h, best = -1;
      for (double x = h - f0 / 4; x <= h + f0 / 4; x += kStepHz) {
        const double power = AveragePower(middle, x);
        if (power > best) best_hz = x, best = power;
      }
      harmonic_hz.push_back(best_hz);
      harmonic_db.push_back(10 * std::log10(best + 1e-9));
    }

    const std::vector<hmm_test_voice::Formant> formants =
        hmm_test_voice::FormantsOf(vowel.sound);
    ASSERT_GE(formants.size(), 3u);
    for (int f = 0; f < 2; ++f) {
      // The strongest harmonic between half the first formant (or midway
      // from the one below) and midway to the next formant, refined by a
      // parabola through it and its neighbours, lies within 20% of the
      // formant.
      const double hz = formants[f].frequency;
      const double from =
          f == 0 ? 0.5 * hz : (formants[f - 1].frequency + hz) / 2;
      const double to = (hz + formants[f + 1].frequency) / 2;
      size_t k = 0;
      bool found = false;
      for (size_t j = 1; j + 1 < harmonic_hz.size(); ++j) {
        if (harmonic_hz[j] < from || harmonic_hz[j] > to) continue;
        if (!found || harmonic_db[j] > harmonic_db[k]) k = j, found = true;
      }
      ASSERT_TRUE(found) << hz;
      const double x0 = harmonic_hz[k - 1], x1 = harmonic_hz[k],
                   x2 = harmonic_hz[k + 1];
      const double y0 = harmonic_db[k - 1], y1 = harmonic_db[k],
                   y2 = harmonic_db[k + 1];
      // Vertex of the parabola through the three points.
      const double numerator = (x1 - x0) * (x1 - x0) * (y1 - y2) -
                               (x1 - x2) * (x1 - x2) * (y1 - y0);
      const double denominator =
          (x1 - x0) * (y1 - y2) - (x1 - x2) * (y1 - y0);
      const double peak =
          denominator == 0 ? x1 : x1 - 0.5 * numerator / denominator;
      EXPECT_NEAR(peak, hz, 0.2 * hz) << x1;
    }
  }
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
