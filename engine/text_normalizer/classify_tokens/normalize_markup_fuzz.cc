// Normalizes a markup Sentence parsed from the input, and the raw input as
// the text of one Say, through chains over the classifier test
// configuration, all starting with ClassifyTokensBasic and ending with
// BrutalTokensToWords: ClassifyNAWRegexp and ParseNAWRegexp between them;
// ParseNonLanguageTokens1 alone, which meets the tokens of markup dates;
// ClassifyNAWBasic and ParseNonLanguageTokens1.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "engine/phonology/lexicon/combined_lexicon.h"
#include "engine/phonology/lexicon/testing/test_lexicon.h"
#include "engine/text_normalizer/classify_naw/classify_naw_basic.h"
#include "engine/text_normalizer/classify_naw/classify_naw_regexp.h"
#include "engine/text_normalizer/classify_naw/testing/classifier_fixture.h"
#include "engine/text_normalizer/classify_tokens/classify_tokens_basic.h"
#include "engine/text_normalizer/core/brutal_tokens_to_words.h"
#include "engine/text_normalizer/core/text_normalizer.h"
#include "engine/text_normalizer/parse_non_language_tokens/parse_naw_regexp.h"
#include "engine/text_normalizer/parse_non_language_tokens/parse_non_language_tokens_1.h"

namespace speech {
namespace lyrra {
namespace {

std::vector<std::string> MakeSeeds() {
  markup::Sentence sentence;
  sentence.add_say()->set_text(
      "Hello world, it's 3.5 kg! On 12/05/2010 at 7:45 pay $1.5 million, "
      "call (555) 010-0123, pages 3-5, XIV's NASA USA.");
  sentence.add_say()->set_words("hello  world");
  LexiconProto::Entry* entry = sentence.add_entry();
  entry->set_id("world");
  entry->set_c("");
  auto* spelling = entry->add_s();
  spelling->set_id("0");
  spelling->set_v("world");
  // Values given as markup: a date as text (its tokens carry no "span"),
  // and counts of leading zeros far beyond any number's digits.
  markup::Sentence values;
  values.add_say()->mutable_date()->set_text("3 May 2010");
  values.add_say()->mutable_date()->set_day(3);
  markup::LeadingZeroInt* part =
      values.add_say()->mutable_telephone()->add_part();
  part->set_number(7);
  part->set_zeros(0xffffffff);
  values.add_say()->mutable_money()->mutable_minor()->set_zeros(0xffffffff);
  return {sentence.SerializePartialAsString(),
          values.SerializePartialAsString(), "plain \xff text 12",
          "at 7:45 on 12/05, 12kg"};
}

// A normaliser whose chain is `modules`, given as configuration text.
TextNormalizer* MakeNormalizer(const std::string& modules) {
  TreeMap* params = new TreeMap;
  if (!AddClassifierFixture(params)) abort();
  TreeMap::ParseDefinition(
      "text_norm.encoding \"C.UTF-8\" ; text_norm.modules { " + modules +
          " } ; text_norm.date.default_style \"dmy\" ; "
          "text_norm.parse_naw_re.subexp_int_type { \"major\" \"hours\" "
          "\"number\" } ; "
          "text_norm.parse_naw_re.subexp_leading_zero_int_type { \"minor\" } ; "
          "text_norm.parse_naw_re.subexp_table_type { \"month\" } ; "
          "text_norm.parse_naw_re.month_table { \"\" \"01\" \"02\" } ; "
          "text_norm.parse_naw_re.subexp_pair_type { \"quantity\" } ; "
          "text_norm.parse_naw_re.quantity_key { \"thousand\" \"million\" } ; "
          "text_norm.parse_naw_re.quantity_value { \"3\" \"6\" } ; "
          "text_norm.parse_naw_re.thou_sep \",\" ;",
      params, nullptr);
  // Letter sequences that are a word, a homograph and a bare spelling.
  CombinedLexicon* lexicon =
      MakeCombinedLexicon({{"nasa", {"n a1 s a"}, {"nasa"}},
                           {"xiv_a", {"k s i1"}, {"xiv"}},
                           {"xiv_b", {"k s i1 v"}, {"xiv"}},
                           {"usa", {"u1 s a"}, {"usa"}}})
          .release();
  // Keeps the modules' objects, and so their registrations, linked in.
  SynthesisOutput empty;
  ClassifyTokensBasic(params, lexicon).Process(&empty);
  ClassifyNAWBasic(params, lexicon).Process(&empty);
  ClassifyNAWRegexp(params, lexicon).Process(&empty);
  ParseNAWRegexp(params, lexicon).Process(&empty);
  ParseNonLanguageTokens1(params, lexicon).Process(&empty);
  BrutalTokensToWords(params, lexicon).Process(&empty);
  TextNormalizer* made = new TextNormalizer;
  made->set_params(params);
  made->set_lexicon(lexicon);
  if (!made->controller()->Setup(params, lexicon)) abort();
  return made;
}

void Normalize(const markup::Sentence& sentence) {
  static TextNormalizer* const kChains[] = {
      MakeNormalizer("\"ClassifyTokensBasic\" \"ClassifyNAWRegexp\" "
                     "\"ParseNAWRegexp\" \"BrutalTokensToWords\""),
      MakeNormalizer("\"ClassifyTokensBasic\" \"ParseNonLanguageTokens1\" "
                     "\"BrutalTokensToWords\""),
      MakeNormalizer("\"ClassifyTokensBasic\" \"ClassifyNAWBasic\" "
                     "\"ParseNonLanguageTokens1\" \"BrutalTokensToWords\""),
  };
  for (TextNormalizer* normalizer : kChains) {
    normalizer->NormalizeText(&sentence);
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  return speech::lyrra::InitializeFuzzTarget(*argc, *argv,
                                             speech::lyrra::MakeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  speech::lyrra::markup::Sentence sentence;
  if (sentence.ParsePartialFromArray(data, static_cast<int>(size))) {
    speech::lyrra::Normalize(sentence);
  }
  speech::lyrra::markup::Sentence text;
  text.add_say()->set_text(
      std::string(reinterpret_cast<const char*>(data), size));
  speech::lyrra::Normalize(text);
  return 0;
}
