/*
 * Tests how TreeMap reads text (definitions, comments, quotes, headers, failing lines and "$"
 * references), path lookups, the errors that end the process, the setters, ToString round trips,
 * Merge, CopyFrom, views, Equals and the two free helpers. They also test the FeatureMap table
 * before and after it switches from searching in place to using its hash index. LoadText feeds a
 * string to Load through an in-memory file. Tests match logged errors through ScopedLogCapture by
 * their endings, in the order they were logged.
 */
#include "engine/common/core/tree_map.h"

#include <cstdio>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;

bool LoadText(const std::string& text, TreeMap* tree) {
  MemoryFileResource file(text);
  return tree->Load(&file);
}

// The text mixes a comment line, a blank line, two definitions before a tab and a trailing
// comment, quoted ';', a definition with no value, a CRLF ending, escaped quotes and a last line
// without a newline; none of it may log.
TEST(TreeMapLoadTest, ReadsDefinitionsCommentsAndQuotes) {
  TreeMap tree;
  ScopedLogCapture log;
  ASSERT_TRUE(LoadText(
      "# a comment line\n"
      "\n"
      "  x 1 ; y 2 ;\t# trailing comment\n"
      "a.b.c \"text; with ; semicolons\" ;\n"
      "e ;\n"
      "list { 1 2 } ;   flag true ;\r\n"
      "q \"say \\\"hi;\\\"\" ;\n"
      "last 3.5 ;",
      &tree));
  EXPECT_THAT(log.messages(), IsEmpty());
  EXPECT_EQ(tree.Get("x")->GetInt(), 1);
  EXPECT_EQ(tree.Get("y")->GetInt(), 2);
  EXPECT_TRUE(tree.HasPath("a.b.c"));
  EXPECT_EQ(tree.GetPath("a.b.c")->GetString(), "text; with ; semicolons");
  // "e ;" has no value text, which reads as UNSET.
  EXPECT_EQ(tree.Get("e")->type(), Val::UNSET);
  EXPECT_EQ(tree.Get("list")->type(), Val::INT_LIST);
  EXPECT_TRUE(tree.IsTrue("flag"));
  // The backslashes stay in the string as written, and the ';' between the escaped quotes stays
  // inside the value.
  EXPECT_EQ(tree.Get("q")->GetString(), "say \\\"hi;\\\"");
  EXPECT_FLOAT_EQ(tree.Get("last")->GetFloat(), 3.5f);
  // Eight names: x, y, a, e, list, flag, q and last; "a.b.c" adds only the nested map a at this
  // level.
  EXPECT_EQ(tree.features().size(), 8u);
}

// The first three lines start with a header marker; the fourth mentions both markers without a
// ';', so it is skipped too; the last two mention them inside quoted values and are read.
TEST(TreeMapLoadTest, SkipsHeaderLinesButNotDefinitionsThatMentionThem) {
  TreeMap tree;
  ASSERT_TRUE(LoadText(
      "GlosswayFile 2\n"
      "X_File params\n"
      "Version 01\n"
      "params X_File Version 01\n"
      "description \"Version 01 of the voice\" ;\n"
      "source \"from an X_File\" ;\n",
      &tree));
  EXPECT_THAT(tree.ToString(),
              "description \"Version 01 of the voice\" ; "
              "source \"from an X_File\" ; ");
}

