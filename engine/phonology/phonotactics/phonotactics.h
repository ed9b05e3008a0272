// Phonotactics: a language's phonotactic definitions as they stand in the
// parameter tree, loaded once and then queried.
//
// Keys read (dotted paths from the root; required unless marked optional):
//   word_type.function                       list   function words
//   phone_defs.all                           list   every phone
//   phone_defs.legalizing_vowel              text   vowel inserted to make
//                                                   clusters legal
//   phonotactics.max_onset, .max_coda        int    longest onset and coda
//   phonotactics.def.open_syllable_vowel     list
//   phonotactics.def.closed_syllable_vowel   list
//   phonotactics.def.full_vowels             list
//   phonotactics.def.schwa_vowels            list
//   phonotactics.def.all_stress              list   every stress mark
//   phonotactics.def.full_stress             list
//   phonotactics.def.reduced_stress          list
//   phonotactics.wordid_definition           text
//   phonotactics.onset, .coda                cluster maps (below)
//   phonotactics.stress_spelling_vowels      list   optional
//   stress_defs.primary_in_first_if_startswith, ..._second_if_startswith,
//     ..._thirdlast_if_endswith, ..._secondlast_if_endswith,
//     ..._last_if_endswith, phonemes_marking_primary      lists, optional
//   stress_defs.wordid_diacritics_marker     text   optional
//
// A cluster map "phonotactics.<kind>" maps each size "1", "2", ... (every
// size up to max_<kind> must be there) to named clusters, each a list of
// that many phoneme-class names; class c is the list "phonotactics.def.c".
// Phones p1..pn form a legal <kind> when some cluster c1..cn of size n has
// every pi in class ci. Lists may hold texts or numbers (stress marks
// written as { 0 1 2 }); numbers are read as their decimal text.
//
// Syllabifier and LexiconChecker derive from this class.

#ifndef ENGINE_PHONOLOGY_PHONOTACTICS_PHONOTACTICS_H_
#define ENGINE_PHONOLOGY_PHONOTACTICS_PHONOTACTICS_H_

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace speech {
namespace lyrra {

class TreeMap;

class Phonotactics {
 public:
  typedef std::set<std::string> PhoneSet;

  Phonotactics() = default;
  Phonotactics(const Phonotactics&) = delete;
  Phonotactics& operator=(const Phonotactics&) = delete;

  // Reads the definitions; the tree is kept (not owned) and must outlive
  // this object. False, with the reasons logged, when a required key is
  // missing or a cluster map is incomplete. Called once.
  bool Load(const TreeMap* params);

  // Whether the cluster map of `kind` ("onset" or "coda") has every size up
  // to its maximum, with clusters of the right length over defined classes.
  // Logs the first problem.
  bool CheckClusterDefinitions(const std::string& kind) const;

  // Whether `phones` (no stress marks, no separators) is a legal cluster
  // of `kind`; the empty list is.
  bool IsLegalCluster(const std::vector<std::string>& phones,
                      const std::string& kind) const;

  const TreeMap* params() const { return params_; }
  const TreeMap* phonotactics_params() const { return phonotactics_params_; }
  const PhoneSet& all_stress() const { return all_stress_; }
  const PhoneSet& full_stress() const { return full_stress_; }
  const PhoneSet& reduced_stress() const { return reduced_stress_; }
  const PhoneSet& phones() const { return phones_; }
  // Open-syllable and closed-syllable vowels.
  const PhoneSet& vowels() const { return vowels_; }
  // Every full vowel with every full stress mark appended, and every schwa
  // vowel with every reduced mark.
  const PhoneSet& stressed_vowels() const { return stressed_vowels_; }
  const PhoneSet& schwa_vowels() const { return schwa_vowels_; }
  const PhoneSet& full_vowels() const { return full_vowels_; }
  // Vowels with or without a stress mark.
  const PhoneSet& nuclei() const { return nuclei_; }
  const PhoneSet& open_syllable_vowels() const { return open_syllable_vowels_; }
  const PhoneSet& closed_syllable_vowels() const {
    return closed_syllable_vowels_;
  }
  const PhoneSet& function_words() const { return function_words_; }
  const PhoneSet& primary_in_first_if_startswith() const {
    return primary_in_first_if_startswith_;
  }
  const PhoneSet& primary_in_second_if_startswith() const {
    return primary_in_second_if_startswith_;
  }
  const PhoneSet& primary_in_thirdlast_if_endswith() const {
    return primary_in_thirdlast_if_endswith_;
  }
  const PhoneSet& primary_in_secondlast_if_endswith() const {
    return primary_in_secondlast_if_endswith_;
  }
  const PhoneSet& primary_in_last_if_endswith() const {
    return primary_in_last_if_endswith_;
  }
  const PhoneSet& phonemes_marking_primary() const {
    return phonemes_marking_primary_;
  }
  const PhoneSet& stress_spelling_vowels() const {
    return stress_spelling_vowels_;
  }
  const std::string& wordid_diacritics_marker() const {
    return wordid_diacritics_marker_;
  }
  const std::string& wordid_definition() const { return wordid_definition_; }
  const std::string& legalizing_vowel() const { return legalizing_vowel_; }
  int32_t max_onset() const { return max_onset_; }
  int32_t max_coda() const { return max_coda_; }

 private:
  // One named cluster: the phone class of each position.
  typedef std::vector<const PhoneSet*> Cluster;
  // Clusters by size.
  typedef std::map<size_t, std::vector<Cluster>> ClusterTable;

  // Fills the cluster table of `kind` from its map, once it is checked.
  void BuildClusterTable(const std::string& kind, ClusterTable* table);
  const PhoneSet* PhoneClass(const std::string& name);

  const TreeMap* params_ = nullptr;
  const TreeMap* phonotactics_params_ = nullptr;
  PhoneSet all_stress_;
  PhoneSet full_stress_;
  PhoneSet reduced_stress_;
  PhoneSet phones_;
  PhoneSet vowels_;
  PhoneSet stressed_vowels_;
  PhoneSet schwa_vowels_;
  PhoneSet full_vowels_;
  PhoneSet nuclei_;
  PhoneSet open_syllable_vowels_;
  PhoneSet closed_syllable_vowels_;
  PhoneSet function_words_;
  PhoneSet primary_in_first_if_startswith_;
  PhoneSet primary_in_second_if_startswith_;
  PhoneSet primary_in_thirdlast_if_endswith_;
  PhoneSet primary_in_secondlast_if_endswith_;
  PhoneSet primary_in_last_if_endswith_;
  PhoneSet phonemes_marking_primary_;
  PhoneSet stress_spelling_vowels_;
  std::string wordid_diacritics_marker_;
  std::string wordid_definition_;
  std::string legalizing_vowel_;
  int32_t max_onset_ = 0;
  int32_t max_coda_ = 0;

  // The phoneme classes the clusters name, and the clusters as class sets.
  std::map<std::string, PhoneSet> phone_classes_;
  ClusterTable onsets_;
  ClusterTable codas_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_PHONOLOGY_PHONOTACTICS_PHONOTACTICS_H_
