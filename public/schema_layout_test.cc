// The first-generation schema files field by field, through reflection.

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

using testing::ExpectEnum;
using testing::ExpectFields;
using testing::ExpectFile;
using testing::kOptional;
using testing::kRepeated;
using testing::kRequired;

// Arguments: the file path, its package, its imports (none here) and its top-level message names.
// Val refers to itself through Vvval and tmval, and TreeMap holds Vals, so values can nest to any
// depth.
TEST(SchemaLayoutTest, LinguisticUtterance) {
  ExpectFile("speech/lyrra/public/linguistic_utterance.proto",
             "speech.lyrra.ling_utt", {},
             {"Utterance", "Stream", "Item", "Val", "TreeMap"});
  // Message types are given by their full name including the package; this one is used by three
  // fields below.
  const std::string val = "speech.lyrra.ling_utt.Val";
  // Each row gives the field number, name, label and type. Scalars appear under their proto names
  // and messages under their full names.
  ExpectFields(ling_utt::Utterance::descriptor(),
               {{1, "name", kRequired, "string"},
                {2, "streams", kRepeated, "speech.lyrra.ling_utt.Stream"},
                {3, "runtime_id", kOptional, "int64"}});
  // items is field 1 and the required name is field 2. Numbers are part of the wire format, so
  // changing one changes the schema.
  ExpectFields(ling_utt::Stream::descriptor(),
               {{1, "items", kRepeated, "speech.lyrra.ling_utt.Item"},
                {2, "name", kRequired, "string"}});
  // The links between items are plain int32 fields, not sub-messages.
  ExpectFields(ling_utt::Item::descriptor(),
               {{1, "val", kRepeated, val},
                {2, "first_daughter", kOptional, "int32"},
                {3, "last_daughter", kOptional, "int32"},
                {4, "parent", kOptional, "int32"},
                {5, "stream_name", kOptional, "string"}});
  // Only name is required. A Val is complete with its name alone unless a Vvval or tmval set
  // inside it is incomplete.
  ExpectFields(ling_utt::Val::descriptor(), {{1, "name", kRequired, "string"},
                                             {2, "sval", kOptional, "string"},
                                             {3, "svval", kRepeated, "string"},
                                             {4, "fvval", kRepeated, "float"},
                                             {5, "ivval", kRepeated, "int32"},
                                             {6, "Vvval", kRepeated, val},
                                             {7, "ival", kOptional, "int32"},
                                             {8, "bval", kOptional, "bool"},
                                             {9, "fval", kOptional, "float"},
                                             {10, "tmval", kRepeated, val}});
  // TreeMap is only a list of Vals; Sentence.params has this type.
  ExpectFields(ling_utt::TreeMap::descriptor(), {{1, "val", kRepeated, val}});
}

// These two messages sit directly in speech.lyrra, not in a sub-package.
TEST(SchemaLayoutTest, VoiceMod) {
  ExpectFile("speech/lyrra/public/voice_mod.proto", "speech.lyrra", {},
             {"VoiceMod", "VoiceModPair"});
  ExpectFields(VoiceMod::descriptor(),
               {{1, "f0_target", kRepeated, "speech.lyrra.VoiceModPair"},
                {2, "f0_scale", kOptional, "float"},
                {3, "dur_scale", kOptional, "float"},
                {4, "words_per_minute", kOptional, "int32"}});
  // t and v are required. deviation declares the default "1", the value that defaults_test reads
  // back.
  ExpectFields(VoiceModPair::descriptor(),
               {{1, "t", kRequired, "float"},
                {2, "v", kRequired, "float"},
                {3, "deviation", kOptional, "float", "1"}});
}

