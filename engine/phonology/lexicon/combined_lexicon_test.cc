/*
 * Exercises CombinedLexicon through the Lexicon interface and its own operations, with lexicons
 * loaded from in-memory text or built by MakeCombinedLexicon from per-word lists (word ID,
 * pronunciations, spellings, and optionally syntax and comment). ScopedLogCapture records the log
 * lines each step writes, so the tests check messages and their levels as well as results. The
 * tests cover lookups and absent words, load failures, the save/load round trip, index
 * invalidation by Clear and the deferred adds, variant filtering, homographs, batch replacement,
 * removal and pruning. Several expected orders follow from removal by swap with last.
 */
#include "engine/phonology/lexicon/combined_lexicon.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/common/core/testing/temp_stdio_file.h"
#include "engine/phonology/lexicon/testing/test_lexicon.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::Pair;

// Three entries: "cat" has extra blanks in its pronunciation to show normalisation, and "read_now"
// and "read_past" share the spelling "read", which makes them homographs; "read_now" has two
// variants. The legal_vowels line lives in the proto but is not written back by Save.
const char kLexiconText[] =
    "header: \"CombinedLexicon\"\n"
    "w { id: \"cat\" p { id: \"en-US.0\" v: \"  k  a1 t \" } "
    "s { id: \"0\" v: \"cat\" } c: \"\" syn: CONTENT }\n"
    "w { id: \"read_now\"\n"
    "    p { id: \"en-US.0\" v: \"r i1 d\" }\n"
    "    p { id: \"en-GB.0\" v: \"r ii1 d\" }\n"
    "    s { id: \"0\" v: \"read\" } c: \"verb\" }\n"
    "w { id: \"read_past\" p { id: \"en-US.0\" v: \"r e1 d\" } "
    "s { id: \"0\" v: \"read\" } c: \"fst_g2p\" }\n"
    "legal_vowels: \"a1 i1\"\n";

// Returns null on any Load failure, so the failure tests only compare with nullptr. The resource
// name "lexicon.txt" is what appears in parse error messages.
std::unique_ptr<CombinedLexicon> LoadText(const std::string& text) {
  auto lexicon = std::make_unique<CombinedLexicon>();
  MemoryFileResource file(text, "lexicon.txt");
  if (!lexicon->Load(&file, false)) return nullptr;
  return lexicon;
}

TEST(CombinedLexiconTest, LoadsAndAnswersLookups) {
  std::unique_ptr<CombinedLexicon> lexicon = LoadText(kLexiconText);
  ASSERT_NE(lexicon, nullptr);
  // Type 0 is kLexiconTypeCombined.
  EXPECT_EQ(lexicon->type(), 0);
  EXPECT_EQ(lexicon->NumEntries(), 3);
  // Blanks in pronunciations are normalised when the index is built.
  EXPECT_EQ(lexicon->GetPronunciation("cat", 0), "k a1 t");
  EXPECT_THAT(lexicon->GetPhonemes("cat", 0), ElementsAre("k", "a1", "t"));
  EXPECT_EQ(lexicon->NumVariants("read_now"), 2);
  EXPECT_THAT(lexicon->GetPronunciations("read_now"),
              ElementsAre("r i1 d", "r ii1 d"));
  // The map is ordered by variant ID, so "en-GB.0" comes before "en-US.0" even though it is the
  // second variant.
  EXPECT_THAT(lexicon->GetPronunciationMap("read_now"),
              ElementsAre(Pair("en-GB.0", "r ii1 d"), Pair("en-US.0", "r i1 d")));
  EXPECT_EQ(lexicon->GetPronunciationById("read_now", "en-GB.0"), "r ii1 d");
  EXPECT_THAT(lexicon->GetPhonemesById("read_now", "en-GB.0"),
              ElementsAre("r", "ii1", "d"));
  // The probe is matched as a substring of the variant ID: "GB" is in "en-GB.0", while "read_past"
  // has only "en-US.0".
  EXPECT_TRUE(lexicon->ContainsPron("read_now", "GB"));
  EXPECT_TRUE(lexicon->ContainsPron("read_now", ""));
  EXPECT_FALSE(lexicon->ContainsPron("read_past", "GB"));
  EXPECT_EQ(lexicon->GetSyntax("cat"), LexiconProto::Entry::CONTENT);
  EXPECT_EQ(lexicon->GetComment("read_now"), "verb");
  EXPECT_THAT(lexicon->GetSpellings("cat"), ElementsAre("cat"));
  EXPECT_THAT(lexicon->GetSpellingMap("cat"), ElementsAre(Pair("0", "cat")));
  EXPECT_EQ(lexicon->GetSpellingById("cat", "0"), "cat");
  // The spelling index returns the word IDs sorted.
  EXPECT_THAT(lexicon->GetWordIdsForSpelling("read"),
              ElementsAre("read_now", "read_past"));
  EXPECT_THAT(lexicon->GetAllWordIds(),
              ElementsAre("cat", "read_now", "read_past"));
  EXPECT_THAT(lexicon->GetAllSpellings(), ElementsAre("cat", "read"));
  EXPECT_TRUE(lexicon->ContainsSpelling("read"));
  EXPECT_THAT(lexicon->FindHomographs(),
              ElementsAre(Pair("read", ElementsAre("read_now", "read_past"))));
  std::vector<std::string> ids;
  EXPECT_TRUE(lexicon->GetPronunciationIds("read_now", &ids));
  // Unlike the map above, the IDs come in variant order.
  EXPECT_THAT(ids, ElementsAre("en-US.0", "en-GB.0"));
  EXPECT_FALSE(lexicon->GetPronunciationIds("dog", &ids));
  EXPECT_EQ(lexicon->proto().legal_vowels(), "a1 i1");
  // Position 3 equals NumEntries(), so it is out of range, just as -1 is.
  EXPECT_EQ(lexicon->GetEntry(3), nullptr);
  EXPECT_EQ(lexicon->GetEntry(-1), nullptr);
  // The text form has no "w { }" wrapper and ends with a blank. No syn field appears because
  // "read_past" never sets one.
  EXPECT_EQ(lexicon->GetEntryText("read_past"),
            "id: \"read_past\" p { id: \"en-US.0\" v: \"r e1 d\" } s { id: "
            "\"0\" v: \"read\" } c: \"fst_g2p\" ");
}

