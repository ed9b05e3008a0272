/*
 * Implements the three Syllabifier operations over the sets and cluster checks loaded by
 * Phonotactics. Syllabify and Legalize both walk the phones from right to left, growing the onset
 * on a vowel's left while max_onset and IsLegalCluster allow. Syllabify breaks there with the
 * separator, while Legalize inserts the legalizing vowel where a coda grows illegal. AssignStress
 * takes a 1-based syllable from ChoosePrimarySyllable, tried by spelling accent, then marker
 * phones, then affix rules. It then marks each vowel and falls back to a legalizing-vowel primary
 * when no "1" was placed.
 */
#include "engine/phonology/phonotactics/syllabifier.h"

#include <algorithm>

#include "engine/common/core/log_text.h"
#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"

namespace speech {
namespace lyrra {
namespace {

bool InSet(const Phonotactics::PhoneSet& set, const std::string& text) {
  return set.count(text) > 0;
}

// The first non-empty element of `affixes` (in set order) that is a prefix
// (or suffix) of `phones`; null when none is.
const std::string* FirstAffix(const Phonotactics::PhoneSet& affixes,
                              const std::string& phones, bool prefix) {
  for (const std::string& affix : affixes) {
    // An empty affix would match any text and a longer one cannot match, so both are skipped.
    if (affix.empty() || affix.size() > phones.size()) continue;
    if (prefix ? StartsWith(phones, affix) : EndsWith(phones, affix)) {
      return &affix;
    }
  }
  return nullptr;
}

}  // namespace

bool Syllabifier::Init(const TreeMap* params) {
  separator_ = ".";
  return Load(params);
}

std::vector<std::string> Syllabifier::Syllabify(
    const std::vector<std::string>& phones) const {
  const int n = static_cast<int>(phones.size());
  if (n == 0) return {};
  int vowels = 0;
  int first_vowel = n;
  for (int k = n - 1; k >= 0; --k) {
    if (InSet(nuclei(), phones[k])) {
      ++vowels;
      first_vowel = k;
    }
  }
  // Without a vowel there is nothing to split around, so the phones come back unchanged.
  if (vowels == 0) return phones;

  // Filled from the right; `onset` holds the consonants already given to
  // the syllable on the right of the position.
  std::vector<std::string> result(n + vowels - 1);
  int i = n - 1;
  int j = n + vowels - 2;
  bool seen_vowel = false;
  std::vector<std::string> onset;
  const size_t max_onset = static_cast<size_t>(this->max_onset());
  // i runs through phones and j through result, both right to left; a separator written at
  // result[j] before the current phone lands on its right. Example: in a k s t a, t and then s t
  // stay as the last vowel's onset, but k s t exceeds max_onset, so the break goes right of k,
  // giving a k . s t a.
  while (i >= 0 && j >= 0) {
    const std::string& p = phones[i];
    if (InSet(nuclei(), p)) {
      // Reaching a second vowel while the right vowel's onset is still open means every consonant
      // between them fits that onset, so the break goes right after this vowel.
      if (seen_vowel) {
        result[j--] = separator_;
        onset.clear();
      } else {
        seen_vowel = true;
      }
    } else if (seen_vowel) {
      onset.insert(onset.begin(), p);
      // A word-initial run is never split: without a vowel on the left
      // there is no slot for the separator.
      const bool stays = (onset.size() <= max_onset &&
                          IsLegalCluster(onset, "onset")) ||
                         i < first_vowel;
      if (!stays) {
        // p and the consonants on its left close the preceding syllable.
        result[j--] = separator_;
        onset.clear();
        // Consonants further left join the coda unchecked, and the next vowel adds no separator
        // because this one already divides the syllables.
        seen_vowel = false;
      }
    }
    result[j] = p;
    --i;
    --j;
  }
  return result;
}

std::string Syllabifier::Syllabify(const std::string& phones) const {
  return JoinStrings(Syllabify(SplitString(phones, ' ')));
}

int Syllabifier::ChoosePrimarySyllable(const std::vector<std::string>& tokens,
                                       const std::string& spelling) const {
  // full has one entry per vowel in token order; a token in both vowel sets counts as full.
  const int syllables =
      1 + static_cast<int>(std::count(tokens.begin(), tokens.end(), "."));
  // Whether vowel k (from 0) is full.
  std::vector<bool> full;
  std::vector<std::string> plain;
  for (const std::string& token : tokens) {
    if (InSet(full_vowels(), token)) {
      full.push_back(true);
    } else if (InSet(schwa_vowels(), token)) {
      full.push_back(false);
    }
    if (token != ".") plain.push_back(token);
  }
  // phone_text drops the separators for the affix rules; marked_text keeps them so '.' bytes can
  // be counted as syllable breaks.
  const std::string phone_text = JoinStrings(plain);
  const std::string marked_text = JoinStrings(tokens);
  auto is_full_vowel_letter = [&](char c) {
    return InSet(full_vowels(), std::string(1, c));
  };

  // An accent in the spelling marks the vowel after the vowel letters that
  // precede it.
  for (const std::string& accent : stress_spelling_vowels()) {
    const size_t pos = spelling.find(accent);
    if (pos == std::string::npos) continue;
    if (pos == 0) return 1;
    int letters = 0;
    // letters counts the bytes before the accent that alone form a full vowel. The walk over
    // marked_text spends them, adding one per '.', and one more at the last, so the syllable after
    // that vowel's is chosen. Example: kitAb has one (i), and in "k i . t a b" the i ends the walk
    // with count 2. If the walk runs out, count is the last syllable.
    for (size_t q = 0; q < pos; ++q) letters += is_full_vowel_letter(spelling[q]);
    if (letters == 0 || marked_text.empty()) return 1;
    int count = 1;
    for (char c : marked_text) {
      if (is_full_vowel_letter(c)) {
        if (--letters == 0) {
          ++count;
          break;
        }
      } else if (c == '.') {
        ++count;
      }
    }
    return count;
  }

  // Marker phones: the syllable of the first byte equal to the marker's
  // first byte; later markers in set order win.
  int primary = 0;
  for (const std::string& marker : phonemes_marking_primary()) {
    if (marker.empty() || marked_text.find(marker) == std::string::npos) {
      continue;
    }
    int count = 1;
    // The marker is found as a substring, but its syllable comes from the first byte anywhere in
    // the text equal to its first byte: in t a . ts i the leading t gives syllable 1.
    for (char c : marked_text) {
      if (c == '.') ++count;
      if (c == marker[0]) {
        primary = count;
        break;
      }
    }
  }
  if (primary != 0) return primary;

  // Vowel k is taken as the nucleus of syllable k, so a rule naming a schwa syllable does not
  // fire.
  auto vowel_is_full = [&](int syllable) {
    return syllable >= 1 && syllable <= static_cast<int>(full.size()) &&
           full[syllable - 1];
  };
  struct Rule {
    const PhoneSet& affixes;
    bool prefix;
    int syllable;
    bool applies;
  };
  // Rules are tried in this order. The first wins whose affix matches the blank-joined bytes,
  // whose guard holds and whose syllable's vowel is full. Prefix t therefore also matches text
  // starting with ts. Example: thirdlast with suffix i on k a . t a . k i gives 3 - 2 = 1.
  const Rule rules[] = {
      {primary_in_first_if_startswith(), true, 1, true},
      {primary_in_second_if_startswith(), true, 2, full.size() >= 2},
      {primary_in_thirdlast_if_endswith(), false, syllables - 2, syllables > 2},
      {primary_in_secondlast_if_endswith(), false, syllables - 1,
       syllables != 1},
      {primary_in_last_if_endswith(), false, syllables, true},
  };
  for (const Rule& rule : rules) {
    if (FirstAffix(rule.affixes, phone_text, rule.prefix) != nullptr &&
        rule.applies && vowel_is_full(rule.syllable)) {
      return rule.syllable;
    }
  }
  return 0;
}

std::vector<std::string> Syllabifier::AssignStress(
    const std::vector<std::string>& tokens, const std::string& spelling) const {
  std::vector<std::string> out = tokens;
  // Without "1" in all_stress every full vowel gets "2" and the fallback is skipped.
  const bool has_primary = InSet(all_stress(), "1");
  const std::string reduced_mark =
      reduced_stress().empty() ? "" : *reduced_stress().begin();
  const int syllables =
      1 + static_cast<int>(std::count(tokens.begin(), tokens.end(), "."));
  int primary = ChoosePrimarySyllable(tokens, spelling);
  // A syllable from the accent walk beyond the count is ignored.
  if (primary > syllables) primary = 0;

  auto in_both = [&](const std::string& token) {
    return InSet(schwa_vowels(), token) && InSet(full_vowels(), token);
  };
  int first_vowel = -1;
  bool done = false;
  int syllable = 1;
  // done is set once the primary slot is used, so at most one token gets "1".
  for (size_t i = 0; i < out.size(); ++i) {
    const std::string& token = tokens[i];
    const bool schwa = InSet(schwa_vowels(), token);
    const bool full = InSet(full_vowels(), token);
    if ((schwa || full) && first_vowel < 0) first_vowel = static_cast<int>(i);
    if (token == ".") {
      ++syllable;
    } else if (schwa) {
      // Vowels both full and reduced wait for the second pass.
      if (!full) out[i] += reduced_mark;
    } else if (full) {
      if (primary == 0) {
        out[i] += has_primary && !done ? "1" : "2";
        done = true;
      } else if (syllable == primary && !done) {
        out[i] += "1";
        done = true;
      } else {
        out[i] += "2";
      }
    }
  }
  // Tokens in both vowel sets take "1" only if no vowel has it yet, otherwise the reduced mark.
  for (size_t i = 0; i < out.size(); ++i) {
    if (!in_both(tokens[i])) continue;
    out[i] += has_primary && !done ? "1" : reduced_mark;
    done = true;
  }
  // The first vowel of either kind is replaced, not marked, by the legalizing vowel with "1": k ax
  // . t ax becomes k e1 . t ax0.
  if (has_primary && !done) {
    std::vector<std::string> plain;
    for (const std::string& token : tokens) {
      if (token != ".") plain.push_back(token);
    }
    const std::string phone_text = JoinStrings(plain);
    // The spelling is request text: only the debug line shows it.
    LYRRA_LOG_INFO("No primary stress assigned to: %s, spelling of %d bytes",
                   phone_text.c_str(), static_cast<int>(spelling.size()));
    LYRRA_LOG_DEBUG("No primary stress assigned to: %s, spelling: %s",
                    phone_text.c_str(), LogText(spelling).c_str());
    if (first_vowel < 0) {
      LYRRA_LOG_ERROR("No vowels found for pron: %s in stress asignnent!",
                      phone_text.c_str());
    } else {
      out[first_vowel] = legalizing_vowel() + "1";
    }
  }
  return out;
}

std::string Syllabifier::AssignStress(const std::string& tokens,
                                      const std::string& spelling) const {
  return JoinStrings(AssignStress(SplitString(tokens, ' '), spelling));
}

std::string Syllabifier::AssignStress(const std::string& tokens) const {
  return AssignStress(tokens, "");
}

void Syllabifier::Legalize(std::list<std::string>* phones) const {
  std::vector<std::string> onset, coda;
  bool in_coda = true;
  const size_t max_onset = static_cast<size_t>(this->max_onset());
  const size_t max_coda = static_cast<size_t>(this->max_coda());
  // in_coda starts true because consonants after the last vowel form its coda. A vowel resets both
  // clusters and switches to collecting the onset on its left.
  for (auto it = phones->end(); it != phones->begin();) {
    --it;
    const std::string& p = *it;
    if (InSet(nuclei(), p)) {
      onset.clear();
      coda.clear();
      in_coda = false;
    } else if (!in_coda) {
      onset.insert(onset.begin(), p);
      if (onset.size() > max_onset || !IsLegalCluster(onset, "onset")) {
        // p cannot open the syllable on its right: it ends a coda.
        coda.assign(1, p);
        in_coda = true;
      }
    } else {
      coda.insert(coda.begin(), p);
      if (coda.size() > max_coda || !IsLegalCluster(coda, "coda")) {
        // A vowel after p makes p the onset of a syllable of its own.
        phones->insert(std::next(it), legalizing_vowel());
        onset.assign(1, p);
        coda.clear();
        in_coda = false;
      }
    }
  }
  // A walk ending in coda mode, from a leading run that fails as an onset or from input without
  // vowels, gets a vowel in front: the empty input becomes e.
  if (in_coda) phones->push_front(legalizing_vowel());
}

void Syllabifier::Legalize(std::vector<std::string>* phones) const {
  // The walk inserts while iterating, which a list allows without invalidating its iterator.
  std::list<std::string> list(phones->begin(), phones->end());
  Legalize(&list);
  phones->assign(list.begin(), list.end());
}

std::string Syllabifier::Legalize(const std::string& phones) const {
  std::vector<std::string> list = SplitString(phones, ' ');
  Legalize(&list);
  return JoinStrings(list);
}

}  // namespace lyrra
}  // namespace speech
