/*
 * Checks that the Marisa pronunciation coder turns each word's pronunciations and syntax class
 * into a record key and back again. A fixture rebuilds the phonology, the lexicon and the coder
 * from a list of entries. Build must run before Decode in each test, because Decode reads the
 * keys_ map that Build fills. The cases cover shared records, saving and loading, the one-byte
 * limits on symbols and class trailers, every byte value, and refused input. A last case tests the
 * character mapping alone with printable bytes.
 */
#include "gen2/phonology/lexicon/marisa_pronunciation_coder.h"

#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "gen2/phonology/lexicon/testing/test_lexicons.h"

namespace speech {
namespace lyrra {
namespace gen2 {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

using Prons = std::vector<std::vector<std::string>>;

// A coder over the test phonology with `extra` more consonants, built from
// the entries.
class CoderTest : public ::testing::Test {
 protected:
  // Setup runs on every call, so a test may rebuild with another consonant count. keys_ is cleared
  // before the coder builds, so no key from an earlier build survives.
  bool Build(const std::vector<LexiconProto_Entry>& entries, int extra = 0) {
    EXPECT_TRUE(phonology_.Setup(TestPhonologyDefinitions(extra)));
    LexiconProto proto;
    proto.set_header("CombinedLexicon");
    proto.set_legal_vowels(TestLegalVowels());
    for (const LexiconProto_Entry& entry : entries) *proto.add_w() = entry;
    lexicon_.Clear();
    EXPECT_TRUE(lexicon_.AddEntries(proto));
    keys_.clear();
    return coder_.Build(phonology_, lexicon_, 5, &keys_);
  }

  // keys_.at throws std::out_of_range for an id the last Build did not key, so tests only decode
  // ids they added.
  Prons Decode(const std::string& id, int* syntax) {
    Prons prons;
    EXPECT_TRUE(coder_.Decode(keys_.at(id), &prons, syntax));
    return prons;
  }

  Phonology phonology_;
  FlexibleLexicon lexicon_;
  MarisaPronunciationCoder coder_;
  std::map<std::string, uint32_t> keys_;
};

TEST_F(CoderTest, RoundTripsPronunciationsAndClass) {
  ASSERT_TRUE(Build({TestEntry("bed", {"b ae1 d . s ax0", "b aa1 d"}, {}, 2),
                     TestEntry("sil", {"sil"}, {}),
                     TestEntry("cat", {"k ae1 t"}, {}),
                     TestEntry("kat", {"k ae1 t"}, {}),
                     TestEntry("cat_n", {"k ae1 t"}, {}, 3)}));
  // The test phonology gives the mapping 26 symbols: 11 consonants, 12 stressed vowels, ".", "|"
  // and "sil". The coder's count is one above that.
  EXPECT_EQ(coder_.NumSymbols(), 27u);
  // Starts at -1 so each check proves that Decode wrote the class.
  int syntax = -1;
  EXPECT_EQ(Decode("bed", &syntax),
            (Prons{{"b", "ae1", "d", ".", "s", "ax0"}, {"b", "aa1", "d"}}));
  EXPECT_EQ(syntax, 2);
  // Decode overwrites syntax with 0 here, after the 2 of "bed".
  EXPECT_EQ(Decode("sil", &syntax), (Prons{{"sil"}}));
  EXPECT_EQ(syntax, 0);
  // Equal words share a record; another class makes another.
  EXPECT_EQ(keys_.at("cat"), keys_.at("kat"));
  EXPECT_NE(keys_.at("cat"), keys_.at("cat_n"));
  // Four records: bed, sil, the shared cat/kat, and cat_n.
  EXPECT_EQ(coder_.NumRecords(), 4u);
}

TEST_F(CoderTest, ClassZeroHasNoTrailer) {
  // "a" and "b" sound alike but differ in class, so they make two records.
  ASSERT_TRUE(Build({TestEntry("a", {"k ae1 t"}, {}),
                     TestEntry("b", {"k ae1 t"}, {}, 1)}));
  // Saving and loading into a fresh coder checks two things: keys from the first build still
  // decode, and SerializedSize matches the bytes actually written.
  std::string saved = SaveToBytes([this](FileResource* f) {
    return coder_.Save(f);
  });
  MemoryFileResource file(saved);
  MarisaPronunciationCoder loaded;
  ASSERT_TRUE(loaded.Load(&file));
  Prons prons;
  int syntax = -1;
  ASSERT_TRUE(loaded.Decode(keys_.at("a"), &prons, &syntax));
  EXPECT_EQ(syntax, 0);
  EXPECT_EQ(prons, (Prons{{"k", "ae1", "t"}}));
  EXPECT_EQ(loaded.SerializedSize(), saved.size());
}

// 26 test symbols; a symbol byte runs up to n - 2, the trailer is n + 10.
TEST_F(CoderTest, TrailerMustFitOneByte) {
  const auto word = TestEntry("w", {"x0 ae1"}, {}, 10);
  // Worked through: 244 - 26 = 218 extra consonants make 244 symbols and a trailer of 254, the top
  // byte allowed. One more symbol pushes the trailer to 255, and that build fails.
  EXPECT_TRUE(Build({word}, 244 - 26));
  // The capture starts after the good build, so only the failing build's errors are counted.
  ScopedLogCapture log;
  EXPECT_FALSE(Build({word}, 245 - 26));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("word ID \"w\": failed to encode pron")));
}

TEST_F(CoderTest, PhonesetOf254Symbols) {
  // 228 extra consonants, x0 to x227, make 254 symbols, which is the mapping's limit. x228 exists
  // only in the next phonology, which has 255 symbols.
  EXPECT_TRUE(Build({TestEntry("w", {"x227 ae1"}, {})}, 254 - 26));
  ScopedLogCapture log;
  EXPECT_FALSE(Build({TestEntry("w", {"x228 ae1"}, {})}, 255 - 26));
  // The mapping logs the size error first, and then the coder logs its own.
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Phoneset is too big!"),
                          HasSubstr("Failed to construct pron-to-char")));
}

