/*
 * Runs FstG2P end to end over the toy transducer, served from memory. Each fixture module is set
 * up from the toy phonotactics, given the transducer through Init, and run on an utterance parsed
 * from a test string whose "EXL" words carry a "spelling". The checks read the resulting word
 * names, the user lexicon's entries and the captured log. The fixture's voice lexicon pronounces
 * "dog" and "sil", so those IDs collide with freshly made ones.
 */
#include "engine/text_normalizer/g2p/fst_g2p.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/ling_arch/testing/test_utterance.h"
#include "engine/phonology/lexicon/marisa_lexicon.h"
#include "engine/phonology/lexicon/testing/test_lexicon.h"
#include "engine/text_normalizer/g2p/testing/toy_g2p.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Serves every requested resource from the same bytes in memory; its name "unopened" is what Init
// quotes when the project names no "G2pFstFile".
class BytesFactory : public FileResourceFactoryBase {
 public:
  explicit BytesFactory(std::string bytes) : bytes_(std::move(bytes)) {}
  std::unique_ptr<FileResource> NewResource() override {
    return std::make_unique<MemoryFileResource>(bytes_, "unopened");
  }

 private:
  std::string bytes_;
};

// The word names as StreamNames joins them, which the tests compare with space-separated lists.
std::string Names(const SynthesisOutput& output) {
  return StreamNames(*output.utterance->word_stream());
}

class FstG2PTest : public ::testing::Test {
 protected:
  FstG2PTest() : params_(ToyG2pParams("en-US")) {
    // The leading "@" does not appear in the Init error, which quotes the file as "g2p.fst".
    project_.SetString("G2pFstFile", "@g2p.fst");
    voice_ = MakeCombinedLexicon(
        {{"dog", {"d o1 k"}, {"dog"}}, {"sil", {"sil"}, {"sil"}}});
  }

  // A module over `lexicon`, set up and loaded with the toy transducer.
  std::unique_ptr<FstG2P> Loaded(Lexicon* lexicon) {
    auto module = std::make_unique<FstG2P>(params_.get(), lexicon);
    EXPECT_TRUE(module->Setup());
    // The same factory serves as both the data and the lexicon factory.
    BytesFactory factory(ToyG2pFstBytes());
    EXPECT_TRUE(module->Init(&project_, &factory, &factory));
    return module;
  }

  void MakeWords(const std::string& text) {
    // A failed ASSERT here returns only from this helper, so the calling test goes on with a null
    // utterance.
    output_.utterance = MakeTestUtterance(text, false);
    ASSERT_NE(output_.utterance, nullptr);
  }

  std::unique_ptr<TreeMap> params_;
  ProjectFile project_;
  std::unique_ptr<CombinedLexicon> voice_;
  SynthesisOutput output_;
};

// The first "abc" takes the plain ID, and each repeat counts up past the IDs the request already
// holds, while "dog" and "sil" keep their names.
TEST_F(FstG2PTest, CombinedLexiconGetsFreshWordIds) {
  const std::unique_ptr<FstG2P> module = Loaded(voice_.get());
  MakeWords(
      "sil EXL(spelling \"abc\" ;) dog EXL(spelling \"abc\" ;) "
      "EXL(spelling \"abc\" ;) sil");
  ScopedLogCapture log;
  ASSERT_TRUE(module->Process(&output_));
  EXPECT_EQ(Names(output_), "sil abc dog abc1 abc2 sil");
  EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());
  // No word is left "EXL"; each made name is a word ID of the user lexicon.
  for (const char* id : {"abc", "abc1", "abc2"}) {
    EXPECT_TRUE(output_.user_lexicon.ContainsWordId(id)) << id;
  }
  // Three entries: a repeated spelling gets an entry of its own instead of reusing the first
  // word's ID.
  EXPECT_EQ(output_.user_lexicon.NumEntries(), 3);
  // The phones come back syllabified and stressed, and both phones and spelling are stored under
  // the variant "en-US.0".
  EXPECT_EQ(CombinedLexicon::EntryToText(*output_.user_lexicon.FindEntry("abc")),
            "id: \"abc\" p { id: \"en-US.0\" v: \"a1 . b e2 k\" } s { id: "
            "\"en-US.0\" v: \"abc\" } c: \"fst_g2p\" ");
}