// Each bad line sits between "a 1 ;" and "z 2 ;": the load stops at it, so a is kept and z is
// never read.
TEST(TreeMapLoadTest, BadLinesFailTheLoadAndKeepEarlierDefinitions) {
  struct Case {
    const char* line;
    std::vector<std::string> errors;  // endings of the logged errors
  };
  // "x;" fails because a path needs a blank after it, "yes" is no Val text, and "a.b" runs through
  // the leaf a from the line before, logging from the path walk outward.
  const Case kCases[] = {
      {"x 1", {"TreeMap definition does not end in ';' : \"x 1\"",
               "Failed to process tree map line \"x 1\""}},
      {"x;", {"TreeMap definition does not end in ';' : \"x;\"",
              "Failed to process tree map line \"x;\""}},
      {"x yes ;", {"Failed to parse val \"yes\"",
                   "Failed to process tree map line \"x yes ;\""}},
      {"a.b 2 ;", {"Tried to access atomic value as a feature: \"a\"",
                   "Failed to parse path \"a.b\"",
                   "Failed to process tree map line \"a.b 2 ;\""}},
  };
  for (const Case& c : kCases) {
    TreeMap tree;
    ScopedLogCapture log;
    EXPECT_FALSE(LoadText(std::string("a 1 ;\n") + c.line + "\nz 2 ;\n", &tree))
        << c.line;
    // Only endings are compared, since each logged text carries a prefix before the message.
    std::vector<std::string> errors = log.Texts(kLogLevelError);
    ASSERT_EQ(errors.size(), c.errors.size()) << c.line;
    for (size_t i = 0; i < errors.size(); ++i) {
      EXPECT_THAT(errors[i], EndsWith(c.errors[i])) << c.line;
    }
    EXPECT_EQ(tree.Get("a")->GetInt(), 1);
    EXPECT_FALSE(tree.Contains("z"));
  }
}

// Load adds to what the tree already holds: kept survives, and x is replaced by 2.
TEST(TreeMapLoadTest, AddsToWhatTheTreeHolds) {
  TreeMap tree;
  tree.SetInt("kept", 1);
  tree.SetInt("x", 1);
  ASSERT_TRUE(LoadText("x 2 ;\n", &tree));
  EXPECT_EQ(tree.Get("kept")->GetInt(), 1);
  EXPECT_EQ(tree.Get("x")->GetInt(), 2);
}

// x names y.z, which is defined later, so references wait for the whole file; w names x, which is
// resolved before w in list order and so already holds 3.
TEST(TreeMapReferenceTest, CopiesValuesOnceTheFileIsRead) {
  TreeMap tree;
  ASSERT_TRUE(LoadText(
      "x $y.z ;\n"
      "y.z 3 ;\n"
      "w $x ;\n",  // a reference resolved earlier
      &tree));
  EXPECT_EQ(tree.Get("x")->GetInt(), 3);
  EXPECT_EQ(tree.Get("w")->GetInt(), 3);
  // The reference copies the value rather than sharing the pointer.
  EXPECT_NE(tree.Get("x"), tree.GetPath("y.z"));
}

// References are resolved in the order listed: when x is resolved, y is still unresolved and
// absent, so the load fails naming y, with only that one error logged.
TEST(TreeMapReferenceTest, UnsetTargetsFail) {
  struct Case {
    const char* text;
    const char* target;
  };
  // A reference to a reference listed after it is unset too.
  const Case kCases[] = {{"x $q ;\n", "q"}, {"x $y ;\ny $z ;\nz 1 ;\n", "y"}};
  for (const Case& c : kCases) {
    TreeMap tree;
    ScopedLogCapture log;
    EXPECT_FALSE(LoadText(c.text, &tree)) << c.text;
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(EndsWith(
                    "Tried to reference an unset feature in params file " +
                    std::string(c.target))));
  }
}

TEST(TreeMapReferenceTest, ReferencedMapIsCopiedAndSurvivesLaterLoads) {
  TreeMap tree;
  ASSERT_TRUE(LoadText("m.a 1 ;\nm.b \"x\" ;\ncopy $m ;\n", &tree));
  ASSERT_EQ(tree.Get("copy")->type(), Val::FEATS);
  EXPECT_TRUE(tree.Get("copy")->owns());
  EXPECT_NE(tree.Get("copy")->GetFeats(), tree.Get("m")->GetFeats());

  // Replacing the original map leaves the copy whole.
  ASSERT_TRUE(LoadText("m 5 ;\n", &tree));
  EXPECT_EQ(tree.GetPath("copy.a")->GetInt(), 1);
  EXPECT_EQ(tree.GetPath("copy.b")->GetString(), "x");

  TreeMap other;
  other.CopyFrom(tree);
  EXPECT_TRUE(other.Equals(tree));
}

