// LinguisticAttributes: what a voice's named linguistic features need
// besides the utterance: its phone classes and word classes, its phone
// inventory, one value map per categorical feature, and the table from
// feature name to feature function.
//
// Built empty, compiled once from the voice's parameter tree, then only
// read (by the feature functions, the linguistic builder and the
// unit-selection voices), so it is shared without locks.
//
// Parameter sections read:
//   phone_defs  string lists: phone classes ("all" is the inventory,
//               "vowel", "diphthong", the manner, place and height
//               classes, "target_<height or position>", "word_type" for
//               the function words, ...)
//   word_type   string lists at the top level: word classes
//   features    string lists: the vocabularies of the value maps
//
// Feature functions (CalculateFeature) take a phoneme item of the
// utterance and write a text: a decimal integer, a class name from the
// parameters or a fixed word such as "sil" or "none". True when the value
// was written; false after an error was logged, the value then unusable.

#ifndef ENGINE_LING_ARCH_LINGUISTIC_ATTRIBUTES_H_
#define ENGINE_LING_ARCH_LINGUISTIC_ATTRIBUTES_H_

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/common/core/tree_map.h"
#include "engine/ling_arch/bidirectional_map.h"
#include "engine/ling_arch/linguistic_item.h"
#include "engine/ling_arch/linguistic_utterance.h"

namespace speech {
namespace lyrra {

class LinguisticAttributes {
 public:
  // The categorical value maps, in member order.
  enum ValueMap {
    kStressMap,
    kEmphasisMap,
    kPhrasingMap,
    kWordTypeMap,
    kSonorantPollutionMap,
    kHeightMap,
    kVposMap,
    kRoundingMap,
    kVoicingMap,
    kPoaMap,
    kMannerMap,
    kVowelMap,
    kDiphthongMap,
    kDiphthongTarHeightMap,
    kDiphthongTarVposMap,
    kDiphthongTarRoundingMap,
    kQuantityMap,
    kMannerGroupMap,
    kOnsetConsonantMap,
    kCodaConsonantMap,
    kSchwaVowelsMap,
    kFullVowelsMap,
    kOpenSyllableVowelMap,
    kClosedSyllableVowelMap,
    kOneInitialMap,
    kThreeInitialMap,
    kOneFinalMap,
    kContinuantMap,
    kRetroflexMap,
    kStridentMap,
    kHighVowelMap,
    kLowVowelMap,
    kCoronalMap,
    kSemiVowelMap,
    kLaxMap,
    kLiquidMap,
    kNumValueMaps
  };

  // A feature computation: (utterance, phoneme item, value) -> success.
  typedef bool (LinguisticAttributes::*FeatureFunction)(
      const LinguisticUtterance& utterance, const LinguisticItem* item,
      std::string* value) const;

  LinguisticAttributes();
  LinguisticAttributes(const LinguisticAttributes&) = delete;
  LinguisticAttributes& operator=(const LinguisticAttributes&) = delete;
  ~LinguisticAttributes();

  // Registers the feature names and fills the classes and maps from
  // `params`. True at once when already compiled; false, with "phone_defs
  // not defined", without "phone_defs" (nothing changes). A missing
  // "phone_defs"."all", "word_type", "features" or "features"."stress", or
  // a map's source, ends the process; a section or list of the wrong kind
  // fails the compilation with an error.
  bool CompileFeatures(const TreeMap& params);
  bool compiled() const { return compiled_; }

  // Computes the feature `name` of the phoneme `item` into `value`. False
  // for an unknown name ("Couldn't find definition for feature: %s", value
  // untouched) or a failing feature ("Failed to calculate feature for %s").
  bool CalculateFeature(const LinguisticUtterance& utterance,
                        const std::string& name, const LinguisticItem* item,
                        std::string* value) const;
  // The number of registered names.
  int NumFeatures() const { return static_cast<int>(table_.size()); }

  // Whether the phone `name` is in the phone class `class_name`. A class
  // the parameters lack tests false, logged when `warn` is set.
  bool PhoneHasFeature(const std::string& name, const std::string& class_name,
                       bool warn) const;
  // The same on the word classes.
  bool WordHasFeature(const std::string& word, const std::string& class_name,
                      bool warn) const;
  bool IsVowel(const std::string& phone) const {
    return PhoneHasFeature(phone, "vowel", true);
  }

