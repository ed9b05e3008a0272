/*
 * Turns the regular-expression matches of non-language tokens into typed "parse" features. Setup
 * reads from the "parse_naw_re" configuration which subexpression names are read as integers,
 * integers with leading zeros, floats, booleans, table positions or looked-up pairs, along with
 * thousands separators and the word IDs allowed around ranges. Process walks the token stream.
 * Each token with a "re_match" first has its subexpressions converted into "parse"; then the Roman
 * numeral, telephone, range and money steps are tried in that order until one takes the token, and
 * only when none does are "words" tokens made into words with their word IDs. A number that passes
 * 64 bits turns the token, and the skipped tokens its class spans, into verbatim text.
 */
#include "engine/text_normalizer/parse_non_language_tokens/parse_naw_regexp.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/common/core/feature_reads.h"
#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "engine/ling_arch/item_features.h"
#include "engine/common/core/log_text.h"
#include "engine/text_normalizer/core/normalizer_items.h"

namespace speech {
namespace lyrra {
namespace {

namespace n = normalizer;

// Used both as the semiotic class and as the key under "parse" that holds the token's name.
constexpr char kVerbatim[] = "verbatim";

// The string feature `name`; false when absent or of another kind.
bool StringFeature(const TreeMap& tree, const std::string& name,
                   std::string* text) {
  const Val* value = FindValue(tree, name);
  if (value == nullptr || value->type() != Val::STRING) return false;
  *text = value->GetString();
  return true;
}

// Stores a new empty feature set under `name`, replacing any value there.
TreeMap* NewFeats(TreeMap* tree, const std::string& name) {
  TreeMap* feats = new TreeMap;
  tree->Set(name, new Val(Val::FEATS, feats));
  return feats;
}

void Remove(TreeMap* tree, const std::string& name) {
  // The value is deleted before its entry is erased; nothing happens when the name is absent.
  const auto it = tree->features().find(name);
  if (it == tree->features().end()) return;
  delete it->second;
  tree->features().erase(it);
}

void SetInt64(TreeMap* tree, const std::string& name, int64_t value) {
  tree->Set(name, Val::NewInt(value));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether the token is one that a class spanning it marked to be skipped.
bool IsSkipped(const LinguisticItem& token) {
  std::string status;
  return StringFeature(token.features(), n::kStatus, &status) &&
         status == n::kStatusSkip;
}

// The decimal value of `text` as the C library reads it (leading digits, 0
// when there are none); false when it passes 64 bits, which the library
// would clamp to the nearest limit.
bool TextToInt64(const std::string& text, int64_t* value) {
  // strtoll leaves errno untouched on success, so errno is cleared first and ERANGE alone marks
  // overflow.
  errno = 0;
  *value = std::strtoll(text.c_str(), nullptr, 10);
  return errno != ERANGE;
}

// The decimal value of a run of digits; false when it passes 64 bits.
bool DigitsToInt64(const std::string& digits, int64_t* value) {
  // `digits` must hold only '0' to '9'; an empty run gives 0.
  uint64_t sum = 0;
  for (const char c : digits) {
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // sum * 10 + digit stays within INT64_MAX exactly when sum <= (INT64_MAX - digit) / 10. For
    // example, "9223372036854775807" passes, while "9223372036854775808" fails at its last digit,
    // because 922337203685477580 > 922337203685477579.
    if (sum > (static_cast<uint64_t>(INT64_MAX) - digit) / 10) return false;
    sum = sum * 10 + digit;
  }
  *value = static_cast<int64_t>(sum);
  return true;
}

// The token's "name" as text; empty when it has none.
std::string TokenName(const LinguisticItem& token) {
  const Val* name = FindValue(token.features(), n::kName);
  return name == nullptr ? "" : TextOf(*name);
}

// Makes `head` and the tokens its class spans what the classifier makes of
// a token no pattern took: "verbatim" tokens, read character by character.
void ReadAsText(LinguisticItem* head) {
  const Val* span = FindValue(head->features(), n::kSemioticSpan);
  // A span that is missing or not an integer counts as 1, so only the head is rewritten.
  int64_t left = span != nullptr && span->type() == Val::INT ? span->GetInt()
                                                             : 1;
  LinguisticItem* token = head;
  do {
    TreeMap& features = token->features();
    Remove(&features, n::kReMatch);
    // The new parse replaces any converted values, leaving only the token's name under "verbatim".
    NewFeats(&features, n::kParse)->SetString(kVerbatim, TokenName(*token));
    features.SetString(n::kSemioticClass, kVerbatim);
    features.SetString(n::kStatus, n::kStatusSay);
    // Span and position 1 make each rewritten token a class of its own.
    features.SetInt(n::kSemioticSpan, 1);
    features.SetInt(n::kSemioticPos, 1);
    // The head is always rewritten; with span 3, at most two following tokens are rewritten too,
    // and the loop stops early at the first one not marked skip.
    token = token->next();
  } while (--left > 0 && token != nullptr && IsSkipped(*token));
}

}  // namespace

bool ParseNAWRegexp::Setup() {
  const TreeMap* config = OwnConfig("parse_naw_re");
  // Without its own configuration the module fails setup.
  if (config == nullptr) return false;
  const struct {
    const char* key;
    std::set<std::string>* names;
  } kinds[] = {{"subexp_int_type", &int_subexps_},
               {"subexp_leading_zero_int_type", &leading_zero_int_subexps_},
               {"subexp_float_type", &float_subexps_},
               {"subexp_bool_type", &bool_subexps_}};
  // Names are added to the sets; a name listed under several kinds is checked in Convert in the
  // order int, leading-zero int, float, bool.
  for (const auto& kind : kinds) {
    for (const std::string& name : ListTexts(FindValue(*config, kind.key))) {
      kind.names->insert(name);
    }
  }
  for (const std::string& name :
       ListTexts(FindValue(*config, "subexp_table_type"))) {
    const Val* table = FindValue(*config, name + "_table");
    // A listed table type without its "_table" list fails Setup, but the sets read above stay
    // filled.
    if (table == nullptr) {
      LYRRA_LOG_ERROR(
          "String pair lookup \"text_norm.parse_naw_re.%s_table\"does not "
          "exist for table-lookup type",
          name.c_str());
      return false;
    }
    std::unordered_map<std::string, unsigned>& positions = table_lookups_[name];
    positions.clear();
    const std::vector<std::string> entries = ListTexts(table);
    // Each entry maps to its position in the list; for example, the list {"x", "y"} maps "y" to 1.
    // A repeated entry keeps its last position.
    for (size_t i = 0; i < entries.size(); ++i) {
      positions[entries[i]] = static_cast<unsigned>(i);
    }
  }
  for (const std::string& name :
       ListTexts(FindValue(*config, "subexp_pair_type"))) {
    const Val* keys = FindValue(*config, name + "_key");
    if (keys == nullptr) {
      LYRRA_LOG_ERROR(
          "String pair lookup \"text_norm.parse_naw_re.%s_key\" does not "
          "exist for pair-lookup type",
          name.c_str());
      return false;
    }
    const Val* values = FindValue(*config, name + "_value");
    if (values == nullptr) {
      LYRRA_LOG_ERROR(
          "String pair lookup \"text_norm.parse_naw_re.%s_value\" does not "
          "exist for pair-lookup type",
          name.c_str());
      return false;
    }
    const std::vector<std::string> key_list = ListTexts(keys);
    const std::vector<std::string> value_list = ListTexts(values);
    // The keys and values pair up by index, so the lists must be the same length; a repeated key
    // keeps its last value.
    if (key_list.size() != value_list.size()) {
      LYRRA_LOG_ERROR(
          "String pair lookup \"text_norm.parse_naw_re.%s_key\" size does not "
          "match \"text_norm.parse_naw_re.%s_value\" (%d vs %d)",
          name.c_str(), name.c_str(), static_cast<int>(key_list.size()),
          static_cast<int>(value_list.size()));
      return false;
    }
    std::unordered_map<std::string, std::string>& pairs = pair_lookups_[name];
    pairs.clear();
    for (size_t i = 0; i < key_list.size(); ++i) {
      pairs[key_list[i]] = value_list[i];
    }
  }
  std::string separators;
  // Each character of the string is a separator; when the key is absent or not a string, the
  // previous separators stay.
  if (StringFeature(*config, "thou_sep", &separators)) {
    thousands_separators_ = separators;
  }
  for (const std::string& id :
       ListTexts(FindValue(*config, "acceptable_range_wordids"))) {
    acceptable_range_wordids_.insert(id);
  }
  // Only upper-case Roman digits are known; any other character fails ParseRomanNumeral.
  roman_digit_values_ = {{'I', 1},   {'V', 5},   {'X', 10},  {'L', 50},
                         {'C', 100}, {'D', 500}, {'M', 1000}};
  return true;
}

bool ParseNAWRegexp::Convert(const std::string& name, std::string text,
                             TreeMap* parse) const {
  const bool has_table = table_lookups_.count(name) != 0;
  const auto pairs = pair_lookups_.find(name);
  // The exact text is tried first, then its lower-case form. Each hit replaces `text`, so with a
  // table both lookups can chain: the second lookup runs on the first lookup's value.
  if (pairs != pair_lookups_.end()) {
    auto found = pairs->second.find(text);
    if (found != pairs->second.end()) {
      parse->SetString(name, found->second);
      text = found->second;
      if (!has_table) return true;
    }
    found = pairs->second.find(StringToLower(text));
    if (found != pairs->second.end()) {
      parse->SetString(name, found->second);
      text = found->second;
      if (!has_table) return true;
    }
  }
  if (has_table) {
    const std::unordered_map<std::string, unsigned>& table =
        table_lookups_.at(name);
    // The table is searched with the lower-cased text, which may already be the value a pair
    // lookup gave.
    const auto found = table.find(StringToLower(text));
    if (found != table.end()) {
      SetInt64(parse, name, found->second);
      return true;
    }
    // A miss stores 0 and falls through, so the type branches below decide what finally stands
    // under the name; when the name is in none of the sets, the text replaces the 0.
    SetInt64(parse, name, 0);
  }
  if (int_subexps_.count(name) != 0) {
    // With thou_sep "," the text "1,234" becomes "1234" and is stored as 1234; a value past 64
    // bits fails the whole token.
    for (const char separator : thousands_separators_) {
      EraseAllOf(&text, separator);
    }
    int64_t number = 0;
    if (!TextToInt64(text, &number)) return false;
    SetInt64(parse, name, number);
  } else if (leading_zero_int_subexps_.count(name) != 0) {
    // An empty match stores nothing and is not an error.
    if (text.empty()) return true;
    int64_t number = 0;
    if (!TextToInt64(text, &number)) return false;
    int64_t zeros = 0;
    // "007" is stored as number 7 with zeros 2; "000" as number 0 with zeros 3.
    while (zeros < static_cast<int64_t>(text.size()) && text[zeros] == '0') {
      ++zeros;
    }
    TreeMap* value = NewFeats(parse, name);
    SetInt64(value, "number", number);
    SetInt64(value, "zeros", zeros);
  } else if (float_subexps_.count(name) != 0) {
    parse->Set(name, Val::NewFloat(StringToFloat(text)));
  } else if (bool_subexps_.count(name) != 0) {
    // The boolean is whether the subexpression matched any text.
    parse->Set(name, Val::NewBool(!text.empty()));
  } else {
    parse->SetString(name, text);
  }
  return true;
}

bool ParseNAWRegexp::ConvertSubexpressions(LinguisticItem* token,
                                           int position) const {
  TreeMap& features = token->features();
  const TreeMap* re_match = FindFeats(features, n::kReMatch);
  // Tokens without a match are left to later modules, and Process skips the class steps for them.
  if (re_match == nullptr) return false;
  TreeMap* parse = FindFeats(features, n::kParse);
  if (parse == nullptr) parse = NewFeats(&features, n::kParse);
  bool converted = true;
  for (const auto& entry : re_match->features()) {
    // The non-short-circuit &= converts every subexpression even after one fails.
    converted &= Convert(entry.first, TextOf(*entry.second), parse);
  }
  if (converted) return true;
  // A number clamped to 64 bits would be spoken as another number.
  LYRRA_LOG_ERROR("Number of token %d does not fit a 64-bit integer; its "
                  "tokens are read as text",
                  position);
  LYRRA_LOG_DEBUG("Number of '%s' does not fit a 64-bit integer",
                  LogText(TokenName(*token)).c_str());
  // The token leaves this pass as text, and returning false keeps Process from trying the class
  // steps on it.
  ReadAsText(token);
  return false;
}

bool ParseNAWRegexp::ParseRomanNumeral(LinguisticItem* token,
                                       int position) const {
  TreeMap& features = token->features();
  std::string semiotic_class;
  if (!StringFeature(features, n::kSemioticClass, &semiotic_class) ||
      (semiotic_class != "cardinal_roman" &&
       semiotic_class != "ordinal_roman" && semiotic_class != "date_roman")) {
    return false;
  }
  TreeMap* parse = FindFeats(features, n::kParse);
  std::string text;
  if (parse == nullptr || FindValue(*parse, "roman_numeral") == nullptr) {
    return false;
  }
  text = TextOf(*FindValue(*parse, "roman_numeral"));
  // A possessive form such as "XIV's" is read as "XIV" with possessive true.
  const size_t apostrophe = text.find("'s");
  const bool possessive = apostrophe != std::string::npos;
  const std::string numeral = possessive ? text.substr(0, apostrophe) : text;
  std::vector<int64_t> values;
  for (const char c : numeral) {
    const auto found = roman_digit_values_.find(c);
    // On an unknown character the class keeps its "_roman" suffix and the token goes on to the
    // later steps.
    if (found == roman_digit_values_.end()) {
      LYRRA_LOG_ERROR("Error in converting Roman numeral of token %d.",
                      position);
      LYRRA_LOG_DEBUG("Error in converting Roman numeral '%s'.",
                      LogText(numeral).c_str());
      return false;
    }
    values.push_back(found->second);
  }
  int64_t sum = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    // A digit smaller than the next one is subtracted: "XIV" gives 10 - 1 + 5 = 14. An empty
    // numeral gives 0.
    const bool smaller = i + 1 < values.size() && values[i] < values[i + 1];
    sum += smaller ? -values[i] : values[i];
  }
  // "cardinal_roman" becomes "cardinal"; a date stores the value as "year", the others as
  // "number".
  const std::string base = SubstringBefore(semiotic_class, "_roman");
  features.SetString(n::kSemioticClass, base);
  SetInt64(parse, base == "date" ? "year" : "number", sum);
  parse->Set("possessive", Val::NewBool(possessive));
  return true;
}

bool ParseNAWRegexp::ParseTelephone(LinguisticItem* token,
                                    int position) const {
  TreeMap& features = token->features();
  std::string semiotic_class;
  TreeMap* parse = FindFeats(features, n::kParse);
  if (!StringFeature(features, n::kSemioticClass, &semiotic_class) ||
      semiotic_class != "telephone" || parse == nullptr ||
      FindValue(*parse, "phone_number") == nullptr) {
    return false;
  }
  const std::string number = TextOf(*FindValue(*parse, "phone_number"));
  TreeMap* parts = FindFeats(*parse, "part");
  if (parts == nullptr) parts = NewFeats(parse, "part");
  std::vector<std::string> runs;
  // The number is split into maximal digit runs, and other characters are dropped: "(020)
  // 7946-0018" gives "020", "7946" and "0018".
  for (size_t i = 0; i < number.size();) {
    if (!IsDigit(number[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < number.size() && IsDigit(number[end])) ++end;
    runs.push_back(number.substr(i, end - i));
    i = end;
  }
  // A run too long for 64 bits would be spoken with wrong digits.
  std::vector<int64_t> values(runs.size());
  // A number with no digits fails like an overflowing run.
  bool converted = !runs.empty();
  for (size_t k = 0; k < runs.size() && converted; ++k) {
    converted = DigitsToInt64(runs[k], &values[k]);
  }
  if (!converted) {
    LYRRA_LOG_ERROR("Failed to convert phone number of token %d.", position);
    LYRRA_LOG_DEBUG("Failed to convert phone number '%s'.",
                    LogText(number).c_str());
    return false;
  }
  for (size_t k = 0; k < runs.size(); ++k) {
    const std::string& run = runs[k];
    int64_t zeros = 0;
    while (zeros < static_cast<int64_t>(run.size()) && run[zeros] == '0') {
      ++zeros;
    }
    // An all-zero run keeps one zero for its number: "000" gives number 0 and zeros 2, which still
    // read as three digits.
    if (zeros == static_cast<int64_t>(run.size())) --zeros;
    // Parts are keyed "0", "1", ... in run order, so "0018" at index 2 becomes number 18 with
    // zeros 2.
    TreeMap* part = NewFeats(parts, std::to_string(k));
    SetInt64(part, "number", values[k]);
    SetInt64(part, "zeros", zeros);
  }
  return true;
}

bool ParseNAWRegexp::CheckRange(LinguisticItem* token) const {
  TreeMap& features = token->features();
  std::string semiotic_class;
  const TreeMap* re_match = FindFeats(features, n::kReMatch);
  if (!StringFeature(features, n::kSemioticClass, &semiotic_class) ||
      semiotic_class != "range" || re_match == nullptr ||
      FindValue(*re_match, "connector") == nullptr) {
    return false;
  }
  // The previous token has already passed through Process, so its class and match are as this pass
  // left them, while the next token's are still as they arrived.
  const LinguisticItem* before = token->prev();
  const LinguisticItem* after = token->next();
  bool stands = false;
  std::string type_before, type_after;
  if (before != nullptr && after != nullptr &&
      StringFeature(before->features(), n::kType, &type_before) &&
      StringFeature(after->features(), n::kType, &type_after)) {
    const TreeMap& b = before->features();
    const TreeMap& a = after->features();
    std::string id_before, id_after, class_before, class_after;
    // Between words, both neighbours' word IDs must be in acceptable_range_wordids; between
    // non-language tokens, the classes must agree, must not be "lseq", and both or neither
    // neighbour must have matched a Roman numeral.
    if (type_before == n::kTypeWord && type_after == n::kTypeWord) {
      stands = StringFeature(b, n::kWordId, &id_before) &&
               StringFeature(a, n::kWordId, &id_after) &&
               acceptable_range_wordids_.count(id_before) != 0 &&
               acceptable_range_wordids_.count(id_after) != 0;
    } else if (type_before == n::kTypeNaw && type_after == n::kTypeNaw &&
               StringFeature(b, n::kSemioticClass, &class_before) &&
               StringFeature(a, n::kSemioticClass, &class_after) &&
               class_before == class_after && class_before != "lseq") {
      const TreeMap* match_before = FindFeats(b, n::kReMatch);
      const TreeMap* match_after = FindFeats(a, n::kReMatch);
      const bool roman_before =
          match_before != nullptr &&
          FindValue(*match_before, "roman_numeral") != nullptr;
      const bool roman_after =
          match_after != nullptr &&
          FindValue(*match_after, "roman_numeral") != nullptr;
      stands = roman_before == roman_after;
    }
  }
  // A connector that does not stand between fitting neighbours is read as punctuation.
  if (!stands) {
    features.SetString(n::kType, n::kTypePunct);
    Remove(&features, n::kSemioticClass);
  }
  // A range token is taken here whether or not it stands, so ParseMoney never sees it.
  return true;
}

bool ParseNAWRegexp::ParseMoney(LinguisticItem* token, int position) const {
  TreeMap& features = token->features();
  std::string semiotic_class;
  if (!StringFeature(features, n::kSemioticClass, &semiotic_class) ||
      semiotic_class != "money") {
    return false;
  }
  TreeMap* parse = FindFeats(features, n::kParse);
  if (parse == nullptr) parse = NewFeats(&features, n::kParse);
  const Val* quantity = FindValue(*parse, "quantity");
  if (quantity == nullptr || TextOf(*quantity).empty()) return false;
  // "quantity" is the number of decimal places the amount is scaled to.
  int64_t places = StringToInt(TextOf(*quantity));

  std::string digits;
  const Val* major = FindValue(*parse, "major");
  if (major != nullptr && major->type() == Val::INT) {
    digits = Int64ToString(major->GetInt());
  }
  const TreeMap* minor = FindFeats(*parse, "minor");
  if (minor != nullptr) {
    std::string m;
    const Val* zeros = FindValue(*minor, "zeros");
    if (zeros != nullptr && zeros->type() == Val::INT && zeros->GetInt() > 0) {
      m.assign(static_cast<size_t>(zeros->GetInt()), '0');
    }
    const Val* number = FindValue(*minor, "number");
    if (number != nullptr && number->type() == Val::INT) {
      m += Int64ToString(number->GetInt());
    }
    // Minor digits extend the major ones and use up that many places. For example, quantity "2",
    // major 12 and minor number 5 give "125" with one place left, so the amount is 1250.
    digits += m;
    places -= static_cast<int64_t>(m.size());
  }
  // The amount must be a 64-bit integer: refuse what would not fit rather
  // than speak a wrapped or truncated number.
  const bool negative = !digits.empty() && digits[0] == '-';
  std::string significant = negative ? digits.substr(1) : digits;
  significant.erase(0, significant.find_first_not_of('0'));
  // A minor part longer than the quantity leaves negative places and is refused.
  bool fits = places >= 0;
  int64_t amount = 0;
  if (fits && !significant.empty()) {
    // INT64_MAX has 19 digits, so any longer amount is refused before DigitsToInt64 checks the
    // exact bound; leading zeros are stripped first so they do not count.
    fits = static_cast<int64_t>(significant.size()) + places <= 19 &&
           DigitsToInt64(significant + std::string(places, '0'), &amount);
  }
  if (!fits) {
    LYRRA_LOG_ERROR(
        "Money amount of token %d with %d decimal places does not fit a "
        "64-bit integer",
        position, static_cast<int>(places));
    LYRRA_LOG_DEBUG("Money amount '%s' does not fit a 64-bit integer",
                    LogText(digits).c_str());
    return false;
  }
  // On success the minor part is folded into the scaled "major".
  if (minor != nullptr) Remove(parse, "minor");
  SetInt64(parse, "major", negative ? -amount : amount);
  return true;
}

bool ParseNAWRegexp::ParseWordIds(LinguisticItem* token) const {
  TreeMap& features = token->features();
  std::string semiotic_class;
  const TreeMap* parse = FindFeats(features, n::kParse);
  if (!StringFeature(features, n::kSemioticClass, &semiotic_class) ||
      semiotic_class != "words" || parse == nullptr ||
      FindValue(*parse, "wordids") == nullptr) {
    return false;
  }
  // The matched "wordids" text becomes the token's word ID as it stands.
  features.SetString(n::kType, n::kTypeWord);
  features.SetString(n::kWordId, TextOf(*FindValue(*parse, "wordids")));
  return true;
}

bool ParseNAWRegexp::Process(SynthesisOutput* output) {
  // An absent utterance is not an error.
  if (output->utterance == nullptr) return true;
  int position = 0;
  for (LinguisticItem* token = output->utterance->token_stream()->head();
       token != nullptr; token = token->next(), ++position) {
    if (!ConvertSubexpressions(token, position)) continue;
    // The first step whose class matches takes the token, even when that step then fails, except
    // where a failing step returns false, which lets the later steps try.
    if (ParseRomanNumeral(token, position) ||
        ParseTelephone(token, position) || CheckRange(token) ||
        ParseMoney(token, position)) {
      continue;
    }
    // Only tokens that none of the steps above took can become words.
    ParseWordIds(token);
  }
  // Conversion failures are logged and the tokens are left as they are, so Process itself never
  // fails.
  return true;
}

LYRRA_REGISTER_TEXT_NORMALIZER_MODULE(ParseNAWRegexp);

}  // namespace lyrra
}  // namespace speech