TEST(CombinedLexiconTest, AbsentWordsAndVariantsGiveEmptyResults) {
  std::unique_ptr<CombinedLexicon> lexicon = LoadText(kLexiconText);
  ASSERT_NE(lexicon, nullptr);
  ScopedLogCapture log;
  EXPECT_FALSE(lexicon->ContainsWordId("dog"));
  EXPECT_FALSE(lexicon->ContainsWordId(""));
  EXPECT_THAT(lexicon->GetPronunciations("dog"), IsEmpty());
  EXPECT_EQ(lexicon->NumVariants("dog"), 0);
  EXPECT_EQ(lexicon->GetPronunciation("dog", 0), "");
  EXPECT_EQ(lexicon->GetEntryText("dog"), "");
  // Absent word IDs produce empty results without logging anything.
  EXPECT_TRUE(log.messages().empty());
  ScopedLogCapture debug_log(kLogLevelDebug);
  EXPECT_EQ(lexicon->GetPronunciation("cat", 1), "");
  EXPECT_EQ(lexicon->GetPronunciation("cat", -1), "");
  // At error level an out-of-range variant message gives only the word ID's length ("cat" is 3
  // bytes). The word itself appears only at debug level, which the check at 274 confirms.
  EXPECT_THAT(debug_log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Variant '1' requested for a word ID of 3 "
                                    "bytes: this only has 1 variants"),
                          HasSubstr("Variant '-1' requested for a word ID of "
                                    "3 bytes: this only has 1 variants")));
  EXPECT_THAT(debug_log.Texts(kLogLevelDebug),
              ElementsAre(HasSubstr("Variant '1' requested for 'cat': this "
                                    "only has 1 variants"),
                          HasSubstr("Variant '-1' requested for 'cat': this "
                                    "only has 1 variants")));
  EXPECT_THAT(debug_log.TextsAbove(kLogLevelDebug),
              Each(Not(HasSubstr("cat"))));
}

TEST(CombinedLexiconTest, LoadFailures) {
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {"header: \"CombinedLexicon\"\n"
       "w { id: \"a\" c: \"\" }\nw { id: \"a\" c: \"\" }\n",
       "Duplicate wordid a found"},
      {"header: \"CombinedLexicon\"\nw { id: \"a\" c: \"\" "
       "p { id: \"x\" v: \"a\" } p { id: \"x\" v: \"b\" } }\n",
       "Duplicate pronunciation id x found in word a"},
      {"header: \"CombinedLexicon\"\nw { id: \"a\" c: \"\" "
       "s { id: \"0\" v: \"a\" } s { id: \"0\" v: \"b\" } }\n",
       "Duplicate spelling id 0 found in word a"},
      // A missing required field (the comment).
      {"header: \"CombinedLexicon\"\nw { id: \"a\" }\n",
       "Error in reading lexicon \"lexicon.txt\""},
      {"header: \"CombinedLexicon\"\nw { id: \"a\" c: \"\" bogus: 1 }\n",
       "Error in reading lexicon \"lexicon.txt\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ScopedLogCapture log;
    EXPECT_EQ(LoadText(c.text), nullptr);
    EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(HasSubstr(c.error)));
  }
}

