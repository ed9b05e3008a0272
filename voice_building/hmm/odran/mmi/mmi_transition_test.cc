/*
 * Tests Transition reading, log conversion, writing and row edits, plus Matrix::Resize, checking
 * both the results and the exact error log texts. TransitionSource gives Read a reader already on
 * its first token. Make builds a matrix straight from given rows, and Row copies one row out for
 * the matchers. Reads go through a ModelSet, so they land in its transition registry.
 */
#include "voice_building/hmm/odran/mmi/mmi_transition.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "voice_building/hmm/odran/mmi/mmi_model.h"
#include "voice_building/hmm/odran/mmi/testing/text_model_io.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace odran {
namespace mmi {
namespace {

using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

// file is declared before reader, so it is built first and the reader gets a live file. The
// constructor moves to the first token, which Read and ReadData expect to be current.
struct TransitionSource {
  explicit TransitionSource(const std::string& text) : file(text), reader(&file) {
    reader.ReadNextToken();
  }
  MemoryFileResource file;
  TextReader reader;
};

// A transition with the given rows (log or linear as given).
Transition* Make(const std::vector<std::vector<double>>& rows) {
  // The caller owns the result, either through unique_ptr or by adding it to a registry.
  Transition* t = new Transition;
  t->num_states = rows.size();
  t->values.Resize(rows.size(), rows.size());
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows.size(); ++c) t->values(r, c) = rows[r][c];
  }
  return t;
}

std::vector<double> Row(const Transition& t, int r) {
  std::vector<double> row;
  for (uint32_t c = 0; c < t.values.cols(); ++c) row.push_back(t.values(r, c));
  return row;
}

TEST(TransitionTest, ReadConvertAndWrite) {
  ModelSet set;
  TransitionSource source("<TRANSP> 3\n0 1 0\n0 0.6 0.4\n0 0 0\n<EOF>");
  Transition* t = Transition::Read(&set.transitions, &source.reader);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->use_count, 1);
  ASSERT_TRUE(set.transitions.ConvertToLog());
  // Linear 0 1 0 becomes kLZero 0 kLZero, and the last row is forced to kLZero whatever it held.
  EXPECT_THAT(Row(*t, 0), ElementsAre(kLZero, 0, kLZero));
  EXPECT_THAT(Row(*t, 1), ElementsAre(kLZero, DoubleNear(std::log(0.6), 1e-6),
                                      DoubleNear(std::log(0.4), 1e-6)));
  EXPECT_THAT(Row(*t, 2), ElementsAre(kLZero, kLZero, kLZero));
  // Converts once.
  ASSERT_TRUE(set.transitions.ConvertToLog());
  // A real second conversion would fail here, since row 0 would sum to about -2e10.
  EXPECT_THAT(Row(*t, 0), ElementsAre(kLZero, 0, kLZero));

  RecordingWriter writer;
  // Write goes back through ToLinear and passes values through float, hence 0.600000024.
  ASSERT_TRUE(t->Write(&writer));
  EXPECT_EQ(writer.Text(),
            "<TRANSP> short 3\nfloat 0 float 1 float 0\n"
            "float 0 float 0.600000024 float 0.400000006\n"
            "float 0 float 0 float 0\n");
  // With a name set, Write emits only the reference.
  t->name = "t1";
  RecordingWriter reference;
  ASSERT_TRUE(t->Write(&reference));
  EXPECT_EQ(reference.Text(), "~t \"t1\"\n");
}

TEST(TransitionTest, RowSums) {
  // 0.995 lies inside 0.99 to 1.01, while 0.98 and 1.02 do not; the regex accepts a sum on either
  // side of the range.
  const struct {
    double a, b;
    bool ok;
  } cases[] = {{0.5, 0.495, true}, {0.5, 0.48, false}, {0.5, 0.52, false}};
  for (const auto& c : cases) {
    std::unique_ptr<Transition> t(Make({{c.a, c.b}, {0, 0}}));
    ScopedLogCapture log;
    EXPECT_EQ(t->ConvertToLog(), c.ok);
    if (!c.ok) {
      EXPECT_THAT(log.Texts(kLogLevelError),
                  ElementsAre(MatchesRegex(
                      "\\[mmi_transition.cc:[0-9]+\\] transition matrix: "
                      "invalid sum 0.9[0-9]+|.*invalid sum 1.0[0-9]+")));
    }
  }
  // The registry names the matrix that fails.
  TransitionRegistry registry;
  // good converts before bad fails (0.2 + 0.2 = 0.4), so both error lines appear in that order and
  // good stays converted.
  Transition* good = Make({{0, 1}, {0, 0}});
  Transition* bad = Make({{0.2, 0.2}, {0, 0}});
  bad->name = "bad";
  registry.Add(good, false);
  registry.Add(bad, true);
  ScopedLogCapture log;
  EXPECT_FALSE(registry.ConvertToLog());
  EXPECT_FALSE(registry.in_log_domain);
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("invalid sum 0.4"),
                          HasSubstr("\"bad\": Invalid transition matrix")));
  EXPECT_EQ(good->values(0, 1), 0);  // converted before the failure
}