  // The manner class of a phone ("sil", "none" for a vowel); false, with
  // an error, when the phone is in no manner class.
  bool MannerOf(const std::string& phone, std::string* manner) const;
  // MannerOf's class, or "" when it fails.
  std::string Manner(const std::string& phone) const;

  // Phrases counted as the phrase features count them: 1 plus the phrases
  // not named "sil" that have two more phrases after them; 0 after a phrase
  // without "name".
  int NumPhrases(const LinguisticUtterance& utterance) const;
  // NumPhrases + 1 - ForwardPhrasePosition.
  int BackwardPhrasePosition(const LinguisticUtterance& utterance,
                             const LinguisticItem* item) const;
  // The number of the phrase holding the phoneme's token, counted as
  // NumPhrases counts; -999, with an error, when it cannot be found.
  int ForwardPhrasePosition(const LinguisticUtterance& utterance,
                            const LinguisticItem* item) const;

  // Positions of `item` among the daughters of its parent, the
  // grand-daughters of its grandparent and the great-grand-daughters of its
  // great-grandparent, from 1 (forward) or from the end (backward).
  // Forward positions of an item that is not found, or that lacks the
  // level, are logged and returned as 0 (parent) or -999; backward
  // positions are then N + 1 and N + 1000.
  int ForwardPositionInParent(const LinguisticItem* item) const;
  int BackwardPositionInParent(const LinguisticItem* item) const;
  int ForwardPositionInGrandparent(const LinguisticItem* item) const;
  int BackwardPositionInGrandparent(const LinguisticItem* item) const;
  int ForwardPositionInGreatGrandparent(const LinguisticItem* item) const;
  int BackwardPositionInGreatGrandparent(const LinguisticItem* item) const;

  // Items of one, two or three levels below `item`; 0 for null.
  static int NumDaughters(const LinguisticItem* item);
  static int NumGrandDaughters(const LinguisticItem* item);
  static int NumGreatGrandDaughters(const LinguisticItem* item);

  // Counts of the items whose feature `name` is "1" (read with the required
  // read) among the daughters of item's parent or the grand-daughters of
  // its grandparent: all of them, those up to and including `item` (-999,
  // with an error, when it is not among them) and those after it (total
  // minus that).
  int NumMarkedInParent(const LinguisticItem* item,
                        const std::string& name) const;
  int NumMarkedInParentUpTo(const LinguisticItem* item,
                            const std::string& name) const;
  int NumMarkedInParentAfter(const LinguisticItem* item,
                             const std::string& name) const;
  int NumMarkedInGrandparent(const LinguisticItem* item,
                             const std::string& name) const;
  int NumMarkedInGrandparentUpTo(const LinguisticItem* item,
                                 const std::string& name) const;
  int NumMarkedInGrandparentAfter(const LinguisticItem* item,
                                  const std::string& name) const;

  // Token-level quantities with the feature form, reached by no feature
  // name.
  bool BackwardPositionOfSyllableInToken(const LinguisticUtterance& u,
                                         const LinguisticItem* item,
                                         std::string* value) const;
  bool ForwardPositionOfSyllableInToken(const LinguisticUtterance& u,
                                        const LinguisticItem* item,
                                        std::string* value) const;
  bool BackwardPositionOfTokenInPhrase(const LinguisticUtterance& u,
                                       const LinguisticItem* item,
                                       std::string* value) const;
  bool ForwardPositionOfTokenInPhrase(const LinguisticUtterance& u,
                                      const LinguisticItem* item,
                                      std::string* value) const;
  bool NumSyllablesInToken(const LinguisticUtterance& u,
                           const LinguisticItem* item,
                           std::string* value) const;
  bool NumTokensInPhrase(const LinguisticUtterance& u,
                         const LinguisticItem* item, std::string* value) const;
  bool NumTokensInUtterance(const LinguisticUtterance& u,
                            const LinguisticItem* item,
                            std::string* value) const;

