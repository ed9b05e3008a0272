// Test helpers of the HMM synthesizer's tests: a voice the test-voice
// tool renders, loaded as the engine loads it, and labelled segments.

#ifndef ENGINE_HMM_SYNTHESIZER_TESTING_TEST_VOICES_H_
#define ENGINE_HMM_SYNTHESIZER_TESTING_TEST_VOICES_H_

#include <memory>
#include <string>
#include <vector>

#include "engine/hmm/synthesizer/specialized_hmm_voice.h"
#include "engine/ling_arch/linguistic_utterance.h"
#include "engine/synthesizer/synthesis_output.h"
#include "tools/hmm_test_voice/base_voice_file.h"

namespace speech {
namespace lyrra {
namespace testing_voices {

// The rendered voice file after its header, or null when either does not
// load.
std::unique_ptr<hmm::StandardHmmVoice> LoadStandardVoice(
    const hmm_test_voice::BaseVoiceFile& file);

// A phoneme item per phone with the label "x^L-P+R=x" ("x" beyond the
// ends), so that each segment's centre phone is P.
void AddSegments(const std::vector<std::string>& phones,
                 LinguisticUtterance* utterance);

// The front end's shape: a phoneme per phone with one specification item,
// the segment, below it, labelled "^L-P+R=/N:P:" ("sil" beyond the ends).
std::unique_ptr<SynthesisOutput> SegmentedOutput(
    const std::vector<std::string>& phones);

}  // namespace testing_voices
}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_HMM_SYNTHESIZER_TESTING_TEST_VOICES_H_
