/*
 * Synthesises two takes of each word in a fixed list, each as silence, the word's phones and
 * silence. The samples are laid out with phone labels first, then pitch marks are placed along a
 * gliding F0. Pulses at the voiced marks pass through three formant resonators, noise is added for
 * s and for the end of p and t, and the result is scaled to a fixed peak. The noise comes from a
 * seeded congruential generator, so a given word, take and rate give the same samples every time.
 */
#include "tools/us_test_voice/recordings.h"

#include <algorithm>
#include <cmath>

#include "tools/hmm_test_voice/synthetic_parameters.h"

namespace speech {
namespace lyrra {
namespace us_test_voice {
namespace {

using hmm_test_voice::Formant;
using hmm_test_voice::FormantsOf;
using hmm_test_voice::Sound;

constexpr double kLowF0 = 110;
constexpr double kHighF0 = 150;
constexpr double kUnvoicedMarkSeconds = 0.010;
constexpr int kEndMargin = 5;
constexpr double kPeak = 8000;  // inside mu-law's 14-bit range

bool IsVoiced(const std::string& phone) {
  return phone == "a" || phone == "i" || phone == "u" || phone == "m" ||
         phone == "l";
}

// Formant frequencies in Hz; the vowels' are the HMM test voice's.
std::vector<double> FormantFrequencies(const std::string& phone) {
  std::vector<Formant> formants;
  if (phone == "a") formants = FormantsOf(Sound::kA);
  if (phone == "i") formants = FormantsOf(Sound::kI);
  if (phone == "u") formants = FormantsOf(Sound::kU);
  if (phone == "m") return {250, 1100, 2300};
  if (phone == "l") return {360, 1300, 2700};
  std::vector<double> frequencies;
  for (const Formant& formant : formants) {
    frequencies.push_back(formant.frequency);
  }
  return frequencies;
}

double DurationSeconds(const std::string& phone) {
  if (phone == "sil") return 0.100;
  if (phone == "m" || phone == "l") return 0.080;
  if (phone == "s") return 0.100;
  if (phone == "p" || phone == "t") return 0.065;
  return 0.120;
}

// Second-order resonator with unit gain at 0 Hz.
class Resonator {
 public:
  void Tune(double frequency, double bandwidth, int rate) {
    // The pole radius r comes from the bandwidth and the pole angle from the frequency. The gain 1
    // - a1 - a2 makes the steady response to a constant input equal to that input, since y = y1 =
    // y2 there.
    const double r = std::exp(-M_PI * bandwidth / rate);
    a1_ = 2 * r * std::cos(2 * M_PI * frequency / rate);
    a2_ = -r * r;
    gain_ = 1 - a1_ - a2_;
  }
  double Filter(double x) {
    const double y = gain_ * x + a1_ * y1_ + a2_ * y2_;
    y2_ = y1_;
    y1_ = y;
    return y;
  }

 private:
  // The two past outputs persist across Tune calls, so retuning at a phone boundary keeps the
  // earlier ringing.
  double a1_ = 0, a2_ = 0, gain_ = 1, y1_ = 0, y2_ = 0;
};

// Uniform noise in -1 .. 1 from a fixed linear congruential sequence.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed) {}
  double Next() {
    // Unsigned arithmetic wraps modulo 2^32, and the top 24 bits divided by 2^23 span 0 to just
    // under 2, which is then shifted down by 1.
    state_ = state_ * 1664525u + 1013904223u;
    return (state_ >> 8) / double(1 << 23) - 1;
  }