  // Labels every phoneme with its position in its syllable ("#i12", "v",
  // "f11#", "sil", ...) as "mf"."phon_pos", on the phoneme or, with
  // `on_first_daughter`, on its first specification item; `diphone` stores
  // "<previous label>-<label>". Silence phonemes also get "#sil#" on
  // themselves. False after the first error.
  bool AssignPhonePositions(LinguisticUtterance* utterance,
                            bool on_first_daughter, bool diphone) const;
  // The label of one phoneme; "" after an error.
  std::string PhonePosition(const LinguisticUtterance& utterance,
                            const LinguisticItem* item) const;

  PhoneMapping& name_mapping() { return phone_mapping_; }
  const PhoneMapping& name_mapping() const { return phone_mapping_; }
  BidirectionalMap<short>& value_map(ValueMap map) { return maps_[map]; }
  const BidirectionalMap<short>& value_map(ValueMap map) const {
    return maps_[map];
  }

#define LYRRA_VALUE_MAP_ACCESSOR(accessor, map)                          \
  BidirectionalMap<short>& accessor() { return maps_[map]; }             \
  const BidirectionalMap<short>& accessor() const { return maps_[map]; }
  LYRRA_VALUE_MAP_ACCESSOR(stress_mapping, kStressMap)
  LYRRA_VALUE_MAP_ACCESSOR(emphasis_mapping, kEmphasisMap)
  LYRRA_VALUE_MAP_ACCESSOR(phrasing_mapping, kPhrasingMap)
  LYRRA_VALUE_MAP_ACCESSOR(word_type_mapping, kWordTypeMap)
  LYRRA_VALUE_MAP_ACCESSOR(sonorant_pollution_mapping, kSonorantPollutionMap)
  LYRRA_VALUE_MAP_ACCESSOR(height_mapping, kHeightMap)
  LYRRA_VALUE_MAP_ACCESSOR(vpos_mapping, kVposMap)
  LYRRA_VALUE_MAP_ACCESSOR(rounding_mapping, kRoundingMap)
  LYRRA_VALUE_MAP_ACCESSOR(voicing_mapping, kVoicingMap)
  LYRRA_VALUE_MAP_ACCESSOR(poa_mapping, kPoaMap)
  LYRRA_VALUE_MAP_ACCESSOR(manner_mapping, kMannerMap)
  LYRRA_VALUE_MAP_ACCESSOR(vowel_mapping, kVowelMap)
  LYRRA_VALUE_MAP_ACCESSOR(diphthong_mapping, kDiphthongMap)
  LYRRA_VALUE_MAP_ACCESSOR(diphthong_tar_height_mapping, kDiphthongTarHeightMap)
  LYRRA_VALUE_MAP_ACCESSOR(quantity_mapping, kQuantityMap)
  LYRRA_VALUE_MAP_ACCESSOR(manner_group_mapping, kMannerGroupMap)
  LYRRA_VALUE_MAP_ACCESSOR(onset_consonant_mapping, kOnsetConsonantMap)
  LYRRA_VALUE_MAP_ACCESSOR(coda_consonant_mapping, kCodaConsonantMap)
  LYRRA_VALUE_MAP_ACCESSOR(schwa_vowels_mapping, kSchwaVowelsMap)
  LYRRA_VALUE_MAP_ACCESSOR(full_vowels_mapping, kFullVowelsMap)
  LYRRA_VALUE_MAP_ACCESSOR(open_syllable_vowel_mapping, kOpenSyllableVowelMap)
  LYRRA_VALUE_MAP_ACCESSOR(closed_syllable_vowel_mapping,
                           kClosedSyllableVowelMap)
  LYRRA_VALUE_MAP_ACCESSOR(one_initial_mapping, kOneInitialMap)
  LYRRA_VALUE_MAP_ACCESSOR(three_initial_mapping, kThreeInitialMap)
  LYRRA_VALUE_MAP_ACCESSOR(one_final_mapping, kOneFinalMap)
  LYRRA_VALUE_MAP_ACCESSOR(continuant_mapping, kContinuantMap)
  LYRRA_VALUE_MAP_ACCESSOR(retroflex_mapping, kRetroflexMap)
  LYRRA_VALUE_MAP_ACCESSOR(strident_mapping, kStridentMap)
  LYRRA_VALUE_MAP_ACCESSOR(high_vowel_mapping, kHighVowelMap)
  LYRRA_VALUE_MAP_ACCESSOR(low_vowel_mapping, kLowVowelMap)
  LYRRA_VALUE_MAP_ACCESSOR(coronal_mapping, kCoronalMap)
  LYRRA_VALUE_MAP_ACCESSOR(semi_vowel_mapping, kSemiVowelMap)
  LYRRA_VALUE_MAP_ACCESSOR(lax_mapping, kLaxMap)
  LYRRA_VALUE_MAP_ACCESSOR(liquid_mapping, kLiquidMap)
#undef LYRRA_VALUE_MAP_ACCESSOR