// b.c would copy the map b into itself; the load fails with one error and b.c is never stored,
// leaving only b.a.
TEST(TreeMapReferenceTest, ReferenceInsideItsOwnTargetFails) {
  TreeMap tree;
  ScopedLogCapture log;
  EXPECT_FALSE(LoadText("b.a 1 ;\nb.c $b ;\n", &tree));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith(
                  "Feature \"b.c\" cannot reference \"b\", which holds it")));
  EXPECT_FALSE(tree.HasPath("b.c"));
  EXPECT_EQ(tree.ToString(), "b.a 1 ; ");
}

// Without a list the reference "x $y" is dropped yet the line still succeeds, and "z 1" after it
// on the same line is stored.
TEST(TreeMapParseDefinitionTest, WithoutReferenceListDropsReferences) {
  TreeMap tree;
  EXPECT_TRUE(TreeMap::ParseDefinition("x $y ; z 1 ;", &tree, nullptr));
  EXPECT_FALSE(tree.Contains("x"));
  EXPECT_EQ(tree.Get("z")->GetInt(), 1);

  TreeMap::References references;
  // Extra blanks around the path and the target are not kept in the reference pair.
  EXPECT_TRUE(TreeMap::ParseDefinition("  p.q   $r.s  ;", &tree, &references));
  EXPECT_THAT(references, ElementsAre(std::make_pair(std::string("p.q"),
                                                     std::string("r.s"))));
}

// HasPath is true for a map as well as a leaf, and false when the path goes on through the leaf
// "one".
TEST(TreeMapPathTest, PathsAndContains) {
  TreeMap tree;
  ASSERT_TRUE(LoadText("a.b.c 1 ;\nflag true ;\none 1 ;\n", &tree));
  EXPECT_TRUE(tree.HasPath("a.b.c"));
  EXPECT_TRUE(tree.HasPath("a.b"));
  EXPECT_FALSE(tree.HasPath("a.x"));
  EXPECT_FALSE(tree.HasPath("one.x"));
  EXPECT_TRUE(tree.Contains("a"));
  {
    ScopedLogCapture log;
    EXPECT_FALSE(tree.Contains("a.b.c"));
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(EndsWith("Dots are not supported in contains "
                                     "('a.b.c')!")));
  }
  EXPECT_TRUE(tree.IsTrue("flag"));
  EXPECT_FALSE(tree.IsTrue("one"));
  EXPECT_FALSE(tree.IsTrue("missing"));
  EXPECT_FALSE(tree.IsTrue("one.x"));
  EXPECT_FALSE(tree.IsTrue("a.b"));

  // A missing last name logs once; a path through a leaf and AddFeats on a leaf each log the same
  // atomic-value error.
  ScopedLogCapture log;
  EXPECT_EQ(tree.GetPath("a.b.missing"), nullptr);
  EXPECT_EQ(tree.GetPath("one.x"), nullptr);
  EXPECT_EQ(tree.AddFeats("one"), nullptr);
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("Feature 'missing' not defined"),
                          EndsWith("Tried to access atomic value as a "
                                   "feature: \"one\""),
                          EndsWith("Tried to access atomic value as a "
                                   "feature: \"one\"")));
  // AddFeats on an existing map returns that map rather than making a new one.
  EXPECT_EQ(tree.AddFeats("a"), tree.Get("a")->GetFeats());
}

// Set inside each death statement so it acts in the process that dies; it writes the level number
// before the text, which the patterns match.
void StderrSink(int level, const char* /*tag*/, const char* text) {
  fprintf(stderr, "%d %s\n", level, text);
}

TEST(TreeMapDeathTest, MissingFeatureEndsTheProcess) {
  TreeMap tree;
  EXPECT_DEATH(
      {
        Logger::GetInstance().SetSink(StderrSink);
        tree.Get("absent");
      },
      "5 \\[tree_map.cc:[0-9]+\\] Feature 'absent' not defined!");
  // A missing name before the last first logs at level 4 inside the walk, then the fatal level-5
  // message follows.
  EXPECT_DEATH(
      {
        Logger::GetInstance().SetSink(StderrSink);
        tree.GetPath("absent.x");
      },
      "4 .*Feature 'absent' not defined\n5 .*Feature 'absent' not defined!");
}

