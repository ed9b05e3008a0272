// A GoogleTest suite over one language verbaliser made once for all its
// tests, with a table check of one-token verbalisations.
//
//   class VerbalizeDeTest : public VerbalizerSuite<VerbalizeDe> {
//    protected:
//     static void SetUpTestSuite() {
//       MakeVerbalizer("VerbalizeDe", kParams, kWords, archive);
//     }
//   };
//   TEST_F(VerbalizeDeTest, Cardinals) {
//     ExpectWords({{"cardinal", "number 21 ;", "einund zwanzig"}});
//   }

#ifndef ENGINE_TEXT_NORMALIZER_VERBALIZE_TESTING_VERBALIZER_SUITE_H_
#define ENGINE_TEXT_NORMALIZER_VERBALIZE_TESTING_VERBALIZER_SUITE_H_

#include <string>
#include <vector>

#include "engine/text_normalizer/verbalize/testing/verbalizer_fixture.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {

template <typename Verbalizer>
class VerbalizerSuite : public ::testing::Test {
 protected:
  // Makes the suite's verbaliser (see VerbalizerFixture::Make); call it from
  // SetUpTestSuite.
  static void MakeVerbalizer(const std::string& name,
                             const std::string& params,
                             const std::vector<std::string>& words,
                             const std::string& archive) {
    fixture_ = new VerbalizerFixture();
    ASSERT_TRUE(fixture_->Make(name, params, words, archive));
  }
  static void TearDownTestSuite() {
    delete fixture_;
    fixture_ = nullptr;
  }
  static const Verbalizer& verbalizer() {
    return *static_cast<Verbalizer*>(fixture_->verbalizer());
  }

  struct Case {
    std::string semiotic_class;
    std::string parse;
    std::string words;
  };
  static void ExpectWords(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      EXPECT_EQ(fixture_->Words(c.semiotic_class, c.parse), c.words)
          << c.semiotic_class << ": " << c.parse;
    }
  }

  static VerbalizerFixture* fixture_;
};

template <typename Verbalizer>
VerbalizerFixture* VerbalizerSuite<Verbalizer>::fixture_ = nullptr;

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_TEXT_NORMALIZER_VERBALIZE_TESTING_VERBALIZER_SUITE_H_
