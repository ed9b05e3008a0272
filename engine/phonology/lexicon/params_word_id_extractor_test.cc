/*
 * Tests the extractor on a small parameter tree parsed from text. Each case appends its own
 * "text_norm" lines to the shared kParams, loads a fresh tree, runs ExtractTextNormWordIds on an
 * empty set and checks the sorted IDs, the success flag and the captured log lines. The cases
 * cover nesting, exclusions, lone values and each error message.
 */
#include "engine/phonology/lexicon/params_word_id_extractor.h"

#include <set>
#include <string>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/tree_map.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Number words at two depths, a text, a list with a two-blank element and a
// trailing tab, and a number that carries no word ID.
const char kParams[] =
    "text_norm.numbers.de.units { \"eins\" \"zwei  drei\" \"vier\t\" } ;\n"
    "text_norm.numbers.de.tens.ten \"zehn\" ;\n"
    "text_norm.numbers.de.count 7 ;\n"
    "text_norm.currency { \"euro\" \"cent\" } ;\n"
    "voice.name \"anna\" ;\n";

// Loads kParams followed by the case's lines; a constructor cannot return, so a failed load shows
// as a failed expectation.
struct Tree {
  explicit Tree(const std::string& extra) {
    MemoryFileResource file(kParams + extra);
    EXPECT_TRUE(tree.Load(&file));
  }
  TreeMap tree;
};

// The tree lives only during the call; *ok receives the extractor's result.
std::set<std::string> Extract(const std::string& extra, bool* ok) {
  Tree params(extra);
  std::set<std::string> ids;
  *ok = ParamsWordIdExtractor(&params.tree).ExtractTextNormWordIds(&ids);
  return ids;
}

TEST(ParamsWordIdExtractorTest, CollectsEverythingBelowThePaths) {
  bool ok = false;
  ScopedLogCapture log;
  // "text_norm.numbers" reaches the units list, giving eins, zwei, drei and vier with the tab
  // trimmed and no empty ID from the double blank, and reaches zehn through the nested tens group;
  // count 7 adds nothing. "voice.name" adds anna, and sil makes 7. ElementsAre follows the set's
  // sorted order.
  EXPECT_THAT(
      Extract("text_norm.all_explicit_wordids { \"text_norm.numbers\" "
              "\"voice.name\" } ;\n",
              &ok),
      ElementsAre("anna", "drei", "eins", "sil", "vier", "zehn", "zwei"));
  EXPECT_TRUE(ok);
  // One info line per path in list order, then the total.
  EXPECT_THAT(log.Texts(kLogLevelInfo),
              ElementsAre(HasSubstr("Extracting word IDs from \"text_norm.numbers\""),
                          HasSubstr("Extracting word IDs from \"voice.name\""),
                          HasSubstr("Extracted 7 word IDs")));
}

// "cent" is dropped, while "sil" survives its own exclusion; an empty path list still succeeds
// with only "sil".
TEST(ParamsWordIdExtractorTest, ExclusionsNeverDropSil) {
  bool ok = false;
  EXPECT_THAT(Extract("text_norm.all_explicit_wordids { \"text_norm.currency\" } ;\n"
                      "text_norm.exclude_wordids { \"cent\" \"sil\" } ;\n",
                      &ok),
              ElementsAre("euro", "sil"));
  EXPECT_TRUE(ok);
  EXPECT_THAT(Extract("text_norm.all_explicit_wordids { } ;\n", &ok),
              ElementsAre("sil"));
  EXPECT_TRUE(ok);
}

// The exclusion 12 removes the list integer 12, so exclusions match the decimal text.
TEST(ParamsWordIdExtractorTest, ListsReadIntegersAndLoneStrings) {
  bool ok = false;
  // A lone path and a lone exclusion are lists of one; integers in a list
  // are word IDs in decimal, a lone integer is none.
  EXPECT_THAT(Extract("text_norm.all_explicit_wordids \"text_norm.mixed\" ;\n"
                      "text_norm.exclude_wordids 12 ;\n"
                      "text_norm.mixed.ids { \"x\" 12 34 } ;\n"
                      "text_norm.mixed.digits { 5 6 } ;\n"
                      "text_norm.mixed.count 7 ;\n",
                      &ok),
              ElementsAre("34", "5", "6", "sil", "x"));
  EXPECT_TRUE(ok);
}

// Each case fails at a different stage: missing path list, unknown last segment, atomic value
// mid-path, unknown first segment. Only the first error line is compared, because ExtractWordIds
// logs a second "Failed to extract" line after it.
TEST(ParamsWordIdExtractorTest, Failures) {
  struct Case {
    std::string extra;
    std::string error;
  } cases[] = {
      {"", "Explicit word ID list \"text_norm.all_explicit_wordids\" not defined!"},
      {"text_norm.all_explicit_wordids { \"text_norm.numbers.fr\" } ;\n",
       "Feature \"fr\" is not in the params"},
      {"text_norm.all_explicit_wordids { \"text_norm.numbers.de.tens.ten.x\" } ;\n",
       "Can't access atomic value \"ten\" as a feature"},
      {"text_norm.all_explicit_wordids { \"nowhere.x\" } ;\n",
       "Prefix \"nowhere\" not found in the params"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    // Starts true so EXPECT_FALSE proves the call wrote the flag.
    bool ok = true;
    ScopedLogCapture log;
    Extract(c.extra, &ok);
    EXPECT_FALSE(ok);
    ASSERT_FALSE(log.Texts(kLogLevelError).empty());
    EXPECT_THAT(log.Texts(kLogLevelError).front(), HasSubstr(c.error));
  }
  // A tree without any "text_norm" group fails before the path list is looked up, with exactly one
  // error line.
  TreeMap empty;
  std::set<std::string> ids;
  ScopedLogCapture log;
  EXPECT_FALSE(ParamsWordIdExtractor(&empty).ExtractTextNormWordIds(&ids));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Text normalization configuration not loaded!")));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
