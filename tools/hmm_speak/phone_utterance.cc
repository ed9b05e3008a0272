/*
 * Builds linguistic utterances in code so that the HMM synthesizer can speak without a front end.
 * PhoneUtterance and LabelUtterance both go through AddSegment, which appends one phoneme item and
 * one specification item and links them, so the i-th phoneme's first daughter is the i-th segment.
 * LabelLines turns a label file's text into the list LabelUtterance takes. CyclingPhones makes
 * phone lists of a given length for PhoneUtterance.
 */
#include "tools/hmm_speak/phone_utterance.h"

namespace speech {
namespace lyrra {
namespace hmm_speak {

namespace {

// Appends to both streams together, which keeps them the same length and pairs each phoneme with
// its segment.
void AddSegment(const std::string& name, const std::string& label,
                LinguisticUtterance* utterance) {
  LinguisticItem* phoneme = utterance->phoneme_stream()->AppendNew();
  phoneme->features().SetString("name", name);
  LinguisticItem* segment = utterance->specification_stream()->AppendNew();
  segment->features().SetString("name", name);
  segment->features().SetString("hmm_label", label);
  phoneme->SetFirstDaughter(segment);
}

// Non-empty and digits only, so signs and decimal points do not count as times.
bool IsTime(const std::string& word) {
  return !word.empty() &&
         word.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

std::unique_ptr<LinguisticUtterance> PhoneUtterance(
    const std::vector<std::string>& phones) {
  auto utterance = std::make_unique<LinguisticUtterance>();
  for (size_t i = 0; i < phones.size(); ++i) {
    // Out-of-range neighbours become "sil": for {"sil", "a", "sil"}, i = 1 gives
    // "^sil-a+sil=/N:a:" and i = 0 gives "^sil-sil+a=/N:sil:".
    const std::string& left = i > 0 ? phones[i - 1] : "sil";
    const std::string& right = i + 1 < phones.size() ? phones[i + 1] : "sil";
    AddSegment(phones[i],
               "^" + left + "-" + phones[i] + "+" + right + "=/N:" +
                   phones[i] + ":",
               utterance.get());
  }
  return utterance;
}

std::unique_ptr<LinguisticUtterance> LabelUtterance(
    const std::vector<std::string>& labels) {
  auto utterance = std::make_unique<LinguisticUtterance>();
  for (const std::string& label : labels) {
    const size_t minus = label.find('-');
    // Searching from minus means that a missing '-' also yields npos here; "x^pau-dh+ax=k@1_2"
    // gives "dh".
    const size_t plus = label.find('+', minus);
    const std::string name = minus == std::string::npos ||
                                     plus == std::string::npos
                                 ? label
                                 : label.substr(minus + 1, plus - minus - 1);
    AddSegment(name, label, utterance.get());
  }
  return utterance;
}

// Splits on '\n' and drops one trailing '\r'; a last line without a newline is still taken. "0
// 50000 x^x-pau+dh" loses its times, but "12 label with blanks" stays whole because "label" is not
// a time.
std::vector<std::string> LabelLines(const std::string& text) {
  std::vector<std::string> labels;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // "START END LABEL": the times go.
    const size_t first = line.find(' ');
    const size_t second =
        first == std::string::npos ? first : line.find(' ', first + 1);
    if (second != std::string::npos && IsTime(line.substr(0, first)) &&
        IsTime(line.substr(first + 1, second - first - 1))) {
      line = line.substr(second + 1);
    }
    // Lines that are empty or only spaces and tabs are skipped.
    if (line.find_first_not_of(" \t") != std::string::npos) {
      labels.push_back(line);
    }
  }
  return labels;
}

// A count of 1 gives {"sil"} and 2 gives {"sil", "sil"}; the cycle starts at index 1, so 7 gives
// sil a i s u s sil.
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