TEST(CombinedLexiconTest, SaveAndLoadRoundTrip) {
  std::unique_ptr<CombinedLexicon> lexicon = LoadText(kLexiconText);
  ASSERT_NE(lexicon, nullptr);
  const std::string saved =
      SaveToBytes([&](FileResource* file) { return lexicon->Save(file); });
  // The first 26 characters are exactly the header line and its newline.
  EXPECT_EQ(saved.substr(0, 26), "header: \"CombinedLexicon\"\n");
  // The saved line has the blanks already normalised, not the spacing from kLexiconText.
  EXPECT_THAT(saved, HasSubstr("\nw { id: \"cat\" p { id: \"en-US.0\" v: \"k a1 "
                               "t\" } s { id: \"0\" v: \"cat\" } c: \"\" syn: "
                               "CONTENT }\n"));
  std::unique_ptr<CombinedLexicon> loaded = LoadText(saved);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->proto().header(), "CombinedLexicon");
  // Save writes only the header and the entries, so legal_vowels is lost in the round trip.
  EXPECT_FALSE(loaded->proto().has_legal_vowels());
  ASSERT_EQ(loaded->NumEntries(), lexicon->NumEntries());
  for (int i = 0; i < lexicon->NumEntries(); ++i) {
    EXPECT_EQ(CombinedLexicon::EntryToText(*loaded->GetEntry(i)),
              CombinedLexicon::EntryToText(*lexicon->GetEntry(i)));
  }
  // Memory resources cannot be written.
  MemoryFileResource memory("");
  ScopedLogCapture log;
  EXPECT_FALSE(lexicon->Save(&memory));
}

TEST(CombinedLexiconTest, ClearInvalidatesWordIndexButKeepsSpellings) {
  std::unique_ptr<CombinedLexicon> lexicon = LoadText(kLexiconText);
  ASSERT_NE(lexicon, nullptr);
  lexicon->Clear();
  ScopedLogCapture log;
  EXPECT_THAT(lexicon->GetPronunciations("cat"), IsEmpty());
  // After Clear every word-ID lookup hits the invalid index and logs this error.
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr(
                  "Word ID index is not valid. Must call MakeWordIdIndex.")));
  // The spelling index survives Clear, so "cat" still maps to its word ID although no entry
  // remains.
  EXPECT_THAT(lexicon->GetWordIdsForSpelling("cat"), ElementsAre("cat"));
  EXPECT_EQ(lexicon->NumEntries(), 0);
}

TEST(CombinedLexiconTest, FilterVariants) {
  std::unique_ptr<CombinedLexicon> lexicon = MakeCombinedLexicon({
      {"abc", {"a", "b", "c"}, {}},
      {"gone", {"g"}, {}},
      {"kept", {"k"}, {}},
  });
  // The helper's variant IDs match "en-US", because filtering on it keeps "b" and "c". Renaming
  // the first variant of "abc" and the only variant of "gone" makes them foreign.
  LexiconProto::Entry* abc = lexicon->GetProto()->mutable_w(0);
  abc->mutable_p(0)->set_id("de-DE.0");
  lexicon->GetProto()->mutable_w(1)->mutable_p(0)->set_id("de-DE.0");
  std::set<std::string> removed;
  ScopedLogCapture log;
  lexicon->FilterVariants("en-US", &removed);
  // Dropping "a" moved the last variant "c" into its place.
  EXPECT_THAT(lexicon->GetPronunciations("abc"), ElementsAre("c", "b"));
  // Entry order is kept because FilterVariants does not swap. "gone" lost its only variant, so it
  // was removed and reported.
  EXPECT_THAT(lexicon->GetAllWordIds(), ElementsAre("abc", "kept"));
  EXPECT_THAT(removed, ElementsAre("gone"));
  // Two foreign pronunciations ("a" and "g") are filtered out, then one word goes and two remain.
  EXPECT_THAT(log.Texts(kLogLevelInfo),
              ElementsAre(HasSubstr("Filtered out 2 foreign pronunciations"),
                          HasSubstr("Filtered out 1 words (2 remaining)")));

  log.Clear();
  // An empty code is contained in every variant ID, so nothing is filtered and nothing is logged.
  lexicon->FilterVariants("", nullptr);
  EXPECT_TRUE(log.messages().empty());
  EXPECT_EQ(lexicon->NumEntries(), 2);

  // No variant ID contains "fr-FR", so every entry goes and the warning is logged.
  lexicon->FilterVariants("fr-FR", nullptr);
  EXPECT_EQ(lexicon->NumEntries(), 0);
  EXPECT_THAT(log.Texts(kLogLevelWarning),
              ElementsAre(HasSubstr("All entries have been filtered out. Wrong "
                                    "variant code (\"fr-FR\") specified?")));
}

