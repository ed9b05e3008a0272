/*
 * Tests lexicon comparison through CompareLexicons and through the Compare method, against a base
 * lexicon of two words. It covers equal content in a different order, and a table of single
 * differences where each must log exactly one error from the stage that first sees it. It also
 * covers a lexicon kind that lists no word IDs.
 */
#include "engine/phonology/lexicon/lexicon_comparison.h"

#include <memory>
#include <string>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/phonology/lexicon/combined_lexicon.h"
#include "engine/phonology/lexicon/testing/test_lexicon.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// A compressed-kind stand-in that cannot list its word IDs.
class UnlistableLexicon : public CombinedLexicon {
 public:
  // Sets the type to Marisa, so CompareLexicons treats this lexicon as not combined, while its
  // spellings still come from CombinedLexicon.
  UnlistableLexicon() { set_type(kLexiconTypeMarisa); }
  std::vector<std::string> GetAllWordIds() const override { return {}; }
};

// The base word IDs sort as (cat, dog) and its spellings as (cat, dog, hound); every case below is
// measured against these, and only cat's first variant is ever compared.
std::unique_ptr<CombinedLexicon> Base() {
  return MakeCombinedLexicon({
      {"cat", {"k a1 t", "k ae1 t"}, {"cat"}},
      {"dog", {"d o1 g"}, {"dog", "hound"}},
  });
}

TEST(CompareLexiconsTest, EqualContent) {
  // Two empty lexicons have no word IDs and no spellings, so every stage passes.
  CombinedLexicon empty, other_empty;
  EXPECT_TRUE(empty.Compare(other_empty));
  // Entry order, later variants and blank runs do not matter.
  std::unique_ptr<CombinedLexicon> reordered = MakeCombinedLexicon({
      {"dog", {"d  o1 g "}, {"hound", "dog"}},
      {"cat", {"k a1 t", "x"}, {"cat"}},
  });
  ScopedLogCapture log;
  // This passes for three reasons. Word IDs and spellings are sorted before they are compared.
  // Only variant 0 is read, so "x" is ignored. And the test expects "d  o1 g " to give the same
  // phonemes as "d o1 g". The empty log capture shows that nothing was logged.
  EXPECT_TRUE(Base()->Compare(*reordered));
  EXPECT_TRUE(log.messages().empty());
}

// Each case changes one thing relative to the base. For example, in the last case spelling "dog"
// leads to word ID cat in the other lexicon. Both spelling lists are then (cat, dog, hound), but
// the word IDs for "dog" differ at index 0: dog against cat.
TEST(CompareLexiconsTest, FirstDifferenceIsReported) {
  struct Case {
    std::vector<TestWord> other;
    std::string error;
  } cases[] = {
      {{{"cat", {"k a1 t"}, {"cat"}}},
       "Word ID list lengths mismatch: (this) 2 word ids != (other) 1 word ids"},
      {{{"cat", {"k a1 t"}, {"cat"}}, {"dig", {"d o1 g"}, {"dog", "hound"}}},
       "Mismatch: (this) \"dog\" <--> (other) \"dig\""},
      {{{"cat", {"k a1"}, {"cat"}}, {"dog", {"d o1 g"}, {"dog", "hound"}}},
       "Test failed for word ID \"cat\": Mismatching number of phonemes"},
      {{{"cat", {"k a2 t"}, {"cat"}}, {"dog", {"d o1 g"}, {"dog", "hound"}}},
       "Test failed for word ID \"cat\": (this) \"a1\" != (other) \"a2\""},
      {{{"cat", {"k a1 t"}, {"cat"}}, {"dog", {"d o1 g"}, {"dog"}}},
       "Spelling list lengths mismatch: (this) 3 spellings != (other) 2 "
       "spellings"},
      {{{"cat", {"k a1 t"}, {"cat"}}, {"dog", {"d o1 g"}, {"dog", "hund"}}},
       "Mismatch: (this) \"hound\" <--> (other) \"hund\""},
      {{{"cat", {"k a1 t"}, {"cat", "dog"}}, {"dog", {"d o1 g"}, {"hound"}}},
       "Word IDs number 0 mismatch for spelling \"dog\": (this) dog != (other) "
       "cat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    std::unique_ptr<CombinedLexicon> other = MakeCombinedLexicon(c.other);
    ScopedLogCapture log;
    EXPECT_FALSE(CompareLexicons(*Base(), *other));
    // ElementsAre with a single matcher requires exactly one error, which shows that comparison
    // stops at the first difference.
    EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(HasSubstr(c.error)));
  }
}

TEST(CompareLexiconsTest, KindsWithoutWordIdLists) {
  UnlistableLexicon unlistable, other_unlistable;
  ScopedLogCapture log;
  // Base is combined, so comparison goes ahead, and the other lexicon's empty word-ID list gives 2
  // against 0.
  EXPECT_FALSE(CompareLexicons(*Base(), unlistable));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Word ID list lengths mismatch")));
  log.Clear();
  // Neither lexicon is combined, so CompareLexicons returns at once with a warning and logs no
  // error.
  EXPECT_TRUE(CompareLexicons(unlistable, other_unlistable));
  EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());
  EXPECT_THAT(log.Texts(kLogLevelWarning),
              ElementsAre(HasSubstr("[lexicon] Not comparing spellings lexicons")));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
