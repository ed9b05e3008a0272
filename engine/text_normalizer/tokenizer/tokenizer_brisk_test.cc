/*
 * Checks TokenizerBrisk by parsing Sentence messages from protobuf text, tokenising them through
 * the base Tokenize, and reading the tokens back by name, type or feature path. The cases cover
 * each kind of Say content, brutal splitting, style copying, alternatives, semiotic parses and
 * their limits, refused and incomplete Says, voice modification with contour numbering, and user
 * lexicon entries. Setup runs under a fatal-level log capture because the parameters used here
 * load no phonotactics.
 */
#include "engine/text_normalizer/tokenizer/tokenizer_brisk.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "google/protobuf/text_format.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::Contains;
using ::testing::EndsWith;

// "name:type" per token ("-" without a type), blank-separated.
std::string Names(const LinguisticUtterance& utterance) {
  std::string text;
  for (const LinguisticItem* token = utterance.token_stream()->head();
       token != nullptr; token = token->next()) {
    const TreeMap& f = token->features();
    if (!text.empty()) text += " ";
    // Tokens appended from words, word sequences and pauses have no type, so they print as "-".
    text += f.Get("name")->GetString() + ":" +
            (f.Contains("type") ? f.Get("type")->GetString() : "-");
  }
  return text;
}

class TokenizerBriskTest : public ::testing::Test {
 protected:
  void SetUp() override { Define("text_norm.encoding \"C.UTF-8\" ;"); }
  void Define(const std::string& definitions) {
    ASSERT_TRUE(TreeMap::ParseDefinition(definitions, &params_, nullptr));
  }
  // The utterance of a Sentence given as protobuf text; null on failure.
  std::unique_ptr<LinguisticUtterance> Tokenize(const std::string& text) {
    markup::Sentence sentence;
    EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, &sentence))
        << text;
    TokenizerBrisk tokenizer;
    // The phonotactics of these params do not load; Brisk goes on.
    ScopedLogCapture quiet(kLogLevelFatal);
    EXPECT_TRUE(tokenizer.Setup(&params_));
    // Null when a Say is refused.
    return tokenizer.Tokenize(&sentence);
  }
  // The token at `index` of a sentence that must tokenise.
  const TreeMap& Token(const LinguisticUtterance& utterance, int index) {
    // Index 0 is always the opening phrase break, so a sentence's first Say token is at 1.
    return utterance.token_stream()->ItemAt(index)->features();
  }
  TreeMap params_;
};

