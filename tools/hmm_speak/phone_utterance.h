// An utterance built in code from a list of phones, shaped as the front
// end shapes one: a phoneme item per phone with one segment (specification
// item) below it carrying the phone's "name" and a full-context
// "hmm_label" of its neighbours ("sil" past the ends).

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

// "sil", then `count` - 2 phones cycling through the test voices' "s a i s
// u", then "sil".
std::vector<std::string> CyclingPhones(int count);

}  // namespace hmm_speak
}  // namespace lyrra
}  // namespace speech

#endif  // TOOLS_HMM_SPEAK_PHONE_UTTERANCE_H_
