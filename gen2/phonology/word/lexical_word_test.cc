/*
 * Checks the parsing and printing of syllables, pronunciations and words against fixed vowel
 * lists, mostly through tables of texts with the exact error message and the fields expected
 * afterwards. ScopedLogCapture checks what the logging wrappers write, and a copied word is
 * checked to keep its shared vowel list alive.
 */
#include "gen2/phonology/word/lexical_word.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "gen2/phonology/word/lexical_pronunciation.h"
#include "gen2/phonology/word/lexical_syllable.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Expected result of one syllable parse; after a failure the expected fields are the cleared ones,
// with stress -1.
struct SyllableCase {
  std::string text;
  bool ok;
  std::vector<std::string> onset;
  std::string vowel;
  std::vector<std::string> coda;
  int stress;
  std::string error;
};

TEST(LexicalSyllableTest, ParsesAgainstLegalVowels) {
  // The list holds "ae" with no digit, "e21" with two digits and "o9" with a digit above 8, to
  // reach each stress rule.
  const LegalVowelsRef vowels = MakeLegalVowels({"ae", "ae1", "e21", "o9"});
  // Traces: "e21" yields vowel "e2" and stress 1 because digit 1 is tried before 2; "o9" stays
  // whole with stress -1; "ae2" is not listed, so "k ae2 t" is all consonants; the tab case is one
  // piece, since only blanks split.
  const std::vector<SyllableCase> cases = {
      {"k ae1 t", true, {"k"}, "ae", {"t"}, 1, ""},
      {"  s k ae  t\r\n", true, {"s", "k"}, "ae", {"t"}, -1, ""},
      {"e21", true, {}, "e2", {}, 1, ""},
      {"o9 n", true, {}, "o9", {"n"}, -1, ""},
      {"sil", true, {}, "sil", {}, 0, ""},
      {"k ae2 t", false, {}, "", {}, -1,
       "Syllable is missing a vowel: k ae2 t"},
      {"", false, {}, "", {}, -1, "Syllable is missing a vowel: "},
      {"k ae1 t ae1", false, {}, "", {}, -1,
       "Second vowel found in syllable: k ae1 t ae1"},
      {"k . ae1", false, {}, "", {}, -1,
       "Extra syllable boundary marker '.' found in syllable"},
      {"k\tae1", false, {}, "", {}, -1,
       "Syllable is missing a vowel: k\tae1"},
  };
  for (const SyllableCase& c : cases) {
    SCOPED_TRACE(c.text);
    LexicalSyllable syllable(vowels);
    // A stale vowel shows that success replaces it and failure clears it.
    syllable.set_vowel("old");
    std::string error;
    EXPECT_EQ(syllable.FromString(c.text, &error), c.ok);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(syllable.onset(), c.onset);
    EXPECT_EQ(syllable.vowel(), c.vowel);
    EXPECT_EQ(syllable.coda(), c.coda);
    EXPECT_EQ(syllable.stress(), c.stress);
  }
}

TEST(LexicalSyllableTest, RefusesToParseWithoutLegalVowels) {
  // Both a null pointer and an empty list are refused; the surviving vowel "a" shows that the
  // check comes before Clear().
  for (const LegalVowelsRef& vowels : {LegalVowelsRef(), MakeLegalVowels({})}) {
    LexicalSyllable syllable(vowels);
    syllable.set_vowel("a");
    std::string error;
    EXPECT_FALSE(syllable.FromString("sil", &error));
    EXPECT_EQ(error,
              "Cannot call FromString() unless legal_vowels are defined");
    EXPECT_EQ(syllable.vowel(), "a");
    LexicalPronunciation pronunciation(vowels);
    EXPECT_FALSE(pronunciation.FromString("sil", &error));
  }
}

TEST(LexicalSyllableTest, PrintsSilenceWithoutDigit) {
  // "sil" is not in this list, yet it parses; ToString prints it bare, while GetPhonemes(true)
  // appends its stress 0.
  LexicalPronunciation pronunciation(MakeLegalVowels({"a1"}));
  ASSERT_TRUE(pronunciation.Parse("sil"));
  EXPECT_EQ(pronunciation.ToString(), "sil");
  EXPECT_THAT(pronunciation.GetPhonemes(true), ElementsAre("sil0"));
  EXPECT_THAT(pronunciation.GetPhonemes(false), ElementsAre("sil"));
}

