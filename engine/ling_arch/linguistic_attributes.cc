/*
 * Compiles a voice's parameter tree into a feature table from names to member functions, phone and
 * word class sets, a phone inventory and categorical value maps. CompileFeatures registers every
 * feature name first, then FillClassesAndMaps reads "phone_defs", "word_type" and "features" in
 * that order; when a read fails, the table and both class sets are cleared and the object stays
 * uncompiled. CalculateFeature dispatches a name through the table, and PhoneHasFeature and
 * WordHasFeature test membership in the class sets. Each value map is named at construction; only
 * the stress map always gets a vocabulary, the others only when their key appears in "features".
 */
#include "engine/ling_arch/linguistic_attributes.h"

#include <vector>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace {

// Short alias used by the tables below for the enum values and member-function pointers.
typedef LinguisticAttributes LA;

// The value maps filled when "features" holds their guard key, in filling
// order, with the key whose list fills them.
const struct {
  // The slot of maps_ to fill.
  LA::ValueMap map;
  // The key whose presence in "features" triggers the fill.
  const char* guard;
  // The key whose string list becomes the vocabulary; it differs from the guard only for the vowel
  // map, which reads "description".
  const char* source;
} kGuardedMaps[] = {
    {LA::kSonorantPollutionMap, "sonorant_pollution", "sonorant_pollution"},
    {LA::kPhrasingMap, "phrasing", "phrasing"},
    {LA::kHeightMap, "height", "height"},
    {LA::kVposMap, "vpos", "vpos"},
    {LA::kRoundingMap, "rounding", "rounding"},
    {LA::kVoicingMap, "voicing", "voicing"},
    {LA::kPoaMap, "poa", "poa"},
    {LA::kMannerMap, "manner", "manner"},
    {LA::kVowelMap, "vowel", "description"},
    {LA::kDiphthongTarHeightMap, "diphthong_tar_height",
     "diphthong_tar_height"},
    {LA::kDiphthongTarVposMap, "diphthong_tar_vpos", "diphthong_tar_vpos"},
    {LA::kDiphthongTarRoundingMap, "diphthong_tar_rounding",
     "diphthong_tar_rounding"},
    {LA::kQuantityMap, "quantity", "quantity"},
    {LA::kMannerGroupMap, "manner_group", "manner_group"},
    {LA::kOnsetConsonantMap, "onset_consonant", "onset_consonant"},
    {LA::kCodaConsonantMap, "coda_consonant", "coda_consonant"},
    {LA::kSchwaVowelsMap, "schwa_vowels", "schwa_vowels"},
    {LA::kFullVowelsMap, "full_vowels", "full_vowels"},
    {LA::kOpenSyllableVowelMap, "open_syllable_vowel", "open_syllable_vowel"},
    {LA::kClosedSyllableVowelMap, "closed_syllable_vowel",
     "closed_syllable_vowel"},
    {LA::kOneInitialMap, "one_initial", "one_initial"},
    {LA::kThreeInitialMap, "three_initial", "three_initial"},
    {LA::kOneFinalMap, "one_final", "one_final"},
    {LA::kContinuantMap, "continuant", "continuant"},
    {LA::kRetroflexMap, "retroflex_", "retroflex_"},
    {LA::kStridentMap, "strident", "strident"},
    {LA::kHighVowelMap, "high_vowel", "high_vowel"},
    {LA::kLowVowelMap, "low_vowel", "low_vowel"},
    {LA::kCoronalMap, "coronal", "coronal"},
    {LA::kSemiVowelMap, "semi_vowel", "semi_vowel"},
    {LA::kLaxMap, "lax", "lax"},
    {LA::kLiquidMap, "liquid", "liquid"},
};

// The names of the phone-class features.
const char* const kPhoneClassFeatures[] = {
    "onset_consonant", "coda_consonant", "schwa_vowels",
    "full_vowels",     "open_syllable_vowel", "closed_syllable_vowel",
    "one_initial",     "three_initial",  "one_final",
    "continuant",      "retroflex",      "strident",
    "high_vowel",      "low_vowel",      "coronal",
    "semi_vowel",      "lax",            "liquid"};

// The nested map under `name`; null, with an error, for another kind.
const TreeMap* Section(const TreeMap& tree, const char* name) {
  const Val* value = tree.Get(name);  // missing: fatal
  // A present value of another kind returns null instead of ending the process, so the caller can
  // fail the compilation and clean up.
  if (value->type() != Val::FEATS) {
    LYRRA_LOG_ERROR("Parameter '%s' is not a section", name);
    return nullptr;
  }
  return value->GetFeats();
}

