/*
 * Loads a language's phoneme inventory and phonotactic rules from a PhonologyDefinitions proto,
 * then answers questions about phones, clusters, rhymes and stress. Setup must run before any
 * query. It stores the definitions, derives the locale, compiles the word-id and spelling
 * patterns, fills the rhyme and stress tables, and builds the stressed vowel names. It also checks
 * that clusters, vowels and compound rules use only defined phonemes. Each phone query searches
 * the stored phoneme definitions by name, so unknown names fall back to false or an UNDEFINED
 * value. Free helpers at the end list stressed vowels and split stress digits off phone names.
 */
#include "gen2/phonology/phonotactics/phonology.h"

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "gen2/arch/whole_message.h"

namespace speech {
namespace lyrra {
namespace {

// Every piece between single blanks, empty pieces kept.
std::vector<std::string> SplitAtBlanksKeepingEmpty(const std::string& text) {
  // For example, "n  t" gives "n", "" and "t", and "" gives one empty piece. Keeping empty pieces
  // lets callers catch doubled blanks.
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t blank; (blank = text.find(' ', start)) != std::string::npos;
       start = blank + 1) {
    pieces.push_back(text.substr(start, blank - start));
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Starts with no stressed vowels; Setup appends to this list.
Phonology::Phonology() : stressed_vowels_(MakeLegalVowels({})) {}

bool Phonology::Setup(const std::string& serialized) {
  PhonologyDefinitions definitions;
  // A parse failure returns false before any member changes.
  if (!ParseWholeMessage(serialized, &definitions)) return false;
  return Setup(definitions);
}

bool Phonology::Setup(const PhonologyDefinitions& definitions) {
  // Stored first because CheckClusters and the phoneme lookups read definitions_.
  definitions_ = definitions;
  // The cluster result is held until the end, so the checks that follow still run and log. The &&
  // chain stops at the first cluster list that fails.
  const bool clusters_ok = CheckClusters(definitions_.onset(), false) &&
                           CheckClusters(definitions_.coda(), false) &&
                           CheckClusters(definitions_.foreign_onset(), true) &&
                           CheckClusters(definitions_.foreign_coda(), true);
  // For example, language "en" and region "US" give "en-US".
  locale_ = definitions_.language() + "-" + definitions_.region();
  // A pattern that fails to compile ends Setup with false, before the rhyme and stress tables are
  // built.
  if (!wordid_pattern_.Init(definitions_.wordid_definition())) {
    LYRRA_LOG_ERROR("Failed to compile wordid_definition regex: %s",
                    definitions_.wordid_definition().c_str());
    return false;
  }
  if (!spelling_pattern_.Init(definitions_.spelling_definition())) {
    LYRRA_LOG_ERROR("Failed to compile spelling_definition regex: %s",
                    definitions_.spelling_definition().c_str());
    return false;
  }
  for (const Rhyme& rhyme : definitions_.banned_rhyme()) {
    for (const std::string& coda : rhyme.coda()) {
      // The multimap holds one pair per vowel and coda, so a vowel may have many codas.
      banned_rhymes_.emplace(rhyme.vowel(), coda);
    }
  }
  for (const Rhyme& rhyme : definitions_.permitted_rhyme()) {
    // This only warns. Both tables are kept, and IsLegalRhyme applies the permitted list before
    // the banned one.
    if (banned_rhymes_.count(rhyme.vowel()) != 0) {
      LYRRA_LOG_WARNING(
          "Vowel %s appears in both banned and permitted rhyme lists.",
          rhyme.vowel().c_str());
    }
    for (const std::string& coda : rhyme.coda()) {
      permitted_rhymes_.emplace(rhyme.vowel(), coda);
    }
  }
  // Appends to the names already held, which start empty from the constructor.
  std::vector<std::string> stressed = stressed_vowels_->names();
  std::set<std::string> stress_def_vowels;
  for (const StressDefinition& stress_def : definitions_.stress_def()) {
    std::vector<std::string> vowels = SplitString(stress_def.vowels(), ' ');
    stress_def_levels_.push_back(stress_def.stress());
    for (const std::string& vowel : vowels) {
      stress_def_vowels.insert(vowel);
      // For example, levels 0 to 2 over "ae aa" give ae0 aa0 ae1 aa1 ae2 aa2.
      stressed.push_back(vowel + IntToString(stress_def.stress()));
    }
    // A later definition with the same level replaces this level's list, although its names were
    // still added to stressed above.
    stress_vowels_[stress_def.stress()] = std::move(vowels);
  }
  stressed_vowels_ = MakeLegalVowels(std::move(stressed));
  std::set<std::string> inventory_vowels;
  for (const PhonemeDefinition& phoneme : definitions_.phoneme_def()) {
    if (!phoneme.vowel()) continue;
    inventory_vowels.insert(phoneme.name());
    // Every vowel phoneme needs at least one stress level, or Setup fails.
    if (stress_def_vowels.count(phoneme.name()) == 0) {
      LYRRA_LOG_ERROR("Vowel not found in stress definition: %s",
                      phoneme.name().c_str());
      return false;
    }
  }
  for (const std::string& vowel : stress_def_vowels) {
    // Every name in a stress definition must also be a vowel phoneme, so a consonant listed there
    // fails too.
    if (inventory_vowels.count(vowel) == 0) {
      LYRRA_LOG_ERROR("Vowel not found in phoneme definitions %s",
                      vowel.c_str());
      return false;
    }
  }
  for (const MergeCompounds& rule : definitions_.compound_merge_rules()) {
    // Missing boundaries are only logged, and Setup goes on.
    if (!ContainsChar(rule.original(), '.')) {
      LYRRA_LOG_ERROR("Original should have a syllable boundary: \"%s\"",
                      rule.original().c_str());
    }
    if (!ContainsChar(rule.replacement(), '.')) {
      LYRRA_LOG_ERROR("Replacement should have a syllable boundary: \"%s\"",
                      rule.replacement().c_str());
    }
    // Splitting keeps empty pieces, so a doubled blank gives "". That piece is no phoneme and
    // fails with the single-space message.
    std::vector<std::string> pieces =
        SplitAtBlanksKeepingEmpty(rule.original());
    const std::vector<std::string> replacement =
        SplitAtBlanksKeepingEmpty(rule.replacement());
    pieces.insert(pieces.end(), replacement.begin(), replacement.end());
    for (const std::string& piece : pieces) {
      if (piece == ".") continue;
      // Every piece other than the boundary must be a consonant of the inventory; vowels are
      // refused.
      if (!IsPhoneme(piece) || IsVowel(piece)) {
        LYRRA_LOG_ERROR(
            "Consonant in compound rule does not exist, separate them with a "
            "single space: %s",
            piece.c_str());
        return false;
      }
    }
  }
  return clusters_ok;
}

// Logs every bad group before returning, not just the first. A group passes when all its names are
// native phonemes. In a foreign list it also passes when all names are foreign, but a mix of a
// native-only phone with a foreign-only phone fails.
bool Phonology::CheckClusters(const Clusters& clusters, bool foreign) const {
  bool ok = true;
  for (const ConsonantCluster& cluster : clusters) {
    for (const std::string& group : cluster.group()) {
      bool all_native = true;
      bool all_foreign = true;
      for (const std::string& name : SplitString(group, ' ')) {
        all_native = all_native && IsPhoneme(name);
        all_foreign = all_foreign && IsForeignPhoneme(name);
      }
      if (all_native || (foreign && all_foreign)) continue;
      ok = false;
      if (foreign) {
        LYRRA_LOG_ERROR(
            "Cluster definition contains illegal foreign phonemes: '%s'\n",
            group.c_str());
      } else {
        LYRRA_LOG_ERROR("Cluster definition contains illegal phonemes: '%s'\n",
                        group.c_str());
      }
    }
  }
  return ok;
}

const PhonemeDefinition* Phonology::FindPhoneme(
    const std::string& name) const {
  // Linear search in definition order. The first phoneme with the name wins, and the result is
  // nullptr when none has it.
  for (const PhonemeDefinition& phoneme : definitions_.phoneme_def()) {
    if (phoneme.name() == name) return &phoneme;
  }
  return nullptr;
}

bool Phonology::IsForeignPhoneme(const std::string& name) const {
  for (const PhonemeDefinition& phoneme : definitions_.foreign_phoneme_def()) {
    if (phoneme.name() == name) return true;
  }
  return false;
}

bool Phonology::IsVowel(const std::string& name) const {
  // Unknown names give false here, as in the other predicates below.
  const PhonemeDefinition* phoneme = FindPhoneme(name);
  return phoneme != nullptr && phoneme->vowel();
}

bool Phonology::IsVoiced(const std::string& name) const {
  const PhonemeDefinition* phoneme = FindPhoneme(name);
  return phoneme != nullptr && phoneme->voiced();
}

bool Phonology::IsClosedSyllable(const std::string& name) const {
  const PhonemeDefinition* phoneme = FindPhoneme(name);
  return phoneme != nullptr && phoneme->closed_syllable();
}

bool Phonology::IsSchwa(const std::string& name) const {
  const PhonemeDefinition* phoneme = FindPhoneme(name);
  return phoneme != nullptr && phoneme->schwa();
}

bool Phonology::IsRounded(const std::string& name) const {
  const PhonemeDefinition* phoneme = FindPhoneme(name);
  return phoneme != nullptr && phoneme->rounded();
}

bool Phonology::IsArchiphoneme(const std::string& name) const {
  const PhonemeDefinition* phoneme = FindPhoneme(name);
  return phoneme != nullptr && phoneme->archi();
}

PhonemeDefinition::Length Phonology::GetLength(
    const std::string& name) const {
  const PhonemeDefinition* phoneme = FindPhoneme(name);
  // Unknown names give the UNDEFINED value of each enum, as in the getters below.
  return phoneme == nullptr ? PhonemeDefinition::UNDEFINED_LENGTH
                            : phoneme->length();
}

PhonemeDefinition::Position Phonology::GetPosition(
    const std::string& name) const {
  const PhonemeDefinition* phoneme = FindPhoneme(name);
  return phoneme == nullptr ? PhonemeDefinition::UNDEFINED_POSITION
                            : phoneme->position();
}

PhonemeDefinition::Height Phonology::GetHeight(
    const std::string& name) const {
  const PhonemeDefinition* phoneme = FindPhoneme(name);
  return phoneme == nullptr ? PhonemeDefinition::UNDEFINED_HEIGHT
                            : phoneme->height();
}

PhonemeDefinition::Manner Phonology::GetManner(
    const std::string& name) const {
  const PhonemeDefinition* phoneme = FindPhoneme(name);
  return phoneme == nullptr ? PhonemeDefinition::UNDEFINED_MANNER
                            : phoneme->manner();
}

PhonemeDefinition::PlaceOfArticulation Phonology::GetPlaceOfArticulation(
    const std::string& name) const {
  const PhonemeDefinition* phoneme = FindPhoneme(name);
  return phoneme == nullptr ? PhonemeDefinition::UNDEFINED_POA
                            : phoneme->poa();
}

bool Phonology::GetVoicingCounterpart(const std::string& name,
                                      std::string* counterpart) const {
  const PhonemeDefinition* phoneme = FindPhoneme(name);
  if (phoneme == nullptr) {
    LYRRA_LOG_ERROR("Phoneme '%s' not found", name.c_str());
    return false;
  }
  // The wanted definition is this phoneme with its voicing flipped. Each candidate is renamed to
  // the same name and must serialize to the same bytes, so it matches only when every other field
  // agrees. For example, an unvoiced "p" would find a "b" that differs from it only in voicing and
  // name.
  PhonemeDefinition wanted = *phoneme;
  wanted.set_voiced(!phoneme->voiced());
  const std::string wanted_bytes = wanted.SerializeAsString();
  for (const PhonemeDefinition& candidate : definitions_.phoneme_def()) {
    PhonemeDefinition renamed = candidate;
    renamed.set_name(name);
    if (renamed.SerializeAsString() == wanted_bytes) {
      *counterpart = candidate.name();
      return true;
    }
  }
  // No match returns false without logging, unlike an unknown name.
  return false;
}

std::set<std::string> Phonology::Vowels() const {
  std::set<std::string> names;
  for (const PhonemeDefinition& phoneme : definitions_.phoneme_def()) {
    if (phoneme.vowel()) names.insert(phoneme.name());
  }
  // A sorted set of the vowel phoneme names. Consonants below collects the non-vowel names.
  return names;
}

std::set<std::string> Phonology::Consonants() const {
  std::set<std::string> names;
  for (const PhonemeDefinition& phoneme : definitions_.phoneme_def()) {
    if (!phoneme.vowel()) names.insert(phoneme.name());
  }
  return names;
}

bool Phonology::GroupAdmits(const std::string& group,
                            const std::string& name) {
  // For example, group "s t" admits "t" but not "st".
  for (const std::string& piece : SplitString(group, ' ')) {
    if (piece == name) return true;
  }
  return false;
}

bool Phonology::IsLegalCoda(const std::vector<std::string>& consonants,
                            bool allow_foreign) const {
  // Foreign codas are tried only when allowed and when the native ones failed.
  return MatchesCluster(definitions_.coda(), consonants) ||
         (allow_foreign &&
          MatchesCluster(definitions_.foreign_coda(), consonants));
}

namespace {

bool HasPair(const std::multimap<std::string, std::string>& pairs,
             const std::string& vowel, const std::string& consonant) {
  // equal_range gives every pair for the vowel, and a linear scan then finds the consonant.
  const auto range = pairs.equal_range(vowel);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == consonant) return true;
  }
  return false;
}

std::set<std::string> Codas(
    const std::multimap<std::string, std::string>& pairs,
    const std::string& vowel) {
  std::set<std::string> codas;
  const auto range = pairs.equal_range(vowel);
  for (auto it = range.first; it != range.second; ++it) {
    codas.insert(it->second);
  }
  return codas;
}

}  // namespace

bool Phonology::IsLegalRhyme(const std::string& vowel,
                             const std::string& consonant) const {
  // A vowel with any permitted entry is held to those codas. If "ae" permits only "t" and "d",
  // then ("ae", "k") is illegal. A vowel with no permitted entries passes unless the pair is
  // banned.
  if (permitted_rhymes_.count(vowel) != 0 &&
      !HasPair(permitted_rhymes_, vowel, consonant)) {
    return false;
  }
  return !HasPair(banned_rhymes_, vowel, consonant);
}

bool Phonology::HasLegalRhyme(const LexicalSyllable& syllable,
                              const LexicalSyllable* next) const {
  // The consonant after the vowel is the first coda, else the next syllable's first onset, else
  // empty. An empty consonant is looked up like any other coda.
  std::string consonant;
  if (!syllable.coda().empty()) {
    consonant = syllable.coda().front();
  } else if (next != nullptr && !next->onset().empty()) {
    consonant = next->onset().front();
  }
  // The vowel is looked up without its digits, so "ae1" is checked as "ae".
  return IsLegalRhyme(RemoveStressDigits(syllable.vowel()), consonant);
}

std::set<std::string> Phonology::PermittedCodas(
    const std::string& vowel) const {
  return Codas(permitted_rhymes_, vowel);
}

std::set<std::string> Phonology::BannedCodas(const std::string& vowel) const {
  return Codas(banned_rhymes_, vowel);
}

std::set<std::string> Phonology::VowelsWithStress(int level) const {
  const auto found = stress_vowels_.find(level);
  // Unknown levels give an empty set here, and IsStressAllowed gives false for them.
  if (found == stress_vowels_.end()) return {};
  return std::set<std::string>(found->second.begin(), found->second.end());
}

bool Phonology::IsStressAllowed(int level, const std::string& vowel) const {
  const auto found = stress_vowels_.find(level);
  if (found == stress_vowels_.end()) return false;
  for (const std::string& allowed : found->second) {
    if (allowed == vowel) return true;
  }
  return false;
}

std::vector<std::string> StressedVowelList(
    const PhonologyDefinitions& definitions) {
  std::vector<std::string> result;
  for (const StressDefinition& stress_def : definitions.stress_def()) {
    for (const std::string& piece :
         SplitAtBlanksKeepingEmpty(stress_def.vowels())) {
      // Empty pieces are kept, so a doubled blank yields a bare level such as "1".
      result.push_back(piece + IntToString(stress_def.stress()));
    }
  }
  return result;
}

std::string RemoveStressDigits(const std::string& phone) {
  std::string result;
  for (char c : phone) {
    // Removes every digit anywhere in the name, so "x12" becomes "x".
    if (!IsDigit(c)) result += c;
  }
  return result;
}

void SplitStressDigit(std::string* phone, int* stress) {
  // An empty phone leaves both outputs untouched.
  if (phone->empty()) return;
  // Stress is the last character's digit, or -1 if it is not a digit. All digits are then
  // stripped, so "ae1" gives "ae" and 1, "ae" gives -1, and "x12" gives "x" and 2.
  const char last = phone->back();
  *stress = IsDigit(last) ? last - '0' : -1;
  *phone = RemoveStressDigits(*phone);
}

}  // namespace lyrra
}  // namespace speech
