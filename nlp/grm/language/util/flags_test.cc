/*
 * Checks that the grammar library's three flags hold their defaults and that the usage listing
 * shows them, with their help text, under flags.cc.
 */
#include "nlp/grm/language/util/flags.h"

#include <string>

#include "gmock/gmock.h"
#include "gtest/gtest.h"

namespace {

TEST(GrammarFlagsTest, RegisteredWithTheirDefaultsUnderThisFile) {
  EXPECT_FALSE(FLAGS_save_symbols);
  EXPECT_EQ("", FLAGS_indir);
  EXPECT_EQ("", FLAGS_outdir);
  // The usage text goes to standard output, so it is captured and matched against the expected
  // block.
  testing::internal::CaptureStdout();
  ShowFlagUsage(true);
  EXPECT_THAT(testing::internal::GetCapturedStdout(),
              testing::HasSubstr(
                  "nlp/grm/language/util/flags.cc\n"
                  "  --indir: type = string, default = \"\"\n"
                  "  The directory with the source files.\n"
                  "  --outdir: type = string, default = \"\"\n"
                  "  The directory in which we'll write the output.\n"
                  "  --save_symbols: type = bool, default = false\n"
                  "  Keep symbol tables associated with generated fsts.\n"));
}

}  // namespace
