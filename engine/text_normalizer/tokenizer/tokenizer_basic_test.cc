/*
 * Checks TokenizerBasic by writing each token's type, name, span and filler into one string and
 * comparing it with fixed expectations and with a slow reference splitter that decodes and
 * classifies one character at a time. The fixture starts every test with a "C.UTF-8" encoding in
 * params_, and Define adds further definitions to that same map. Split builds and sets up a new
 * tokenizer on each call, so definitions added between calls apply to the next Split.
 */
#include "engine/text_normalizer/tokenizer/tokenizer_basic.h"

#include <locale.h>
#include <wctype.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "engine/common/core/utf8_util.h"
#include "engine/text_normalizer/tokenizer/ctype_locale.h"

namespace speech {
namespace lyrra {
namespace {

// "TYPE name [start,end)" per token, "+" after a token with a filler.
std::string Dump(const LinguisticUtterance& utterance) {
  std::string text;
  for (const LinguisticItem* token = utterance.token_stream()->head();
       token != nullptr; token = token->next()) {
    const TreeMap& f = token->features();
    if (!text.empty()) text += " | ";
    text += f.Get("type")->GetString() + " " + f.Get("name")->GetString();
    // Tokens without "start_char" are written with no span.
    if (f.Contains("start_char")) {
      text += " [" + std::to_string(f.Get("start_char")->GetInt()) + "," +
              std::to_string(f.Get("end_char")->GetInt()) + ")";
    }
    if (f.Contains("trailing_filler")) {
      text += " +'" + f.Get("trailing_filler")->GetString() + "'";
      // Every token that carries a filler must also have "next_space" true, so this is checked on
      // each token Dump visits.
      EXPECT_TRUE(f.IsTrue("next_space"));
    }
  }
  return text;
}

// The tokens of `text` as Dump writes them, split one decoded character at
// a time by the class rules, for checking the tokenizer's faster walk.
std::string SplitOneByOne(
    const std::string& text,
    const std::map<int32_t, std::vector<int32_t>>& replacements) {
  // Fixed to the same locale the fixture names, so both splitters classify alike.
  const locale_t locale = CtypeLocale::ForName("C.UTF-8");
  const auto alpha = [locale](int32_t c) {
    return iswalpha_l(static_cast<wint_t>(c), locale) != 0;
  };
  // One character after replacement: its neighbour for the apostrophe rule and the input position
  // it counts as.
  struct Char {
    int32_t code_point;
    int32_t next;
    int position;
  };
  const std::vector<int32_t> input = Utf8ToCodePoints(text);
  const int size = static_cast<int>(input.size());
  std::vector<Char> chars;
  for (int i = 0; i < size; ++i) {
    // The last input character has 0 as its next neighbour, which is never a letter.
    const int32_t next = i + 1 < size ? input[i + 1] : 0;
    const auto found = replacements.find(input[i]);
    if (found == replacements.end()) {
      chars.push_back({input[i], next, i});
      continue;
    }
    const std::vector<int32_t>& r = found->second;
    chars.push_back({r[0], next, i});
    // Every inserted character keeps position i, so all of them count as the one input character
    // they replaced.
    for (size_t k = 1; k < r.size(); ++k) {
      chars.push_back({r[k], k + 1 < r.size() ? r[k + 1] : next, i});
    }
  }
  // A NUL sentinel at position size is class 4 and closes the last run; its own run is never
  // written, and neither is an embedded NUL's.
  chars.push_back({0, 0, size});
  // Indexed by class; whitespace (0) and end (4) never become tokens.
  const char* const kTypes[] = {"", "NUM", "WORD", "PUNCT", "", "OTHER"};
  // Each token as Dump writes it, and its filler.
  std::vector<std::pair<std::string, std::string>> tokens;
  std::string run;
  // state starts as whitespace with an empty run, so a first non-blank character closes nothing,
  // and leading blanks are later dropped because no token precedes them.
  int state = 0, first = 0, last = 0;
  int32_t prev = 0;
  for (const Char& c : chars) {
    const wint_t w = static_cast<wint_t>(c.code_point);
    const int cls = iswspace_l(w, locale)   ? 0
                    : iswdigit_l(w, locale) ? 1
                    : iswalpha_l(w, locale) ? 2
                    : c.code_point == '\'' && alpha(prev) && alpha(c.next)
                        ? 2
                    : iswpunct_l(w, locale) ? 3
                    : c.code_point == 0     ? 4
                                            : 5;
    // A PUNCT run is closed after every character, so "?!" gives two tokens.
    if (cls != state || state == 3) {
      // A whitespace run becomes the previous token's filler; with no token before it, it is lost.
      if (state == 0 && !run.empty() && !tokens.empty()) {
        tokens.back().second = " +'" + run + "'";
      } else if (state != 0 && state != 4) {
        tokens.push_back({std::string(kTypes[state]) + " " + run + " [" +
                              std::to_string(first) + "," +
                              std::to_string(last) + ")",
                          ""});
      }
      run.clear();
      // For "\xc2\xac" "y" replaced by "x-", both "x" and "-" start at 0 and end at 1, giving
      // [0,1) twice.
      first = c.position;
    }
    char bytes[8];
    int length = 0;
    // The sentinel (position size) adds no bytes to any run.
    if (c.position < size && EncodeCodePoint(c.code_point, &length, bytes)) {
      run.append(bytes, length);
    }
    last = c.position + 1;
    state = cls;
    prev = c.code_point;
  }
  std::string dump;
  for (const auto& token : tokens) {
    if (!dump.empty()) dump += " | ";
    dump += token.first + token.second;
  }
  return dump;
}

class TokenizerBasicTest : public ::testing::Test {
 protected:
  void SetUp() override { Define("text_norm.encoding \"C.UTF-8\" ;"); }
  void Define(const std::string& definitions) {
    ASSERT_TRUE(TreeMap::ParseDefinition(definitions, &params_, nullptr));
  }
  std::string Split(const std::string& text, bool breaks = false) {
    TokenizerBasic tokenizer;
    EXPECT_TRUE(tokenizer.Setup(&params_));
    LinguisticUtterance utterance;
    const int count = tokenizer.Tokenize(&utterance, text, breaks, "");
    EXPECT_EQ(count, utterance.token_stream()->Size());
    return Dump(utterance);
  }
  TreeMap params_;
};

TEST_F(TokenizerBasicTest, SplitsByCharacterClass) {
  struct Case {
    const char* text;
    const char* tokens;
  };
  const Case cases[] = {
      {"", ""},
      {"a  b", "WORD a [0,1) +'  ' | WORD b [3,4)"},
      {"3.5", "NUM 3 [0,1) | PUNCT . [1,2) | NUM 5 [2,3)"},
      {"it's", "WORD it's [0,4)"},
      {"'tis", "PUNCT ' [0,1) | WORD tis [1,4)"},
      {"dogs'", "WORD dogs [0,4) | PUNCT ' [4,5)"},
      {"abc123", "WORD abc [0,3) | NUM 123 [3,6)"},
      {"?!", "PUNCT ? [0,1) | PUNCT ! [1,2)"},
      {"\xc3\xa9t\xc3\xa9 42 ", "WORD \xc3\xa9t\xc3\xa9 [0,3) +' ' | NUM 42 "
                                "[4,6) +' '"},
      {"a\x01\x02", "WORD a [0,1) | OTHER \x01\x02 [1,3)"},
      // Invalid UTF-8 decodes to U+FFFD.
      {"a\xff", "WORD a [0,1) | PUNCT \xef\xbf\xbd [1,2)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Split(c.text), c.tokens) << c.text;
  }
}

// Random mixes of ASCII runs, apostrophes, letters and blanks beyond ASCII,
// NUL, control and malformed bytes, with and without replacements.
TEST_F(TokenizerBasicTest, MatchesCharacterByCharacterSplit) {
  // Includes a NUL, control bytes, lone lead bytes and several multi-byte characters, so malformed
  // input and neighbours beyond ASCII meet the ASCII fast path.
  const std::string kPieces[] = {
      "a", "Zq", "it", "'", "''", "7", "42", " ", "  ", "\t", "\n", ".", ",",
      "-", "\x01", std::string(1, '\0'), "\xc3\xa9", "\xc3\x9f",
      "\xd0\x9c", "\xc2\xa0", "\xe2\x80\x83", "\xe2\x80\x99", "\xff",
      "\xc3", "\xe2\x80", "\xc2\xac", "b"};
  const std::map<int32_t, std::vector<int32_t>> none;
  // Mirrors round 1's definitions: the key after "utf8." is the replacement text, "apostrophe"
  // being resolved to "'" through the two escape lists, and ".chars" lists what is replaced.
  const std::map<int32_t, std::vector<int32_t>> replaced = {
      {0x2019, {'\''}}, {0xAC, {'x', '-'}}, {'b', {'b', 'b'}}};
  // A fixed seed makes every run produce the same texts.
  std::mt19937 rng(5);
  for (int round = 0; round < 2; ++round) {
    if (round == 1) {
      Define("text_norm.tokenizer.utf8.apostrophe.chars \"\xe2\x80\x99\" ; "
             "text_norm.tokenizer.utf8.x-.chars \"\xc2\xac\" ; "
             "text_norm.tokenizer.utf8.bb.chars \"b\" ; "
             "text_norm.escape.special_sequences { \"apostrophe\" } ; "
             "text_norm.escape.special_chars { \"'\" } ;");
    }
    for (int trial = 0; trial < 400; ++trial) {
      std::string text;
      // Up to 23 pieces; 0 pieces gives the empty text.
      for (int n = rng() % 24; n > 0; --n) {
        text += kPieces[rng() % (sizeof(kPieces) / sizeof(kPieces[0]))];
      }
      ASSERT_EQ(Split(text), SplitOneByOne(text, round == 0 ? none : replaced))
          << "round " << round << ", text \"" << text << "\"";
    }
  }
}

TEST_F(TokenizerBasicTest, PhraseBreaksFrameTheText) {
  // For an n-character text the opening break spans [0,0) and the closing one [n+1,n+1); with " a"
  // (n = 2) that is [3,3), and the leading blank becomes the opening break's filler.
  EXPECT_EQ(Split("", true), "PUNCT  [0,0) | PUNCT  [1,1)");
  EXPECT_EQ(Split(" a", true),
            "PUNCT  [0,0) +' ' | WORD a [1,2) | PUNCT  [3,3)");
  TokenizerBasic tokenizer;
  tokenizer.Setup(&params_);
  std::unique_ptr<LinguisticUtterance> utterance = tokenizer.TokenizeText("x y");
  const TreeMap& first = utterance->token_stream()->head()->features();
  EXPECT_TRUE(first.IsTrue("phrase_break"));
  // The whole input text is kept as "orig_string" on the opening break.
  EXPECT_EQ(first.Get("orig_string")->GetString(), "x y");
  EXPECT_TRUE(utterance->token_stream()->tail()->features().IsTrue(
      "phrase_break"));
  EXPECT_EQ(tokenizer.Tokenize(nullptr, "x", true, ""), 0);
}

TEST_F(TokenizerBasicTest, NoBreakSpaceIsNotWhitespace) {
  // The string is split so that "b" is not read as a further hex digit of the escape.
  const std::string tokens = Split("a\xc2\xa0" "b");
  EXPECT_THAT(tokens, ::testing::Not(::testing::HasSubstr("+")));
  // Only the span of the middle token is fixed here, not its class.
  EXPECT_THAT(tokens, ::testing::StartsWith("WORD a [0,1) | "));
  EXPECT_THAT(tokens, ::testing::EndsWith(" [1,2) | WORD b [2,3)"));
}

TEST_F(TokenizerBasicTest, ForeignLanguageOnTextTokensOnly) {
  TokenizerBasic tokenizer;
  tokenizer.Setup(&params_);
  LinguisticUtterance utterance;
  // "si 1" gives a WORD and a NUM between two breaks, four tokens, of which only the two text
  // tokens are marked.
  EXPECT_EQ(tokenizer.Tokenize(&utterance, "si 1", true, "es"), 4);
  int marked = 0;
  for (const LinguisticItem* token = utterance.token_stream()->head();
       token != nullptr; token = token->next()) {
    marked += token->features().Contains("foreign_language");
  }
  EXPECT_EQ(marked, 2);
}

TEST_F(TokenizerBasicTest, ReplacesConfiguredCharacters) {
  Define("text_norm.tokenizer.utf8.apostrophe.chars \"\xe2\x80\x99\" ; "
         "text_norm.tokenizer.utf8.ae.chars \"\xc3\xa6\" ; "
         "text_norm.tokenizer.utf8.aa.chars \"a\" ; "
         "text_norm.tokenizer.utf8.x-.chars \"\xc2\xac\" ; "
         "text_norm.escape.special_sequences { \"apostrophe\" } ; "
         "text_norm.escape.special_chars { \"'\" } ;");
  struct Case {
    const char* text;
    const char* tokens;
  };
  const Case cases[] = {
      {"it\xe2\x80\x99s", "WORD it's [0,4)"},
      {"b\xc3\xa6" "d", "WORD baed [0,3)"},
      // A replacement holding its own character is not replaced again.
      {"ba", "WORD baa [0,2)"},
      // Inserted characters are classified one by one.
      {"\xc2\xac" "y", "WORD x [0,1) | PUNCT - [0,1) | WORD y [1,2)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Split(c.text), c.tokens) << c.text;
  }
}

TEST_F(TokenizerBasicTest, ReplacementNeedsBothEscapeLists) {
  // Without "special_chars" no replacement is made at all, not even "aa", which needs no escape
  // name.
  Define("text_norm.tokenizer.utf8.aa.chars \"a\" ; "
         "text_norm.escape.special_sequences { \"apostrophe\" } ;");
  EXPECT_EQ(Split("ba"), "WORD ba [0,2)");
}

TEST_F(TokenizerBasicTest, ProcessLocaleIsUnchanged) {
  // The tokenizer classifies through its own locale object, so the process LC_CTYPE must stay as
  // it was even when the encoding names no existing locale.
  const std::string before = setlocale(LC_CTYPE, nullptr);
  Define("text_norm.encoding \"C.UTF-8\" ;");
  Split("\xc3\xa9t\xc3\xa9");
  Define("text_norm.encoding \"no-such-locale\" ;");
  Split("abc");
  EXPECT_EQ(setlocale(LC_CTYPE, nullptr), before);
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
