// ParseNAWRegexp: the normaliser module that turns the group texts the
// regular-expression classifier left in "re_match" into typed values in
// "parse", then applies one step by class.
//
// Configuration ("text_norm.parse_naw_re", every key optional):
//
//   subexp_int_type { "major" } ;          # integers, "thou_sep" removed
//   subexp_leading_zero_int_type { "minor" } ;  # {number, zeros}
//   subexp_float_type { ... } ;  subexp_bool_type { ... } ;
//   subexp_table_type { "month" } ;  month_table { "" "jan" "feb" } ;
//   subexp_pair_type { "quantity" } ;
//   quantity_key { "thousand" } ;  quantity_value { "3" } ;
//   thou_sep ",." ;
//   acceptable_range_wordids { "from" } ;
//
// Any other name is stored as its text. The class steps, the first that
// applies winning: roman numerals ("cardinal_roman", "ordinal_roman",
// "date_roman") become numbers; "telephone" numbers are split into digit
// groups under "part"; a "range" stands between two like neighbours or
// becomes "PUNCT"; "money" is scaled by "quantity" decimal places; else
// "words" become a "WORD" with "wordid".

#ifndef ENGINE_TEXT_NORMALIZER_PARSE_NON_LANGUAGE_TOKENS_PARSE_NAW_REGEXP_H_
#define ENGINE_TEXT_NORMALIZER_PARSE_NON_LANGUAGE_TOKENS_PARSE_NAW_REGEXP_H_

#include <set>
#include <string>
#include <unordered_map>

#include "engine/text_normalizer/core/text_normalizer_module.h"

namespace speech {
namespace lyrra {

class ParseNAWRegexp : public TextNormalizerModule {
 public:
  using TextNormalizerModule::TextNormalizerModule;

  // Reads the configuration; false, logged, when a required key is
  // missing.
  bool Setup() override;
  // True.
  bool Process(SynthesisOutput* output) override;

  // The steps on one token; each returns whether it applied. `position`,
  // the token's index in its stream, names it in their errors (its text
  // goes to debug lines only). ConvertSubexpressions refuses a token with
  // an integer too large for 64 bits: it and the tokens its class spans
  // become "verbatim" tokens, read character by character, and it returns
  // false.
  bool ConvertSubexpressions(LinguisticItem* token, int position) const;
  bool ParseRomanNumeral(LinguisticItem* token, int position) const;
  bool ParseTelephone(LinguisticItem* token, int position) const;
  bool CheckRange(LinguisticItem* token) const;
  bool ParseMoney(LinguisticItem* token, int position) const;
  bool ParseWordIds(LinguisticItem* token) const;

 private:
  // Stores the value of one group text in `parse`; false when an integer
  // does not fit 64 bits.
  bool Convert(const std::string& name, std::string text,
               TreeMap* parse) const;

  std::set<std::string> int_subexps_;
  std::set<std::string> leading_zero_int_subexps_;
  std::set<std::string> float_subexps_;
  std::set<std::string> bool_subexps_;
  std::unordered_map<std::string, std::unordered_map<std::string, unsigned>>
      table_lookups_;
  std::unordered_map<std::string, std::unordered_map<std::string, std::string>>
      pair_lookups_;
  std::string thousands_separators_;
  std::unordered_map<char, int> roman_digit_values_;
  std::set<std::string> acceptable_range_wordids_;
};

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_PARSE_NON_LANGUAGE_TOKENS_PARSE_NAW_REGEXP_H_