// Every symbol is used, so key ids 0 and above 127 are among the bytes.
TEST_F(CoderTest, RoundTripsEveryByte) {
  std::vector<LexiconProto_Entry> entries;
  // 250 symbols give key ids 0 to 249, so bytes above 127, which are negative as signed char, make
  // the round trip.
  const int extra = 250 - 26;
  std::vector<std::string> consonants = {"p", "b", "t", "d", "k", "g",
                                         "l", "r", "s", "m", "n"};
  for (int i = 0; i < extra; ++i) consonants.push_back("x" + std::to_string(i));
  // Each consonant is both onset and coda of its own word, whose id is the phone's name.
  for (const std::string& phone : consonants) {
    entries.push_back(TestEntry(phone, {phone + " ae1 " + phone}, {}));
  }
  // Each of the 12 stressed vowels stands alone as a word.
  for (const char* vowel : {"ae", "aa", "iy", "ax"}) {
    for (const char* stress : {"0", "1", "2"}) {
      const std::string phone = std::string(vowel) + stress;
      entries.push_back(TestEntry(phone, {phone}, {}));
    }
  }
  entries.push_back(TestEntry("sil", {"sil"}, {}));
  // Covers the "." boundary. "|" stays unused because every entry has one pronunciation.
  entries.push_back(TestEntry("dot", {"b ae1 . b ae1"}, {}));
  ASSERT_TRUE(Build(entries, extra));
  // Rejoins the decoded phones with single blanks and compares them with the source text. This
  // works because every entry's text uses single blanks.
  for (const LexiconProto_Entry& entry : entries) {
    int syntax;
    const Prons prons = Decode(entry.id(), &syntax);
    ASSERT_EQ(prons.size(), 1u);
    std::string text;
    for (const std::string& phone : prons[0]) {
      text += text.empty() ? phone : " " + phone;
    }
    EXPECT_EQ(text, entry.p(0).v());
    // No entry sets a class, so every decode yields 0.
    EXPECT_EQ(syntax, 0);
  }
}

TEST_F(CoderTest, RefusesWhatItCannotCode) {
  // An empty lexicon still builds, and it sets up the phonology whose legal vowels the hand-made
  // word below uses.
  ASSERT_TRUE(Build({}));
  // A vowel without stress cannot be parsed, only set.
  LexicalSyllable syllable(phonology_.legal_vowels());
  syllable.set_onset(std::vector<std::string>{"k"});
  syllable.set_vowel("ae");
  LexicalPronunciation bare(phonology_.legal_vowels());
  bare.AddSyllable(syllable);
  LexicalWord word(phonology_.legal_vowels());
  word.set_id("w");
  word.SetPronunciation("en-US.0", bare);
  lexicon_.InsertWord(word);
  ScopedLogCapture log;
  // Called directly, so keys_ is not cleared. The bare "ae" fails lookup in the mapping, and then
  // the coder reports the word.
  EXPECT_FALSE(coder_.Build(phonology_, lexicon_, 5, &keys_));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Failed to lookup phone \"ae\""),
                          HasSubstr("word ID \"w\": failed to encode pron")));
  // Drops the build errors so that only the two decode failures are matched below.
  log.Clear();
  ASSERT_TRUE(Build({TestEntry("w", {"k ae1 t"}, {})}));
  Prons prons;
  int syntax;
  // After a one-word build, the coder rejects both key 1 and the largest uint32, each with its own
  // error.
  EXPECT_FALSE(coder_.Decode(1, &prons, &syntax));
  EXPECT_FALSE(coder_.Decode(0xFFFFFFFF, &prons, &syntax));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Failed to restore key for word ID"),
                          HasSubstr("Failed to restore key for word ID")));
  // Failed decodes leave prons untouched, so it stays empty.
  EXPECT_THAT(prons, IsEmpty());
}

TEST(PronunciationCharMappingTest, PrintableBytesStartAtA) {
  Phonology phonology;
  ASSERT_TRUE(phonology.Setup(TestPhonologyDefinitions()));
  PronunciationCharMapping mapping;
  ASSERT_TRUE(mapping.Build(phonology, 5));
  mapping.SetPrintable(true);
  std::string bytes;
  // The blanks and tab around "sil" are dropped, which leaves one symbol and so one byte.
  ASSERT_TRUE(mapping.Encode(" sil\t ", &bytes));
  ASSERT_EQ(bytes.size(), 1u);
  // Printable bytes start at 'a' = 97, so even key id 0 lands on or above it.
  EXPECT_GE(bytes[0], 'a');
  std::vector<std::string> symbols;
  EXPECT_TRUE(mapping.Decode(bytes, &symbols));
  ScopedLogCapture log;
  // With printable bytes, a zero byte maps to id -97, which names no symbol.
  EXPECT_FALSE(mapping.Decode(std::string(1, '\0'), &symbols));
  // The failed decode appended nothing, so only "sil" from the first decode remains.
  EXPECT_THAT(symbols, ElementsAre("sil"));
}

}  // namespace
}  // namespace gen2
}  // namespace lyrra
}  // namespace speech
