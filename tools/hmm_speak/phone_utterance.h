// An utterance built in code from a list of phones or from full-context
// labels, shaped as the front end shapes one: a phoneme item per phone
// with one segment (specification item) below it carrying the phone's
// "name" and a full-context "hmm_label" (for phones, of its neighbours,
// "sil" past the ends).

#ifndef TOOLS_HMM_SPEAK_PHONE_UTTERANCE_H_
#define TOOLS_HMM_SPEAK_PHONE_UTTERANCE_H_

#include <memory>
#include <string>
#include <vector>

#include "engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace lyrra {
namespace hmm_speak {

std::unique_ptr<LinguisticUtterance> PhoneUtterance(
    const std::vector<std::string>& phones);

// The same shape from full-context labels, one segment per label with
// the label as its "hmm_label" and the centre phone (between '-' and '+')
// as its "name".
std::unique_ptr<LinguisticUtterance> LabelUtterance(
    const std::vector<std::string>& labels);

// The labels of a label file's text: a line each, blank lines skipped and
// a leading "START END " time pair dropped.
std::vector<std::string> LabelLines(const std::string& text);

// "sil", then `count` - 2 phones cycling through the test voices' "s a i s
// u", then "sil".
std::vector<std::string> CyclingPhones(int count);

}  // namespace hmm_speak
}  // namespace lyrra
}  // namespace speech

#endif  // TOOLS_HMM_SPEAK_PHONE_UTTERANCE_H_