 private:
  uint32_t state_;
};

Recording MakeRecording(const Word& word, int take, int rate) {
  Recording recording;
  recording.name = word.name + "_" + std::to_string(take);
  recording.sample_rate = rate;
  // The second take is 10 % slower.
  const double stretch = take == 1 ? 1.0 : 1.1;
  std::vector<std::string> phones = {"sil"};
  phones.insert(phones.end(), word.phones.begin(), word.phones.end());
  phones.push_back("sil");
  std::vector<int> phone_of_sample;
  for (size_t p = 0; p < phones.size(); ++p) {
    const int length = static_cast<int>(
        std::lround(DurationSeconds(phones[p]) * stretch * rate));
    phone_of_sample.insert(phone_of_sample.end(), length, static_cast<int>(p));
    recording.labels.push_back({phones[p], int(phone_of_sample.size())});
  }
  const int n = phone_of_sample.size();
  // F0 moves linearly over the whole recording, from 110 to 150 Hz in take 1 and from 150 to 110
  // Hz otherwise.
  auto f0_at = [&](int t) {
    const double x = double(t) / n;
    return take == 1 ? kLowF0 + (kHighF0 - kLowF0) * x
                     : kHighF0 - (kHighF0 - kLowF0) * x;
  };

  // Marks and pulses.
  std::vector<double> excitation(n, 0.0);
  // The first mark lies one period of the lowest F0 in, which is ceil(16000 / 110) = 146 samples
  // at 16 kHz.
  int mark = static_cast<int>(std::ceil(rate / kLowF0));
  while (mark < n - kEndMargin) {
    const bool voiced = IsVoiced(phones[phone_of_sample[mark]]);
    recording.pitch_marks.push_back(mark);
    recording.voicing.push_back(voiced ? 1 : 0);
    if (voiced) excitation[mark] = 1.0;
    // Voiced marks step by the local period, about lround(16000 / 130) = 123 samples mid-glide,
    // while unvoiced marks step by 10 ms.
    mark += voiced ? static_cast<int>(std::lround(rate / f0_at(mark)))
                   : static_cast<int>(std::lround(kUnvoicedMarkSeconds * rate));
  }

  // The pulses through the phone's resonators, plus the noise of s and the
  // bursts of p and t.
  Resonator resonators[3];
  const double bandwidths[3] = {80, 100, 120};
  // The seed depends only on the rate, the take and the length, so a recording's noise can be
  // reproduced.
  Noise noise(static_cast<uint32_t>(rate + 7919 * take + 31 * n));
  std::vector<double> signal(n, 0.0);
  int tuned = -1;
  for (int t = 0; t < n; ++t) {
    const int p = phone_of_sample[t];
    const std::string& phone = phones[p];
    // Resonators are retuned only on entering a voiced phone, and unvoiced phones filter through
    // the last voiced settings. Before the first voiced phone, a1 = a2 = 0 and the gain is 1, so
    // the signal passes unchanged.
    if (IsVoiced(phone) && p != tuned) {
      const std::vector<double> frequencies = FormantFrequencies(phone);
      for (int k = 0; k < 3; ++k) {
        // Three frequencies are read here, so every voiced phone's list must hold at least three.
        resonators[k].Tune(frequencies[k], bandwidths[k], rate);
      }
      tuned = p;
    }
    double value = excitation[t];
    for (Resonator& resonator : resonators) value = resonator.Filter(value);
    const int phone_end = recording.labels[p].end;
    if (phone == "s") {
      value += 0.3 * noise.Next();
    } else if ((phone == "p" || phone == "t") &&
               phone_end - t <= int(0.015 * stretch * rate)) {
      value += 0.6 * noise.Next();
    }
    signal[t] = value;
  }
  // The tiny starting peak avoids a division by zero when the signal is all zeros.
  double peak = 1e-9;
  for (double value : signal) peak = std::max(peak, std::abs(value));
  recording.samples.resize(n);
  for (int t = 0; t < n; ++t) {
    recording.samples[t] =
        static_cast<int16_t>(std::lround(signal[t] * kPeak / peak));
  }
  return recording;
}

}  // namespace

const std::vector<Word>& Words() {
  static const std::vector<Word>* const kWords = new std::vector<Word>{
      {"sass", {"s", "a", "s"}},
      {"pita", {"p", "i", "t", "a"}},
      {"tutu", {"t", "u", "t", "u"}},
      {"sit", {"s", "i", "t"}},
      {"at", {"a", "t"}},
      {"a", {"a"}},
      {"spa", {"s", "p", "a"}},
      {"sip", {"s", "i", "p"}},
      {"tea", {"t", "i"}},
      {"eat", {"i", "t"}},
      {"mala", {"m", "a", "l", "a"}},
      {"limu", {"l", "i", "m", "u"}},
      {"ulam", {"u", "l", "a", "m"}},
  };
  return *kWords;
}

std::vector<Recording> MakeRecordings(int sample_rate) {
  std::vector<Recording> recordings;
  for (const Word& word : Words()) {
    for (int take = 1; take <= 2; ++take) {
      recordings.push_back(MakeRecording(word, take, sample_rate));
    }
  }
  return recordings;
}

}  // namespace us_test_voice
}  // namespace lyrra
}  // namespace speech
