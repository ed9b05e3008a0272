/*
 * Checks a lexicon's entries against phonotactic rules and returns or prints each word's problems
 * as CheckError records. Init stores the lexicon, compiles the optional spelling pattern and
 * returns the result of Load, which supplies the phone classes and limits read through accessors
 * such as phones(), vowels() and max_onset(); Init must come before any check. CheckLexicon runs,
 * per word ID, the word-ID pattern, duplicate pronunciations, function-word forms when enabled,
 * syllable and stress checks per variant and the spelling pattern, then prints one line per word
 * with errors. CheckPronunciations and CheckDuplicates run subsets of these.
 */
#include "engine/phonology/phonotactics/lexicon_checker_lyrra1.h"

#include <algorithm>
#include <set>
#include <utility>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/common/core/tree_map.h"
#include "engine/common/core/val.h"
#include "engine/phonology/lexicon/lexicon.h"
#include "speech/lyrra/public/combined_lexicon.pb.h"

namespace speech {
namespace lyrra {
namespace {

bool In(const Phonotactics::PhoneSet& set, const std::string& text) {
  return set.count(text) > 0;
}

// The name of a syntax class, empty for an undefined value.
std::string SyntaxName(int syntax) {
  const google::protobuf::EnumValueDescriptor* value =
      LexiconProto::Entry::Syntax_descriptor()->FindValueByNumber(syntax);
  return value == nullptr ? "" : value->name();
}

// CheckStress exempts these classes from the content-word stress rules.
bool IsFunctionClass(const std::string& syntax) {
  return syntax == "FUNCTION" || syntax == "FUNCTION_AR" ||
         syntax == "FUNCTION_NR";
}

// Moves the errors onto the end, keeping their order.
void Append(std::vector<CheckError> more, std::vector<CheckError>* errors) {
  errors->insert(errors->end(), std::make_move_iterator(more.begin()),
                 std::make_move_iterator(more.end()));
}

}  // namespace

CheckError::CheckError(std::string message, std::string item, int32_t position,
                       std::string part, std::string context)
    : message(std::move(message)),
      item(std::move(item)),
      position(position),
      part(std::move(part)),
      context(std::move(context)) {}

// The context is the joined token list, so every error of a variant shows the whole pronunciation.
CheckError::CheckError(std::string message, std::string item, int32_t position,
                       std::string part, const std::vector<std::string>& tokens)
    : CheckError(std::move(message), std::move(item), position,
                 std::move(part), JoinStrings(tokens)) {}

// The lexicon pointer is stored before Load runs, so HasLexicon succeeds even when Init returns
// false.
bool LexiconChecker::Init(const TreeMap* params, const Lexicon* lexicon) {
  lexicon_ = lexicon;
  if (params->HasPath("phonotactics.spelling_definition")) {
    const Val* pattern = params->GetPath("phonotactics.spelling_definition");
    if (pattern != nullptr && pattern->type() == Val::STRING) {
      // A bad pattern is logged by Regexp and leaves it empty.
      spelling_definition_.Init(pattern->GetString());
    }
  }
  return Load(params);
}

// Expects tokens without stress digits and ending in "." (CheckWordPronunciations appends one),
// since a syllable is judged only when its closing "." is reached. Unknown phones are reported
// first and stop the check; empty tokens give no errors. Phones before a syllable's vowel form its
// onset, those after it the coda. E.g. "k a t ." gives onset {k}, vowel a, coda {t}, checked at
// the final ".".
std::vector<CheckError> LexiconChecker::CheckSyllables(
    const std::string& variant_id,
    const std::vector<std::string>& tokens) const {
  std::vector<CheckError> errors;
  auto add = [&](const char* message, int position, std::string part) {
    errors.emplace_back(message, variant_id, position, std::move(part), tokens);
  };
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i] != "." && !In(phones(), tokens[i])) {
      add("illegal phoneme", static_cast<int>(i), tokens[i]);
    }
  }
  if (!errors.empty() || tokens.empty()) return errors;

  std::vector<std::string> onset, coda;
  std::string vowel;
  int vowel_position = 0, onset_position = 0, coda_position = 0;
  bool no_vowel = true;
  for (size_t index = 0; index < tokens.size(); ++index) {
    const int i = static_cast<int>(index);
    const std::string& token = tokens[index];
    if (token == ".") {
      // A "." with no vowel ends the scan after one error, since later syllables can no longer be
      // split reliably.
      if (no_vowel) {
        add("expected vowel in", i, JoinStrings(tokens));
        break;
      }
      // A cluster over its size limit is reported instead of its legality, never both.
      if (static_cast<int64_t>(onset.size()) > max_onset()) {
        add("onset contains too many phonemes", onset_position,
            JoinStrings(onset));
      } else if (!IsLegalCluster(onset, "onset")) {
        add("illegal onset", onset_position, JoinStrings(onset));
      }
      if (static_cast<int64_t>(coda.size()) > max_coda()) {
        add("coda contains too many phonemes", coda_position,
            JoinStrings(coda));
      } else if (!IsLegalCluster(coda, "coda")) {
        add("illegal coda", coda_position, JoinStrings(coda));
      }
      // Only the word's last syllable, when it has no coda, must use a vowel allowed in open
      // syllables.
      if (index + 1 == tokens.size() && coda.empty() &&
          !In(open_syllable_vowels(), vowel)) {
        add("this vowel can not be used word finally", vowel_position, vowel);
      }
      onset.clear();
      coda.clear();
      vowel.clear();
      no_vowel = true;
    } else if (In(vowels(), token)) {
      // The scan goes on after a second vowel; the later vowel replaces the earlier one for the
      // final open-syllable test.
      if (!no_vowel) add("second vowel found", vowel_position, token);
      // Pattern "V1 . V2": the vowel two tokens back ended the previous syllable with no coda, so
      // a closed-syllable vowel there is reported at its own position.
      if (i > 1 && tokens[i - 1] == "." &&
          In(closed_syllable_vowels(), tokens[i - 2])) {
        add("Closed syllable vowel found before vowel", i - 2, tokens[i - 2]);
      }
      vowel = token;
      vowel_position = i;
      no_vowel = false;
    } else if (no_vowel) {
      onset.push_back(token);
      // onset_position and coda_position end up at the last phone of each cluster, the position
      // reported for it.
      onset_position = i;
    } else {
      coda.push_back(token);
      coda_position = i;
    }
  }
  return errors;
}

