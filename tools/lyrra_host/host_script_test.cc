/*
 * Checks how ParseScript maps lines to steps and line numbers, and that it refuses malformed
 * directives.
 */
#include "tools/lyrra_host/host_script.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace lyrra_host {
namespace {

TEST(ParseScriptTest, MessagesDirectivesAndComments) {
  std::vector<ScriptStep> steps;
  std::string error;
  ASSERT_TRUE(ParseScript(
      "# a comment\n#\nstatus\n\nspeak:1:1:1:2:a\\:b:a\\:b\n#wait end:2 500\n"
      "#wait idle\n#sleep 20\n#drain\n#drain 300\n\\#hash\n#quit\nlast",
      &steps, &error))
      << error;
  struct Expected {
    ScriptStep::Kind kind;
    std::string text;
    int64_t ms;
    int line;
  };
  // The escaped "\\#hash" stays a message with its backslash, and #sleep leaves `text` empty.
  const Expected kExpected[] = {
      {ScriptStep::kMessage, "status", -1, 3},
      {ScriptStep::kMessage, "", -1, 4},
      {ScriptStep::kMessage, "speak:1:1:1:2:a\\:b:a\\:b", -1, 5},
      {ScriptStep::kWait, "end:2", 500, 6},
      {ScriptStep::kWait, "idle", -1, 7},
      {ScriptStep::kSleep, "", 20, 8},
      {ScriptStep::kDrain, "", -1, 9},
      {ScriptStep::kDrain, "", 300, 10},
      {ScriptStep::kMessage, "\\#hash", -1, 11},
      {ScriptStep::kQuit, "", -1, 12},
      {ScriptStep::kMessage, "last", -1, 13},
  };
  ASSERT_EQ(steps.size(), std::size(kExpected));
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].kind, kExpected[i].kind) << i;
    EXPECT_EQ(steps[i].text, kExpected[i].text) << i;
    EXPECT_EQ(steps[i].ms, kExpected[i].ms) << i;
    EXPECT_EQ(steps[i].line, kExpected[i].line) << i;
  }
}

TEST(ParseScriptTest, RefusesBadDirectives) {
  // One fault per script: a misspelled name, a missing prefix, a timeout that is not a number, a
  // missing ms, a sign, an extra word, a #drain word, a #quit argument, and a bad directive after
  // a good message.
  for (const std::string script :
       {"#wiat idle", "#wait", "#wait idle soon", "#sleep", "#sleep -5",
        "#sleep 10 20", "#drain x", "#quit now", "ok\n#bogus"}) {
    std::vector<ScriptStep> steps;
    std::string error;
    EXPECT_FALSE(ParseScript(script, &steps, &error)) << script;
    EXPECT_NE(error.find("bad directive"), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace lyrra_host