TEST_F(TokenizerBriskTest, SaysBecomeTokens) {
  struct Case {
    const char* sentence;
    const char* names;
  };
  const Case cases[] = {
      {"", ":PUNCT :PUNCT"},
      {"say { text: '12 apples,' }",
       ":PUNCT 12:NUM apples:WORD ,:PUNCT :PUNCT"},
      {"say { text: 'hi' words: 'x y' }", ":PUNCT hi:WORD :PUNCT"},
      {"say { words: 'a  b c' }", ":PUNCT a:- b:- c:- :PUNCT"},
      {"say { wordsequence { word { id: 'w1' variant: '1' } word { id: 'w2' } "
       "} }",
       ":PUNCT w1:- w2:- :PUNCT"},
      {"say { pause: 0.5 }", ":PUNCT sil:- :PUNCT"},
      {"say { text: '   ' voicemod { f0_scale: 2 } alternative { key: 1 } }",
       ":PUNCT :PUNCT"},
      {"say { cardinal: 7 digit: '12' }", ":PUNCT EMPTY:NAW :PUNCT"},
      {"say { date { text: '3 May 2010' } }",
       ":PUNCT 3:NAW May:NAW 2010:NAW :PUNCT"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<LinguisticUtterance> utterance = Tokenize(c.sentence);
    ASSERT_NE(utterance, nullptr) << c.sentence;
    EXPECT_EQ(Names(*utterance), c.names) << c.sentence;
    EXPECT_TRUE(Token(*utterance, 0).IsTrue("phrase_break"));
  }
}

TEST_F(TokenizerBriskTest, BrutalTokenizeSplitsAtBlanks) {
  Define("text_norm.brutal_tokenize true ;");
  std::unique_ptr<LinguisticUtterance> utterance =
      Tokenize("say { text: '12 apples,' }");
  ASSERT_NE(utterance, nullptr);
  // Blank splitting keeps the comma on "apples," and types every piece WORD.
  EXPECT_EQ(Names(*utterance), ":PUNCT 12:WORD apples,:WORD :PUNCT");
  EXPECT_FALSE(Token(*utterance, 1).Contains("start_char"));
}

TEST_F(TokenizerBriskTest, WordFeatures) {
  std::unique_ptr<LinguisticUtterance> utterance = Tokenize(
      "say { words: 'a  b c' } "
      "say { wordsequence { word { id: 'w1' variant: '1' } } } "
      "say { pause: 0.25 }");
  ASSERT_NE(utterance, nullptr);
  for (int i = 1; i <= 3; ++i) {
    // All three words of "a  b c" share span 3 and use their word ID as name.
    EXPECT_EQ(Token(*utterance, i).Get("span")->GetInt(), 3);
    EXPECT_EQ(Token(*utterance, i).Get("wordid")->GetString(),
              Token(*utterance, i).Get("name")->GetString());
  }
  // Token 4 is the word sequence's only word, so its span is 1.
  EXPECT_EQ(Token(*utterance, 4).Get("variant")->GetString(), "1");
  EXPECT_EQ(Token(*utterance, 4).Get("span")->GetInt(), 1);
  EXPECT_EQ(Token(*utterance, 5).Get("wordid")->GetString(), "sil");
  EXPECT_FLOAT_EQ(
      Token(*utterance, 5).GetPath("voicemod.word.command.pause")->GetFloat(),
      0.25f);
}

TEST_F(TokenizerBriskTest, StyleIsCopiedForTextOnly) {
  std::unique_ptr<LinguisticUtterance> words =
      Tokenize("say { words: 'a' } style { time: 's1' }");
  ASSERT_NE(words, nullptr);
  // A words Say never copies the style.
  EXPECT_FALSE(words->features().HasPath("style"));
  std::unique_ptr<LinguisticUtterance> text = Tokenize(
      "say { text: 'a' } style { time: 's1' date: 's2' measure: 's3' }");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->features().GetPath("style.time")->GetString(), "s1");
  EXPECT_EQ(text->features().GetPath("style.date")->GetString(), "s2");
  // Only fraction, time, money, telephone and date are copied, so the measure style is absent.
  EXPECT_FALSE(text->features().HasPath("style.measure"));
}

TEST_F(TokenizerBriskTest, AlternativeOnTheFirstToken) {
  std::unique_ptr<LinguisticUtterance> utterance =
      Tokenize("say { text: 'a b c' alternative { key: 4 dsp: true } }");
  ASSERT_NE(utterance, nullptr);
  const TreeMap& first = Token(*utterance, 1);
  EXPECT_EQ(first.GetPath("alternative.span")->GetInt(), 3);
  EXPECT_EQ(first.GetPath("alternative.key")->GetInt(), 4);
  EXPECT_TRUE(first.IsTrue("alternative.dsp"));
  // Only the Say's first token gets the alternative.
  EXPECT_FALSE(Token(*utterance, 2).Contains("alternative"));
}

