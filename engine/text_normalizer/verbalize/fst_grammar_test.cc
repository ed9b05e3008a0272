/*
 * Tests FstGrammar against an in-memory archive of two byte rules: loading, rule lookup,
 * rewriting, the accepted modes and an unreadable archive. Error lines are checked through the log
 * capture, and Rewrite's miss message through stderr.
 */
#include "engine/text_normalizer/verbalize/fst_grammar.h"

#include <cstdio>
#include <fstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/common/compat/grammar/testing/grammar_builder.h"
#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"

namespace speech {
namespace lyrra {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using compat::testing::ByteRuleFst;
using compat::testing::Entry;
using compat::testing::WriteArchive;

std::string Archive() {
  // The second reading of "21" carries an extra 2, and the rewrite test expects the first reading,
  // so the tests check that the cheaper path wins.
  return WriteArchive(
      {Entry("CARDINAL_NUMBER_NAME",
             ByteRuleFst({{"21", "twenty one"}, {"21", "one and twenty", 2}})),
       Entry("ORDINAL_NUMBER_NAME", ByteRuleFst({{"1", "first"}}))});
}

TEST(FstGrammarTest, LoadsAndRewritesInByteMode) {
  MemoryFileResource resource(Archive());
  FstGrammar grammar;
  ScopedLogCapture log;
  ASSERT_TRUE(grammar.Load(&resource, "byte", "byte"));
  EXPECT_TRUE(grammar.HasRule("CARDINAL_NUMBER_NAME"));
  EXPECT_TRUE(grammar.HasRule("ORDINAL_NUMBER_NAME"));
  EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());
  std::string words;
  EXPECT_TRUE(grammar.Rewrite("CARDINAL_NUMBER_NAME", "21", &words));
  EXPECT_EQ("twenty one", words);
  // A sentinel that shows failed rewrites leave the output untouched.
  words = "kept";
  ::testing::internal::CaptureStderr();
  // The rule exists but has no path for "21", so this is a rejection and not a missing rule.
  EXPECT_FALSE(grammar.Rewrite("ORDINAL_NUMBER_NAME", "21", &words));
  EXPECT_FALSE(grammar.Rewrite("DATE", "21", &words));
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              HasSubstr("ERROR: Rule DATE not found.\n"));
  EXPECT_EQ("kept", words);
}

TEST(FstGrammarTest, MissingRulesAreReported) {
  MemoryFileResource resource(Archive());
  FstGrammar grammar;
  ASSERT_TRUE(grammar.Load(&resource, "byte", "byte"));
  // The empty name is checked too, and a fresh capture for each name expects exactly one error
  // line per call.
  for (const char* name : {"", "MONEY"}) {
    ScopedLogCapture log;
    EXPECT_FALSE(grammar.HasRule(name));
    EXPECT_THAT(log.Texts(kLogLevelError),
                ElementsAre(HasSubstr("Transducer \"" + std::string(name) +
                                      "\" is missing from the archive")));
  }
}

TEST(FstGrammarTest, ModesAreByteUtf8OrSymbolTables) {
  const std::string path = ::testing::TempDir() + "/gram_symbols.txt";
  // A minimal symbol table in the library's text form, so the path mode has a table to read.
  std::ofstream(path) << "<eps>\t0\na\t1\n";
  // Each case has at most one bad mode; an unknown name such as "words" is read as a table path
  // and fails like the missing file.
  const struct {
    const char* input;
    std::string output;
    bool ok;
  } cases[] = {
      {"utf8", "utf8", true},
      {"byte", path, true},
      {"utf8", "/nonexistent/symbols.txt", false},
      {"words", "byte", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.input) + " " + c.output);
    MemoryFileResource resource(Archive());
    FstGrammar grammar;
    ScopedLogCapture log;
    EXPECT_EQ(c.ok, grammar.Load(&resource, c.input, c.output));
    if (!c.ok) {
      // There is one error line either way, because Load stops at the first bad mode.
      EXPECT_THAT(log.Texts(kLogLevelError),
                  ElementsAre(HasSubstr("] Invalid mode or symbol table "
                                        "path.")));
    }
  }
  std::remove(path.c_str());
}

TEST(FstGrammarTest, UnreadableArchiveFailsTheLoad) {
  MemoryFileResource resource("not an archive");
  FstGrammar grammar;
  ScopedLogCapture log;
  EXPECT_FALSE(grammar.Load(&resource, "byte", "byte"));
  EXPECT_THAT(log.Texts(kLogLevelError),
              Contains(HasSubstr("Failed to load FST archive")));
  // The failed load leaves an empty manager, so lookups report missing rules.
  EXPECT_FALSE(grammar.HasRule("CARDINAL_NUMBER_NAME"));
}

}  // namespace
}  // namespace lyrra
}  // namespace speech