// Get reads one level by the whole name: neither a path nor another case
// finds a feature.
TEST(TreeMapDeathTest, GetTakesTheNameAsOneKey) {
  TreeMap tree;
  tree.SetPath("voice.rate", Val::NewInt(1));
  tree.SetFloat("Gain", 2.0f);
  // "voice.rate" exists only as a path, and "Gain" was stored capitalised, so both lookups die.
  for (const char* name : {"voice.rate", "gain"}) {
    SCOPED_TRACE(name);
    EXPECT_DEATH(
        {
          Logger::GetInstance().SetSink(StderrSink);
          tree.Get(name);
        },
        std::string("Feature '") + name + "' not defined!");
  }
}

TEST(TreeMapTest, SettersStoreSinglePrecisionFloats) {
  TreeMap tree;
  tree.SetFloat("x", 1.5f);
  tree.SetFloat("x", 2.5f);
  ASSERT_EQ(tree.features().size(), 1u);
  EXPECT_EQ(tree.Get("x")->type(), Val::FLOAT);
  EXPECT_EQ(tree.Get("x")->GetFloat(), 2.5f);
  // SetDouble narrows to float: 0.1 becomes the nearest float, printed to nine places as
  // 0.100000001.
  tree.SetDouble("tenth", 0.1);
  EXPECT_EQ(tree.Get("tenth")->type(), Val::FLOAT);
  EXPECT_EQ(tree.Get("tenth")->GetFloat(), 0.1f);
  char printed[32];
  std::snprintf(printed, sizeof(printed), "%.9f",
                tree.Get("tenth")->GetFloat());
  EXPECT_STREQ(printed, "0.100000001");
  // 1e300 lies beyond the float range and narrows to infinity.
  tree.SetDouble("huge", 1e300);
  EXPECT_EQ(tree.Get("huge")->GetFloat(),
            std::numeric_limits<float>::infinity());
  // A dotted name is stored and read back as one key.
  tree.SetFloat("a.b", 3.0f);
  EXPECT_EQ(tree.Get("a.b")->GetFloat(), 3.0f);
}

TEST(TreeMapToStringTest, SortedDefinitionsOnOneLine) {
  TreeMap tree;
  tree.SetFloat("b", 0.5f);
  tree.Set("a", Val::NewBool(true));
  // Floats are written with six decimals, so 0.5 reads "0.500000".
  EXPECT_EQ(tree.ToString(), "a true ; b 0.500000 ; ");

  tree.AddFeats("m");
  tree.SetPath("n.y", Val::NewString("x"));
  tree.SetPath("n.x.z", Val::NewInt(1));
  EXPECT_EQ(tree.ToString(),
            "a true ; b 0.500000 ; m () ; n.x.z 1 ; n.y \"x\" ; ");

  // The text reads back into an equal tree, empty maps aside.
  TreeMap reread;
  // "m ()" cannot be read back, so m is removed; its value is deleted by hand before its entry is
  // erased.
  delete tree.features().at("m");
  tree.features().erase("m");
  ASSERT_TRUE(LoadText(tree.ToString(), &reread));
  EXPECT_TRUE(reread.Equals(tree));
}

// p's maps merge (q joins s), r is replaced by 3 and new is added; leaf.y cannot enter the leaf 4,
// which logs once and stays 4.
TEST(TreeMapMergeTest, MergesNestedMapsAndReplacesLeaves) {
  TreeMap tree, other;
  ASSERT_TRUE(LoadText("p.s 1 ;\nr 9 ;\nleaf 4 ;\n", &tree));
  ASSERT_TRUE(LoadText("p.q 2 ;\nr 3 ;\nnew.x \"n\" ;\nleaf.y 5 ;\n", &other));
  ScopedLogCapture log;
  tree.Merge(other);
  EXPECT_EQ(tree.ToString(),
            "leaf 4 ; new.x \"n\" ; p.q 2 ; p.s 1 ; r 3 ; ");
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("Tried to access atomic value as a "
                                   "feature: \"leaf\"")));
  // Nothing is shared with the other tree.
  other.Clear();
  EXPECT_EQ(tree.GetPath("new.x")->GetString(), "n");
}

