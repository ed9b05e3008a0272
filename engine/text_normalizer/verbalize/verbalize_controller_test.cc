/*
 * Tests the verbalize controller through TestVerbalizer: Setup's checks of params, AppendWords,
 * LookupCurrency, Init's need for a number grammar, and Process over hand-built token streams. The
 * fixture parses kParams, builds a word-list lexicon, runs Setup and starts each test with an
 * empty utterance. Token appends tokens to that utterance. Words and Phrases turn the resulting
 * word and phrase streams into strings for comparison. Log messages are checked through
 * ScopedLogCapture. Of the tests that call Process, only SemioticTokensAndStatus calls Init first,
 * since its cardinal tokens need the grammar.
 */
#include "engine/text_normalizer/verbalize/verbalize_controller.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/common/compat/grammar/testing/grammar_builder.h"
#include "engine/common/core/logger.h"
#include "engine/common/core/project_file.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/utf8_case_converter.h"
#include "engine/phonology/lexicon/testing/test_lexicon.h"
#include "engine/text_normalizer/verbalize/testing/test_verbalizer.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Two verbatim spellings match two wordids, so Setup passes. "a_letter" and "b_letter" are both in
// the fixture's lexicon.
const char kParams[] =
    "language \"de\" ; language_code \"de\" ;"
    "text_norm.verbalize.de.measure.kg { \"kilo\" } ;"
    "text_norm.verbalize.de.currency.eur { \"euro\" \"euro\" \"cent\" \"cent\" } ;"
    "text_norm.verbalize.de.phrase_punct { \".\" \"?\" } ;"
    "text_norm.verbalize.de.phrase_punct_spaced { \"-\" } ;"
    "text_norm.verbalize.de.negative_number_wordid \"minus\" ;"
    "text_norm.verbalize.de.verbatim_spellings { \"a\" \"b\" } ;"
    "text_norm.verbalize.de.verbatim_wordids { \"a_letter\" \"b_letter\" } ;";

// If the definition fails to parse, this records a test failure that shows the text, but it still
// returns the map.
std::unique_ptr<TreeMap> ParseParams(const std::string& text) {
  std::unique_ptr<TreeMap> params(new TreeMap());
  EXPECT_TRUE(TreeMap::ParseDefinition(text, params.get(), nullptr)) << text;
  return params;
}

class VerbalizeControllerTest : public ::testing::Test {
 protected:
  // Members are built in declared order, so params_ and lexicon_ exist before verbaliser_ receives
  // pointers to them.
  VerbalizeControllerTest()
      : params_(ParseParams(kParams)),
        lexicon_(MakeWordListLexicon({"sil", "hund", "katze", "einund",
                                      "zwanzig", "a_letter", "b_letter",
                                      "x1", "x2"})),
        verbalizer_(params_.get(), lexicon_.get()) {
    EXPECT_TRUE(verbalizer_.Setup());
    SetLowercaseTable("HKB", "hkb");
    output_.utterance.reset(new LinguisticUtterance());
  }

  // Appends a token with "name" and "type" and the definitions `more`.
  LinguisticItem* Token(const std::string& name, const std::string& type,
                        const std::string& more = "") {
    // `more` is parsed into the token's features, so dotted names such as "parse.integer" become
    // nested maps.
    LinguisticItem* token = output_.utterance->token_stream()->AppendNew();
    token->features().SetString("name", name);
    token->features().SetString("type", type);
    if (!more.empty()) {
      EXPECT_TRUE(TreeMap::ParseDefinition(more, &token->features(), nullptr));
    }
    return token;
  }

  std::string Words() const {
    // Joins word names with single spaces. An empty word stream gives "".
    std::string names;
    for (const LinguisticItem* word = output_.utterance->word_stream()->head();
         word != nullptr; word = word->next()) {
      if (!names.empty()) names += ' ';
      names += word->features().Get("name")->GetString();
    }
    return names;
  }

  // Each phrase item's name and its daughter tokens' names.
  std::string Phrases() const {
    std::string text;
    for (const LinguisticItem* phrase =
             output_.utterance->phrase_stream()->head();
         phrase != nullptr; phrase = phrase->next()) {
      text += phrase->features().Get("name")->GetString() + "(";
      // Follows next() from the first daughter and stops at last_daughter, because next() would go
      // on into the following phrase's tokens. For example, two phrases give "phrase(Hund)sil(.)".
      for (const LinguisticItem* token = phrase->first_daughter();
           token != nullptr; token = token->next()) {
        text += token->features().Get("name")->GetString();
        if (token == phrase->last_daughter()) break;
        text += ' ';
      }
      text += ")";
    }
    return text;
  }

  std::unique_ptr<TreeMap> params_;
  std::unique_ptr<CombinedLexicon> lexicon_;
  TestVerbalizer verbalizer_;
  SynthesisOutput output_;
};

