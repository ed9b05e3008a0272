/*
 * Turns one markup Say carrying an analysed value into normaliser tokens. AppendSemioticTokens
 * first appends a placeholder "EMPTY" token with an empty parse map, then tests the Say's value
 * kinds in a fixed order and copies the fields of the first one present into that map, using the
 * file-local helpers for integers, leading-zero numbers and decimals. A date given as text
 * replaces the placeholder with the basic tokenizer's tokens instead. Missing fields are only
 * logged; the token is still written with those fields' values.
 */
#include "engine/text_normalizer/tokenizer/semiotic_markup.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/common/core/logger.h"
#include "engine/text_normalizer/core/normalizer_items.h"

namespace speech {
namespace lyrra {
namespace {

namespace n = normalizer;

void SetInt64(TreeMap* map, const char* name, int64_t value) {
  map->Set(name, Val::NewInt(value));
}

// {"number", "zeros"} of a run of digits with leading zeros.
void SetLeadingZeroInt(TreeMap* map, const std::string& name,
                       const markup::LeadingZeroInt& value) {
  // The pair goes in a nested map named `name`, e.g. a minor of number 5 with zeros 1 becomes
  // minor {number 5, zeros 1}.
  TreeMap* nested = map->AddFeats(name);
  SetInt64(nested, "number", value.number());
  SetInt64(nested, "zeros", value.zeros());
}

// Leading zeros a part's text keeps: the page's count may run to billions
// (the "zeros" feature carries it as given).
constexpr uint32_t kMaxLeadingZeros = 64;

// The digits as written: the zeros, then the number (0 with zeros stands
// for the zeros alone).
std::string LeadingZeroText(const markup::LeadingZeroInt& value) {
  // The cap stops a zeros count in the billions from building a string that long, while the
  // "zeros" feature still carries the full count.
  std::string text(std::min(value.zeros(), kMaxLeadingZeros), '0');
  // Traces: zeros 2 with number 7 gives "007", zeros 2 with number 0 gives "00", zeros 0 with
  // number 0 gives "0".
  if (value.number() != 0 || value.zeros() == 0) {
    text += std::to_string(value.number());
  }
  return text;
}

// False, logged, when the number does not fit the tree's signed integers.
bool SetDecimal(const markup::Decimal& decimal, const char* what,
                TreeMap* parse) {
  // Only logged: a missing number goes on and is stored as the field's value.
  if (!decimal.has_number()) {
    LYRRA_LOG_ERROR("%s protobuf missing 'number' value", what);
  }
  // Stored as signed, a larger number would be spoken negative.
  if (decimal.number() >
      static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
    // The number is the page's: only debug lines show it.
    LYRRA_LOG_ERROR("%s number is too large", what);
    LYRRA_LOG_DEBUG("%s number %llu is too large", what,
                    static_cast<unsigned long long>(decimal.number()));
    // False makes AppendSemioticTokens return -1 with nothing written to parse; e.g.
    // 9223372036854775808 is one past the signed limit and is refused.
    return false;
  }
  // The check above bounds the value, so the cast keeps it unchanged.
  SetInt64(parse, "number", static_cast<int64_t>(decimal.number()));
  // Fraction and sign are written only when present, so readers can tell an absent field from an
  // empty or false one.
  if (decimal.has_fraction()) parse->SetString("fraction", decimal.fraction());
  if (decimal.has_negative()) {
    parse->Set("negative", Val::NewBool(decimal.negative()));
  }
  return true;
}

}  // namespace

int AppendSemioticTokens(const markup::Say& say, TokenizerBasic* basic,
                         LinguisticUtterance* utterance) {
  // Appended before the value is examined: on either -1 path it stays in the stream as "EMPTY"
  // with an empty parse and no semiotic class.
  LinguisticItem* token = utterance->token_stream()->AppendNew();
  TreeMap& features = token->features();
  features.SetString(n::kName, "EMPTY");
  features.Set(n::kNoTokens, Val::NewBool(true));
  features.SetString(n::kType, n::kTypeNaw);
  TreeMap* parse = features.AddFeats(n::kParse);
  features.SetInt(n::kSpan, 1);
  features.SetInt(n::kSemioticPos, 1);
  features.SetString(n::kStatus, n::kStatusSay);

  std::string semiotic_class;
  // The kinds are tested in this order and only the first one present is used.
  if (say.has_cardinal()) {
    semiotic_class = "cardinal";
    SetInt64(parse, "number", say.cardinal());
  } else if (say.has_ordinal()) {
    semiotic_class = "ordinal";
    SetInt64(parse, "number", say.ordinal());
  } else if (say.has_digit()) {
    semiotic_class = "digit";
    parse->SetString("digit_seq", say.digit());
  } else if (say.has_percent()) {
    semiotic_class = "percent";
    if (!SetDecimal(say.percent(), "Percent", parse)) return -1;
  } else if (say.has_decimal()) {
    semiotic_class = "decimal";
    if (!SetDecimal(say.decimal(), "Decimal", parse)) return -1;
  } else if (say.has_fraction()) {
    semiotic_class = "fraction";
    const markup::Fraction& fraction = say.fraction();
    if (!fraction.has_numerator()) {
      LYRRA_LOG_ERROR("Fraction protobuf missing 'numerator' value");
    }
    if (!fraction.has_denominator()) {
      LYRRA_LOG_ERROR("Fraction protobuf missing 'denominator' value");
    }
    SetInt64(parse, "numerator", fraction.numerator());
    SetInt64(parse, "denominator", fraction.denominator());
    parse->SetString("style", fraction.style());
  } else if (say.has_time()) {
    semiotic_class = "time";
    const markup::Time& time = say.time();
    if (!time.has_hours()) LYRRA_LOG_ERROR("Time protobuf missing 'hours' value");
    SetInt64(parse, "hours", time.hours());
    // Minutes are written only when present, while style and zone are always written, as their
    // field values even when unset.
    if (time.has_minutes()) SetInt64(parse, "minutes", time.minutes());
    parse->SetString("style", time.style());
    parse->SetString("zone", time.zone());
  } else if (say.has_money()) {
    semiotic_class = "money";
    const markup::Money& money = say.money();
    if (!money.has_currency()) {
      LYRRA_LOG_ERROR("Money protobuf missing currency value");
    }
    if (!money.has_major() && !money.has_minor()) {
      LYRRA_LOG_ERROR(
          "Money protobuf must have either a 'major' or a 'minor' value");
    }
    // Major and minor are each optional; minor keeps its leading-zero count in a nested map.
    if (money.has_major()) SetInt64(parse, "major", money.major());
    if (money.has_minor()) SetLeadingZeroInt(parse, "minor", money.minor());
    parse->SetString("currency", money.currency());
    parse->SetString("style", money.style());
  } else if (say.has_measure()) {
    semiotic_class = "measure";
    const markup::Measure& measure = say.measure();
    if (!measure.has_number()) {
      LYRRA_LOG_ERROR("Measure protobuf missing 'number' value");
    }
    if (!measure.has_units()) {
      LYRRA_LOG_ERROR("Measure protobuf missing 'units' value");
    }
    SetInt64(parse, "number", measure.number());
    parse->SetString("units", measure.units());
    if (measure.has_fraction()) parse->SetString("fraction", measure.fraction());
    if (measure.has_units_prefix()) {
      parse->SetString("units_prefix", measure.units_prefix());
    }
  } else if (say.has_telephone()) {
    semiotic_class = "telephone";
    const markup::Telephone& telephone = say.telephone();
    if (telephone.part_size() == 0) {
      LYRRA_LOG_ERROR("Telephone protobuf must have at least one 'part' value");
    }
    // Each part is written twice: nested under "part" by index as a number/zeros pair, and flat as
    // "part0", "part1", ... texts; e.g. part {number 555, zeros 1} gives part.0 {number 555, zeros
    // 1} and part0 "0555".
    TreeMap* parts = parse->AddFeats("part");
    for (int i = 0; i < telephone.part_size(); ++i) {
      SetLeadingZeroInt(parts, std::to_string(i), telephone.part(i));
      // With its leading zeros: readers of "partN" see the digits as given.
      parse->SetString("part" + std::to_string(i),
                       LeadingZeroText(telephone.part(i)));
    }
    parse->SetString("style", telephone.style());
    if (telephone.has_country_code()) {
      SetInt64(parse, "country_code", telephone.country_code());
    }
    // use_plus is set true for every telephone, with or without a country code.
    parse->Set("use_plus", Val::NewBool(true));
  } else if (say.has_date() && say.date().has_text()) {
    // The placeholder is unlinked and freed before tokenizing, so the date's tokens directly
    // follow whatever came before this Say.
    utterance->token_stream()->Remove(token);
    delete token;
    // The old tail marks where the new tokens start; when the stream was empty they start at its
    // head.
    LinguisticItem* before = utterance->token_stream()->tail();
    // With false the basic tokenizer adds no phrase breaks, so every token after `before` is a
    // piece of the date.
    const int count = basic->Tokenize(utterance, say.date().text(), false, "");
    // Pieces are numbered from 1 in stream order; e.g. "3 May 2010" gives three tokens with
    // semiotic_pos 1, 2 and 3.
    int position = 1;
    for (LinguisticItem* piece = before == nullptr
                                     ? utterance->token_stream()->head()
                                     : before->next();
         piece != nullptr; piece = piece->next(), ++position) {
      piece->features().SetString(n::kSemioticClass, "date");
      piece->features().SetInt(n::kSemioticPos, position);
      // The type is forced to NAW over the NUM or WORD the basic tokenizer gave.
      piece->features().SetString(n::kType, n::kTypeNaw);
    }
    // Returns before the class assignment at the end; each piece already carries "date".
    return count;
  } else if (say.has_date()) {
    semiotic_class = "date";
    const markup::Date& date = say.date();
    if (!date.has_day()) LYRRA_LOG_ERROR("Date protobuf missing 'day' value");
    if (!date.has_month()) {
      LYRRA_LOG_ERROR("Date protobuf missing 'month' value");
    }
    SetInt64(parse, "day", date.day());
    SetInt64(parse, "month", date.month());
    if (date.has_year()) SetInt64(parse, "year", date.year());
    parse->SetString("style", date.style());
  } else if (say.has_verbatim()) {
    semiotic_class = "verbatim";
    parse->SetString("verbatim", say.verbatim());
  } else if (say.has_letters()) {
    semiotic_class = "lseq";
    parse->SetString("letters", say.letters());
  } else {
    // A Say with none of the kinds above ends here.
    LYRRA_LOG_ERROR("Parsing of this markup type not implemented");
    return -1;
  }
  // Set only on success, so a token left by a -1 return carries no class.
  features.SetString(n::kSemioticClass, semiotic_class);
  return 1;
}

}  // namespace lyrra
}  // namespace speech