TEST(TreeMapCopyTest, CopyFromMakesAnIndependentTree) {
  TreeMap source;
  ASSERT_TRUE(LoadText("a.b 1 ;\nc \"x\" ;\n", &source));
  TreeMap copy;
  copy.CopyFrom(source);
  ASSERT_TRUE(copy.Equals(source));
  copy.GetPath("a")->GetFeats()->SetInt("b", 2);
  copy.SetString("c", "y");
  EXPECT_EQ(source.GetPath("a.b")->GetInt(), 1);
  EXPECT_EQ(source.Get("c")->GetString(), "x");

  ScopedLogCapture log;
  // A second CopyFrom into the now non-empty copy is refused with an error, and the copy keeps its
  // changed c.
  copy.CopyFrom(source);
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("Cannot use deepcopy to append")));
  EXPECT_EQ(copy.Get("c")->GetString(), "y");
}

TEST(TreeMapCopyTest, ViewSharesTheTableAndOwnsNothing) {
  TreeMap tree;
  tree.SetInt("a", 1);
  {
    // The view returns the same Val pointers; Clear and Merge on it are refused, and after it is
    // destroyed the tree still holds a.
    TreeMap view(tree);
    EXPECT_FALSE(view.owns());
    EXPECT_EQ(view.Get("a"), tree.Get("a"));
    ScopedLogCapture log;
    view.Clear();
    view.Merge(tree);
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(EndsWith("Attempted to clear an unowned feature"),
                            EndsWith("Cannot merge into unowned features")));
  }
  EXPECT_EQ(tree.Get("a")->GetInt(), 1);
}

TEST(TreeMapEqualsTest, ComparesStructureAndValues) {
  TreeMap a, b;
  // The same definitions loaded in a different order compare equal both ways.
  ASSERT_TRUE(LoadText("x 1 ;\nn.p 1 ;\nn.q \"s\" ;\n", &a));
  ASSERT_TRUE(LoadText("n.q \"s\" ;\nn.p 1 ;\nx 1 ;\n", &b));
  EXPECT_TRUE(a.Equals(b));
  EXPECT_TRUE(b.Equals(a));

  // Changing q to an int makes the trees differ; restoring it and adding a name makes them differ
  // again.
  b.GetPath("n")->GetFeats()->SetInt("q", 2);
  EXPECT_FALSE(a.Equals(b));
  b.GetPath("n")->GetFeats()->SetString("q", "s");
  b.SetInt("extra", 0);
  EXPECT_FALSE(a.Equals(b));

  // c holds n as a leaf and d holds it as a map, which makes them unequal in both directions.
  TreeMap c;
  ASSERT_TRUE(LoadText("x 1 ;\nn 1 ;\n", &c));
  ScopedLogCapture log;  // comparing a leaf with a map writes a marker
  TreeMap d;
  ASSERT_TRUE(LoadText("x 1 ;\nn.p 1 ;\n", &d));
  EXPECT_FALSE(c.Equals(d));
  EXPECT_FALSE(d.Equals(c));
}

TEST(TreeMapTest, SetReplacesAndClearEmpties) {
  TreeMap tree;
  tree.SetString("s", "a");
  tree.SetString("s", "b");
  tree.SetDouble("d", 0.25);
  EXPECT_EQ(tree.Get("s")->GetString(), "b");
  EXPECT_EQ(tree.Get("d")->type(), Val::FLOAT);
  // Clear leaves the tree usable with an empty table.
  tree.Clear();
  EXPECT_TRUE(tree.features().empty());
}

