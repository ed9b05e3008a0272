/*
 * Tests both classifiers against a map-backed lexicon with one unique spelling ("cat"), one
 * homograph ("lead") and one unknown ("zzz"). Every case starts with the id "old", so the
 * non-unique cases also check that the earlier id survives. The token test also checks that
 * mixed-case names are lower-cased before the lookup.
 */
#include "gen2/phonology/lexicon/lexicon_word_ids.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/common/core/utf8_case_converter.h"

namespace speech {
namespace lyrra {
namespace {

// Spellings with the ids of their words.
class SpellingOnlyLexicon : public LexiconRS2 {
 public:
  // Maps a spelling to the ids of its words. Only spelling lookups answer, and word-id lookups
  // always fail.
  explicit SpellingOnlyLexicon(
      std::map<std::string, std::vector<std::string>> ids)
      : ids_(std::move(ids)) {}

  bool LookupWordId(const std::string&, LexicalWord*) override {
    return false;
  }
  bool LookupSpelling(const std::string& spelling,
                      std::vector<LexicalWord>* words) override {
    // Cleared first, so an unknown spelling leaves an empty vector, which the classifiers read as
    // EXL.
    words->clear();
    const auto found = ids_.find(spelling);
    if (found == ids_.end()) return false;
    // Produces one LexicalWord per id, in the stored order, with only the id set.
    for (const std::string& id : found->second) {
      words->emplace_back();
      words->back().set_id(id);
    }
    return true;
  }
  bool HasWordId(const std::string&) override { return false; }
  bool HasSpelling(const std::string& spelling) override {
    return ids_.count(spelling) != 0;
  }
  // Returns -1, the value the interface allows when a lexicon cannot count its words.
  int NumWords() override { return -1; }

 private:
  std::map<std::string, std::vector<std::string>> ids_;
};

struct SpellingCase {
  std::string text;
  int type;
  std::string id;
};

const std::vector<SpellingCase>& Cases() {
  // Allocated once and never freed, so both tests share the same table.
  static const auto* const cases = new std::vector<SpellingCase>{
      {"cat", Word::WORD, "cat_n"},
      {"lead", Word::HOMOGRAPH, "old"},
      {"zzz", Word::EXL, "old"},
  };
  return *cases;
}

TEST(LexiconWordIdsTest, ClassifiesWordsBySpelling) {
  SpellingOnlyLexicon lexicon(
      {{"cat", {"cat_n"}}, {"lead", {"lead_n", "lead_v"}}});
  for (const SpellingCase& c : Cases()) {
    Word word;
    word.set_spelling(c.text);
    word.set_id("old");
    AssignUniqueLexiconWordId(&lexicon, &word);
    EXPECT_EQ(word.type(), c.type) << c.text;
    EXPECT_EQ(word.id(), c.id) << c.text;
  }
}

TEST(LexiconWordIdsTest, ClassifiesTokensByLowerCaseName) {
  SpellingOnlyLexicon lexicon(
      {{"cat", {"cat_n"}}, {"lead", {"lead_n", "lead_v"}}});
  // The pairs cover every capital in the names "Cat", "LEAD" and "Zzz" used below. The table is
  // emptied again at the end of the test.
  SetLowercaseTable("CATLEDZ", "catledz");
  const Utf8CaseConverter converter("en-US");
  for (const SpellingCase& c : Cases()) {
    Token token;
    token.set_name(c.text == "cat" ? "Cat" : c.text == "lead" ? "LEAD" : "Zzz");
    token.set_wordid("old");
    AssignUniqueLexiconTokenId(&lexicon, converter, &token);
    EXPECT_EQ(token.spelling(), c.text);
    // The expected types are Word values, so this relies on Token's WORD, HOMOGRAPH and EXL having
    // the same numbers as Word's.
    EXPECT_EQ(static_cast<int>(token.type()), c.type) << c.text;
    EXPECT_EQ(token.wordid(), c.id) << c.text;
  }
  SetLowercaseTable("", "");
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