// There is one top-level message, and the other lexicon types are nested in it. Their C++ names
// therefore join with underscores, as in LexiconProto_Entry.
TEST(SchemaLayoutTest, CombinedLexicon) {
  ExpectFile("speech/lyrra/public/combined_lexicon.proto", "speech.lyrra", {},
             {"LexiconProto"});
  const auto* lexicon = LexiconProto::descriptor();
  // An ASSERT, so the loop below never asks for a nested type past the count.
  ASSERT_EQ(lexicon->nested_type_count(), 5);
  // Nested types are indexed in declaration order, Pronunciation first and Entry last.
  const char* nested[] = {"Pronunciation", "Spelling", "ExpandedPronunciation",
                          "Syllable", "Entry"};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(lexicon->nested_type(i)->name(), nested[i]);
  ExpectFields(lexicon, {{1, "header", kRequired, "string"},
                         {2, "w", kRepeated, "speech.lyrra.LexiconProto.Entry"},
                         {3, "legal_vowels", kOptional, "string"}});
  // Pronunciation and Spelling have the same two required string fields, so one loop checks both.
  for (const auto* named : {LexiconProto_Pronunciation::descriptor(),
                            LexiconProto_Spelling::descriptor()}) {
    ExpectFields(
        named, {{1, "id", kRequired, "string"}, {2, "v", kRequired, "string"}});
  }
  ExpectFields(
      LexiconProto_ExpandedPronunciation::descriptor(),
      {{1, "syllable", kRepeated, "speech.lyrra.LexiconProto.Syllable"}});
  // stress and vowel are required, while onset and coda may be empty lists.
  ExpectFields(LexiconProto_Syllable::descriptor(),
               {{1, "stress", kRequired, "int32"},
                {2, "vowel", kRequired, "string"},
                {3, "onset", kRepeated, "string"},
                {4, "coda", kRepeated, "string"}});
  // The required fields are id (1) and c (4), which is why a fresh entry reports "id, c". syn
  // defaults to UNSPECIFIED.
  ExpectFields(LexiconProto_Entry::descriptor(),
               {{1, "id", kRequired, "string"},
                {2, "p", kRepeated, "speech.lyrra.LexiconProto.Pronunciation"},
                {3, "s", kRepeated, "speech.lyrra.LexiconProto.Spelling"},
                {4, "c", kRequired, "string"},
                {5, "syn", kOptional, "speech.lyrra.LexiconProto.Entry.Syntax",
                 "UNSPECIFIED"}});
  // Labels with their numbers. The enum is nested in Entry, so its full name continues from Entry.
  ExpectEnum(LexiconProto_Entry_Syntax_descriptor(),
             {{"UNSPECIFIED", 0},
              {"FUNCTION", 1},
              {"CONTENT", 2},
              {"NAME", 3},
              {"PLACE", 4},
              {"FOREIGN", 5},
              {"FIRST_NAME", 6},
              {"LAST_NAME", 7},
              {"FUNCTION_NR", 8},
              {"FUNCTION_AR", 9},
              {"FOREIGN_FUNCTION_AR", 10}});
  // A nested enum value can be reached both through the message class and under the flat prefixed
  // name; both are the same constant.
  EXPECT_EQ(LexiconProto_Entry::FOREIGN, LexiconProto_Entry_Syntax_FOREIGN);
  // _Name maps a value back to its label.
  EXPECT_EQ(LexiconProto_Entry_Syntax_Name(LexiconProto_Entry::CONTENT),
            "CONTENT");
}

// Sub-package hmm. The markup file imports this one for Transform.
TEST(SchemaLayoutTest, LinearTransform) {
  ExpectFile("speech/lyrra/public/linear_transform.proto", "speech.lyrra.hmm",
             {}, {"LinearTransformProto", "SpeakerTransformsProto"});
  // Rows may add a default as text and, after it, a flag. Here bias and the matrix vals carry a
  // null default and true, and det declares "0".
  ExpectFields(hmm::LinearTransformProto::descriptor(),
               {{1, "blocks", kRepeated,
                 "speech.lyrra.hmm.LinearTransformProto.SquareMatrixProto"},
                {2, "bias", kRepeated, "float", nullptr, true},
                {3, "det", kOptional, "float", "0"}});
  // A square matrix is stored as one flat list of floats.
  ExpectFields(hmm::LinearTransformProto_SquareMatrixProto::descriptor(),
               {{1, "vals", kRepeated, "float", nullptr, true}});
  // Nothing here is required, so speaker transforms are always complete. Three defaults are
  // declared: xform_type is TRANSFORM_CMLLR_MEANCOV, not the first enum value, inverted_blocks is
  // true and voice_checksum is 0.
  ExpectFields(
      hmm::SpeakerTransformsProto::descriptor(),
      {{1, "transforms", kRepeated, "speech.lyrra.hmm.LinearTransformProto"},
       {2, "classes_to_xforms", kRepeated, "uint32", nullptr, true},
       {3, "xform_type", kOptional, "speech.lyrra.hmm.TransformType",
        "TRANSFORM_CMLLR_MEANCOV"},
       {4, "inverted_blocks", kOptional, "bool", "true"},
       {5, "voice_checksum", kOptional, "uint32", "0"}});
  // The values run from 0 to 3. The default of xform_type above is 2, so an unset field does not
  // read as 0.
  ExpectEnum(hmm::TransformType_descriptor(), {{"TRANSFORM_MLLR_MEAN", 0},
                                               {"TRANSFORM_MLLR_COV", 1},
                                               {"TRANSFORM_CMLLR_MEANCOV", 2},
                                               {"TRANSFORM_MAP", 3}});
}