// Each case expects Setup to fail with exactly one error. The cases fill in params step by step,
// so each one fails at the next missing definition.
TEST(VerbalizeControllerSetupTest, MissingTablesAndVerbatimMismatchFail) {
  struct Case {
    std::string params;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"language \"de\" ;", "Params: missing definition for 'language_code'"},
      {"language \"de\" ; language_code \"de\" ;",
       "Missing verbalization definitions in params"},
      {"language \"de\" ; language_code \"de\" ;"
       "text_norm.verbalize.de.currency.eur { \"euro\" } ;",
       "Missing defintions for measure verbalization definitions"},
      {"language \"de\" ; language_code \"de\" ;"
       "text_norm.verbalize.de.measure.kg { \"kilo\" } ;",
       "Missing defintions for currency verbalization definitions"},
  };
  std::unique_ptr<CombinedLexicon> lexicon = MakeWordListLexicon({"sil"});
  for (const Case& c : cases) {
    std::unique_ptr<TreeMap> params = ParseParams(c.params);
    TestVerbalizer verbalizer(params.get(), lexicon.get());
    ScopedLogCapture log;
    EXPECT_FALSE(verbalizer.Setup()) << c.params;
    EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(HasSubstr(c.error)));
  }

  // Three spellings but only two wordids. Setup then prints one table line per spelling at print
  // level. The wordid column of the third line is blank.
  std::unique_ptr<TreeMap> params = ParseParams(
      "language \"de\" ; language_code \"de\" ;"
      "text_norm.verbalize.de.measure.kg { \"kilo\" } ;"
      "text_norm.verbalize.de.currency.eur { \"euro\" } ;"
      "text_norm.verbalize.de.phrase_punct { \".\" } ;"
      "text_norm.verbalize.de.verbatim_spellings { \"a\" \"b\" \"c\" } ;"
      "text_norm.verbalize.de.verbatim_wordids { \"a_letter\" \"b_letter\" } ;");
  TestVerbalizer verbalizer(params.get(), lexicon.get());
  ScopedLogCapture log(kLogLevelPrint);
  EXPECT_FALSE(verbalizer.Setup());
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("different number of spellings and "
                                    "wordids: 3 vs 2")));
  std::vector<std::string> lines = log.Texts(kLogLevelPrint);
  ASSERT_EQ(lines.size(), 3u);
  // Example: the "a" row is 19 spaces, then "a ", then 12 spaces before "a_letter". The "c" row
  // has no wordid, so 12 + 8 = 20 spaces fill that column.
  EXPECT_EQ(lines[0], std::string(19, ' ') + "a " + std::string(12, ' ') +
                          "a_letter\n");
  EXPECT_EQ(lines[2], std::string(19, ' ') + "c " + std::string(20, ' ') + "\n");
}

TEST_F(VerbalizeControllerTest, AppendWordsSkipsBlankRuns) {
  LinguisticItem* token = Token("x", "NAW");
  // Runs of spaces separate the words, so "  x1   x2  " yields exactly two words. The call returns
  // the last one appended, attached as a daughter of the token and carrying its type.
  LinguisticItem* last =
      verbalizer_.AppendWords(output_.utterance.get(), token, "  x1   x2  ");
  EXPECT_EQ(Words(), "x1 x2");
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last, output_.utterance->word_stream()->tail());
  EXPECT_EQ(token->last_daughter(), last);
  EXPECT_EQ(token->first_daughter()->parent(), token);
  EXPECT_EQ(last->features().Get("type")->GetString(), "NAW");
  // Text that is all blanks appends nothing and returns nullptr.
  EXPECT_EQ(verbalizer_.AppendWords(output_.utterance.get(), token, "   "),
            nullptr);
  EXPECT_EQ(Words(), "x1 x2");
}

TEST_F(VerbalizeControllerTest, LookupCurrencySpellsUnknownCodesAndPads) {
  TreeMap parse;
  parse.SetString("currency", "XYZ");
  std::vector<std::string> fields;
  {
    ScopedLogCapture log;
    // An unknown code returns false and warns with the code in lower case. The code is spelled
    // letter by letter, with a leading space, and copied into each of the 2 requested fields.
    EXPECT_FALSE(verbalizer_.LookupCurrency(&parse, 2, &fields));
    EXPECT_THAT(log.Texts(kLogLevelWarning),
                ElementsAre(HasSubstr("currency \"xyz\"")));
  }
  EXPECT_THAT(fields, ElementsAre(" x_letter y_letter z_letter",
                                  " x_letter y_letter z_letter"));

  parse.SetString("currency", "EUR");
  ScopedLogCapture log;
  // EUR has four entries in kParams, but 6 are asked for. The call warns about the length and pads
  // the list with two empty strings.
  EXPECT_TRUE(verbalizer_.LookupCurrency(&parse, 6, &fields));
  EXPECT_THAT(log.Texts(kLogLevelWarning),
              ElementsAre(HasSubstr("has wrong length")));
  EXPECT_THAT(fields, ElementsAre("euro", "euro", "cent", "cent", "", ""));
}