// Over a compressed voice, a repeated spelling keeps the ID "abc" and the user lexicon ends with
// one entry, unlike the combined-lexicon case above.
TEST_F(FstG2PTest, CompressedLexiconReplacesTheEntry) {
  TreeMap compile;
  // Build parameters for the compressed lexicon: its phone set with stress, and one explicit
  // word-ID list that is empty.
  compile.SetPath("phone_defs.all_with_stress",
                  new Val(std::vector<std::string>{"d", "o1", "k", "sil"}));
  compile.SetPath("text_norm.fixed", new Val(std::vector<std::string>{}));
  compile.SetPath("text_norm.all_explicit_wordids",
                  new Val(std::vector<std::string>{"text_norm.fixed"}));
  MarisaLexicon compressed;
  std::map<std::string, uint32_t> keys;
  ASSERT_TRUE(compressed.Build(compile, *voice_, {}, &keys, false));
  const std::unique_ptr<FstG2P> module = Loaded(&compressed);
  MakeWords("EXL(spelling \"abc\" ;) EXL(spelling \"abc\" ;)");
  ASSERT_TRUE(module->Process(&output_));
  EXPECT_EQ(Names(output_), "abc abc");
  ASSERT_EQ(output_.user_lexicon.NumEntries(), 1);
  EXPECT_EQ(output_.user_lexicon.GetPronunciationById("abc", "0"),
            "a1 . b e2 k");
}

// The first module gets Setup but no Init, so it can only resolve spellings that the request's own
// entries cover.
TEST_F(FstG2PTest, RequestEntriesAndVoiceWordIds) {
  // A request entry spelt "abc" gives its word ID; nothing is decoded (this
  // module has no transducer).
  FstG2P undecoded(params_.get(), voice_.get());
  ASSERT_TRUE(undecoded.Setup());
  output_.user_lexicon.SetProto(
      MakeCombinedLexicon({{"mine", {"m a1"}, {"abc"}}})->proto());
  // The index is built so that the request's entry can be found by its spelling.
  output_.user_lexicon.MakeSpellingIndex();
  MakeWords("EXL(spelling \"abc\" ;)");
  ASSERT_TRUE(undecoded.Process(&output_));
  EXPECT_EQ(Names(output_), "mine");
  EXPECT_EQ(output_.user_lexicon.NumEntries(), 1);

  // A lower-case form the voice pronounces in the language gets "1".
  const std::unique_ptr<FstG2P> module = Loaded(voice_.get());
  // "Dog" is lower-cased to "dog", which the voice already pronounces in en-US, so the ID becomes
  // "dog1" while the stored spelling keeps "Dog".
  MakeWords("EXL(spelling \"Dog\" ;)");
  ASSERT_TRUE(module->Process(&output_));
  EXPECT_EQ(Names(output_), "dog1");
  EXPECT_EQ(output_.user_lexicon.GetSpellingById("dog1", "en-US.0"), "Dog");
}

// Neither word has its own spelling: the first takes the spelling "tad" from its token, and the
// second lower-cases its token's name "TIN", logging one error.
TEST_F(FstG2PTest, SpellingFallsBackToTheToken) {
  const std::unique_ptr<FstG2P> module = Loaded(voice_.get());
  MakeWords("EXL EXL");
  LinguisticItem* first = output_.utterance->word_stream()->head();
  first->parent()->features().SetString("spelling", "tad");
  first->next()->parent()->features().SetString("name", "TIN");
  ScopedLogCapture log;
  ASSERT_TRUE(module->Process(&output_));
  EXPECT_EQ(Names(output_), "tad tin");
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("Token has no spelling set. Using "
                                   "string_utils::ToLower().")));
}

