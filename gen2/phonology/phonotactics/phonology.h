// One language's phoneme inventory and phonotactic rules: a
// PhonologyDefinitions message checked once by Setup, with lookup tables
// for rhymes and stress. Only read after Setup, so set-up phonologies may
// be shared by readers.
//
// Phonemes are named by their exact text. A ConsonantCluster's k-th group
// lists, separated by blanks, the phonemes allowed at position k. Phoneme
// lookups scan the inventory in definition order.

#ifndef GEN2_PHONOLOGY_PHONOTACTICS_PHONOLOGY_H_
#define GEN2_PHONOLOGY_PHONOTACTICS_PHONOLOGY_H_

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/common/core/regexp.h"
#include "gen2/phonology/word/legal_vowels.h"
#include "gen2/phonology/word/lexical_syllable.h"
#include "speech/lyrra2/phonology/phonotactics/phonology_defs.pb.h"

namespace speech {
namespace lyrra {

class Phonology {
 public:
  Phonology();

  // Copies and checks the definitions and builds the tables. Logs every
  // problem; false when a cluster list names unknown phonemes, a pattern
  // does not compile, the vowels of the inventory and of the stress
  // definitions differ, or a merge rule names what is not a consonant.
  bool Setup(const PhonologyDefinitions& definitions);
  // Setup of the binary wire form; false with no message of its own when
  // the bytes are not one whole message.
  bool Setup(const std::string& serialized);

  const PhonologyDefinitions& definitions() const { return definitions_; }
  const std::string& language() const { return definitions_.language(); }
  const std::string& region() const { return definitions_.region(); }
  // language "-" region, en-US say.
  const std::string& locale() const { return locale_; }
  const Regexp& spelling_pattern() const { return spelling_pattern_; }
  const Regexp& wordid_pattern() const { return wordid_pattern_; }
  const std::string& legalizing_vowel() const {
    return definitions_.legalizing_vowel();
  }
  // Every stress-definition vowel followed by its level ("a1"), in
  // definition order.
  const std::vector<std::string>& stressed_vowels() const {
    return stressed_vowels_->names();
  }
  // The same list, to hand to the words built against this phonology.
  const LegalVowelsRef& legal_vowels() const { return stressed_vowels_; }
  const std::vector<int>& stress_def_levels() const {
    return stress_def_levels_;
  }

  // The first native definition of the name, or null (foreign phonemes are
  // not found).
  const PhonemeDefinition* FindPhoneme(const std::string& name) const;
  bool IsPhoneme(const std::string& name) const {
    return FindPhoneme(name) != nullptr;
  }
  bool IsForeignPhoneme(const std::string& name) const;

  // Features of a native phoneme; false or the undefined value 0 for an
  // unknown name or an absent feature.
  bool IsVowel(const std::string& name) const;
  bool IsVoiced(const std::string& name) const;
  // The vowel must be followed by a consonant.
  bool IsClosedSyllable(const std::string& name) const;
  bool IsSchwa(const std::string& name) const;
  bool IsRounded(const std::string& name) const;
  bool IsArchiphoneme(const std::string& name) const;
  bool IsOpenSyllableVowel(const std::string& name) const {
    return IsVowel(name) && !IsClosedSyllable(name);
  }
  bool IsFullVowel(const std::string& name) const {
    return IsVowel(name) && !IsSchwa(name);
  }
  PhonemeDefinition::Length GetLength(const std::string& name) const;
  PhonemeDefinition::Position GetPosition(const std::string& name) const;
  PhonemeDefinition::Height GetHeight(const std::string& name) const;
  PhonemeDefinition::Manner GetManner(const std::string& name) const;
  PhonemeDefinition::PlaceOfArticulation GetPlaceOfArticulation(
      const std::string& name) const;

  // The first native phoneme that differs from `name` only in stating
  // `voiced` with the opposite value (an absent `voiced` counts as false).
  // Logs an unknown name; *counterpart is untouched when false.
  bool GetVoicingCounterpart(const std::string& name,
                             std::string* counterpart) const;

  // Native phoneme names with the vowel flag set, respectively not.
  std::set<std::string> Vowels() const;
  std::set<std::string> Consonants() const;

  // Whether some cluster of as many groups as the sequence has admits it
  // position by position; the foreign clusters are tried too when
  // `allow_foreign`. The empty sequence is legal.
  template <typename Sequence>
  bool IsLegalOnset(const Sequence& consonants, bool allow_foreign) const {
    return MatchesCluster(definitions_.onset(), consonants) ||
           (allow_foreign &&
            MatchesCluster(definitions_.foreign_onset(), consonants));
  }
  bool IsLegalCoda(const std::vector<std::string>& consonants,
                   bool allow_foreign) const;

  // A vowel with permitted rhymes takes only those consonants; a banned
  // pair is never legal. The empty consonant stands for no consonant.
  bool IsLegalRhyme(const std::string& vowel,
                    const std::string& consonant) const;
  // IsLegalRhyme of the syllable's vowel and what follows it: its first
  // coda consonant, else the first onset consonant of `next` (null for the
  // last syllable), else nothing.
  bool HasLegalRhyme(const LexicalSyllable& syllable,
                     const LexicalSyllable* next) const;
  std::set<std::string> PermittedCodas(const std::string& vowel) const;
  std::set<std::string> BannedCodas(const std::string& vowel) const;

  std::set<std::string> VowelsWithStress(int level) const;
  bool IsStressAllowed(int level, const std::string& vowel) const;

 private:
  using Clusters =
      google::protobuf::RepeatedPtrField<ConsonantCluster>;

  template <typename Sequence>
  static bool MatchesCluster(const Clusters& clusters,
                             const Sequence& consonants);
  static bool GroupAdmits(const std::string& group, const std::string& name);
  bool CheckClusters(const Clusters& clusters, bool foreign) const;

  PhonologyDefinitions definitions_;
  std::string locale_;
  Regexp spelling_pattern_;
  Regexp wordid_pattern_;
  std::map<int, std::vector<std::string>> stress_vowels_;
  std::multimap<std::string, std::string> banned_rhymes_;
  std::multimap<std::string, std::string> permitted_rhymes_;
  LegalVowelsRef stressed_vowels_;
  std::vector<int> stress_def_levels_;
};

template <typename Sequence>
bool Phonology::MatchesCluster(const Clusters& clusters,
                               const Sequence& consonants) {
  if (consonants.empty()) return true;
  for (const ConsonantCluster& cluster : clusters) {
    if (static_cast<size_t>(cluster.group_size()) != consonants.size()) {
      continue;
    }
    int position = 0;
    bool matches = true;
    for (const std::string& consonant : consonants) {
      if (!GroupAdmits(cluster.group(position++), consonant)) {
        matches = false;
        break;
      }
    }
    if (matches) return true;
  }
  return false;
}

// The stress-definition vowels followed by their levels, computed afresh;
// blanks are not collapsed, so a double blank gives an entry of the level
// alone.
std::vector<std::string> StressedVowelList(
    const PhonologyDefinitions& definitions);

// A copy of the phone without any decimal digit.
std::string RemoveStressDigits(const std::string& phone);

// For a non-empty phone: *stress becomes its last character's value when
// that is a digit, else -1, and every digit is removed from the phone.
// An empty phone is left alone.
void SplitStressDigit(std::string* phone, int* stress);

}  // namespace lyrra
}  // namespace speech

#endif  // GEN2_PHONOLOGY_PHONOTACTICS_PHONOLOGY_H_