TEST(TreeMapTest, SetStringAtKeyStoresAnOwnedCopy) {
  TreeMap tree;
  char text[] = "sil";
  tree.SetString("name", "old");
  tree.SetStringAtKey("name", text);
  // Changing the source buffer after storing leaves the stored text alone, so a copy was kept.
  text[0] = 'x';
  ASSERT_EQ(tree.Get("name")->type(), Val::STRING);
  EXPECT_TRUE(tree.Get("name")->owns());
  EXPECT_EQ(tree.Get("name")->GetString(), "sil");
}

TEST(CheckRequiredParamsTest, ReportsEveryMissingName) {
  TreeMap tree;
  tree.SetInt("a", 1);
  ASSERT_TRUE(tree.SetPath("b.c", Val::NewInt(2)));
  // Names split on any blanks, tabs and leading or trailing ones included.
  EXPECT_TRUE(CheckRequiredParams(tree, " a\tb.c "));
  ScopedLogCapture log;
  // Each missing name is logged in order with a trailing newline, and b.d fails although b exists.
  EXPECT_FALSE(CheckRequiredParams(tree, "a x b.d"));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(EndsWith("Params does not contain 'x' definition\n"),
                          EndsWith("Params does not contain 'b.d' "
                                   "definition\n")));
}

TEST(ParseKeyValuePairsTest, StoresTextsUntrimmed) {
  TreeMap tree;
  // Pieces are "speed=fast", an empty one, "mode=soft", "flag" and " k = v=w"; the empty piece
  // stores nothing, giving four entries, and the value splits at the first '=' only.
  ParseKeyValuePairs("speed=fast;;mode=soft;flag; k = v=w", &tree);
  EXPECT_EQ(tree.features().size(), 4u);
  EXPECT_EQ(tree.Get("speed")->GetString(), "fast");
  EXPECT_EQ(tree.Get("mode")->GetString(), "soft");
  EXPECT_EQ(tree.Get("flag")->GetString(), "");
  EXPECT_EQ(tree.Get(" k ")->GetString(), " v=w");
}

TEST(TreeMapSetTest, SetStringListStoresACopyAndReplaces) {
  TreeMap tree;
  std::vector<std::string> ids = {"a", "b"};
  tree.SetString("homographs", "old");
  tree.SetStringList("homographs", ids);
  // Growing the caller's vector afterwards leaves the stored list at two names.
  ids.push_back("c");
  const Val* value = tree.Get("homographs");
  ASSERT_EQ(value->type(), Val::STRING_LIST);
  EXPECT_EQ(*value->GetStringList(), std::vector<std::string>({"a", "b"}));
  EXPECT_TRUE(value->owns());
}

TEST(TreeMapTableTest, KeepsFirstStoredOrderAndFindsAtEverySize) {
  // Small levels are searched in place, large ones through an index: the
  // same operations across the switch, erasing back under it too.
  TreeMap tree;
  TreeMap::FeatureMap& table = tree.features();
  std::vector<std::string> names;
  // 37 shares no factor with 200, so (i * 37) % 200 yields all 200 names n0..n199 in a scrambled
  // order, and the level grows well past the 16 names searched in place.
  for (int i = 0; i < 200; ++i) {
    names.push_back("n" + std::to_string((i * 37) % 200));
    tree.SetInt(names.back(), i);
    ASSERT_EQ(table.size(), names.size());
    for (int j = 0; j <= i; j += 7) {
      ASSERT_EQ(tree.Get(names[j])->GetInt(), j) << i;
    }
    ASSERT_EQ(table.count("missing"), 0u);
  }
  tree.SetInt(names[5], -5);  // replacing keeps the place
  size_t at = 0;
  // Iteration follows first-stored order, not name order.
  for (const auto& entry : table) {
    EXPECT_EQ(entry.first, names[at++]);
  }
  EXPECT_EQ(tree.Get(names[5])->GetInt(), -5);

  // Erasing every even position leaves names[1], names[3], ..., names[199], still in stored order.
  for (size_t i = 0; i < names.size(); i += 2) {
    auto it = table.find(names[i]);
    ASSERT_NE(it, table.end());
    delete it->second;
    table.erase(it);
  }
  EXPECT_EQ(table.erase("missing"), 0u);
  ASSERT_EQ(table.size(), 100u);
  at = 1;
  for (const auto& entry : table) {
    EXPECT_EQ(entry.first, names[at]);
    at += 2;
  }
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(table.count(names[i]), i % 2) << names[i];
  }
  // Erasing from the front until three remain (names[195], names[197], names[199]) brings the
  // level back under the index threshold.
  while (table.size() > 3) {
    delete table.begin()->second;
    table.erase(table.begin());
  }
  EXPECT_EQ(tree.Get(names[199])->GetInt(), 199);
  EXPECT_EQ(table.count(names[1]), 0u);
  tree.Clear();
  EXPECT_TRUE(table.empty());
  tree.SetInt(names[0], 1);
  EXPECT_EQ(tree.Get(names[0])->GetInt(), 1);
}