// The string list under `name`; null, with an error, for another kind.
const std::vector<std::string>* List(const TreeMap& tree, const char* name) {
  const Val* value = tree.Get(name);  // missing: fatal
  // Same rule as Section, for string lists: a nested map or any other non-string-list value here
  // fails the compilation.
  if (value->type() != Val::STRING_LIST) {
    LYRRA_LOG_ERROR("Parameter '%s' is not a list of strings", name);
    return nullptr;
  }
  return value->GetStringList();
}

// Turns each string-list entry of a section into a class keyed by the entry's name, skipping
// entries of any other kind; duplicates in a list collapse, so "vowel": ["a", "e", "a"] becomes
// class "vowel" = {a, e}, and an existing class of that name is replaced, not merged. In
// "phone_defs" the inventory "all" thus also becomes a class.
template <typename Table>
void FillClasses(const TreeMap& section, Table* table) {
  for (const auto& entry : section.features()) {
    if (entry.second->type() != Val::STRING_LIST) continue;
    const std::vector<std::string>& names = *entry.second->GetStringList();
    (*table)[entry.first] =
        typename Table::mapped_type(names.begin(), names.end());
  }
}

// Two lookups: the class by name, then the member in its set. With "vowel" = {a, e}, asking for
// "a" gives true and "o" false; an undefined class such as "nasal" gives false too, logged only
// when `warn` is set, with `section` naming where the definition was expected.
bool HasClass(const std::unordered_map<std::string,
                                       std::unordered_set<std::string>>& table,
              const std::string& name, const std::string& class_name,
              bool warn, const char* section) {
  const auto it = table.find(class_name);
  if (it == table.end()) {
    if (warn) {
      LYRRA_LOG_ERROR("Missing feature definition in %s: %s", section,
                      class_name.c_str());
    }
    return false;
  }
  return it->second.count(name) != 0;
}

}  // namespace

// Names each value map in ValueMap order: maps_ is indexed by that enum, so a new map needs its
// enum entry and its name here at the same position.
LinguisticAttributes::LinguisticAttributes()
    : phone_mapping_("phone_mapping"),
      maps_{BidirectionalMap<short>("stress"),
            BidirectionalMap<short>("emphasis"),
            BidirectionalMap<short>("phrasing"),
            BidirectionalMap<short>("wordtype"),
            BidirectionalMap<short>("sonorant_pollution"),
            BidirectionalMap<short>("height"),
            BidirectionalMap<short>("vpos"),
            BidirectionalMap<short>("rounding"),
            BidirectionalMap<short>("voicing"),
            BidirectionalMap<short>("poa"),
            BidirectionalMap<short>("manner"),
            BidirectionalMap<short>("vowel"),
            BidirectionalMap<short>("diphthong"),
            BidirectionalMap<short>("diphthong_tar_height"),
            BidirectionalMap<short>("diphthong_tar_vpos"),
            BidirectionalMap<short>("diphthong_tar_rounding"),
            BidirectionalMap<short>("quantity"),
            BidirectionalMap<short>("manner_group"),
            BidirectionalMap<short>("onset_consonant"),
            BidirectionalMap<short>("coda_consonant"),
            BidirectionalMap<short>("schwa_vowels"),
            BidirectionalMap<short>("full_vowels"),
            BidirectionalMap<short>("open_syllable_vowel"),
            BidirectionalMap<short>("closed_syllable_vowel"),
            BidirectionalMap<short>("one_initial"),
            BidirectionalMap<short>("three_initial"),
            BidirectionalMap<short>("one_final"),
            BidirectionalMap<short>("continuant"),
            BidirectionalMap<short>("retroflex"),
            BidirectionalMap<short>("strident"),
            BidirectionalMap<short>("high_vowel"),
            BidirectionalMap<short>("low_vowel"),
            BidirectionalMap<short>("coronal"),
            BidirectionalMap<short>("semi_vowel"),
            BidirectionalMap<short>("lax"),
            BidirectionalMap<short>("liquid")} {}

LinguisticAttributes::~LinguisticAttributes() = default;