// An all-kLZero matrix has a zero first row, so ToLinear refuses it and WriteData adds its own
// message.
TEST(TransitionTest, ZeroRowCannotBeWritten) {
  std::unique_ptr<Transition> t(
      Make({{kLZero, kLZero}, {kLZero, kLZero}}));
  RecordingWriter writer;
  ScopedLogCapture log;
  EXPECT_FALSE(t->Write(&writer));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("mmi transition matrix: Row 0: Zero row "
                                    "found! Original (logprob) transition "
                                    "matrix:\n-10000000000.0000 "),
                          HasSubstr("Transition matrix normalization failed")));
}

// N = 0 reads no values. The empty matrix is refused only at conversion, and the registry's
// message has no name because inline reads are unnamed.
TEST(TransitionTest, EmptyMatrix) {
  ModelSet set;
  TransitionSource source("<TRANSP> 0 <EOF>");
  Transition* t = Transition::Read(&set.transitions, &source.reader);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->values.rows(), 0u);
  ScopedLogCapture log;
  EXPECT_FALSE(set.transitions.ConvertToLog());
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("invalid sum 0.000000"),
                          HasSubstr("Invalid transition matrix")));
}

// Each case stops at a different check in Read or ReadData, and none may leave anything
// registered.
TEST(TransitionTest, ReadFailures) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"<MEAN>", "mmi: Missing transition matrix data"},
      {"~t", "mmi: line 1 Transition macro name is missing"},
      {"~t \"x\" <EOF>", "mmi: line 1 Unknown transition macro name \"x\""},
      {"<TRANSP> a", "mmi: line 1 number of states missing"},
      {"<TRANSP> 2 1 0 0", "mmi: line 1 Missing transition matrix value"},
      {"<TRANSP> 1 1", "mmi: line 1 trans: Failed to read next token"},
      {"<TRANSP> 1025", "mmi: line 1 1025 states are more than 1024"},
      {"<TRANSP> 65535", "mmi: line 1 65535 states are more than 1024"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ModelSet set;
    TransitionSource source(c.text);
    ScopedLogCapture log;
    EXPECT_EQ(Transition::Read(&set.transitions, &source.reader), nullptr);
    EXPECT_THAT(log.Texts(kLogLevelError), ElementsAre(HasSubstr(c.error)));
    EXPECT_EQ(set.transitions.size(), 0u);
  }
  // With an empty source, ReadMacro's own first token read fails.
  ModelSet set;
  TransitionSource source("");
  ScopedLogCapture log;
  EXPECT_FALSE(Transition::ReadMacro(&set.transitions, "t", &source.reader));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("mmi: line 1 Failed to read token")));
}

TEST(TransitionTest, MacroDefinitionAndReference) {
  ModelSet set;
  TransitionSource source("~t \"t\" <TRANSP> 1 0 ~t \"t\" <EOF>");
  std::string name;
  // The caller reads the name, as the fuzz loop does, before calling ReadMacro.
  ASSERT_TRUE(source.reader.ReadString(&name, kDelimiters));
  ASSERT_TRUE(Transition::ReadMacro(&set.transitions, name, &source.reader));
  Transition* shared = set.transitions.Find("t");
  ASSERT_NE(shared, nullptr);
  // The reference resolves to the same shared object, and the reader moves on past the name.
  EXPECT_EQ(Transition::Read(&set.transitions, &source.reader), shared);
  EXPECT_TRUE(source.reader.CurrentToken().Is(122));
}

