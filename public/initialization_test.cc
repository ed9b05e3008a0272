// Required fields of the first-generation schemas, at any depth.

#include <gtest/gtest.h>

#include "public/testing/schema_test_util.h"
#include "speech/lyrra/public/combined_lexicon.pb.h"
#include "speech/lyrra/public/glossway_markup.pb.h"
#include "speech/lyrra/public/glossway_output_info.pb.h"
#include "speech/lyrra/public/linear_transform.pb.h"
#include "speech/lyrra/public/linguistic_utterance.pb.h"
#include "speech/lyrra/public/voice_mod.pb.h"

namespace speech::lyrra {
namespace {

using testing::Build;

// Sets both required fields of an entry and one pronunciation with both of its required fields, so
// the entry is complete. Rows that need one gap add it on top of this entry.
void AddGoodEntry(LexiconProto_Entry* entry) {
  entry->set_id("w");
  // An empty string is enough: a required field is satisfied by its presence, not by its content.
  entry->set_c("");
  auto* p = entry->add_p();
  p->set_id("en.0");
  p->set_v("w a1");
}

TEST(InitializationTest, RequiredFieldsDecideCompleteness) {
  // Each row gives a label, a message built by the lambda, and the missing required fields as
  // comma-separated paths, with "" meaning complete. Repeated elements are shown by index and
  // nested messages by dots, as in "s[0].v". For a fresh entry, "id, c" lists field 1 before field
  // 4.
  testing::ExpectInitialization({
      // Lexicon.
      {"fresh entry", Build<LexiconProto_Entry>([](auto&) {}), "id, c"},
      {"entry with id and empty comment",
       Build<LexiconProto_Entry>([](auto& m) {
         m.set_id("a");
         m.set_c("");
       }),
       ""},
      {"entry with incomplete spelling", Build<LexiconProto_Entry>([](auto& m) {
         AddGoodEntry(&m);
         // A spelling requires both id and v. Setting only id leaves "s[0].v" as the single gap,
         // which also shows that the good pronunciation before it adds none.
         m.add_s()->set_id("en.0");
       }),
       "s[0].v"},
      {"lexicon without header",
       Build<LexiconProto>([](auto& m) { AddGoodEntry(m.add_w()); }), "header"},
      {"syllable without vowel",
       Build<LexiconProto_ExpandedPronunciation>(
           [](auto& m) { m.add_syllable()->set_stress(1); }),
       "syllable[0].vowel"},
      // Voice modification.
      {"fresh voice mod", Build<VoiceMod>([](auto&) {}), ""},
      {"pair without v",
       Build<VoiceMod>([](auto& m) { m.add_f0_target()->set_t(0); }),
       "f0_target[0].v"},
      // Speaker transforms have no required field.
      {"fresh speaker transforms",
       Build<hmm::SpeakerTransformsProto>([](auto& m) { m.add_transforms(); }),
       ""},
      // Linguistic utterance.
      {"stream without name", Build<ling_utt::Utterance>([](auto& m) {
         m.set_name("u");
         // The item has no required field and its value has a name, so only the stream's missing
         // name is reported.
         m.add_streams()->add_items()->add_val()->set_name("f");
       }),
       "streams[0].name"},
      {"nested value without name", Build<ling_utt::TreeMap>([](auto& m) {
         auto* val = m.add_val();
         val->set_name("map");
         // The map-typed value at tmval[0] lacks a name, and so does its own Vvval[0]. Both are
         // reported, the outer one first.
         val->add_tmval()->add_vvval()->set_ival(1);
       }),
       "val[0].tmval[0].name, val[0].tmval[0].Vvval[0].name"},
      // Markup sentence.
      {"word without id", Build<markup::Sentence>([](auto& m) {
         m.add_say()->mutable_wordsequence()->add_word()->set_variant("1");
       }),
       "say[0].wordsequence.word[0].id"},
      {"alternative without key", Build<markup::Sentence>([](auto& m) {
         // The first say is empty yet complete, so the gap is reported at index 1.
         m.add_say();
         auto* say = m.add_say();
         say->set_text("x");
         // Setting dsp makes the alternative present, so its required key is then checked.
         say->mutable_alternative()->set_dsp(true);
       }),
       "say[1].alternative.key"},
      {"entry without comment",
       Build<markup::Sentence>([](auto& m) { m.add_entry()->set_id("w"); }),
       "entry[0].c"},
      {"params value without name", Build<markup::Sentence>([](auto& m) {
         // params is a TreeMap, so its values follow the rule of a required name.
         m.mutable_params()->add_val()->set_sval("x");
       }),
       "params.val[0].name"},
      {"voice mod pair without t", Build<markup::Sentence>([](auto& m) {
         // Only v is set, which leaves t, the pair's other required field, missing.
         m.add_say()->mutable_voicemod()->add_f0_target()->set_v(100);
       }),
       "say[0].voicemod.f0_target[0].t"},
      {"style, transform, time and date need nothing",
       Build<markup::Sentence>([](auto& m) {
         // Setting one string makes the style present; it has no required field.
         m.mutable_style()->set_date("s1");
         m.mutable_transform()->mutable_hmm_xforms()->add_transforms();
         auto* say = m.add_say();
         // mutable_time and mutable_date make empty sub-messages present, and neither has a
         // required field.
         say->mutable_time();
         say->mutable_date();
         // An entry inside a sentence is checked too; this one is complete.
         AddGoodEntry(m.add_entry());
       }),
       ""},
      // Semiotic classes.
      {"money with minor lacking number",
       Build<markup::Money>([](auto& m) { m.mutable_minor()->set_zeros(1); }),
       "minor.number"},
      {"telephone without parts", Build<markup::Telephone>([](auto&) {}), ""},
      {"telephone part lacking number", Build<markup::Telephone>([](auto& m) {
         m.add_part()->set_number(5);
         // part[0] has its number, while part[1] sets only zeros and so lacks the required number.
         m.add_part()->set_zeros(2);
       }),
       "part[1].number"},
      {"fraction without denominator", Build<markup::Say>([](auto& m) {
         // Both numerator and denominator are required; only the denominator is missing here.
         m.mutable_fraction()->set_numerator(1);
       }),
       "fraction.denominator"},
      {"percent without number", Build<markup::Say>([](auto& m) {
         // percent is a Decimal, whose required field is number; fraction does not satisfy it.
         m.mutable_percent()->set_fraction("5");
       }),
       "percent.number"},
      {"measure without units",
       Build<markup::Measure>([](auto& m) { m.set_number(3); }), "units"},
      {"email and url need nothing", Build<markup::Email>([](auto&) {}), ""},
      // Output information.
      {"word without token index", Build<output_info::Utterance>([](auto& m) {
         // A token has no required field.
         m.add_token();
         m.add_word()->set_token_index(0);
         // word[1] has a syllable and a phoneme, neither of which requires anything. Its only gap
         // is token_index, which is required even though it declares a default of -1.
         m.add_word()->add_syllable()->add_phoneme();
       }),
       "word[1].token_index"},
  });
}

}  // namespace
}  // namespace speech::lyrra