TEST_F(TokenizerBriskTest, SemioticParses) {
  struct Case {
    const char* say;
    const char* semiotic_class;
    const char* parse;
  };
  const Case cases[] = {
      {"cardinal: 7 digit: '12'", "cardinal", "number 7 ; "},
      {"ordinal: 3", "ordinal", "number 3 ; "},
      {"digit: '007'", "digit", "digit_seq \"007\" ; "},
      {"percent { number: 5 fraction: '25' }", "percent",
       "fraction \"25\" ; number 5 ; "},
      {"decimal { number: 9223372036854775807 negative: true }", "decimal",
       "negative true ; number 9223372036854775807 ; "},
      {"fraction { numerator: 1 denominator: 2 }", "fraction",
       "denominator 2 ; numerator 1 ; style \"\" ; "},
      {"time { hours: 9 minutes: 5 seconds: 3 zone: 'UTC' }", "time",
       "hours 9 ; minutes 5 ; style \"\" ; zone \"UTC\" ; "},
      {"money { minor { number: 5 zeros: 1 } }", "money",
       "currency \"\" ; minor.number 5 ; minor.zeros 1 ; style \"\" ; "},
      {"measure { number: 3 units: 'kg' units_prefix: 'k' }", "measure",
       "number 3 ; units \"kg\" ; units_prefix \"k\" ; "},
      {"telephone { part { number: 555 } part { number: 1234 } }", "telephone",
       "part.0.number 555 ; part.0.zeros 0 ; part.1.number 1234 ; "
       "part.1.zeros 0 ; part0 \"555\" ; part1 \"1234\" ; style \"\" ; "
       "use_plus true ; "},
      {"telephone { part { number: 123 zeros: 1 } part { number: 0 zeros: 2 } "
       "country_code: 44 }",
       "telephone",
       "country_code 44 ; part.0.number 123 ; part.0.zeros 1 ; part.1.number "
       "0 ; part.1.zeros 2 ; part0 \"0123\" ; part1 \"00\" ; style \"\" ; "
       "use_plus true ; "},
      {"telephone { }", "telephone", "part () ; style \"\" ; use_plus true ; "},
      {"date { day: 3 month: MONTH5 year: 2010 }", "date",
       "day 3 ; month 5 ; style \"\" ; year 2010 ; "},
      {"verbatim: 'x1'", "verbatim", "verbatim \"x1\" ; "},
      {"letters: 'abc'", "lseq", "letters \"abc\" ; "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.say);
    std::unique_ptr<LinguisticUtterance> utterance =
        Tokenize(std::string("say { ") + c.say + " }");
    ASSERT_NE(utterance, nullptr);
    ASSERT_EQ(utterance->token_stream()->Size(), 3);
    const TreeMap& token = Token(*utterance, 1);
    EXPECT_EQ(token.Get("type")->GetString(), "NAW");
    EXPECT_EQ(token.Get("status")->GetString(), "say");
    EXPECT_EQ(token.Get("semiotic_class")->GetString(), c.semiotic_class);
    EXPECT_EQ(token.Get("parse")->GetFeats()->ToString(), c.parse);
  }
}