 private:
  typedef std::unordered_set<std::string> ClassSet;
  typedef std::unordered_map<std::string, ClassSet> ClassTable;

  void RegisterFeatures();
  bool FillClassesAndMaps(const TreeMap& params);

  // Phone features (phone classes and class lists).
  bool PhoneClassFeature(const LinguisticUtterance&, const LinguisticItem*,
                         std::string*) const;
  bool VoicingFeature(const LinguisticUtterance&, const LinguisticItem*,
                      std::string*) const;
  bool RoundingFeature(const LinguisticUtterance&, const LinguisticItem*,
                       std::string*) const;
  bool TarRoundingFeature(const LinguisticUtterance&, const LinguisticItem*,
                          std::string*) const;
  bool DescriptionFeature(const LinguisticUtterance&, const LinguisticItem*,
                          std::string*) const;
  bool MannerGroupFeature(const LinguisticUtterance&, const LinguisticItem*,
                          std::string*) const;
  bool QuantityFeature(const LinguisticUtterance&, const LinguisticItem*,
                       std::string*) const;
  bool VposFeature(const LinguisticUtterance&, const LinguisticItem*,
                   std::string*) const;
  bool DiphthongFeature(const LinguisticUtterance&, const LinguisticItem*,
                        std::string*) const;
  bool VoicingTypeFeature(const LinguisticUtterance&, const LinguisticItem*,
                          std::string*) const;
  bool SonorantPollutionFeature(const LinguisticUtterance&,
                                const LinguisticItem*, std::string*) const;
  // The first class of `classes` (null-terminated) holding the phone.
  bool FirstClass(const std::string& phone, const char* const* classes,
                  std::string* value) const;
  // FirstClass, but "sil" for silence and, when `vowels_only`, "none" for
  // a phone that is no vowel.
  bool PhoneClass(const std::string& phone, const char* const* classes,
                  bool vowels_only, std::string* value) const;

  // Prosodic and word features.
  bool NameFeature(const LinguisticUtterance&, const LinguisticItem*,
                   std::string*) const;
  bool StressFeature(const LinguisticUtterance&, const LinguisticItem*,
                     std::string*) const;
  bool LeftStressFeature(const LinguisticUtterance&, const LinguisticItem*,
                         std::string*) const;
  bool EmphasisFeature(const LinguisticUtterance&, const LinguisticItem*,
                       std::string*) const;
  bool PhrasingFeature(const LinguisticUtterance&, const LinguisticItem*,
                       std::string*) const;
  bool WordTypeFeature(const LinguisticUtterance&, const LinguisticItem*,
                       std::string*) const;
  bool TobiEndToneFeature(const LinguisticUtterance&, const LinguisticItem*,
                          std::string*) const;
  bool WordPosFeature(const LinguisticUtterance&, const LinguisticItem*,
                      std::string*) const;