TEST(LexicalPronunciationTest, ParsesSyllableMarks) {
  const LegalVowelsRef vowels = MakeLegalVowels({"ae1", "ax0", "ae"});
  struct Case {
    std::string text;
    std::string error;  // empty when the text parses
    std::string printed;
  };
  // Traces: "" gives no pieces, so the added closing "." finds nothing pending; a leading,
  // trailing or doubled "." does the same; in the tab case ".\tt" is one consonant piece, so ax0
  // becomes a second vowel in a single syllable.
  const std::vector<Case> cases = {
      {"k ae1 . t ax0", "", "k ae1 . t ax0"},
      {"k   ae1  .  t ax0 ", "", "k ae1 . t ax0"},
      {"", "Trailing syllable marker: ", ""},
      {"k ae1 .", "Trailing syllable marker: k ae1 .", ""},
      {". k ae1", "Trailing syllable marker: . k ae1", ""},
      {"k ae1 . . t ax0", "Trailing syllable marker: k ae1 . . t ax0", ""},
      {"k ae1 .\tt ax0", "Second vowel found in syllable: k ae1 .\tt ax0",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LexicalPronunciation pronunciation(vowels);
    std::string error;
    EXPECT_EQ(pronunciation.FromString(c.text, &error), c.error.empty());
    EXPECT_EQ(error, c.error);
    if (c.error.empty()) {
      EXPECT_EQ(pronunciation.ToString(), c.printed);
    }
  }
  LexicalPronunciation pronunciation(vowels);
  // With no digit, "ae" keeps stress -1: GetPhonemes(true) writes "ae-1", while
  // ToPhonemeString(true) goes through the syllable's ToString and leaves it bare.
  ASSERT_TRUE(pronunciation.Parse("k ae . t ax0"));
  EXPECT_THAT(pronunciation.GetPhonemes(true),
              ElementsAre("k", "ae-1", "t", "ax0"));
  EXPECT_THAT(pronunciation.Stresses(), ElementsAre(-1, 0));
  EXPECT_EQ(pronunciation.ToPhonemeString(), "k ae t ax");
  EXPECT_EQ(pronunciation.ToPhonemeString(true), "k ae t ax0");
}

TEST(LexicalPronunciationTest, ParseLogsTheError) {
  ScopedLogCapture log;
  LexicalPronunciation pronunciation(MakeLegalVowels({"a1"}));
  EXPECT_FALSE(pronunciation.Parse("k t"));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Syllable is missing a vowel: k t")));
}

TEST(LexicalPronunciationTest, NewSyllablesShareTheLegalVowels) {
  LexicalPronunciation pronunciation(MakeLegalVowels({"a1"}));
  // Each pointer is used before the next insertion; the prepended syllable becomes index 0, so
  // removing 0 drops "k a1".
  ASSERT_TRUE(pronunciation.AppendSyllable()->Parse("t a1"));
  ASSERT_TRUE(pronunciation.PrependSyllable()->Parse("k a1"));
  EXPECT_EQ(pronunciation.ToString(), "k a1 . t a1");
  pronunciation.RemoveSyllable(0);
  EXPECT_EQ(pronunciation.ToString(), "t a1");
}

class LexicalWordTest : public ::testing::Test {
 protected:
  // The pronunciation with the larger id comes first in the message, so the tests can tell map
  // order from message order; the second text is the one under test.
  LexiconProto_Entry Entry(const std::string& v) {
    LexiconProto_Entry entry;
    entry.set_id("cat");
    entry.set_c("n");
    LexiconProto_Pronunciation* p = entry.add_p();
    p->set_id("en-US.1");
    p->set_v("k ae1 t");
    p = entry.add_p();
    p->set_id("en-US.0");
    p->set_v(v);
    LexiconProto_Spelling* s = entry.add_s();
    s->set_id("en.0");
    s->set_v("cat");
    return entry;
  }

  const LegalVowelsRef vowels_ = MakeLegalVowels({"ae1", "ae2"});
};

TEST_F(LexicalWordTest, DefaultTakesTheSmallestId) {
  LexicalWord word(vowels_);
  ASSERT_TRUE(word.FromEntry(Entry("k ae2 t")));
  EXPECT_THAT(word.PronunciationIds(), ElementsAre("en-US.0", "en-US.1"));
  // "default" picks "en-US.0", the smaller id, even though it was added second.
  ASSERT_NE(word.pronunciation("default"), nullptr);
  EXPECT_EQ(word.pronunciation("default")->ToString(), "k ae2 t");
  EXPECT_EQ(word.pronunciation("en-US.1")->ToString(), "k ae1 t");
  EXPECT_EQ(word.pronunciation("en-US.2"), nullptr);
  // A miss returns the empty fallback, whose legal vowels are the word's own even when the word
  // has no pronunciations.
  EXPECT_EQ(word.mutable_pronunciation("en-US.2")->num_syllables(), 0);
  EXPECT_EQ(word.spelling("en.0"), "cat");
  EXPECT_EQ(word.spelling("en.9"), "");

  LexicalWord empty(vowels_);
  EXPECT_EQ(empty.pronunciation("default"), nullptr);
  EXPECT_EQ(empty.mutable_pronunciation("default")->legal_vowels(), vowels_);
}

TEST_F(LexicalWordTest, FromEntryFailsAfterIdAndSpellingsAreSet) {
  ScopedLogCapture log;
  LexicalWord word(vowels_);
  // "k t" fails the second pronunciation; the id, the spelling and the first pronunciation are
  // already set, while `c` is set only after the loop and stays empty.
  EXPECT_FALSE(word.FromEntry(Entry("k t")));
  EXPECT_EQ(word.id(), "cat");
  EXPECT_EQ(word.spelling("en.0"), "cat");
  EXPECT_EQ(word.c(), "");
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Syllable is missing a vowel: k t")));
}

TEST_F(LexicalWordTest, SerializedEntryKeepsSynWhenAbsent) {
  LexicalWord word(vowels_);
  word.set_syn(LexiconProto_Entry::NAME);
  std::string bytes;
  ASSERT_TRUE(Entry("k ae1 t").SerializeToString(&bytes));
  ASSERT_TRUE(word.FromSerializedEntry(bytes));
  // The entry has no syn and Clear() does not reset it, so NAME survives; `c` comes from the
  // entry.
  EXPECT_EQ(word.syn(), LexiconProto_Entry::NAME);
  EXPECT_EQ(word.c(), "n");

  ScopedLogCapture log;
  // The parse fails after Clear() has already run, so the spellings from the first entry are gone.
  EXPECT_FALSE(word.FromSerializedEntry("\x0a\x03"
                                        "cat"));  // no c
  EXPECT_EQ(word.num_spellings(), 0);
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Error in reading entry: \n")));
}

TEST_F(LexicalWordTest, PrintsAsOneEntry) {
  const LexicalPronunciation* none = nullptr;
  LexicalPronunciation pronunciation(vowels_);
  ASSERT_TRUE(pronunciation.Parse("k ae1 t"));
  struct Case {
    const LexicalPronunciation* pronunciation;
    std::vector<std::string> spellings;
    int syn;
    std::string c;
    std::string printed;
  };
  // Each p block ends in a blank and " c:" starts with one, so a word without spellings prints two
  // blanks there; syn is printed only when it is nonzero.
  const std::vector<Case> cases = {
      {&pronunciation, {"cat", "kat"}, LexiconProto_Entry::CONTENT, "x",
       "w {id: \"cat\" p {id: \"en-US.0\" v: \"k ae1 t\"} s {id: \"en.0\" v: "
       "\"cat\"} s {id: \"en.1\" v: \"kat\"} syn: CONTENT c: \"x\"}"},
      {&pronunciation, {}, 0, "",
       "w {id: \"cat\" p {id: \"en-US.0\" v: \"k ae1 t\"}  c: \"\"}"},
      {&pronunciation, {}, LexiconProto_Entry::NAME, "",
       "w {id: \"cat\" p {id: \"en-US.0\" v: \"k ae1 t\"}  syn: NAME c: "
       "\"\"}"},
      {none, {}, 0, "", "w {id: \"cat\"  c: \"\"}"},
  };
  for (const Case& c : cases) {
    LexicalWord word(vowels_);
    word.set_id("cat");
    if (c.pronunciation) word.SetPronunciation("en-US.0", *c.pronunciation);
    for (size_t i = 0; i < c.spellings.size(); ++i) {
      word.SetSpelling("en." + std::to_string(i), c.spellings[i]);
    }
    word.set_syn(c.syn);
    word.set_c(c.c);
    EXPECT_EQ(word.ToString(), c.printed);
  }
}

TEST_F(LexicalWordTest, FiltersPronunciationsById) {
  LexicalWord word(vowels_);
  LexicalPronunciation pronunciation(vowels_);
  for (const char* id : {"en-US.0", "en-GB.0", "en-US.1"}) {
    word.SetPronunciation(id, pronunciation);
  }
  LexicalWord kept = word;
  // The copy filters on its own; ids are matched as substrings, so "en-GB.0" is the only id
  // without "en-US".
  kept.KeepPronunciationsContaining("en-US");
  EXPECT_THAT(kept.PronunciationIds(), ElementsAre("en-US.0", "en-US.1"));
  word.RemovePronunciationsContaining("en-US");
  EXPECT_THAT(word.PronunciationIds(), ElementsAre("en-GB.0"));
}

TEST(LexicalWordCopyTest, CopyKeepsItsLegalVowelsAlive) {
  LexicalWord copy;
  {
    LexicalWord word(MakeLegalVowels({"a1"}));
    // The copy shares the list through its own pointers, including the one in its empty fallback,
    // so the list outlives `word`.
    copy = word;
  }
  EXPECT_TRUE(copy.mutable_pronunciation("default")->Parse("t a1"));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