bool LinguisticAttributes::CompileFeatures(const TreeMap& params) {
  // Later calls return true without reading `params`, so a second tree never changes a compiled
  // voice.
  if (compiled_) return true;
  if (!params.Contains("phone_defs")) {
    LYRRA_LOG_ERROR("phone_defs not defined");
    return false;
  }
  // Names are registered before any parameter is read; a failed read clears them again, so
  // NumFeatures is 0 and compiled_ stays false, letting a later call retry.
  RegisterFeatures();
  if (!FillClassesAndMaps(params)) {
    // A half-filled voice must not look usable.
    table_.clear();
    phone_classes_.clear();
    word_classes_.clear();
    return false;
  }
  compiled_ = true;
  return true;
}

// Returns false at the first section or list of the wrong kind; a missing key is fatal instead,
// through the Get in Section and List.
bool LinguisticAttributes::FillClassesAndMaps(const TreeMap& params) {
  const TreeMap* phone_defs = Section(params, "phone_defs");
  if (phone_defs == nullptr) return false;
  FillClasses(*phone_defs, &phone_classes_);
  const TreeMap* word_type = Section(params, "word_type");
  if (word_type == nullptr) return false;
  FillClasses(*word_type, &word_classes_);

  const std::vector<std::string>* all = List(*phone_defs, "all");
  if (all == nullptr) return false;
  // "all" serves twice: FillClasses above already made it a phone class, and here it becomes the
  // phone inventory.
  phone_mapping_.Initialize(*all);

  const TreeMap* features = Section(params, "features");
  if (features == nullptr) return false;
  const std::vector<std::string>* stress = List(*features, "stress");
  if (stress == nullptr) return false;
  // Stress is the one map filled without a guard: a "features" section without "stress" ends the
  // process.
  maps_[kStressMap].Initialize(*stress);

  for (const auto& entry : kGuardedMaps) {
    // An absent guard leaves that map as constructed; a present guard with a wrong-kind source
    // list fails the compile.
    if (!features->Contains(entry.guard)) continue;
    const std::vector<std::string>* list = List(*features, entry.source);
    if (list == nullptr) return false;
    maps_[entry.map].Initialize(*list);
  }
  if (features->Contains("word_type")) {
    const std::vector<std::string>* list = List(*features, "word_type");
    if (list == nullptr) return false;
    // A copy, so appending does not alter the parameter tree; "content" is always added after the
    // listed types, e.g. ["det", "prep"] yields ["det", "prep", "content"].
    std::vector<std::string> types = *list;
    types.push_back("content");
    maps_[kWordTypeMap].Initialize(types);
  }
  // Emphasis, like word type, is filled only when its own key is present.
  if (features->Contains("emphasis")) {
    const std::vector<std::string>* list = List(*features, "emphasis");
    if (list == nullptr) return false;
    maps_[kEmphasisMap].Initialize(*list);
  }
  return true;
}

