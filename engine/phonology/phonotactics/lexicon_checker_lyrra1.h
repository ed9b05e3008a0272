// LexiconChecker: tests lexicon entries against the language's phonotactic
// definitions (its Phonotactics base): phone inventory, syllable structure,
// stress marks, word-ID and spelling patterns, function-word forms and the
// silence entry.
//
// Per entry, callers run CheckSyllables and CheckStress on each
// pronunciation and print the findings with FormatErrors. Token lists are
// prepared so:
//   CheckSyllables: SplitString(StripStressDigits(pron), ' ') plus a final
//                   "." (which closes the last syllable);
//   CheckStress:    SplitString(pron, ' ').
// CheckLexicon, CheckPronunciations and CheckDuplicates walk a whole lexicon
// given to Init and print one line per faulty word with LogPrint.
//
// Findings are data: every check returns its list and never fails.

#ifndef ENGINE_PHONOLOGY_PHONOTACTICS_LEXICON_CHECKER_LYRRA1_H_
#define ENGINE_PHONOLOGY_PHONOTACTICS_LEXICON_CHECKER_LYRRA1_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/common/core/regexp.h"
#include "engine/phonology/phonotactics/phonotactics.h"

namespace speech {
namespace lyrra {

class Lexicon;

// One finding of the checker.
struct CheckError {
  CheckError(std::string message, std::string item, int32_t position,
             std::string part, std::string context);
  // `context` is the tokens joined by single blanks.
  CheckError(std::string message, std::string item, int32_t position,
             std::string part, const std::vector<std::string>& tokens);

  std::string message;
  // The variant ID (pronunciation findings), the word ID (duplicates),
  // "sil" (silence rule) or empty.
  std::string item;
  // Token index in the pronunciation, 0 where there is none, -1 for the
  // whole pronunciation.
  int32_t position;
  // The offending token, cluster or text.
  std::string part;
  // The pronunciation's tokens, the word ID or spelling, or empty.
  std::string context;
};

class LexiconChecker : public Phonotactics {
 public:
  LexiconChecker() = default;

  // Stores the lexicon (not owned, may be null), compiles the optional
  // "phonotactics.spelling_definition" pattern and loads the definitions.
  bool Init(const TreeMap* params, const Lexicon* lexicon);

  // Whole-lexicon options; all on by default.
  void set_check_stress(bool on) { check_stress_ = on; }
  bool check_stress() const { return check_stress_; }
  void set_check_function_words(bool on) { check_function_words_ = on; }
  bool check_function_words() const { return check_function_words_; }
  void set_print_total(bool on) { print_total_ = on; }
  bool print_total() const { return print_total_; }

  const Regexp* spelling_definition() const { return &spelling_definition_; }

  // Phone inventory, then (when every phone is known) syllable structure.
  std::vector<CheckError> CheckSyllables(
      const std::string& variant_id,
      const std::vector<std::string>& tokens) const;
  // Stress marks; `syntax` is the entry's syntax-class name ("FUNCTION",
  // "CONTENT", ...). The word ID is not used.
  std::vector<CheckError> CheckStress(const std::string& variant_id,
                                      const std::string& word_id,
                                      const std::vector<std::string>& tokens,
                                      const std::string& syntax) const;
  // Pronunciations of one entry that repeat each other, or differ only by
  // stress digits or syllable markers; prints its findings.
  std::vector<CheckError> CheckDuplicatePronunciations(
      const std::string& word_id,
      const std::map<std::string, std::string>& prons) const;
  // A function word needs a full and a reduced form.
  std::vector<CheckError> CheckFunctionWord(
      const std::string& word_id,
      const std::map<std::string, std::string>& prons) const;
  std::vector<CheckError> CheckWordId(const std::string& word_id) const;
  std::vector<CheckError> CheckSpelling(const std::string& spelling) const;

  // Every check over the lexicon; true when nothing was found. False, with
  // an error, without a lexicon.
  bool CheckLexicon() const;
  // The silence rule and the syllable and stress checks only.
  bool CheckPronunciations() const;
  // CheckDuplicatePronunciations of every word; returns the last word's
  // findings.
  std::vector<CheckError> CheckDuplicates() const;

  // One printable line: the first finding's item and context, then every
  // finding's message, part and position. Empty for no findings.
  static std::string FormatErrors(const std::vector<CheckError>& errors,
                                  const std::string& word_id);
  // Without the digits 0 to 6.
  static std::string StripStressDigits(const std::string& text);
  // Without any " .".
  static std::string StripSyllableMarkers(const std::string& text);

 private:
  // The silence rule, or the syllable and stress checks, of every
  // pronunciation of the word; counts the pronunciations checked.
  void CheckWordPronunciations(const std::string& word_id,
                               const std::map<std::string, std::string>& prons,
                               std::vector<CheckError>* errors,
                               int* checked) const;
  // Whether there is a lexicon to walk; logs the walks' error when not.
  bool HasLexicon() const;
  // Prints the word's findings; true when there were none.
  static bool Report(const std::vector<CheckError>& errors,
                     const std::string& word_id);

  const Lexicon* lexicon_ = nullptr;
  bool check_stress_ = true;
  bool check_function_words_ = true;
  bool print_total_ = true;
  Regexp spelling_definition_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_PHONOLOGY_PHONOTACTICS_LEXICON_CHECKER_LYRRA1_H_
