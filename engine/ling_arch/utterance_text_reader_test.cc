#include <chrono>
#include <memory>
#include <string>

#include "engine/common/core/logger.h"
#include "engine/common/core/simple_file_resource.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/ling_arch/linguistic_builder.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;

class UtteranceTextReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::unique_ptr<SimpleFileResource> file =
        SimpleFileResource::OpenFile(
            LYRRA_TEST_SOURCE_DIR "/tests/data/voice_params.txt", false);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(params_.Load(file.get()));
    ASSERT_TRUE(attributes_.CompileFeatures(params_));
  }

  void Define(const std::string& definitions) {
    ASSERT_TRUE(TreeMap::ParseDefinition(definitions, &params_, nullptr));
  }

  TreeMap params_;
  LinguisticAttributes attributes_;
};

const char kFirstLine[] =
    " / PHRASE name \"p\" ; / WORDID name \"w\" ; / SYLLABLE stress \"1\" ; "
    "/ PHONEME name \"k\" ; end 0.2 ;";

// Text the timed specification cannot take is refused by the reader with
// one error naming the line, whatever the unit type.
TEST_F(UtteranceTextReaderTest, RefusesWhatTheSpecificationCannotTake) {
  const struct {
    const char* definitions;
    std::string first_line;
    std::string bad_line;
    const char* message;
  } cases[] = {
      {"unit_type \"phone\" ; specification.segment.this { \"name\" } ;",
       kFirstLine, " / PHONEME name \"a\" ; start 0.3 ;",
       "Feature 'end' not defined in"},
      {"unit_type \"diphone\" ; specification.right.segment.this "
       "{ \"name\" } ;",
       kFirstLine, " / PHONEME name \"a\" ; start 0.3 ;",
       "Feature 'end' not defined in"},
      {"unit_type \"phone\" ; specification.segment.this { \"name\" } ;",
       kFirstLine, " / PHONEME name \"a\" ; end \"late\" ;",
       "Feature 'end' is not a time in"},
      {"unit_type \"phone\" ; specification.phrase.next { \"name\" } ;",
       kFirstLine,
       " / PHRASE x 1 ; / WORDID name \"v\" ; / SYLLABLE stress "
       "\"0\" ; / PHONEME name \"a\" ; end 0.4 ;",
       "Feature 'name' not defined in"},
      {"unit_type \"phone\" ; specification.segment.this "
       "{ \"left_stress\" \"num_stressed_syllables_before_this_in_phrase\" } ;",
       kFirstLine, " / SYLLABLE x 1 ; / PHONEME name \"a\" ; end 0.4 ;",
       "Feature 'stress' not defined in"},
  };
  for (const auto& c : cases) {
    Define(c.definitions);
    LinguisticBuilder builder(&params_, &attributes_);
    const std::string text =
        "\"u\"\n" + c.first_line + "\n" + c.bad_line + "\n";
    ScopedLogCapture log;
    EXPECT_EQ(builder.ReadUtteranceText(text, true), nullptr) << text;
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(EndsWith(std::string(c.message) + " \"" +
                                     c.bad_line + "\"")));
  }
}

// Lines only extend the last phrase, word and syllable, so reading stays
// linear in the text (linking each line used to walk the whole phrase).
// Eight times the lines may take at most sixteen times as long: a walk per
// line would take sixty-four.
TEST_F(UtteranceTextReaderTest, LongPhrasesAndSyllablesReadInLinearTime) {
  LinguisticBuilder builder(&params_, &attributes_);
  // Seconds to read `lines` lines of words, or of phonemes of one word.
  const auto seconds = [&](int lines, bool one_word) {
    std::string text = "u\n";
    text.reserve(lines * 80);
    for (int i = 0; i < lines; ++i) {
      const char* opening = i == 0 ? " / PHRASE name \"p\" ;" : "";
      text += opening;
      if (!one_word || i == 0) {
        text += " / WORDID name \"w\" ; / SYLLABLE stress \"0\" ;";
      }
      text += " / PHONEME name \"a\" ;\n";
    }
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<LinguisticUtterance> utt =
        builder.ReadUtteranceText(text, false);
    const std::chrono::duration<double> taken =
        std::chrono::steady_clock::now() - start;
    EXPECT_NE(utt, nullptr);
    if (utt == nullptr) return taken.count();
    EXPECT_EQ(utt->phoneme_stream()->Size(), lines);
    EXPECT_TRUE(utt->Validate());
    EXPECT_EQ(utt->phoneme_stream()->tail()->parent(),
              utt->syllable_stream()->tail());
    EXPECT_EQ(utt->phrase_stream()->head()->last_daughter(),
              utt->token_stream()->tail());
    return taken.count();
  };
  for (bool one_word : {false, true}) {
    const double small = seconds(2500, one_word);
    EXPECT_LT(seconds(20000, one_word), 16 * small) << one_word;
  }
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
