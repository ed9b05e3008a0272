/*
 * Builds the syllable and phoneme layers under word items, and copies word features onto the
 * specification items beneath them. BuildWord gets the word's tokens from Pronunciation. These
 * come from the word's own "pron" text or from a lexicon entry for its id and variant. BuildWord
 * opens a new syllable at each "." token and passes every other token through StripStress, which
 * writes the syllable's "stress" and returns the bare phone name. CopyWordFeaturesToSpecifications
 * walks word, syllable, phoneme and specification daughters, so all four layers need to be linked
 * first. Params, lexicons and attributes are borrowed pointers, and attributes need to be set
 * before StripStress runs.
 */
#include "engine/ling_arch/linguistic_builder.h"

#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/ling_arch/item_features.h"

namespace speech {
namespace lyrra {

// StripStress reaches the stress map through here, so a builder without attributes ends in a fatal
// log instead of a null dereference.
const LinguisticAttributes& LinguisticBuilder::attributes() const {
  if (attributes_ == nullptr) LYRRA_LOG_FATAL("Linguistic attributes are NULL");
  return *attributes_;
}

std::string LinguisticBuilder::StripStress(const std::string& phone,
                                           TreeMap* syllable) const {
  // Silence is matched whole and never searched for markers, so its syllable's stress is "sil".
  if (phone == "sil") {
    syllable->SetString("stress", "sil");
    return "sil";
  }
  std::string result = phone;
  const BidirectionalMap<short>& stresses = attributes().stress_mapping();
  // Every map entry is tried in code order, and each later match overwrites both the stress and
  // the result. The result is always cut from the original phone, not from the previous cut. With
  // the test map, "i12" ends as "i1" with stress "2".
  for (short code = 0; code < stresses.Size(); ++code) {
    const std::string& stress = stresses.GetEntry(code);
    const size_t at = phone.find(stress);
    // Empty entries are skipped because find of an empty string matches at 0 and would cut the
    // whole phone.
    if (stress.empty() || at == std::string::npos) continue;
    syllable->SetString("stress", stress);
    // Everything from the marker on is dropped, so "a1" gives "a".
    result = phone.substr(0, at);
  }
  return result;
}

bool LinguisticBuilder::Pronunciation(const LinguisticUtterance& utterance,
                                      const LinguisticItem* word,
                                      std::vector<std::string>* tokens) const {
  const std::string word_id = RequiredText(word, "name");
  std::string key;
  std::string pron;
  // A word's own "pron" wins over any lexicon, and its text is split on blanks.
  if (GetText(word, "pron", &pron)) {
    *tokens = SplitString(pron, ' ');
  } else if (!utterance.features().Contains("tirwen_prons")) {
    std::string variant;
    if (!GetText(word, "variant", &variant)) {
      LYRRA_LOG_ERROR("Wordid \"%s\" does not have a variant set!",
                      word_id.c_str());
      return false;
    }
    if (lexicon_ == nullptr || params_ == nullptr) {
      LYRRA_LOG_ERROR("No lexicon to look up wordid \"%s\"", word_id.c_str());
      return false;
    }
    // For a combined lexicon the key gets the language and a dot in front, unless that prefix
    // already occurs anywhere in the variant: "1" becomes "en-US.1", while "en-US.0" stays as it
    // is.
    if (lexicon_->type() == kLexiconTypeCombined) {
      const std::string prefix = TextOf(*params_->Get("language")) + ".";
      if (variant.find(prefix) == std::string::npos) key = prefix;
    }
    key += variant;
    // The user lexicon takes every lookup for a word id it holds, even when it lacks this variant,
    // and the main lexicon is then not asked.
    const Lexicon* source =
        user_lexicon_ != nullptr && user_lexicon_->ContainsWordId(word_id)
            ? user_lexicon_
            : lexicon_;
    *tokens = SplitString(source->GetPronunciationById(word_id, key), ' ');
  }
  // All routes end here, so an empty token list from either "pron" or a lookup is a failure.
  if (tokens->empty()) {
    LYRRA_LOG_ERROR("Didn't find wordid \"%s\" variant \"%s\" in lexicon",
                    word_id.c_str(), key.c_str());
    return false;
  }
  return true;
}

bool LinguisticBuilder::BuildWord(LinguisticUtterance* utterance,
                                  LinguisticItem* word) {
  std::vector<std::string> tokens;
  // Nothing is appended when the pronunciation fails, so a failed word leaves the streams
  // unchanged.
  if (!Pronunciation(*utterance, word, &tokens)) return false;

  std::string voicing_type;
  GetText(word, "voicing_type", &voicing_type);
  // An emphasis type under "prosmod" overrides the word's own voicing_type.
  const Val* prosmod = FindFeature(word, "prosmod");
  if (prosmod != nullptr && prosmod->type() == Val::FEATS &&
      prosmod->GetFeats()->HasPath("emph.emphtype")) {
    voicing_type = TextOf(*prosmod->GetFeats()->GetPath("emph.emphtype"));
  }
  std::string duration_factor;
  GetText(word, "duration_factor", &duration_factor);
  const bool by_stress = voicing_type == "stress";

  // The first syllable exists before any token is read. A leading "." therefore leaves it empty,
  // and every word gets at least one syllable.
  LinguisticItem* syllable = utterance->syllable_stream()->AppendNew();
  word->SetLastDaughter(syllable);
  std::vector<LinguisticItem*> phonemes;
  bool emphasised = false;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const std::string& token = tokens[i];
    if (token == ".") {
      syllable = utterance->syllable_stream()->AppendNew();
      word->SetLastDaughter(syllable);
      continue;
    }
    LinguisticItem* phoneme = utterance->phoneme_stream()->AppendNew();
    syllable->SetLastDaughter(phoneme);
    phonemes.push_back(phoneme);
    TreeMap& features = phoneme->features();
    // The marker goes onto the current syllable, so a later phone in the same syllable can
    // overwrite its stress.
    const std::string name = StripStress(token, &syllable->features());
    features.SetString("name", name);
    if (!voicing_type.empty()) features.SetString("voicing_type", voicing_type);
    if (by_stress) {
      // The indices count tokens, not phonemes, so with a leading or trailing "." no phoneme gets
      // start_word or end_word.
      if (i == 0) features.Set("start_word", Val::NewBool(true));
      if (i + 1 == tokens.size()) features.Set("end_word", Val::NewBool(true));
      // A phone counts as a vowel only when StripStress removed a marker. "sil" and unmarked
      // phones are not vowels.
      const bool vowel = name != token;
      features.Set("vowel", Val::NewBool(vowel));
      std::string stress;
      // The syllable's stress was just written by this phone, so the test reads the phone's own
      // marker.
      if (vowel && GetText(syllable, "stress", &stress) && stress == "1") {
        features.Set("emphasis_point", Val::NewBool(true));
        emphasised = true;
      }
    }
    if (!duration_factor.empty()) {
      features.SetString("duration_factor", duration_factor);
    }
  }
  // When no vowel carries stress "1", every vowel of the word becomes an emphasis point; "o2 . i0"
  // marks both o and i.
  if (by_stress && !phonemes.empty() && !emphasised) {
    for (LinguisticItem* phoneme : phonemes) {
      if (phoneme->features().IsTrue("vowel")) {
        phoneme->features().Set("emphasis_point", Val::NewBool(true));
      }
    }
  }
  return true;
}

bool LinguisticBuilder::CopyWordFeaturesToSpecifications(
    const std::string& names, LinguisticUtterance* utterance) const {
  const std::vector<std::string> list = SplitString(names, ',');
  // The first word included: its marks bind its units like any other's.
  for (const LinguisticItem* word = utterance->word_stream()->head();
       word != nullptr; word = word->next()) {
    const LinguisticItem* first_syllable = word->first_daughter();
    const LinguisticItem* last_syllable = word->last_daughter();
    // Words lacking syllables, phonemes or specification items are skipped rather than failing, so
    // the method always returns true.
    if (first_syllable == nullptr || last_syllable == nullptr) continue;
    const LinguisticItem* first_phoneme = first_syllable->first_daughter();
    const LinguisticItem* last_phoneme = last_syllable->last_daughter();
    if (first_phoneme == nullptr || last_phoneme == nullptr) continue;
    LinguisticItem* first = first_phoneme->first_daughter();
    const LinguisticItem* last = last_phoneme->last_daughter();
    if (first == nullptr || last == nullptr) continue;
    for (const std::string& name : list) {
      const Val* value = FindFeature(word, name);
      if (value == nullptr) continue;
      // Units are walked by next() from the first unit of the word's first phoneme to the last
      // unit of its last phoneme, and each unit gets its own DeepCopy of the value.
      for (LinguisticItem* unit = first; unit != nullptr; unit = unit->next()) {
        unit->features().Set(name, DeepCopy(*value));
        if (unit == last) break;
      }
    }
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