TEST(CombinedLexiconTest, RepeatedSpellingIsAHomograph) {
  // "twice" lists the spelling "tw" twice. Each occurrence is indexed, so the word counts as its
  // own homograph.
  std::unique_ptr<CombinedLexicon> lexicon =
      MakeCombinedLexicon({{"twice", {"t"}, {"tw", "tw"}}, {"once", {"o"}, {"on"}}});
  EXPECT_THAT(lexicon->GetWordIdsForSpelling("tw"), ElementsAre("twice", "twice"));
  EXPECT_THAT(lexicon->FindHomographs(),
              ElementsAre(Pair("tw", ElementsAre("twice", "twice"))));
  // A second index run appends the word IDs again.
  lexicon->MakeSpellingIndex();
  // Both spelling-index runs appended "once", so it appears twice.
  EXPECT_THAT(lexicon->GetWordIdsForSpelling("on"), ElementsAre("once", "once"));
}

TEST(CombinedLexiconTest, AddOrReplaceEntry) {
  std::unique_ptr<CombinedLexicon> lexicon = MakeCombinedLexicon({
      {"a", {"a1"}, {"old"}},
      {"b", {"b"}, {}},
      {"c", {"c"}, {}},
  });
  LexiconProto::Entry entry;
  entry.set_id("a");
  entry.set_c("");
  entry.add_p()->set_id("x");
  entry.mutable_p(0)->set_v("a2");
  entry.add_s()->set_id("0");
  entry.mutable_s(0)->set_v("new");
  EXPECT_TRUE(lexicon->AddOrReplaceEntry(entry));
  // The last entry took the old one's place; the new one is at the end.
  EXPECT_THAT(lexicon->GetAllWordIds(), ElementsAre("c", "b", "a"));
  EXPECT_EQ(lexicon->GetPronunciation("a", 0), "a2");
  // The spelling index is not updated by replacement: the new spelling is unknown and the old one
  // still names "a".
  EXPECT_THAT(lexicon->GetWordIdsForSpelling("new"), IsEmpty());
  EXPECT_THAT(lexicon->GetWordIdsForSpelling("old"), ElementsAre("a"));

  entry.set_id("d");
  EXPECT_TRUE(lexicon->AddOrReplaceEntryFromStringDeferred(
      entry.SerializeAsString()));
  ScopedLogCapture log;
  // The deferred add invalidated the word-ID index, so even a present word fails its lookup and
  // logs an error until MakeWordIdIndex runs.
  EXPECT_FALSE(lexicon->ContainsWordId("d"));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Word ID index is not valid")));
  lexicon->MakeWordIdIndex();
  EXPECT_TRUE(lexicon->ContainsWordId("d"));

}

TEST(CombinedLexiconTest, EntryBytesThatDoNotParseStayOutOfTheErrorLog) {
  std::unique_ptr<CombinedLexicon> lexicon = MakeCombinedLexicon({});
  LexiconProto::Entry partial;
  partial.set_id("secret");  // no comment: a required field is missing
  // SerializePartialAsString is used because a full serialize would not accept the missing
  // required comment field.
  const std::string bytes = partial.SerializePartialAsString();
  ScopedLogCapture log(kLogLevelDebug);
  EXPECT_FALSE(lexicon->AddOrReplaceEntryFromString(bytes));
  EXPECT_FALSE(lexicon->AddOrReplaceEntryFromStringDeferred(bytes));
  const std::string error = "Failed to parse lexicon entry from string of " +
                            std::to_string(bytes.size()) + " bytes";
  // Both the immediate and the deferred forms fail. At error level they report only the byte
  // count; the entry's content, here "secret", is logged only at debug level.
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr(error), HasSubstr(error)));
  EXPECT_THAT(log.Texts(kLogLevelDebug),
              Each(HasSubstr("Failed to parse lexicon entry from string \"")));
  EXPECT_THAT(log.Texts(kLogLevelDebug), Each(HasSubstr("secret")));
  EXPECT_THAT(lexicon->GetAllWordIds(), IsEmpty());
  EXPECT_THAT(log.TextsAbove(kLogLevelDebug),
              Each(Not(HasSubstr("secret"))));
}