TEST_F(VerbalizeControllerTest, VerbatimSkipsCharactersWithoutRule) {
  // "a" has a verbatim rule and "c" does not, because kParams lists only "a" and "b". Only
  // a_letter is produced.
  Token("ac", "NAW",
        "status \"ok\" ; semiotic_class \"verbatim\" ; parse.verbatim \"ac\" ;");
  ScopedLogCapture log;
  EXPECT_TRUE(verbalizer_.Process(&output_));
  EXPECT_EQ(Words(), "a_letter");
  EXPECT_THAT(log.Texts(kLogLevelWarning),
              ElementsAre(HasSubstr("verbatim rule for character c")));
}

TEST_F(VerbalizeControllerTest, WordAndStopMakeTwoPhrases) {
  // The word is lower-cased to match the lexicon. "." is in phrase_punct, so it adds a "sil" word
  // and closes the phrase.
  Token("Hund", "WORD");
  Token(".", "PUNCT");
  EXPECT_TRUE(verbalizer_.Process(&output_));
  EXPECT_EQ(Words(), "hund sil");
  EXPECT_EQ(Phrases(), "phrase(Hund)sil(.)");
  // First in the sentence: not proper.
  EXPECT_FALSE(
      output_.utterance->word_stream()->head()->features().Contains("proper"));
}

// The leading comma gives a silence of its own. The dash with next_space matches
// phrase_punct_spaced, so it gives a silence. The unspaced dash gives no word at all.
TEST_F(VerbalizeControllerTest, LeadingPunctuationAndSpacedDash) {
  Token(",", "PUNCT");
  Token("hund", "WORD", "next_space true ;");
  Token("-", "PUNCT", "next_space true ;");
  Token("Katze", "WORD");
  Token("-", "PUNCT");  // unspaced
  Token("hund", "WORD");
  EXPECT_TRUE(verbalizer_.Process(&output_));
  EXPECT_EQ(Words(), "sil hund sil katze hund");
  EXPECT_EQ(Phrases(), "sil(,)phrase(hund)sil(- Katze - hund)");
  // The tokens after the last silence join the last phrase item.
  EXPECT_EQ(output_.utterance->phrase_stream()->tail()->last_daughter(),
            output_.utterance->token_stream()->tail());
  // The words are sil, hund, sil, katze and hund, so index 3 is the capitalised mid-sentence word.
  LinguisticItem* katze = output_.utterance->word_stream()->ItemAt(3);
  EXPECT_TRUE(katze->features().IsTrue("proper"));
}

// Init is needed here because cardinal verbalisation uses the number grammar.
TEST_F(VerbalizeControllerTest, SemioticTokensAndStatus) {
  ArchiveFactory factory(TestCardinalArchive());
  ProjectFile project;
  project.SetString("TextNormNumberGrammar", "grammar.far");
  ASSERT_TRUE(verbalizer_.Init(&project, &factory, nullptr));

  const std::string cardinal =
      "semiotic_class \"cardinal\" ; parse.integer \"21\" ;";
  Token("21", "NAW", "status \"ok\" ; " + cardinal);
  // Only the first token has status "ok" and an integer, so it alone yields the two words. The
  // tokens with no status and with "skip" log nothing, while the next four each log one error, in
  // order.
  Token("21", "NAW", cardinal);                      // no status
  Token("21", "NAW", "status \"skip\" ; " + cardinal);
  Token("5", "NAW", "status \"ok\" ; semiotic_class \"cardinal\" ;");
  Token("5", "NAW", "status \"ok\" ; semiotic_class \"nonsense\" ;");
  Token("5", "NAW", "status \"ok\" ; semiotic_class 7 ;");
  Token("x", "NAW", "status \"ok\" ; semiotic_class \"spoken_punct\" ;");
  ScopedLogCapture log;
  EXPECT_TRUE(verbalizer_.Process(&output_));
  EXPECT_EQ(Words(), "einund zwanzig");
  for (const LinguisticItem* word = output_.utterance->word_stream()->head();
       word != nullptr; word = word->next()) {
    EXPECT_EQ(word->features().Get("semiotic_class")->GetString(), "cardinal");
  }
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("parse"), HasSubstr("type nonsense"),
                          HasSubstr("semiotic_class"),
                          HasSubstr("No name set for punctuation x")));
}

