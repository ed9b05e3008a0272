/*
 * Tests the replacement logging macros with the transducer library's header included after them.
 * It covers the line format, the fatal exit status, VLOG gating, checks that hold evaluating
 * nothing they stream, single evaluation of operands, if-else nesting, failure text, sign-mixed
 * comparison by value, and down_cast.
 */
#include "base/logging.h"

// Included after ours on purpose: the checks must keep our text.
#include <fst/fst.h>

#include <cstdint>
#include <limits>
#include <string>

#include "base/casts.h"
#include "gtest/gtest.h"

namespace {

using ::testing::ExitedWithCode;

// Takes a captureless lambda as a plain function pointer, so the statements cannot capture locals;
// the counter below is static for that reason.
std::string CaptureLog(void (*statement)()) {
  testing::internal::CaptureStderr();
  statement();
  return testing::internal::GetCapturedStderr();
}

TEST(LoggingTest, NonFatalLinesHaveSeverityAndPieces) {
  EXPECT_EQ("ERROR: Read: Read failed: a.fst\n", CaptureLog([] {
              LOG(ERROR) << "Read: Read failed: " << std::string("a.fst");
            }));
  // A statement with no pieces still prints the severity, ": " and the newline.
  EXPECT_EQ("WARNING: \n", CaptureLog([] { LOG(WARNING); }));
  EXPECT_EQ("INFO: -9223372036854775807 18446744073709551615\n",
            CaptureLog([] {
              // Extreme 64-bit values print in full, and the unsigned one prints without a sign.
              LOG(INFO) << int64_t{-9223372036854775807} << " "
                        << uint64_t{18446744073709551615u};
            }));
}

TEST(LoggingDeathTest, FatalPrintsWholeLineAndExitsOne) {
  EXPECT_EXIT(LOG(FATAL) << "boom " << 7, ExitedWithCode(1), "^FATAL: boom 7\n$");
}

TEST(LoggingTest, VlogIsGatedByVerbosityAndSkipsItsPieces) {
  ASSERT_EQ(0, FLAGS_v);
  static int evaluated;
  evaluated = 0;
  auto piece = [] { return ++evaluated; };
  EXPECT_EQ("", CaptureLog([] {
              VLOG(1) << "hidden";
            }));
  testing::internal::CaptureStderr();
  // piece() would bump the counter if it were evaluated; the count of 0 below shows that the
  // ternary skips the whole stream.
  VLOG(1) << piece();
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  EXPECT_EQ(0, evaluated);

  FLAGS_v = 1;
  EXPECT_EQ("INFO: shown\n", CaptureLog([] { VLOG(1) << "shown"; }));
  EXPECT_EQ("", CaptureLog([] { VLOG(2) << "hidden"; }));
  FLAGS_v = 0;
}

TEST(LoggingTest, ChecksThatHoldPrintAndEvaluateNothing) {
  int pieces = 0;
  int operands = 0;
  testing::internal::CaptureStderr();
  CHECK(1 + 1 == 2) << ++pieces;
  // CHECK_EQ and CHECK_NE each increment operands once, so evaluating an operand twice would leave
  // more than 2.
  CHECK_EQ(++operands, 1) << ++pieces;
  CHECK_NE(++operands, 1) << ++pieces;
  CHECK_LT(1, 2) << ++pieces;
  CHECK_LE(2, 2) << ++pieces;
  CHECK_GT(3, 2) << ++pieces;
  CHECK_GE(3, 3) << ++pieces;
  EXPECT_EQ("", testing::internal::GetCapturedStderr());
  EXPECT_EQ(0, pieces);
  EXPECT_EQ(2, operands);  // each operand evaluated exactly once
}

TEST(LoggingTest, ChecksNestInIfElseWithoutStealingTheElse) {
  bool reached_else = false;
  // The check as the unbraced then-branch must leave the else to its own if; the for-loop form has
  // no else of its own to capture it.
  if (false)
    CHECK_EQ(1, 2);
  else
    reached_else = true;
  EXPECT_TRUE(reached_else);
  // Without an else, nothing to warn about either.
  if (reached_else) CHECK_EQ(1, 1);
  if (reached_else) VLOG(1) << "x";
}

struct LogPacker {
  int width_max_ = 64;
  void Pack(int w) { CHECK_LE(w, width_max_); }
};

TEST(LoggingDeathTest, FailedChecksPrintExpressionAndValues) {
  EXPECT_EXIT(LogPacker().Pack(65), ExitedWithCode(1),
              "^FATAL: Check failed: w<=width_max_ 65<=64\n$");
  int values_pending = 3;
  EXPECT_EXIT(CHECK_EQ(values_pending, 0), ExitedWithCode(1),
              "^FATAL: Check failed: values_pending==0 3==0\n$");
  int size = 4, escaped_size = 3;
  // The operand text prints as written, so escaped_size + 3 keeps its blanks while the values
  // print as 4>=6.
  EXPECT_EXIT(CHECK_GE(size, escaped_size + 3)
                  << "Buffer should have one space at the beginning for a ",
              ExitedWithCode(1),
              "^FATAL: Check failed: size>=escaped_size \\+ 3 4>=6Buffer "
              "should have one space at the beginning for a \n$");
  std::string output = "x";
  EXPECT_EXIT(CHECK(output.empty()), ExitedWithCode(1),
              "^FATAL: Check failed: output.empty\\(\\)\n$");
  EXPECT_EXIT(CHECK(false) << "file_name: " << "f", ExitedWithCode(1),
              "^FATAL: Check failed: falsefile_name: f\n$");
  uint64_t big = 18446744073709551615u;
  // The unsigned maximum prints in full; the pattern is anchored only at its end.
  EXPECT_EXIT(CHECK_LT(big, 1u), ExitedWithCode(1),
              "big<1u 18446744073709551615<1\n$");
}

TEST(LoggingDeathTest, MixedSignComparisonsCompareValues) {
  const size_t size = 3;
  CHECK_GT(size, 0);
  CHECK_GT(size, -1);  // the built-in > would say 3u > 0xff..ff is false
  CHECK_LT(-1, size);
  CHECK_NE(-1, std::numeric_limits<size_t>::max());
  // The failure line shows the signed -1, not its unsigned conversion.
  EXPECT_EXIT(CHECK_LE(size, -1), ExitedWithCode(1),
              "Check failed: size<=-1 3<=-1\n");
}

struct Base {
  virtual ~Base() = default;
};
struct Derived : Base {};

TEST(CastsTest, DownCast) {
  Derived d;
  Base* b = &d;
  EXPECT_EQ(&d, down_cast<Derived*>(b));
  EXPECT_EQ(nullptr, down_cast<Derived*>(static_cast<Base*>(nullptr)));
  Base plain;
  // plain is a Base and not a Derived, so the assert fires and its message holds the asserted
  // expression.
  EXPECT_DEATH(down_cast<Derived*>(&plain), "dynamic_cast<To>\\(f\\) != NULL");
}

}  // namespace
