/*
 * Keeps the vowel names in order plus a hashed copy; the set is filled from names_ after the move,
 * which needs names_ declared first.
 */
#include "gen2/phonology/word/legal_vowels.h"

#include <utility>

namespace speech {
namespace lyrra {

LegalVowels::LegalVowels(std::vector<std::string> names)
    : names_(std::move(names)), lookup_(names_.begin(), names_.end()) {}

LegalVowelsRef MakeLegalVowels(std::vector<std::string> names) {
  return std::make_shared<const LegalVowels>(std::move(names));
}

}  // namespace lyrra
}  // namespace speech