// "zab" contains "z", which the toy transducer cannot read, so decoding stops at position 1
// (counted from 0) and the third word keeps the name "EXL".
TEST_F(FstG2PTest, DecodeFailureFailsTheChain) {
  const std::unique_ptr<FstG2P> module = Loaded(voice_.get());
  MakeWords("EXL(spelling \"abc\" ;) EXL(spelling \"zab\" ;) "
            "EXL(spelling \"tad\" ;)");
  ScopedLogCapture log(kLogLevelDebug);
  EXPECT_FALSE(module->Process(&output_));
  // The error names the word by position; its text is only a debug line.
  EXPECT_THAT(
      log.Texts(kLogLevelError),
      Contains(EndsWith("Failed to decode the EXL word at position 1")));
  // The failing spelling appears only in debug lines.
  EXPECT_THAT(log.TextsAbove(kLogLevelDebug), Each(Not(HasSubstr("zab"))));
  EXPECT_THAT(log.Texts(kLogLevelDebug),
              Contains(EndsWith("fst g2p: Failed to decode \"zab\"")));
  // The word before the failure keeps its entry.
  EXPECT_EQ(Names(output_), "abc EXL EXL");
  EXPECT_EQ(output_.user_lexicon.NumEntries(), 1);
  EXPECT_TRUE(output_.user_lexicon.ContainsWordId("abc"));
}

// Each word used to rebuild the user lexicon's index, and each repeat of a
// spelling appended one more counter to its word ID.
TEST_F(FstG2PTest, ManyWordsTakeLinearTimeAndShortWordIds) {
  const std::unique_ptr<FstG2P> module = Loaded(voice_.get());
  auto seconds = [&](int words) {
    std::string text;
    for (int i = 0; i < words; ++i) {
      // Every other word is "abc", the rest distinct.
      std::string spelling = i % 2 == 0 ? "t" : "abc";
      // Even-indexed spellings are "t" followed by the digits of i + 11 in base 11, least
      // significant first, spelled with the toy letters; for example, i = 0 gives 11 and "tab",
      // and i = 2 gives 13 and "tdb". All of them are distinct and decodable.
      for (int n = i % 2 == 0 ? i + 11 : 0; n > 0; n /= 11) {
        spelling += "abdeiknorst"[n % 11];
      }
      text += "EXL(spelling \"" + spelling + "\" ;) ";
    }
    output_.user_lexicon.Clear();
    // Both runs start from an empty user lexicon, so the counts below see only that run's entries.
    output_.user_lexicon.MakeWordIdIndex();
    MakeWords(text);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(module->Process(&output_));
    const std::chrono::duration<double> taken =
        std::chrono::steady_clock::now() - start;
    size_t longest = 0;
    for (const std::string& id : output_.user_lexicon.GetAllWordIds()) {
      longest = std::max(longest, id.size());
    }
    EXPECT_EQ(output_.user_lexicon.NumEntries(), words);
    // "abc" and the counter of its last repeat.
    EXPECT_TRUE(output_.user_lexicon.ContainsWordId(
        "abc" + std::to_string(words / 2 - 1)));
    // The words/2 repeats of "abc" run up to "abc" plus words/2 - 1; for 1600 words that is
    // "abc799". The bound 3 plus the digits of `words` also covers the "t" spellings, which stay
    // under 1600 + 11 in base 11.
    EXPECT_LE(longest, 3 + std::to_string(words).size());
    return taken.count();
  };
  const double small = seconds(200);
  // Eight times the words must take less than sixteen times as long; growth quadratic in the words
  // would be near 64 times.
  EXPECT_LT(seconds(1600), 16 * small);
}

// With no "G2pFstFile", Init fails to open the factory's resource; with one, the bytes are not a
// transducer, so loading fails and two errors close the log.
TEST_F(FstG2PTest, InitFailures) {
  FstG2P module(params_.get(), voice_.get());
  ASSERT_TRUE(module.Setup());
  BytesFactory factory("not a transducer");
  ProjectFile empty;
  {
    ScopedLogCapture log;
    EXPECT_FALSE(module.Init(&empty, &factory, &factory));
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(EndsWith("Couldn't open G2pFstFile \"unopened\"")));
  }
  ScopedLogCapture log;
  EXPECT_FALSE(module.Init(&project_, &factory, &factory));
  const std::vector<std::string> errors = log.Texts(kLogLevelError);
  ASSERT_GE(errors.size(), 2u);
  EXPECT_THAT(errors[errors.size() - 2],
              EndsWith("fst g2p: Failed to initialize from \"g2p.fst\""));
  EXPECT_THAT(errors.back(), EndsWith("Failed to load G2P rules"));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