  // Phone and word features.
  bool MannerFeature(const LinguisticUtterance&, const LinguisticItem*,
                     std::string*) const;
  bool PoaFeature(const LinguisticUtterance&, const LinguisticItem*,
                  std::string*) const;
  bool HeightFeature(const LinguisticUtterance&, const LinguisticItem*,
                     std::string*) const;
  bool TarHeightFeature(const LinguisticUtterance&, const LinguisticItem*,
                        std::string*) const;
  bool TarVposFeature(const LinguisticUtterance&, const LinguisticItem*,
                      std::string*) const;
  bool SyllableVowelName(const LinguisticUtterance&, const LinguisticItem*,
                         std::string*) const;
  bool NumSyllablesToNextStressedSyl(const LinguisticUtterance&,
                                     const LinguisticItem*,
                                     std::string*) const;
  bool NumSyllablesToPreviousStressedSyl(const LinguisticUtterance&,
                                         const LinguisticItem*,
                                         std::string*) const;
  bool NumContentWordsAfterThisInPhrase(const LinguisticUtterance&,
                                        const LinguisticItem*,
                                        std::string*) const;
  bool NumContentWordsBeforeThisInPhrase(const LinguisticUtterance&,
                                         const LinguisticItem*,
                                         std::string*) const;
  bool NumWordsToNextContentWord(const LinguisticUtterance&,
                                 const LinguisticItem*, std::string*) const;
  bool NumWordsToPreviousContentWord(const LinguisticUtterance&,
                                     const LinguisticItem*,
                                     std::string*) const;
  bool NumPhrasesInUtterance(const LinguisticUtterance&, const LinguisticItem*,
                             std::string*) const;
  bool BackwardPositionOfPhraseInUtterance(const LinguisticUtterance&,
                                           const LinguisticItem*,
                                           std::string*) const;
  // The class-list rule of manner, place and height for a phone name.
  bool ClassOfKind(const std::string& phone, bool for_vowels,
                   const char* const* classes, const char* error,
                   std::string* value) const;
  // Content-word walks: `forward` along next(); `to_first` stops at the
  // first content word and counts the function words before it.
  bool ContentWordWalk(const LinguisticUtterance& utterance,
                       const LinguisticItem* item, bool forward, bool to_first,
                       const char* missing_parent, std::string* value) const;
  bool StressDistance(const LinguisticUtterance& utterance,
                      const LinguisticItem* item, bool forward,
                      const char* missing_parent, std::string* value) const;

  // Position and count features.
  bool PhonemeInSyllableForward(const LinguisticUtterance&,
                                const LinguisticItem*, std::string*) const;
  bool PhonemeInSyllableBackward(const LinguisticUtterance&,
                                 const LinguisticItem*, std::string*) const;
  bool SyllableInWordForward(const LinguisticUtterance&, const LinguisticItem*,
                             std::string*) const;
  bool SyllableInWordBackward(const LinguisticUtterance&,
                              const LinguisticItem*, std::string*) const;
  bool SyllableInPhraseForward(const LinguisticUtterance&,
                               const LinguisticItem*, std::string*) const;
  bool SyllableInPhraseBackward(const LinguisticUtterance&,
                                const LinguisticItem*, std::string*) const;
  bool WordInPhraseForward(const LinguisticUtterance&, const LinguisticItem*,
                           std::string*) const;
  bool WordInPhraseBackward(const LinguisticUtterance&, const LinguisticItem*,
                            std::string*) const;
  bool WordInUtteranceForward(const LinguisticUtterance&,
                              const LinguisticItem*, std::string*) const;
  bool PhraseInUtteranceForward(const LinguisticUtterance&,
                                const LinguisticItem*, std::string*) const;
  bool NumPhonemesInSyllable(const LinguisticUtterance&, const LinguisticItem*,
                             std::string*) const;
  bool NumSyllablesInWord(const LinguisticUtterance&, const LinguisticItem*,
                          std::string*) const;
  bool NumWordsInPhrase(const LinguisticUtterance&, const LinguisticItem*,
                        std::string*) const;
  bool NumSyllablesInPhrase(const LinguisticUtterance&, const LinguisticItem*,
                            std::string*) const;
  bool NumWordsInUtterance(const LinguisticUtterance&, const LinguisticItem*,
                           std::string*) const;
  bool NumSyllablesInUtterance(const LinguisticUtterance&,
                               const LinguisticItem*, std::string*) const;
  bool NumStressedSyllablesBefore(const LinguisticUtterance&,
                                  const LinguisticItem*, std::string*) const;
  bool NumStressedSyllablesAfter(const LinguisticUtterance&,
                                 const LinguisticItem*, std::string*) const;

  std::unordered_map<std::string, FeatureFunction> table_;
  ClassTable phone_classes_;
  ClassTable word_classes_;
  PhoneMapping phone_mapping_;
  BidirectionalMap<short> maps_[kNumValueMaps];
  bool compiled_ = false;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_LING_ARCH_LINGUISTIC_ATTRIBUTES_H_