TEST(TreeMapTableTest, HashMapOperations) {
  TreeMap tree;
  TreeMap::FeatureMap& table = tree.features();
  // operator[] makes a null slot for an absent name; the caller fills it.
  Val*& slot = table["a"];
  EXPECT_EQ(slot, nullptr);
  slot = Val::NewInt(1);
  const auto made = table.emplace("b", Val::NewInt(2));
  EXPECT_TRUE(made.second);
  Val* extra = Val::NewInt(3);
  // emplace on a present name returns the existing entry and false; the refused value stays with
  // the caller, hence the delete.
  const auto kept = table.emplace("b", extra);
  EXPECT_FALSE(kept.second);
  EXPECT_EQ(kept.first, made.first);
  delete extra;
  EXPECT_EQ(table.at("b")->GetInt(), 2);
  EXPECT_THROW(table.at("c"), std::out_of_range);
  // Names may hold anything, a NUL too.
  const std::string odd("x\0y", 3);
  tree.SetInt(odd, 4);
  EXPECT_EQ(table.count("x"), 0u);
  EXPECT_EQ(tree.Get(odd)->GetInt(), 4);
  tree.SetInt("", 5);
  EXPECT_EQ(tree.Get("")->GetInt(), 5);
}

// With up to 21 names per tree, the longer sizes cross the index threshold; one name longer and
// one shorter by a byte must also be absent.
TEST(TreeMapTableTest, NamesDifferingInOneByteAreApart) {
  // Every length up to 20, each name differing from a stored one in a
  // single byte, at every place.
  for (size_t size = 1; size <= 20; ++size) {
    TreeMap tree;
    const std::string base(size, 'a');
    tree.SetInt(base, -1);
    for (size_t at = 0; at < size; ++at) {
      std::string name = base;
      name[at] = 'b';
      EXPECT_EQ(tree.features().count(name), 0u) << size << " " << at;
      tree.SetInt(name, static_cast<int32_t>(at));
    }
    EXPECT_EQ(tree.Get(base)->GetInt(), -1);
    for (size_t at = 0; at < size; ++at) {
      std::string name = base;
      name[at] = 'b';
      EXPECT_EQ(tree.Get(name)->GetInt(), static_cast<int>(at));
    }
    EXPECT_EQ(tree.features().count(base + "a"), 0u);
    EXPECT_EQ(tree.features().count(base.substr(1)), 0u);
  }
}

// Adding 100 names grows the level past its index, yet the Val and the string inside it keep their
// addresses, since each value is allocated on its own.
TEST(TreeMapTableTest, ValuesStayPutAsTheLevelGrows) {
  TreeMap tree;
  tree.SetString("name", "abc");
  const Val* name = tree.Get("name");
  const std::string* text = &name->GetString();
  for (int i = 0; i < 100; ++i) tree.SetInt("k" + std::to_string(i), i);
  EXPECT_EQ(tree.Get("name"), name);
  EXPECT_EQ(&tree.Get("name")->GetString(), text);
  EXPECT_EQ(*text, "abc");
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
