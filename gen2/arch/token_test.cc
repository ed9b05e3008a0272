/*
 * Checks the token and word messages. It pins exact encodings of unset, enum, string and false
 * boolean fields, and a text form that names fields and enum values in field-number order. It
 * confirms that the descriptor follows declaration order and that enum numbers a type lacks are
 * kept as unknown and written back. It also checks that required fields are reached through
 * payload submessages and voice_mod, and that repeated strings stay in order through parse and
 * merge.
 */
#include <string>

#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include "gen2/arch/testing/wire_bytes.h"
#include "speech/lyrra2/arch/token.pb.h"

namespace speech {
namespace lyrra {
namespace {

using google::protobuf::TextFormat;

TEST(TokenTest, Encodings) {
  Token unset_type;
  Token word;
  word.set_type(Token::WORD);
  Token concept_and_variant;
  concept_and_variant.set_variant("v");
  concept_and_variant.set_concept("c");
  Token no_space;
  no_space.set_next_space(false);
  Word silence;
  silence.set_id("sil");
  silence.set_type(Word::WORD);
  silence.set_lexical_syntax(0);

  const struct {
    const char* what;
    std::string actual;
    std::string expected;
  } cases[] = {
      {"type unset", unset_type.SerializeAsString(), ""},
      {"type WORD", word.SerializeAsString(), "\x38\x01"},
      {"concept before variant", concept_and_variant.SerializeAsString(),
       "\xEA\x01\x01" "c" "\xF2\x01\x01" "v"},
      {"next_space false", no_space.SerializeAsString(), std::string("\x30\x00", 2)},
      {"silence word", silence.SerializeAsString(),
       std::string("\x22\x03" "sil" "\x30\x01\x50\x00", 9)},
  };
  // The concept case sets variant first yet expects concept's record first, because output follows
  // field number, not setter order. Literals with a zero byte carry an explicit length.
  for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;

  // An unset type still reads WORD, its default, and next_space reads false while absent. In
  // contrast, no_space's explicit false was written above.
  EXPECT_EQ(unset_type.type(), Token::WORD);
  EXPECT_FALSE(unset_type.next_space());
  EXPECT_FALSE(unset_type.has_next_space());
}

TEST(TokenTest, TextFormUsesFieldAndValueNamesInNumberOrder) {
  Token token;
  token.set_variant("en-US.1");
  token.set_wordid("read_1");
  token.set_type(Token::SEMIOTIC_CLASS);
  token.mutable_cardinal()->set_integer("12");
  // The text form names the enum value and orders fields by number: type, wordid, cardinal,
  // variant.
  EXPECT_EQ(token.ShortDebugString(),
            "type: SEMIOTIC_CLASS wordid: \"read_1\" cardinal { integer: \"12\" } "
            "variant: \"en-US.1\"");

  Token parsed;
  // TextFormat accepts enum value names and nested blocks, and the fields can appear in any order.
  ASSERT_TRUE(TextFormat::ParseFromString(
      "name: \"12th\" type: WORD_NEEDS_VERBALIZATION ordinal { integer: \"12\" } "
      "voice_mod { f0_scale: 1.5 }",
      &parsed));
  EXPECT_EQ(parsed.type(), Token::WORD_NEEDS_VERBALIZATION);
  EXPECT_EQ(parsed.ordinal().integer(), "12");
  EXPECT_EQ(parsed.voice_mod().f0_scale(), 1.5f);
}

TEST(TokenTest, VariantIsDeclaredAfterWordid) {
  const auto* token = Token::descriptor();
  // Together with the text form, this shows cardinal is numbered between wordid and variant while
  // not declared between them.
  EXPECT_EQ(token->field(7)->name(), "wordid");
  EXPECT_EQ(token->field(8)->name(), "variant");
  EXPECT_EQ(token->field(9)->name(), "phrase_break");
}

TEST(TokenTest, UndeclaredTypesStayUnknownAndAreWrittenBack) {
  // The test expects 0 and 7 to be missing from Token's type enum. Each such record is kept as
  // unknown, so has_type stays false, the getter returns the default, and serialising rewrites the
  // same bytes.
  for (int number : {0, 7}) {
    const std::string bytes = WireBytes().Varint(7, number).str();
    Token token;
    ASSERT_TRUE(token.ParseFromString(bytes));
    EXPECT_FALSE(token.has_type()) << number;
    EXPECT_EQ(token.type(), Token::WORD) << number;
    EXPECT_EQ(token.SerializeAsString(), bytes) << number;
  }
  // Word's type on field 6 behaves the same for 0, 2 and 5.
  for (int number : {0, 2, 5}) {
    const std::string bytes = WireBytes().Varint(6, number).str();
    Word word;
    ASSERT_TRUE(word.ParseFromString(bytes));
    EXPECT_FALSE(word.has_type()) << number;
    EXPECT_EQ(word.type(), Word::WORD) << number;
    EXPECT_EQ(word.SerializeAsString(), bytes) << number;
  }
}

TEST(TokenTest, CompletenessFollowsPayloadsAndVoiceMod) {
  const struct {
    const char* what;
    // Captureless lambdas convert to this plain function pointer.
    void (*fill)(Token*);
  } incomplete[] = {
      {"cardinal", [](Token* t) { t->mutable_cardinal(); }},
      {"ordinal", [](Token* t) { t->mutable_ordinal(); }},
      {"fraction", [](Token* t) { t->mutable_fraction()->set_numerator("1"); }},
      {"measure", [](Token* t) { t->mutable_measure()->mutable_cardinal(); }},
      {"money", [](Token* t) { t->mutable_money()->set_currency("eur"); }},
      {"voice_mod", [](Token* t) { t->mutable_voice_mod()->add_f0_target()->set_t(0); }},
  };
  // Each fill leaves some required field unset, even where one field is set, as with fraction's
  // numerator, money's currency and an f0_target's t.
  for (const auto& c : incomplete) {
    Token token;
    c.fill(&token);
    EXPECT_FALSE(token.IsInitialized()) << c.what;
    Token parsed;
    // SerializePartialAsString writes the incomplete token without checking it, and
    // ParseFromString then fails because it checks required fields after reading.
    EXPECT_FALSE(parsed.ParseFromString(token.SerializePartialAsString())) << c.what;
  }
  // The test expects these six payloads, left empty, to keep the token complete.
  Token token;
  token.mutable_percent();
  token.mutable_address();
  token.mutable_time();
  token.mutable_date();
  token.mutable_connector();
  token.mutable_syntax();
  EXPECT_TRUE(token.IsInitialized());

  WordSequence sequence;
  // An empty f0_target inside a word of a sequence fails the sequence as well.
  sequence.add_word()->mutable_voice_mod()->add_f0_target();
  EXPECT_FALSE(sequence.IsInitialized());
}

TEST(TokenTest, SyntaxFeaturesKeepTheirOrder) {
  Syntax syntax;
  syntax.add_merrow_analyzer_features("b");
  syntax.add_merrow_analyzer_features("a");
  Syntax parsed;
  ASSERT_TRUE(parsed.ParseFromString(syntax.SerializeAsString()));
  // Parsing kept b before a, and MergeFrom appends its copies after them, giving b, a, b, a.
  parsed.MergeFrom(syntax);
  ASSERT_EQ(parsed.merrow_analyzer_features_size(), 4);
  EXPECT_EQ(parsed.merrow_analyzer_features(0), "b");
  EXPECT_EQ(parsed.merrow_analyzer_features(1), "a");
  EXPECT_EQ(parsed.merrow_analyzer_features(2), "b");
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