// The only file here with imports: the other four files, whose types appear in Sentence, Say and
// Transform.
TEST(SchemaLayoutTest, Markup) {
  ExpectFile("speech/lyrra/public/glossway_markup.proto", "speech.lyrra.markup",
             {"speech/lyrra/public/combined_lexicon.proto",
              "speech/lyrra/public/linear_transform.proto",
              "speech/lyrra/public/linguistic_utterance.proto",
              "speech/lyrra/public/voice_mod.proto"},
             {"Sentence", "Say", "Transform", "LeadingZeroInt", "Fraction",
              "Time", "Money", "Decimal", "Measure", "Telephone", "Date",
              "Email", "Url", "WordSequence", "Word", "Alternative", "Style"});
  // A shared prefix; appending a short name with + gives the full type names below.
  const std::string m = "speech.lyrra.markup.";
  // Sentence uses types from three other files: lexicon entries, a ling_utt TreeMap and, through
  // Transform, hmm speaker transforms.
  ExpectFields(markup::Sentence::descriptor(),
               {{1, "say", kRepeated, m + "Say"},
                {2, "entry", kRepeated, "speech.lyrra.LexiconProto.Entry"},
                {3, "params", kOptional, "speech.lyrra.ling_utt.TreeMap"},
                {4, "style", kOptional, m + "Style"},
                {5, "transform", kOptional, m + "Transform"}});
  // Twenty optional fields and none required, so a Say is complete unless a sub-message set in it
  // is incomplete. percent reuses the Decimal type at field 15.
  ExpectFields(markup::Say::descriptor(),
               {{1, "text", kOptional, "string"},
                {2, "cardinal", kOptional, "int32"},
                {3, "ordinal", kOptional, "int32"},
                {4, "digit", kOptional, "string"},
                {5, "decimal", kOptional, m + "Decimal"},
                {6, "fraction", kOptional, m + "Fraction"},
                {7, "time", kOptional, m + "Time"},
                {8, "money", kOptional, m + "Money"},
                {9, "measure", kOptional, m + "Measure"},
                {10, "telephone", kOptional, m + "Telephone"},
                {11, "date", kOptional, m + "Date"},
                {12, "words", kOptional, "string"},
                {13, "wordsequence", kOptional, m + "WordSequence"},
                {14, "voicemod", kOptional, "speech.lyrra.VoiceMod"},
                {15, "percent", kOptional, m + "Decimal"},
                {16, "pause", kOptional, "float"},
                {17, "letters", kOptional, "string"},
                {18, "verbatim", kOptional, "string"},
                {19, "alternative", kOptional, m + "Alternative"},
                {20, "foreign_language", kOptional, "string"}});
  // Transform wraps a single optional speaker-transforms field.
  ExpectFields(markup::Transform::descriptor(),
               {{1, "hmm_xforms", kOptional,
                 "speech.lyrra.hmm.SpeakerTransformsProto"}});
  // number is required and zeros is optional. Money.minor and Telephone.part both use this type.
  ExpectFields(
      markup::LeadingZeroInt::descriptor(),
      {{1, "number", kRequired, "int64"}, {2, "zeros", kOptional, "uint32"}});
  // Both numerator and denominator are required.
  ExpectFields(markup::Fraction::descriptor(),
               {{1, "numerator", kRequired, "int32"},
                {2, "denominator", kRequired, "int32"},
                {3, "style", kOptional, "string"}});
  // Time has no required field, so an empty one is complete.
  ExpectFields(markup::Time::descriptor(), {{1, "hours", kOptional, "int32"},
                                            {2, "minutes", kOptional, "int32"},
                                            {3, "seconds", kOptional, "int32"},
                                            {4, "style", kOptional, "string"},
                                            {5, "zone", kOptional, "string"}});
  // minor is the only message field here, and it is the one holding a required number.
  ExpectFields(markup::Money::descriptor(),
               {{1, "major", kOptional, "int64"},
                {2, "minor", kOptional, m + "LeadingZeroInt"},
                {3, "currency", kOptional, "string"},
                {4, "style", kOptional, "string"}});
  // number is a required uint64. negative is a separate bool and fraction is a string.
  ExpectFields(markup::Decimal::descriptor(),
               {{1, "number", kRequired, "uint64"},
                {2, "fraction", kOptional, "string"},
                {3, "negative", kOptional, "bool"},
                {4, "style", kOptional, "string"}});
  // number and units are required.
  ExpectFields(markup::Measure::descriptor(),
               {{1, "number", kRequired, "int32"},
                {2, "units", kRequired, "string"},
                {3, "fraction", kOptional, "string"},
                {4, "units_prefix", kOptional, "string"},
                {5, "style", kOptional, "string"}});
  // An empty telephone is complete, but each part needs its number.
  ExpectFields(markup::Telephone::descriptor(),
               {{1, "part", kRepeated, m + "LeadingZeroInt"},
                {2, "style", kOptional, "string"},
                {3, "country_code", kOptional, "int32"}});
  // month's type is the enum nested in Date, so its full name goes through Date.
  ExpectFields(markup::Date::descriptor(),
               {{1, "day", kOptional, "int32"},
                {2, "month", kOptional, m + "Date.LegalMonth"},
                {3, "year", kOptional, "int32"},
                {4, "style", kOptional, "string"},
                {5, "text", kOptional, "string"}});
  // This builds MONTH1 to MONTH12 with values 1 to 12; for example, i = 3 gives ("MONTH3", 3).
  // There is no 0 value, and an unset month reads MONTH1.
  std::vector<std::pair<std::string, int>> months;
  for (int i = 1; i <= 12; ++i)
    months.emplace_back("MONTH" + std::to_string(i), i);
  ExpectEnum(markup::Date_LegalMonth_descriptor(), months);
  // Email holds only two optional strings.
  ExpectFields(
      markup::Email::descriptor(),
      {{1, "name", kOptional, "string"}, {2, "domain", kOptional, "string"}});
  // Url holds a single optional string.
  ExpectFields(markup::Url::descriptor(), {{1, "domain", kOptional, "string"}});
  // A word sequence is only a list of words.
  ExpectFields(markup::WordSequence::descriptor(),
               {{1, "word", kRepeated, m + "Word"}});
  // id is required and variant is optional.
  ExpectFields(
      markup::Word::descriptor(),
      {{1, "id", kRequired, "string"}, {2, "variant", kOptional, "string"}});
  // key is required, and dsp declares the default false.
  ExpectFields(
      markup::Alternative::descriptor(),
      {{1, "key", kRequired, "int32"}, {2, "dsp", kOptional, "bool", "false"}});
  // Six optional strings, named like the matching fields of Say.
  ExpectFields(markup::Style::descriptor(),
               {{1, "fraction", kOptional, "string"},
                {2, "time", kOptional, "string"},
                {3, "money", kOptional, "string"},
                {4, "measure", kOptional, "string"},
                {5, "telephone", kOptional, "string"},
                {6, "date", kOptional, "string"}});
}