TEST_F(TokenizerBriskTest, TelephoneTextKeepsAtMost64LeadingZeros) {
  struct Case {
    const char* part;
    int64_t zeros;
    std::string text;
  };
  const Case cases[] = {
      {"number: 7 zeros: 64", 64, std::string(64, '0') + "7"},
      {"number: 7 zeros: 65", 65, std::string(64, '0') + "7"},
      {"number: 0 zeros: 4294967295", 4294967295, std::string(64, '0')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    std::unique_ptr<LinguisticUtterance> utterance =
        Tokenize(std::string("say { telephone { part { ") + c.part + " } } }");
    ASSERT_NE(utterance, nullptr);
    const TreeMap& token = Token(*utterance, 1);
    EXPECT_EQ(token.GetPath("parse.part0")->GetString(), c.text);
    EXPECT_EQ(token.GetPath("parse.part.0.zeros")->GetInt(), c.zeros);
  }
}

TEST_F(TokenizerBriskTest, DateTextTokensAreNumbered) {
  std::unique_ptr<LinguisticUtterance> utterance =
      Tokenize("say { date { text: '3 May 2010' year: 1999 } }");
  ASSERT_NE(utterance, nullptr);
  // Text tokens are numbered from 1 by "semiotic_pos" and carry no parse and no status, so the
  // year field leaves no trace.
  for (int i = 1; i <= 3; ++i) {
    const TreeMap& token = Token(*utterance, i);
    EXPECT_EQ(token.Get("semiotic_pos")->GetInt(), i);
    EXPECT_EQ(token.Get("semiotic_class")->GetString(), "date");
    EXPECT_FALSE(token.Contains("parse"));
    EXPECT_FALSE(token.Contains("status"));
  }
}

TEST_F(TokenizerBriskTest, RefusedSays) {
  struct Case {
    const char* sentence;
    const char* message;
    std::vector<std::string> debug;  // the page's values, at debug level only
  };
  const Case cases[] = {
      {"say { text: 'a' } say { voicemod { f0_scale: 1.5 } }",
       "Parsing of this markup type not implemented", {}},
      {"say { decimal { number: 9223372036854775808 } }",
       "Decimal number is too large",
       {"Decimal number 9223372036854775808 is too large"}},
      {"say { percent { number: 18446744073709551615 } }",
       "Percent number is too large",
       {"Percent number 18446744073709551615 is too large"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sentence);
    markup::Sentence sentence;
    ASSERT_TRUE(
        google::protobuf::TextFormat::ParseFromString(c.sentence, &sentence));
    TokenizerBrisk tokenizer;
    {
      ScopedLogCapture quiet(kLogLevelFatal);
      tokenizer.Setup(&params_);
    }
    ScopedLogCapture log(kLogLevelDebug);
    EXPECT_EQ(tokenizer.Tokenize(&sentence), nullptr);
    EXPECT_THAT(log.Texts(kLogLevelError), Contains(EndsWith(c.message)));
    std::vector<std::string> debug;
    for (const std::string& text : log.Texts(kLogLevelDebug)) {
      // Drops everything up to the first "] " of each log line, leaving its message.
      debug.push_back(text.substr(text.find("] ") + 2));
    }
    EXPECT_EQ(debug, c.debug);
  }
}

TEST_F(TokenizerBriskTest, MissingFieldsAreLoggedAndDefaulted) {
  markup::Sentence sentence;
  // Required fields left out on purpose.
  sentence.add_say()->mutable_fraction();
  sentence.add_say()->mutable_money();
  TokenizerBrisk tokenizer;
  {
    ScopedLogCapture quiet(kLogLevelFatal);
    tokenizer.Setup(&params_);
  }
  ScopedLogCapture log;
  // Missing required fields are logged as errors, but the sentence still tokenises with default
  // values.
  ASSERT_NE(tokenizer.Tokenize(&sentence), nullptr);
  // The errors come in Say order, and within the fraction numerator before denominator.
  EXPECT_THAT(log.Texts(kLogLevelError),
              ::testing::ElementsAre(
                  EndsWith("Fraction protobuf missing 'numerator' value"),
                  EndsWith("Fraction protobuf missing 'denominator' value"),
                  EndsWith("Money protobuf missing currency value"),
                  EndsWith("Money protobuf must have either a 'major' or a "
                           "'minor' value")));
}

TEST_F(TokenizerBriskTest, VoiceModification) {
  std::unique_ptr<LinguisticUtterance> utterance = Tokenize(
      "say { text: 'a' } "
      "say { text: 'b c d' voicemod { f0_scale: 1.2 dur_scale: 0.8 } } "
      "say { text: 'e' voicemod { f0_target { t: 0.5 v: 120 } } } "
      "say { text: 'f g' voicemod { f0_target { t: 0 v: 100 } f0_target { t: "
      "1 v: 90 deviation: 2 } } }");
  ASSERT_NE(utterance, nullptr);
  ASSERT_EQ(Names(*utterance),
            ":PUNCT a:WORD b:WORD c:WORD d:WORD e:WORD f:WORD g:WORD :PUNCT");
  // The first Say has no voicemod, so its token gets none.
  EXPECT_FALSE(Token(*utterance, 1).Contains("voicemod"));
  for (int i = 2; i <= 4; ++i) {
    // Scale factors go onto every token of their Say, here the three tokens of "b c d".
    EXPECT_EQ(Token(*utterance, i).GetPath("voicemod.f0")->ToString(),
              "{ 1.200000 }");
    EXPECT_EQ(Token(*utterance, i).GetPath("voicemod.dur")->ToString(),
              "{ 0.800000 }");
  }
  // A one-token Say holds both ends of its span.
  const TreeMap& e = Token(*utterance, 5);
  EXPECT_EQ(e.GetPath("voicemod.span_0.model_f0_piecewiselinear")->ToString(),
            "{ 0.500000 120.000000 1.000000 }");
  EXPECT_TRUE(e.HasPath("voicemod.span_0.end"));
  EXPECT_FALSE(e.HasPath("voicemod.f0"));
  // Contours are numbered across Says: "e" opened span_0, so "f g" uses span_1.
  EXPECT_EQ(Token(*utterance, 6)
                .GetPath("voicemod.span_1.model_f0_piecewiselinear")
                ->ToString(),
            "{ 0.000000 100.000000 1.000000 90.000000 "
            "2.000000 }");
  EXPECT_FALSE(Token(*utterance, 6).HasPath("voicemod.span_1.end"));
  // A span's "end" is marked on the last token of its Say only, "g" here.
  EXPECT_TRUE(Token(*utterance, 7).HasPath("voicemod.span_1.end"));
}

TEST_F(TokenizerBriskTest, ContoursAreNumberedInLinearTime) {
  // One tokenizer serves both sentences, so the phrase break that opens each sentence must reset
  // the contour count.
  TokenizerBrisk tokenizer;
  {
    ScopedLogCapture quiet(kLogLevelFatal);
    tokenizer.Setup(&params_);
  }
  // Seconds to tokenise `says` Says with a contour each; every sentence
  // numbers its contours from 0.
  auto seconds = [&](int says) {
    markup::Sentence sentence;
    for (int i = 0; i < says; ++i) {
      markup::Say* say = sentence.add_say();
      say->set_text("a");
      say->mutable_voicemod()->add_f0_target()->set_v(100);
    }
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<LinguisticUtterance> utterance =
        tokenizer.Tokenize(&sentence);
    const std::chrono::duration<double> taken =
        std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(Token(*utterance, 1).HasPath("voicemod.span_0.end"));
    // Token `says` is the last Say's token, since index 0 is the opening break; its contour is
    // number says - 1.
    EXPECT_TRUE(Token(*utterance, says)
                    .HasPath("voicemod.span_" + std::to_string(says - 1) +
                             ".end"));
    return taken.count();
  };
  // Four times the Says take about four times as long, not sixteen (each
  // contour's number was found by a scan of all earlier tokens).
  const double small = seconds(2000);
  // With linear numbering, 8000 Says take about four times as long as 2000, so eight times is a
  // generous bound.
  EXPECT_LT(seconds(8000), 8 * small);
}

TEST_F(TokenizerBriskTest, UserLexiconEntriesReplaceByWordId) {
  markup::Sentence sentence;
  ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(
      "entry { id: 'w' c: '' p { id: 'en-US.0' v: 'a1' } } "
      "entry { id: 'w' c: '' p { id: 'en-US.0' v: 'e1' } }",
      &sentence));
  TokenizerBrisk tokenizer;
  CombinedLexicon lexicon;
  // Both entries have ID "w"; the second replaces the first, leaving one entry with the
  // pronunciation "e1".
  EXPECT_TRUE(tokenizer.AddUserLexiconEntries(&sentence, &lexicon));
  EXPECT_EQ(lexicon.NumEntries(), 1);
  EXPECT_EQ(lexicon.GetPronunciation("w", 0), "e1");
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
