/*
 * Builds the lexicons and params used by the French variant tests. MakeToyLexicon turns each toy
 * word into a combined-lexicon entry whose pronunciation IDs carry the toy language prefix, which
 * ResolveVariantsFr must strip. ToyFrenchLexicon lists words whose ID patterns reach every branch
 * of the French chooser, including malformed ones. CompressToyLexicon rebuilds a source lexicon as
 * a compressed one from its own params. ToyFrenchParams parses the language and archiphoneme
 * definitions, with any extra definition text appended.
 */
#include "engine/text_normalizer/resolve_variants/testing/toy_french.h"

#include <map>
#include <set>

#include "engine/common/core/string_util.h"

namespace speech {
namespace lyrra {

std::unique_ptr<CombinedLexicon> MakeToyLexicon(
    const std::vector<ToyWord>& words) {
  LexiconProto proto;
  proto.set_header("CombinedLexicon");
  for (const ToyWord& word : words) {
    LexiconProto::Entry* entry = proto.add_w();
    entry->set_id(word.id);
    entry->set_c("");
    for (const auto& variant : word.variants) {
      LexiconProto::Pronunciation* pronunciation = entry->add_p();
      // The pronunciation ID is "<language>.<variant>"; the French chooser finds the "<language>."
      // part and strips it.
      pronunciation->set_id(std::string(kToyLanguage) + "." + variant.first);
      pronunciation->set_v(variant.second);
    }
    // Each word gets one spelling, equal to its own ID, under "<language>.0".
    LexiconProto::Spelling* spelling = entry->add_s();
    spelling->set_id(std::string(kToyLanguage) + ".0");
    spelling->set_v(word.id);
  }
  auto lexicon = std::make_unique<CombinedLexicon>();
  lexicon->SetProto(proto);
  // The spelling index is built only after the proto is set, from the spellings added above.
  lexicon->MakeSpellingIndex();
  return lexicon;
}

std::unique_ptr<CombinedLexicon> ToyFrenchLexicon() {
  // Variant order within a word does not matter to the chooser, since the pronunciation map sorts
  // the IDs. "bon" has an unexpected middle ID, "quatre" has four IDs, and "deux" repeats "x.0";
  // these feed the error cases.
  return MakeToyLexicon({
      {"les", {{"liased.0", "l e1 z*"}, {"unliased.0", "l e1"}}},
      {"petit",
       {{"liased.0", "p @0 . t i1 t*"}, {"unliased.0", "p @0 . t i1"}}},
      {"porte",
       {{"mute.0", "p o1 r . t @*0"}, {"unmute.0", "p o1 r . t @0"}}},
      {"le", {{"determiner.0", "l @0"}, {"noun.0", "l e1"}}},
      {"tout",
       {{"liased.0", "t u1 t*"},
        {"unliased.mute.0", "t u1"},
        {"unliased.unmute.0", "t u1 t"}}},
      {"grand",
       {{"liased.0", "g r a1 t*"},
        {"noun.0", "g r a1 n"},
        {"unliased.0", "g r a1"}}},
      {"bon",
       {{"liased.0", "b o1 n*"}, {"odd.0", "b o1"}, {"unliased.0", "b o1 n"}}},
      {"trois", {{"a.0", "t r a1"}, {"b.0", "t r o1"}, {"c.0", "t r e1"}}},
      {"quatre",
       {{"a.0", "p a1"}, {"b.0", "p e1"}, {"c.0", "p i1"}, {"d.0", "p o1"}}},
      {"deux", {{"x.0", "b @0"}, {"x.0", "b e1"}}},
      {"ami", {{"0", "a1 . m i1"}}},
      {"hibou", {{"0", "i1 . b u1"}}},
      {"table", {{"0", "t a1 . b l @*0"}}},
      {"paris", {{"0", "p a1 . r i1"}}},
      {"sil", {{"0", "sil"}}},
  });
}

std::unique_ptr<MarisaLexicon> CompressToyLexicon(
    const CombinedLexicon& source, const std::vector<std::string>& fixed) {
  // The phone set collects every space-separated phone of every pronunciation exactly as written,
  // stress digits and "*" marks included, plus "sil".
  std::set<std::string> phones = {"sil"};
  for (const LexiconProto::Entry& entry : source.proto().w()) {
    for (const LexiconProto::Pronunciation& pronunciation : entry.p()) {
      for (const std::string& phone : SplitString(pronunciation.v(), ' ')) {
        phones.insert(phone);
      }
    }
  }
  TreeMap params;
  params.SetPath("phone_defs.all_with_stress",
                 new Val(std::vector<std::string>(phones.begin(), phones.end())));
  params.SetPath("text_norm.fixed", new Val(fixed));
  // `fixed` is stored under "text_norm.fixed", the one list named by
  // "text_norm.all_explicit_wordids".
  params.SetPath("text_norm.all_explicit_wordids",
                 new Val(std::vector<std::string>{"text_norm.fixed"}));
  auto lexicon = std::make_unique<MarisaLexicon>();
  std::map<std::string, uint32_t> keys;
  // A failed build returns null, which the tests check before use.
  if (!lexicon->Build(params, source, {}, &keys, false)) return nullptr;
  return lexicon;
}

std::unique_ptr<TreeMap> ToyFrenchParams(const std::string& extra) {
  auto params = std::make_unique<TreeMap>();
  // `extra` comes last, after the fixed definitions, so callers can add more of them.
  const std::string text =
      std::string("language \"") + kToyLanguage + "\" ; " +
      "phone_defs.archiphonemes.symbol \"*\" ; "
      "phone_defs.archiphonemes.schwa \"@\" ; "
      "phone_defs.archiphonemes.stress \"0\" ; "
      "phone_defs.archiphonemes.vowels { \"a\" \"e\" \"i\" \"o\" \"u\" \"@\" "
      "} ; "
      "phone_defs.archiphonemes.liaisons { \"z\" \"t\" \"n\" } ; " +
      extra;
  // A parse error, possibly caused by `extra`, returns null instead of a partly filled tree.
  if (!TreeMap::ParseDefinition(text, params.get(), nullptr)) return nullptr;
  return params;
}

}  // namespace lyrra
}  // namespace speech
