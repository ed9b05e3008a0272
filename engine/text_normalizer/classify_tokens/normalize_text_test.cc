/*
 * Runs TextNormalizer end to end over plain text: the tokenizer, then ClassifyTokensBasic,
 * ClassifyNAWRegexp and BrutalTokensToWords, with the classifier fixture's parameters and a
 * lexicon of "hello" and "world". Each test reads the token stream as "name/type/semiotic_class"
 * strings and the word stream as its names.
 */
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/testing/log_capture.h"
#include "engine/ling_arch/testing/test_utterance.h"
#include "engine/phonology/lexicon/testing/test_lexicon.h"
#include "engine/text_normalizer/classify_naw/testing/classifier_fixture.h"
#include "engine/text_normalizer/core/text_normalizer.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;

// The whole front: tokenizer, token classes, non-word classes and words.
class NormalizeTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AddClassifierFixture(&params_));
    ASSERT_TRUE(TreeMap::ParseDefinition(
        "text_norm.encoding \"C.UTF-8\" ; text_norm.modules { "
        "\"ClassifyTokensBasic\" \"ClassifyNAWRegexp\" "
        "\"BrutalTokensToWords\" } ;",
        &params_, nullptr));
    lexicon_ = MakeCombinedLexicon({{"hello", {"h e1 l o"}, {"hello"}},
                                    {"world", {"w o1 r l d"}, {"world"}}});
    normalizer_.set_params(&params_);
    normalizer_.set_lexicon(lexicon_.get());
    // The normaliser keeps params_ and lexicon_ only by pointer; normalizer_ is declared last, so
    // it is destroyed before both.
    ASSERT_TRUE(normalizer_.controller()->Setup(&params_, lexicon_.get()));
  }
  std::unique_ptr<SynthesisOutput> Normalize(const std::string& text) {
    // The tokenizer's phonotactics are not configured here.
    ScopedLogCapture log;
    markup::Sentence sentence;
    sentence.add_say()->set_text(text);
    return normalizer_.NormalizeText(&sentence);
  }
  // "name/type/semiotic_class" of each token.
  static std::vector<std::string> Tokens(const SynthesisOutput& output) {
    std::vector<std::string> result;
    for (const LinguisticItem* token = output.utterance->token_stream()->head();
         token != nullptr; token = token->next()) {
      const TreeMap& features = token->features();
      std::string text = features.Get("name")->GetString() + "/" +
                         features.Get("type")->GetString();
      if (features.Contains("semiotic_class")) {
        text += "/" + features.Get("semiotic_class")->GetString();
      }
      result.push_back(text);
    }
    return result;
  }

  TreeMap params_;
  std::unique_ptr<CombinedLexicon> lexicon_;
  TextNormalizer normalizer_;
};

// The boundary tokens have empty names and type PUNCT; BrutalTokensToWords makes no words of them
// and adds "sil" at each end, giving "sil hello world sil".
TEST_F(NormalizeTextTest, ClassifiesTokensAndMakesWords) {
  std::unique_ptr<SynthesisOutput> output = Normalize("hello world");
  ASSERT_NE(output, nullptr);
  EXPECT_EQ(StreamNames(*output->utterance->word_stream()),
            "sil hello world sil");
  EXPECT_THAT(Tokens(*output),
              ElementsAre("/PUNCT", "hello/WORD", "world/WORD", "/PUNCT"));
}

// "12/05/2010" becomes five date tokens and "7:45" three time tokens; "at" is in no lexicon but
// matches the legal-word pattern, so it is EXL. The word stream repeats every named token
// verbatim, since nothing in this chain verbalises.
TEST_F(NormalizeTextTest, NonWordsGetSemioticClasses) {
  std::unique_ptr<SynthesisOutput> output =
      Normalize("hello 12/05/2010 at 7:45 % NASA");
  ASSERT_NE(output, nullptr);
  EXPECT_THAT(Tokens(*output),
              ElementsAre("/PUNCT", "hello/WORD", "12/NAW/date", "//NAW/date",
                          "05/NAW/date", "//NAW/date", "2010/NAW/date",
                          "at/EXL", "7/NAW/time", ":/NAW/time", "45/NAW/time",
                          "%/PUNCT", "NASA/NAW/lseq", "/PUNCT"));
  // Index 2 is "12": index 0 is the leading boundary, 1 is "hello"; the first date token carries
  // the month group and a semiotic span of all five tokens.
  const TreeMap& date = output->utterance->token_stream()->ItemAt(2)->features();
  EXPECT_EQ(date.GetPath("re_match.month")->GetString(), "12");
  EXPECT_EQ(date.Get("semiotic_span")->GetInt(), 5);
  EXPECT_EQ(StreamNames(*output->utterance->word_stream()),
            "sil hello 12 / 05 / 2010 at 7 : 45 % NASA sil");
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
