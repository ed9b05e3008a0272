// The English telephone handler: digit by digit or in groups.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/text_normalizer/verbalize/number_digits.h"
#include "engine/text_normalizer/verbalize/parse_readings.h"
#include "engine/text_normalizer/verbalize/verbalize_en.h"

namespace speech {
namespace lyrra {

namespace {

// The group maps of "part" in reading order; false, logged, when a group
// is missing or lacks its "zeros" or "number".
bool ReadGroups(const LinguisticItem* token,
                std::vector<std::pair<int64_t, int64_t>>* groups) {
  // Group keys must run "0", "1", ... with no gap, because the loop looks up each index below the
  // map's size. A map holding only "1" therefore fails at group 0. Groups already read stay in
  // *groups on failure, and the caller then drops them.
  const Val* parts = ParseField(token, "part", Val::FEATS);
  if (parts == nullptr) return false;
  const TreeMap& map = *parts->GetFeats();
  for (size_t i = 0; i < map.features().size(); ++i) {
    auto it = map.features().find(std::to_string(i));
    if (it == map.features().end() || it->second->type() != Val::FEATS) {
      LYRRA_LOG_ERROR("Telephone number has no group %d", static_cast<int>(i));
      return false;
    }
    int64_t zeros = 0, number = 0;
    // Both fields are required in every group; if either is missing the read ends with false and
    // the token speaks nothing.
    if (!NestedParseInt(*it->second->GetFeats(), "zeros", &zeros) ||
        !NestedParseInt(*it->second->GetFeats(), "number", &number)) {
      return false;
    }
    groups->emplace_back(zeros, number);
  }
  return true;
}

}  // namespace

void VerbalizeEn::VerbalizeTelephone(LinguisticUtterance* utterance,
                                     LinguisticItem* token) {
  std::string style;
  // An absent, empty or "s2" style reads in groups and "s1" reads digit by digit; any other style
  // is logged and the token speaks nothing.
  if (!OptionalParseString(token, "style", &style) || style.empty() ||
      style == "s2") {
    TelephoneGrouped(utterance, token);
  } else if (style == "s1") {
    TelephoneDigits(utterance, token);
  } else {
    LYRRA_LOG_ERROR("Text norm Telephone No. style name error");
  }
}

void VerbalizeEn::TelephoneDigits(LinguisticUtterance* utterance,
                                  LinguisticItem* token) {
  SpeakTelephone(utterance, token, false);
}

void VerbalizeEn::TelephoneGrouped(LinguisticUtterance* utterance,
                                   LinguisticItem* token) {
  SpeakTelephone(utterance, token, true);
}

// Speaks, in order, the exit code or "plus", then the country code, then each group, with "sil"
// between pieces. For example, style s1, country code 44 and one group of zeros 2 and number 7
// give "plus four four sil o_letter o_letter seven".
void VerbalizeEn::SpeakTelephone(LinguisticUtterance* utterance,
                                 LinguisticItem* token, bool grouped) {
  std::vector<std::pair<int64_t, int64_t>> groups;
  if (!ReadGroups(token, &groups)) return;
  int64_t country_code = 0;
  const bool has_country =
      OptionalParseInt(token, "country_code", &country_code);
  if (has_country) {
    std::string exit_code;
    // An exit code other than "+" is read from its own text, so "00" grouped becomes "double
    // o_letter". An absent exit code, or "+", is read as "plus".
    if (OptionalParseString(token, "exit_code", &exit_code) &&
        exit_code != "+") {
      AppendWords(utterance, token,
                  grouped ? GroupedDigitWords(exit_code, false)
                          : DigitWords(exit_code, false));
    } else {
      AppendWords(utterance, token, "plus");
    }
    AppendWords(utterance, token,
                grouped ? GroupedDigitWords(MagnitudeText(country_code), false)
                        : IntegerDigitWords(country_code, false));
  }
  for (size_t i = 0; i < groups.size(); ++i) {
    // A pause comes before every group but the first, and before the first too when a country code
    // was spoken.
    if (i > 0 || has_country) AppendWords(utterance, token, "sil");
    // A page-made zero count is bounded by the digits a group can have.
    const int64_t zeros =
        std::min<int64_t>(std::max<int64_t>(groups[i].first, 0), 64);
    // The number is an integer and so has lost its leading zeros; "zeros" puts them back. In
    // grouped reading they join the digit text, so a zero run can become "double o_letter". For
    // example, zeros 1 and number 123 read "o_letter one two three".
    if (grouped) {
      AppendWords(utterance, token,
                  GroupedDigitWords(
                      std::string(zeros, '0') + MagnitudeText(groups[i].second),
                      false));
    } else {
      std::string words;
      // Digit by digit, each leading zero is spoken as "o_letter" on its own, before the number's
      // digits.
      for (int64_t z = 0; z < zeros; ++z) words += "o_letter ";
      AppendWords(utterance, token,
                  words + IntegerDigitWords(groups[i].second, false));
    }
  }
}

}  // namespace lyrra
}  // namespace speech