// Takes tokens with their stress digits. The first of "0".."3" found in a token, tried in that
// order, is its stress and the text before it its base, e.g. "a1" gives stress "1" and base "a"; a
// token holding none of these has an empty stress. Vowel-level errors carry the token's index,
// word-level errors -1.
std::vector<CheckError> LexiconChecker::CheckStress(
    const std::string& variant_id, const std::string& /*word_id*/,
    const std::vector<std::string>& tokens, const std::string& syntax) const {
  std::vector<CheckError> errors;
  auto add = [&](const char* message, int position, std::string part) {
    errors.emplace_back(message, variant_id, position, std::move(part), tokens);
  };
  std::vector<std::string> stresses;
  for (size_t index = 0; index < tokens.size(); ++index) {
    const int i = static_cast<int>(index);
    const std::string& token = tokens[index];
    std::string stress;
    std::string base = token;
    for (const char* digit : {"0", "1", "2", "3"}) {
      const size_t at = token.find(digit);
      if (at != std::string::npos) {
        stress = digit;
        base = token.substr(0, at);
        break;
      }
    }
    if (!In(vowels(), base)) {
      if (!stress.empty()) {
        add("stress number found on non-vowel phoneme", i, token);
      }
    } else if (stress.empty()) {
      add("No stress number found in syllable", i, token);
    } else {
      if (!In(all_stress(), stress)) {
        add("Illegal stress value found on vowel", i, token);
      }
      // A vowel that is both schwa and full is exempt from both schwa rules.
      const bool schwa = In(schwa_vowels(), base);
      if (!(schwa && In(full_vowels(), base))) {
        if (!schwa && stress == "0") {
          add("Stress 0 found on non-schwa phoneme", i, token);
        } else if (schwa && (stress == "1" || stress == "2")) {
          add("Non 0 stress found on schwa phoneme", i, token);
        }
      }
    }
    if (!stress.empty()) stresses.push_back(stress);
  }

  // Only stressed tokens enter stresses, so its size counts the stressed vowels.
  const bool content = !IsFunctionClass(syntax);
  const auto primaries = std::count(stresses.begin(), stresses.end(), "1");
  if (primaries > 1) {
    add("Only one primary stress allowed in each pronunciation", -1, "");
  }
  // A content word with a single stress "0" gets both errors, since "0" also differs from "1".
  if (stresses.size() == 1) {
    if (stresses[0] == "0" && content) {
      add("only single syllable function words may have stress 0", -1, "");
    }
    if (stresses[0] != "1" && content) {
      add("single syllable content words can only have stress 1", -1, "");
    }
  } else if ((stresses.empty() || primaries == 0) && content) {
    add("polysyllabic words must have a vowel with stress level 1", -1, "");
  }
  return errors;
}