TEST_F(VerbalizeControllerTest, InitNeedsGrammarAndItsRules) {
  ProjectFile project;
  // An empty project fails first, because it does not name TextNormNumberGrammar.
  ArchiveFactory empty_archive(compat::testing::WriteArchive({}));
  {
    ScopedLogCapture log;
    EXPECT_FALSE(verbalizer_.Init(&project, &empty_archive, nullptr));
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr("must contain a definition for "
                                      "TextNormNumberGrammar")));
  }
  project.SetString("TextNormNumberGrammar", "grammar.far");
  ArchiveFactory garbage("not an archive");
  // Even once the grammar is named, an archive that won't parse fails, and so does an empty
  // archive.
  EXPECT_FALSE(verbalizer_.Init(&project, &garbage, nullptr));
  EXPECT_FALSE(verbalizer_.Init(&project, &empty_archive, nullptr));
}

TEST_F(VerbalizeControllerTest, WordIdsVariantsHomographsAndRemoval) {
  // A wordid with two entries yields two words. Only the second of them gets the token's variant
  // and lower-cased spelling.
  Token("Katze", "WORD", "wordid \"x1 x2\" ; variant \"de.1\" ;");
  Token("Bank", "HOM", "spelling \"bank\" ; homographs { \"b1\" \"b2\" } ;");
  // "nowhere" is not in the lexicon. It logs a warning and its word is removed, while Process
  // still returns true.
  Token("Unbekannt", "WORD", "wordid \"nowhere\" ;");
  Token("??", "EXL");
  ScopedLogCapture log;
  EXPECT_TRUE(verbalizer_.Process(&output_));
  EXPECT_EQ(Words(), "x1 x2 HOM EXL");
  EXPECT_THAT(log.Texts(kLogLevelWarning),
              ElementsAre(HasSubstr("Illegal wordids generated: [nowhere ]")));
  LinguisticStream* words = output_.utterance->word_stream();
  EXPECT_FALSE(words->ItemAt(0)->features().Contains("variant"));
  EXPECT_EQ(words->ItemAt(1)->features().Get("variant")->GetString(), "de.1");
  EXPECT_EQ(words->ItemAt(1)->features().Get("spelling")->GetString(), "katze");
  EXPECT_THAT(*words->ItemAt(2)->features().Get("homographs")->GetStringList(),
              ElementsAre("b1", "b2"));
  EXPECT_TRUE(words->ItemAt(2)->features().IsTrue("proper"));
  // The removed word's token lost its daughter.
  EXPECT_EQ(output_.utterance->token_stream()->ItemAt(2)->first_daughter(),
            nullptr);
  // None of these tokens is punctuation, and no phrase items are made.
  EXPECT_EQ(Phrases(), "");
}

TEST_F(VerbalizeControllerTest, UnknownSpellingStopsThePass) {
  Token("hund", "WORD");
  Token("maus", "WORD");
  Token(".", "PUNCT");
  ScopedLogCapture log;
  // An unknown spelling makes Process return false. Words already made stay, and nothing after
  // them is added, not even the silence for ".".
  EXPECT_FALSE(verbalizer_.Process(&output_));
  EXPECT_EQ(Words(), "hund");
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("No entry in lexicon found for spelling "
                                    "maus")));
}

TEST_F(VerbalizeControllerTest, TokensWithoutTypeOrNameGetNoWords) {
  // The first token has no type. The second has a non-string name, because `more` overwrites the
  // name "" with 5. Each logs one error and gets no words, while Process still succeeds.
  LinguisticItem* token = output_.utterance->token_stream()->AppendNew();
  token->features().SetString("name", "hund");
  Token("", "WORD", "name 5 ;");
  Token("hund", "WORD");
  ScopedLogCapture log;
  EXPECT_TRUE(verbalizer_.Process(&output_));
  EXPECT_EQ(Words(), "hund");
  EXPECT_EQ(log.Texts(kLogLevelError).size(), 2u);
}

TEST_F(VerbalizeControllerTest, AlternativeSpansTheWordsOfItsTokens) {
  // A span of 2 covers this token and the next. Those two tokens yield three words (hund, x1, x2),
  // so the first word's alternative reports span 3. Its key and dsp are copied from the token.
  Token("hund", "WORD", "alternative.span 2 ; alternative.key 7 ;"
                        "alternative.dsp true ;");
  Token("katze", "WORD", "wordid \"x1 x2\" ;");
  Token("hund", "WORD");
  EXPECT_TRUE(verbalizer_.Process(&output_));
  const TreeMap* alternative = output_.utterance->word_stream()
                                   ->head()
                                   ->features()
                                   .Get("alternative")
                                   ->GetFeats();
  EXPECT_EQ(alternative->Get("key")->GetInt(), 7);
  EXPECT_TRUE(alternative->IsTrue("dsp"));
  EXPECT_EQ(alternative->Get("span")->GetInt(), 3);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