TEST(CombinedLexiconTest, AddOrReplaceEntriesKeepsTheLastOfEachWordId) {
  std::unique_ptr<CombinedLexicon> lexicon = MakeCombinedLexicon({
      {"a", {"a1"}, {"old"}},
      {"b", {"b"}, {}},
      {"c", {"c"}, {}},
  });
  LexiconProto batch;
  // In each string the first character is the word ID and the text after the colon is its
  // pronunciation. The last entries per ID are "d:d2" (index 2), "e:e1" (index 3) and "a:a3"
  // (index 4).
  for (const char* text : {"d:d1", "a:a2", "d:d2", "e:e1", "a:a3"}) {
    LexiconProto::Entry* entry = batch.add_w();
    entry->set_id(std::string(1, text[0]));
    entry->set_c("");
    entry->add_p()->set_id("x");
    // Blanks are normalised as by every index build.
    entry->mutable_p(0)->set_v(std::string(" ") + (text + 2) + " ");
  }
  lexicon->AddOrReplaceEntries(batch.w());
  // "a" went by swap with last; the kept entries follow in batch order.
  EXPECT_THAT(lexicon->GetAllWordIds(), ElementsAre("c", "b", "d", "e", "a"));
  for (const auto& [id, pron] : std::map<std::string, std::string>{
           {"a", "a3"}, {"b", "b"}, {"d", "d2"}, {"e", "e1"}}) {
    EXPECT_THAT(lexicon->GetPronunciations(id), ElementsAre(pron)) << id;
  }
  // The spelling index is left to the caller.
  EXPECT_THAT(lexicon->GetWordIdsForSpelling("old"), ElementsAre("a"));
}

TEST(CombinedLexiconTest, RemovalAndPruning) {
  std::unique_ptr<CombinedLexicon> lexicon = MakeCombinedLexicon({
      {"a", {"a"}, {}, LexiconProto::Entry::UNSPECIFIED, "fst_g2p"},
      {"b", {"b"}, {}, LexiconProto::Entry::UNSPECIFIED, ""},
      {"c", {"c"}, {}, LexiconProto::Entry::UNSPECIFIED, "fst_g2p"},
      {"d", {"d"}, {}, LexiconProto::Entry::UNSPECIFIED, "hand"},
  });
  ScopedLogCapture log;
  // Removing an absent word ID fails with an error that names it.
  EXPECT_FALSE(lexicon->RemoveEntry("zz"));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("Failed to find word ID \"zz\"")));
  lexicon->PruneByComment("fst_g2p", {"c"});
  // Only "a" is pruned, because "c" is in `keep`. Swap with last moved "d" into its place.
  EXPECT_THAT(lexicon->GetAllWordIds(), ElementsAre("d", "b", "c"));
  // This returns true even though "zz" is absent. "b" goes by swap with last, so "c" moves into
  // its place.
  EXPECT_TRUE(lexicon->RemoveWordIds({"b", "zz"}));
  EXPECT_THAT(lexicon->GetAllWordIds(), ElementsAre("d", "c"));
  // "d" is replaced by the last entry, "c", which leaves one entry.
  EXPECT_TRUE(lexicon->RemoveEntry("d"));
  EXPECT_THAT(lexicon->GetAllWordIds(), ElementsAre("c"));
  EXPECT_TRUE(lexicon->ContainsWordId("c"));
  // An empty text is in every comment.
  lexicon->PruneByComment("", {});
  EXPECT_EQ(lexicon->NumEntries(), 0);
  // Emptying the lexicon by pruning logs this warning.
  EXPECT_THAT(log.Texts(kLogLevelWarning),
              ElementsAre(HasSubstr("All entries have been pruned!")));
}

TEST(CombinedLexiconTest, ToTextAddsMissingHeader) {
  CombinedLexicon lexicon;
  // With no header in the proto, ToText writes the header line itself, ending in a newline.
  EXPECT_EQ(lexicon.ToText(), "header: \"CombinedLexicon\"\n");
  lexicon.GetProto()->set_header("CombinedLexicon");
  // Once the proto has a header, ToText gives its single-line text form, which ends with a blank
  // and no newline.
  EXPECT_EQ(lexicon.ToText(), "header: \"CombinedLexicon\" ");
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
