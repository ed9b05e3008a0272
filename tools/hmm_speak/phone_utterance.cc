#include "tools/hmm_speak/phone_utterance.h"

namespace speech {
namespace lyrra {
namespace hmm_speak {

std::unique_ptr<LinguisticUtterance> PhoneUtterance(
    const std::vector<std::string>& phones) {
  auto utterance = std::make_unique<LinguisticUtterance>();
  for (size_t i = 0; i < phones.size(); ++i) {
    const std::string& left = i > 0 ? phones[i - 1] : "sil";
    const std::string& right = i + 1 < phones.size() ? phones[i + 1] : "sil";
    LinguisticItem* phoneme = utterance->phoneme_stream()->AppendNew();
    phoneme->features().SetString("name", phones[i]);
    LinguisticItem* segment = utterance->specification_stream()->AppendNew();
    segment->features().SetString("name", phones[i]);
    segment->features().SetString(
        "hmm_label",
        "^" + left + "-" + phones[i] + "+" + right + "=/N:" + phones[i] + ":");
    phoneme->SetFirstDaughter(segment);
  }
  return utterance;
}

std::vector<std::string> CyclingPhones(int count) {
  static const char* const kCycle[] = {"s", "a", "i", "s", "u"};
  std::vector<std::string> phones;
  if (count <= 0) return phones;
  phones.push_back("sil");
  for (int i = 1; i + 1 < count; ++i) phones.push_back(kCycle[i % 5]);
  if (count > 1) phones.push_back("sil");
  return phones;
}

}  // namespace hmm_speak
}  // namespace lyrra
}  // namespace speech
