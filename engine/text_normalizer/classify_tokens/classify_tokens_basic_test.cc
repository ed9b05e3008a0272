/*
 * Tests ClassifyTokensBasic by appending tokens with given features, running Setup and Process on
 * a new module, and comparing each token's features, less "name", as text. The fixture's lexicon
 * holds two "en-US" word IDs spelled "read", one "lead" beside a second "lead" taken from a
 * lexicon made for "en-GB", and "dog", so the HOM case, the WORD case and the language filter can
 * each be seen. The cases cover markup word IDs and their spans, a request lexicon hiding the
 * voice's, a configured pattern, an empty utterance and a pattern that fails to compile.
 */
#include "engine/text_normalizer/classify_tokens/classify_tokens_basic.h"

#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/phonology/lexicon/testing/test_lexicon.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;

class ClassifyTokensBasicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // "language" is the module's one required key; the tests that Define more keys add them to
    // this tree.
    Define("language \"en-US\" ;");
    // "read" has two word IDs in the language, "lead" one (the other is
    // another language's).
    lexicon_ = MakeCombinedLexicon({{"read_past", {"r e1 d"}, {"read"}},
                                    {"read_present", {"r i1 d"}, {"read"}},
                                    {"lead_metal", {"l e1 d"}, {"lead"}},
                                    {"dog", {"d o1 g"}, {"dog"}}});
    // The "en-GB" entry is merged at the proto level and the lexicon is rebuilt from the merged
    // proto, with its spelling index made only after SetProto, so that lookups by spelling cover
    // all five entries.
    LexiconProto entries = lexicon_->proto();
    *entries.add_w() =
        MakeCombinedLexicon({{"lead_verb", {"l i1 d"}, {"lead"}}}, "en-GB")
            ->proto()
            .w(0);
    lexicon_.reset(new CombinedLexicon);
    lexicon_->SetProto(entries);
    lexicon_->MakeSpellingIndex();
    // The page sends the lower-case forms of the request's text.
    SetLowercaseTable("DREA", "drea");
    // Each test starts from an empty utterance whose token stream Add appends to.
    output_.utterance.reset(new LinguisticUtterance);
  }
  void Define(const std::string& definitions) {
    ASSERT_TRUE(TreeMap::ParseDefinition(definitions, &params_, nullptr));
  }
  LinguisticItem* Add(const std::string& definitions) {
    LinguisticItem* token = output_.utterance->token_stream()->AppendNew();
    EXPECT_TRUE(
        TreeMap::ParseDefinition(definitions, &token->features(), nullptr));
    return token;
  }
  // "type" and the written features of each token.
  std::vector<std::string> Classify() {
    // A new module per call, so Setup reads params_ as they stand after any Define made in the
    // test.
    ClassifyTokensBasic module(&params_, lexicon_.get());
    EXPECT_TRUE(module.Setup());
    EXPECT_TRUE(module.Process(&output_));
    std::vector<std::string> result;
    for (const LinguisticItem* token = output_.utterance->token_stream()->head();
         token != nullptr; token = token->next()) {
      TreeMap copy;
      copy.CopyFrom(token->features());
      // The features map holds its values by pointer; the "name" value is freed before its key is
      // erased, leaving only the given and classified features to compare.
      delete copy.features()["name"];
      copy.features().erase("name");
      result.push_back(copy.ToString());
    }
    return result;
  }

  TreeMap params_;
  std::unique_ptr<CombinedLexicon> lexicon_;
  SynthesisOutput output_;
};