// No imports; six messages in the output_info package.
TEST(SchemaLayoutTest, OutputInfo) {
  ExpectFile(
      "speech/lyrra/public/glossway_output_info.proto",
      "speech.lyrra.output_info", {},
      {"Utterance", "Token", "InputIndex", "Word", "Syllable", "Phoneme"});
  const std::string o = "speech.lyrra.output_info.";
  // An utterance lists tokens and words side by side, not nested in each other.
  ExpectFields(output_info::Utterance::descriptor(),
               {{1, "token", kRepeated, o + "Token"},
                {2, "word", kRepeated, o + "Word"}});
  // start and end are both InputIndex sub-messages.
  ExpectFields(output_info::Token::descriptor(),
               {{1, "start", kOptional, o + "InputIndex"},
                {2, "end", kOptional, o + "InputIndex"}});
  // unicode_index declares -1 as its default, not 0.
  ExpectFields(output_info::InputIndex::descriptor(),
               {{1, "unicode_index", kOptional, "int32", "-1"}});
  // token_index is required and also declares -1. The default does not satisfy the required check,
  // as initialization_test shows.
  ExpectFields(output_info::Word::descriptor(),
               {{1, "token_index", kRequired, "int32", "-1"},
                {2, "syllable", kRepeated, o + "Syllable"}});
  // A syllable only lists phonemes.
  ExpectFields(output_info::Syllable::descriptor(),
               {{1, "phoneme", kRepeated, o + "Phoneme"}});
  // end_time_sec declares -1 as its default.
  ExpectFields(output_info::Phoneme::descriptor(),
               {{1, "end_time_sec", kOptional, "float", "-1"}});
}

}  // namespace
}  // namespace speech::lyrra
