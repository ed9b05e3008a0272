// The vowel names, each with its stress digit where texts carry one ("ae1"),
// that tell vowels from consonants when pronunciation texts are parsed.
//
// A lexicon or phonology owns one and hands it to the words it builds as a
// shared pointer, so a copied word keeps its list alive after the owner is
// gone or has replaced its list.

#ifndef GEN2_PHONOLOGY_WORD_LEGAL_VOWELS_H_
#define GEN2_PHONOLOGY_WORD_LEGAL_VOWELS_H_

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace speech {
namespace lyrra {

class LegalVowels {
 public:
  explicit LegalVowels(std::vector<std::string> names);

  // The names in the order given, repeats kept.
  const std::vector<std::string>& names() const { return names_; }
  bool empty() const { return names_.empty(); }
  bool Contains(const std::string& name) const {
    return lookup_.count(name) != 0;
  }

 private:
  std::vector<std::string> names_;
  // A set, so that parsing stays linear however long the list is.
  std::unordered_set<std::string> lookup_;
};

using LegalVowelsRef = std::shared_ptr<const LegalVowels>;

// A list to share among the words built from it.
LegalVowelsRef MakeLegalVowels(std::vector<std::string> names);

}  // namespace lyrra
}  // namespace speech

#endif  // GEN2_PHONOLOGY_WORD_LEGAL_VOWELS_H_