// "READ" lower-cases to "read", which has two "en-US" IDs, so it is HOM; "lead" has only
// "lead_metal" in the language, so it is WORD; "abc1" and "'" hold a match of the unanchored
// default pattern, so they are EXL; "123" and "%" hold none, so they are NAW; the empty-named
// phrase break becomes PUNCT; a token typed "OTHER" with a wordid comes out unchanged.
TEST_F(ClassifyTokensBasicTest, ClassifiesByMarkupLexiconAndPattern) {
  Add("name \"\" ; phrase_break true ;");
  Add("name \"Dog\" ; type \"WORD\" ;");
  Add("name \"READ\" ;");
  Add("name \"lead\" ;");
  Add("name \"abc1\" ;");
  Add("name \"123\" ;");
  Add("name \"%\" ;");
  Add("name \"'\" ;");
  Add("name \",\" ; type \"PUNCT\" ;");
  Add("name \"x\" ; type \"NAW\" ;");
  Add("name \"w\" ; wordid \"w\" ; type \"OTHER\" ;");
  EXPECT_THAT(
      Classify(),
      ElementsAre("phrase_break true ; type \"PUNCT\" ; ",
                  "type \"WORD\" ; wordid \"dog\" ; ",
                  "homographs { \"read_past\" \"read_present\" } ; spelling "
                  "\"read\" ; type \"HOM\" ; ",
                  "type \"WORD\" ; wordid \"lead_metal\" ; ",
                  "spelling \"abc1\" ; type \"EXL\" ; ", "type \"NAW\" ; ",
                  "type \"NAW\" ; ", "spelling \"'\" ; type \"EXL\" ; ",
                  "type \"PUNCT\" ; ", "type \"NAW\" ; ",
                  "type \"OTHER\" ; wordid \"w\" ; "));
}

// "a" spans 3 tokens, so "b" and "c" become WORD with no wordid; "dog" is looked up as usual; "e"
// spans 5 but only "f" follows, so the span stops at the stream's end.
TEST_F(ClassifyTokensBasicTest, MarkupWordsMarkTheirSpan) {
  Add("name \"a\" ; wordid \"a\" ; span 3 ;");
  Add("name \"b\" ;");
  Add("name \"c\" ;");
  Add("name \"dog\" ;");
  Add("name \"e\" ; wordid \"e\" ; span 5 ;");
  Add("name \"f\" ;");
  const std::vector<std::string> result = Classify();
  EXPECT_THAT(result, ElementsAre("span 3 ; type \"WORD\" ; wordid \"a\" ; ",
                                  "type \"WORD\" ; ", "type \"WORD\" ; ",
                                  "type \"WORD\" ; wordid \"dog\" ; ",
                                  "span 5 ; type \"WORD\" ; wordid \"e\" ; ",
                                  "type \"WORD\" ; "));
}

// The request lexicon has "read_mine" for "read", so the voice's two IDs are never asked and the
// token is WORD, not HOM.
TEST_F(ClassifyTokensBasicTest, RequestLexiconHidesTheVoices) {
  output_.user_lexicon.SetProto(
      MakeCombinedLexicon({{"read_mine", {"r e1 d"}, {"read"}}})->proto());
  output_.user_lexicon.MakeSpellingIndex();
  Add("name \"read\" ;");
  EXPECT_THAT(Classify(),
              ElementsAre("type \"WORD\" ; wordid \"read_mine\" ; "));
}

// The anchored digits pattern replaces the default: "123" becomes EXL and "abc", which the default
// would match, becomes NAW.
TEST_F(ClassifyTokensBasicTest, PatternAndEmptyUtterance) {
  Define("text_norm.class_tokens.legal_word \"^[0-9]+$\" ;");
  Add("name \"123\" ;");
  Add("name \"abc\" ;");
  EXPECT_THAT(Classify(), ElementsAre("spelling \"123\" ; type \"EXL\" ; ",
                                      "type \"NAW\" ; "));
  // An utterance with no tokens gives no lines, and Process still returns true.
  output_.utterance.reset(new LinguisticUtterance);
  EXPECT_TRUE(Classify().empty());

  // "(" does not compile, so Setup returns false and logs an error ending with the pattern's text.
  Define("text_norm.class_tokens.legal_word \"(\" ;");
  ClassifyTokensBasic module(&params_, lexicon_.get());
  ScopedLogCapture log;
  EXPECT_FALSE(module.Setup());
  EXPECT_THAT(log.Texts(kLogLevelError).back(),
              EndsWith("Error compiling regexp '(' for legal words"));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
