// Synthetic recordings for unit-selection test voices: the HMM test voice's
// phones (sil a i u s p t) plus m and l, in the lexicon's words and a few
// nonsense words, each between silences and recorded twice, so that every
// diphone that occurs comes in two recordings or more. Everything is
// deterministic.
//
// Voiced phones are pulses gliding between 110 and 150 Hz through formant
// resonators, s is noise, p and t a closure and a burst. Pitch marks sit
// exactly at the pulses and every 10 ms elsewhere; the first is at least a
// period in and none is within 5 samples of the end.

#ifndef TOOLS_US_TEST_VOICE_RECORDINGS_H_
#define TOOLS_US_TEST_VOICE_RECORDINGS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace speech {
namespace lyrra {
namespace us_test_voice {

struct PhoneLabel {
  std::string phone;
  int end;  // one past the phone's last sample
};

struct Recording {
  std::string name;  // the word and the take, as "sip_2"
  int sample_rate;
  std::vector<int16_t> samples;
  std::vector<int32_t> pitch_marks;  // sample positions, ascending
  std::vector<uint8_t> voicing;      // 1 for a voiced pitch mark, else 0
  std::vector<PhoneLabel> labels;
};

// The words and their phones, silences not included.
struct Word {
  std::string name;
  std::vector<std::string> phones;
};
const std::vector<Word>& Words();

// Two takes of every word at `sample_rate` Hz: the first glides up, the
// second down and a little slower.
std::vector<Recording> MakeRecordings(int sample_rate);

}  // namespace us_test_voice
}  // namespace lyrra
}  // namespace speech

#endif  // TOOLS_US_TEST_VOICE_RECORDINGS_H_