// Binds each feature name to the member function that computes it; several names share a function,
// e.g. "right_stress" and "stress" both use StressFeature, and each "diphthong_tar_*" name reuses
// the matching "tar_*" function.
void LinguisticAttributes::RegisterFeatures() {
  const struct {
    const char* name;
    FeatureFunction function;
  } features[] = {
      {"name", &LA::NameFeature},
      {"left_stress", &LA::LeftStressFeature},
      {"right_stress", &LA::StressFeature},
      {"stress", &LA::StressFeature},
      {"emphasis", &LA::EmphasisFeature},
      {"phrasing", &LA::PhrasingFeature},
      {"word_type", &LA::WordTypeFeature},
      {"height", &LA::HeightFeature},
      {"tar_height", &LA::TarHeightFeature},
      {"vpos", &LA::VposFeature},
      {"tar_vpos", &LA::TarVposFeature},
      {"poa", &LA::PoaFeature},
      {"manner", &LA::MannerFeature},
      {"voicing", &LA::VoicingFeature},
      {"rounding", &LA::RoundingFeature},
      {"tar_rounding", &LA::TarRoundingFeature},
      {"voicing_type", &LA::VoicingTypeFeature},
      {"sonorant_pollution", &LA::SonorantPollutionFeature},
      {"description", &LA::DescriptionFeature},
      {"diphthong", &LA::DiphthongFeature},
      {"quantity", &LA::QuantityFeature},
      {"manner_group", &LA::MannerGroupFeature},
      {"diphthong_tar_height", &LA::TarHeightFeature},
      {"diphthong_tar_vpos", &LA::TarVposFeature},
      {"diphthong_tar_rounding", &LA::TarRoundingFeature},
      {"forward_position_of_phoneme_in_syllable",
       &LA::PhonemeInSyllableForward},
      {"backward_position_of_phoneme_in_syllable",
       &LA::PhonemeInSyllableBackward},
      {"forward_position_of_syllable_in_word", &LA::SyllableInWordForward},
      {"backward_position_of_syllable_in_word", &LA::SyllableInWordBackward},
      {"forward_position_of_syllable_in_phrase", &LA::SyllableInPhraseForward},
      {"backward_position_of_syllable_in_phrase",
       &LA::SyllableInPhraseBackward},
      {"num_stressed_syllables_before_this_in_phrase",
       &LA::NumStressedSyllablesBefore},
      {"num_stressed_syllables_after_this_in_phrase",
       &LA::NumStressedSyllablesAfter},
      {"num_syllables_to_previous_stressed_syllable",
       &LA::NumSyllablesToPreviousStressedSyl},
      {"num_syllables_to_next_stressed_syllable",
       &LA::NumSyllablesToNextStressedSyl},
      {"num_content_words_before_this_in_phrase",
       &LA::NumContentWordsBeforeThisInPhrase},
      {"num_content_words_after_this_in_phrase",
       &LA::NumContentWordsAfterThisInPhrase},
      {"num_words_to_next_content_word", &LA::NumWordsToNextContentWord},
      {"num_words_to_previous_content_word",
       &LA::NumWordsToPreviousContentWord},
      {"backward_position_of_word_in_phrase", &LA::WordInPhraseBackward},
      {"forward_position_of_word_in_phrase", &LA::WordInPhraseForward},
      {"forward_position_of_word_in_utterance", &LA::WordInUtteranceForward},
      {"backward_position_of_phrase_in_utterance",
       &LA::BackwardPositionOfPhraseInUtterance},
      {"forward_position_of_phrase_in_utterance",
       &LA::PhraseInUtteranceForward},
      {"tobi_end_tone", &LA::TobiEndToneFeature},
      {"syllable_vowel_name", &LA::SyllableVowelName},
      {"word_pos", &LA::WordPosFeature},
      {"num_phonemes_in_syllable", &LA::NumPhonemesInSyllable},
      {"num_syllables_in_word", &LA::NumSyllablesInWord},
      {"num_syllables_in_phrase", &LA::NumSyllablesInPhrase},
      {"num_syllables_in_utterance", &LA::NumSyllablesInUtterance},
      {"num_words_in_phrase", &LA::NumWordsInPhrase},
      {"num_words_in_utterance", &LA::NumWordsInUtterance},
      {"num_phrases_in_utterance", &LA::NumPhrasesInUtterance},
  };
  // Assignment rather than insert, so a name listed twice keeps its last function.
  for (const auto& feature : features) {
    table_[feature.name] = feature.function;
  }
  // All phone-class names share PhoneClassFeature, which CalculateFeature tells apart by passing
  // the name in `value`.
  for (const char* name : kPhoneClassFeatures) {
    table_[name] = &LA::PhoneClassFeature;
  }
}

bool LinguisticAttributes::CalculateFeature(const LinguisticUtterance& utterance,
                                            const std::string& name,
                                            const LinguisticItem* item,
                                            std::string* value) const {
  // Names must match exactly; an uncompiled object has an empty table, so every name fails here.
  const auto it = table_.find(name);
  if (it == table_.end()) {
    LYRRA_LOG_ERROR("Couldn't find definition for feature: %s", name.c_str());
    return false;
  }
  // PhoneClassFeature receives the requested name as the starting content of `value`, e.g.
  // "coronal", since one function answers all eighteen phone-class names.
  if (it->second == &LA::PhoneClassFeature) *value = name;
  // Calls the member through the pointer-to-member on this object; a false return adds a log line
  // naming the feature and is passed on.
  if (!(this->*(it->second))(utterance, item, value)) {
    LYRRA_LOG_ERROR("Failed to calculate feature for %s", name.c_str());
    return false;
  }
  return true;
}

bool LinguisticAttributes::PhoneHasFeature(const std::string& name,
                                           const std::string& class_name,
                                           bool warn) const {
  // Classes come from "phone_defs"; the error text names that section "phone_def".
  return HasClass(phone_classes_, name, class_name, warn, "phone_def");
}

bool LinguisticAttributes::WordHasFeature(const std::string& word,
                                          const std::string& class_name,
                                          bool warn) const {
  // Word classes come from the top-level "word_type" section, not from the "word_type" list inside
  // "features", which fills the word-type value map.
  return HasClass(word_classes_, word, class_name, warn, "word_type");
}

}  // namespace lyrra
}  // namespace speech