// prons maps variant ID to pronunciation and is walked in key order, so the later of two clashing
// variants is reported. Keys carry the variant ID up to its first '.', e.g. "en-US:" from
// "en-US.1", so variants of different codes never clash. Three keys per variant: exact, without
// stress digits, and also without syllable markers; "k a1 t" and "k a2 t" share the second key.
std::vector<CheckError> LexiconChecker::CheckDuplicatePronunciations(
    const std::string& word_id,
    const std::map<std::string, std::string>& prons) const {
  std::vector<CheckError> errors;
  std::set<std::string> exact_seen, unstressed_seen, bare_seen;
  for (const auto& variant : prons) {
    const std::string& pron = variant.second;
    const std::string prefix = SubstringBeforeChar(variant.first, '.') + ":";
    const std::string unstressed_pron = StripStressDigits(pron);
    const std::string exact = prefix + pron;
    const std::string unstressed = prefix + unstressed_pron;
    const std::string bare = prefix + StripSyllableMarkers(unstressed_pron);
    const char* message = nullptr;
    if (exact_seen.count(exact) > 0) {
      message = "duplication pronunciation found";
    } else if (unstressed_seen.count(unstressed) > 0) {
      // Set when the variant has a vowel other than "er".
      bool has_vowel_but_er = false;
      for (const std::string& token : SplitString(unstressed_pron, ' ')) {
        if (token != "er" && In(vowels(), token)) has_vowel_but_er = true;
      }
      // Variants of such words may differ by stress alone.
      if (prefix != "en-US:" || has_vowel_but_er) {
        message = "pronunciations differ only by stress markers";
      }
    } else if (bare_seen.count(bare) > 0) {
      message = "pronunciations differ only by syllable markers";
    }
    if (message != nullptr) errors.emplace_back(message, word_id, 0, pron, "");
    // Keys are inserted after the tests, so a variant never matches itself.
    exact_seen.insert(exact);
    unstressed_seen.insert(unstressed);
    bare_seen.insert(bare);
  }
  // Logs these errors itself, independently of Report.
  if (!errors.empty()) LogPrint("%s\n", FormatErrors(errors, word_id).c_str());
  return errors;
}

// A variant is full when any token is a full vowel, reduced when every nucleus in it is a schwa
// vowel, so a variant with no nucleus, or with no tokens at all, counts as reduced. Stress digits
// are stripped first. Fewer than two variants is reported, yet the form checks still run.
std::vector<CheckError> LexiconChecker::CheckFunctionWord(
    const std::string& word_id,
    const std::map<std::string, std::string>& prons) const {
  std::vector<CheckError> errors;
  if (prons.size() < 2) {
    errors.emplace_back(
        "Function word entry must contain full and reduced pronunciations", "",
        0, word_id, "");
  }
  bool has_full = false, has_reduced = false;
  for (const auto& variant : prons) {
    const std::vector<std::string> tokens =
        SplitString(StripStressDigits(variant.second), ' ');
    if (tokens.empty()) {
      has_reduced = true;
      continue;
    }
    bool full = false, reduced = true;
    for (const std::string& token : tokens) {
      if (In(full_vowels(), token)) full = true;
      if (In(nuclei(), token) && !In(schwa_vowels(), token)) reduced = false;
    }
    has_full = has_full || full;
    has_reduced = has_reduced || reduced;
  }
  if (!has_reduced) {
    errors.emplace_back("Function word missing reduced form", "", 0, word_id,
                        "");
  }
  if (!has_full) {
    errors.emplace_back("Function word missing full form", "", 0, word_id, "");
  }
  return errors;
}

std::vector<CheckError> LexiconChecker::CheckWordId(
    const std::string& word_id) const {
  std::vector<CheckError> errors;
  if (!RegExpPartialMatch(wordid_definition(), word_id)) {
    errors.emplace_back("Non-alpha numeric character in wordid definition", "",
                        0, "", word_id);
  }
  return errors;
}

std::vector<CheckError> LexiconChecker::CheckSpelling(
    const std::string& spelling) const {
  std::vector<CheckError> errors;
  if (!spelling_definition_.PartialMatch(spelling)) {
    errors.emplace_back("Illegal characters in spelling definition", "", 0, "",
                        spelling);
  }
  return errors;
}

