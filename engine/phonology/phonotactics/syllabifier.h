// Syllabifier: makes a flat phone sequence from letter-to-sound into a
// syllabified, stressed pronunciation, with the definitions of its
// Phonotactics base.
//
//   Legalize      inserts the legalizing vowel where a consonant run cannot
//                 be split into a legal coda and a legal onset;
//   Syllabify     puts "." between syllables, giving each vowel the longest
//                 legal onset on its left;
//   AssignStress  appends a stress mark to every vowel of a syllabified
//                 pronunciation: "1" on the primary syllable (placed by the
//                 stress rules and the spelling), "2" on the other full
//                 vowels, the first reduced mark on schwa vowels.
//
// Text forms split their input at blanks and join their output with single
// blanks. None of the operations changes the object.

#ifndef ENGINE_PHONOLOGY_PHONOTACTICS_SYLLABIFIER_H_
#define ENGINE_PHONOLOGY_PHONOTACTICS_SYLLABIFIER_H_

#include <list>
#include <string>
#include <vector>

#include "engine/phonology/phonotactics/phonotactics.h"

namespace speech {
namespace lyrra {

class Syllabifier : public Phonotactics {
 public:
  Syllabifier() = default;

  // Sets the separator to "." and loads the definitions.
  bool Init(const TreeMap* params);

  // A token is a vowel when it is in nuclei(). With V vowels the result
  // holds V - 1 separators; a word-initial consonant run is never split.
  std::vector<std::string> Syllabify(
      const std::vector<std::string>& phones) const;
  std::string Syllabify(const std::string& phones) const;

  // `tokens` is syllabified and carries no stress marks; vowels are the
  // tokens in full_vowels() or schwa_vowels(). `spelling` is the word's
  // bytes (an accent in it can mark the stressed vowel).
  std::vector<std::string> AssignStress(const std::vector<std::string>& tokens,
                                        const std::string& spelling) const;
  std::string AssignStress(const std::string& tokens,
                           const std::string& spelling) const;
  std::string AssignStress(const std::string& tokens) const;

  // In place.
  void Legalize(std::list<std::string>* phones) const;
  void Legalize(std::vector<std::string>* phones) const;
  std::string Legalize(const std::string& phones) const;

  const std::string& separator() const { return separator_; }

 private:
  // The syllable (1-based) that takes primary stress by the spelling and
  // the stress rules, or 0.
  int ChoosePrimarySyllable(const std::vector<std::string>& tokens,
                            const std::string& spelling) const;

  std::string separator_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_PHONOLOGY_PHONOTACTICS_SYLLABIFIER_H_