TEST(TransitionTest, RowEdits) {
  std::unique_ptr<Transition> loops(
      Make({{std::log(0.5), std::log(0.5)}, {kLZero, kLZero}}));
  // The 0.5 self-loop is dropped, so state 0's other exit becomes log 1 = 0.
  loops->RemoveSelfLoops();
  EXPECT_THAT(Row(*loops, 0), ElementsAre(kLZero, 0));
  EXPECT_THAT(Row(*loops, 1), ElementsAre(kLZero, kLZero));

  std::unique_ptr<Transition> t(Make({{std::log(0.2), std::log(0.3),
                                       std::log(0.5)},
                                      {kLZero, std::log(0.2), std::log(0.8)},
                                      {0, 0, 0}}));
  // The others sum to 0.8 and the scale is 0.8 / 0.4 = 2, so 0.3 and 0.5 become 0.15 and 0.25.
  ASSERT_TRUE(t->SetProbability(0, 0, 0.6));
  EXPECT_THAT(Row(*t, 0), ElementsAre(DoubleNear(std::log(0.6), 1e-12),
                                      DoubleNear(std::log(0.15), 1e-12),
                                      DoubleNear(std::log(0.25), 1e-12)));
  // Entry 0 is already zero, so only 0.8 is rescaled: the scale is 0.8 / 0.5 = 1.6, giving 0.5.
  ASSERT_TRUE(t->SetProbability(1, 1, 0.5));
  EXPECT_THAT(Row(*t, 1), ElementsAre(kLZero, DoubleNear(std::log(0.5), 1e-12),
                                      DoubleNear(std::log(0.5), 1e-12)));
  // p = 1 sets every other entry to kLZero.
  ASSERT_TRUE(t->SetProbability(1, 2, 1));
  EXPECT_THAT(Row(*t, 1), ElementsAre(kLZero, kLZero, 0));

  ScopedLogCapture log;
  // For (3, 0), `to` is in range, so the message reports `from`. -1 is refused after the unsigned
  // cast.
  EXPECT_FALSE(t->SetProbability(0, 3, 0.5));
  EXPECT_FALSE(t->SetProbability(0, -1, 0.5));
  EXPECT_FALSE(t->SetProbability(3, 0, 0.5));
  EXPECT_FALSE(t->SetProbability(0, 0, 1.5));
  EXPECT_FALSE(t->SetProbability(0, 0, -0.1));
  // After the p = 1 call, row 1 has only entry 2 live.
  EXPECT_FALSE(t->SetProbability(1, 2, 0.5));  // nothing else to rescale
  EXPECT_THAT(
      log.Texts(kLogLevelError),
      ElementsAre(HasSubstr("transition: Invalid state 3 (number of states: 3)"),
                  HasSubstr("transition: Invalid state -1 (number of states: "
                            "3)"),
                  HasSubstr("transition: Invalid state 3 (number of states: 3)"),
                  HasSubstr("Invalid probability"),
                  HasSubstr("Invalid probability"),
                  HasSubstr("Row 1 has nothing to rescale")));
}

TEST(TransitionTest, ToStringAndClone) {
  // ToString prints raw values, here linear ones.
  std::unique_ptr<Transition> t(Make({{0.5, 0.25}, {1, 0}}));
  EXPECT_EQ(t->ToString(), "0.5000 0.2500 \n1.0000 0.0000 \n");
  ModelSet target;
  // The source is unnamed, so this is always a fresh copy in target.
  Transition* copy = t->CloneInto(&target);
  EXPECT_EQ(copy->ToString(), t->ToString());
  t->name = "n";
  Transition* named = t->CloneInto(&target);
  // The named clone is found again by name, so target holds two: the unnamed copy and n.
  EXPECT_EQ(t->CloneInto(&target), named);
  EXPECT_EQ(target.transitions.size(), 2u);
}

TEST(MatrixTest, ResizeKeepsTheOverlap) {
  Matrix m;
  m.Resize(2, 2);
  m(0, 0) = 1;
  m(1, 1) = 4;
  // Only (0,0) of the 2x2 survives; (1,1) is dropped and the new cells are 0.
  m.Resize(3, 1);
  EXPECT_EQ(m(0, 0), 1);
  EXPECT_EQ(m(1, 0), 0);
  EXPECT_EQ(m(2, 0), 0);
}

}  // namespace
}  // namespace mmi
}  // namespace odran
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