// Syntax is looked up once per word. "sil" variants are only compared with "sil" and not counted;
// every other variant is counted, including FOREIGN ones, which then skip the phonotactic checks.
void LexiconChecker::CheckWordPronunciations(
    const std::string& word_id, const std::map<std::string, std::string>& prons,
    std::vector<CheckError>* errors, int* checked) const {
  const int syntax = lexicon_->GetSyntax(word_id);
  for (const auto& variant : prons) {
    const std::string& pron = variant.second;
    if (word_id == "sil") {
      if (pron != "sil") {
        errors->emplace_back(
            "definiton for wordid sil must contain only a sil phoneme", "sil",
            0, "", "");
      }
      continue;
    }
    ++*checked;
    if (syntax == LexiconProto::Entry::FOREIGN) continue;
    // The appended "." closes the last syllable so CheckSyllables judges it.
    std::vector<std::string> syllable_tokens =
        SplitString(StripStressDigits(pron), ' ');
    syllable_tokens.push_back(".");
    Append(CheckSyllables(variant.first, syllable_tokens), errors);
    if (check_stress_) {
      // Uses the undigested pronunciation so the stress digits are visible.
      Append(CheckStress(variant.first, word_id, SplitString(pron, ' '),
                         SyntaxName(syntax)),
             errors);
    }
  }
}

// Prints one line per word with errors; true when there are none.
bool LexiconChecker::Report(const std::vector<CheckError>& errors,
                            const std::string& word_id) {
  if (errors.empty()) return true;
  LogPrint("%s\n", FormatErrors(errors, word_id).c_str());
  return false;
}

bool LexiconChecker::HasLexicon() const {
  if (lexicon_ != nullptr) return true;
  LYRRA_LOG_ERROR("Lexicon not initializer properly in lexicon checker");
  return false;
}

bool LexiconChecker::CheckLexicon() const {
  if (!HasLexicon()) return false;
  bool clean = true;
  int checked = 0;
  for (const std::string& word_id : lexicon_->GetAllWordIds()) {
    std::vector<CheckError> errors = CheckWordId(word_id);
    const std::map<std::string, std::string> prons =
        lexicon_->GetPronunciationMap(word_id);
    Append(CheckDuplicatePronunciations(word_id, prons), &errors);
    if (check_function_words_ &&
        lexicon_->GetSyntax(word_id) == LexiconProto::Entry::FUNCTION) {
      Append(CheckFunctionWord(word_id, prons), &errors);
    }
    CheckWordPronunciations(word_id, prons, &errors, &checked);
    for (const std::string& spelling : lexicon_->GetSpellings(word_id)) {
      Append(CheckSpelling(spelling), &errors);
    }
    // Report is evaluated first, so every word is reported even after an earlier failure.
    clean = Report(errors, word_id) && clean;
  }
  if (print_total_) LogPrint("Total entries checked: %d\n", checked);
  return clean;
}

bool LexiconChecker::CheckPronunciations() const {
  if (!HasLexicon()) return false;
  bool clean = true;
  int checked = 0;
  for (const std::string& word_id : lexicon_->GetAllWordIds()) {
    std::vector<CheckError> errors;
    CheckWordPronunciations(word_id, lexicon_->GetPronunciationMap(word_id),
                            &errors, &checked);
    clean = Report(errors, word_id) && clean;
  }
  return clean;
}

// errors is replaced for each word, so the returned vector holds only the last word's errors;
// every word's errors are printed along the way.
std::vector<CheckError> LexiconChecker::CheckDuplicates() const {
  std::vector<CheckError> errors;
  if (!HasLexicon()) return errors;
  for (const std::string& word_id : lexicon_->GetAllWordIds()) {
    errors = CheckDuplicatePronunciations(word_id,
                                          lexicon_->GetPronunciationMap(word_id));
    Report(errors, word_id);
  }
  return errors;
}

// The header uses only the first error's item and context; each error then adds its message, part
// and position followed by " ;", where -1 marks a word-level stress error.
std::string LexiconChecker::FormatErrors(const std::vector<CheckError>& errors,
                                         const std::string& word_id) {
  if (errors.empty()) return "";
  const CheckError& first = errors.front();
  std::string text = "Error in " + QuoteString(word_id) + " " + first.item +
                     ": [" + " " + first.context + "] ";
  for (const CheckError& error : errors) {
    text += " " + error.message + " [" + error.part + "] at " +
            IntToString(error.position) + " ;";
  }
  return text;
}

// Removes every digit 0 to 6 wherever it occurs, e.g. "k a1 t" becomes "k a t".
std::string LexiconChecker::StripStressDigits(const std::string& text) {
  std::string stripped = text;
  stripped.erase(std::remove_if(stripped.begin(), stripped.end(),
                                [](char c) { return c >= '0' && c <= '6'; }),
                 stripped.end());
  return stripped;
}

// E.g. "k a . t a ." becomes "k a t a"; a "." with no blank before it stays.
std::string LexiconChecker::StripSyllableMarkers(const std::string& text) {
  std::string stripped = text;
  ReplaceAll(&stripped, " .", "");
  return stripped;
}

}  // namespace lyrra
}  // namespace speech
