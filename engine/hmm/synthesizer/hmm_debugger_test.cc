/*
 * Tests the HMM diagnostics writers against a loaded test voice: tree-path collection, the
 * float-row and duration-trace formats, and what SaveHmmDiagnostics writes. The DiagnosticsTest
 * fixture makes a fresh directory for each test and sets it as the diagnostics directory, so every
 * file name from the options resolves inside it. Build must run before any save: it adds the
 * phones to the utterance, sets up models from the voice's trees and collects their tree paths.
 * The save tests then vary the options, verbose and the configured directory to choose between the
 * record, the trace and the report.
 */
#include "engine/hmm/synthesizer/hmm_debugger.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/logger.h"
#include "engine/common/core/testing/file_contents.h"
#include "engine/common/core/testing/log_capture.h"
#include "engine/hmm/synthesizer/diagnostics_files.h"
#include "engine/hmm/synthesizer/models_from_trees.h"
#include "engine/hmm/synthesizer/testing/test_voices.h"
#include "engine/hmm/synthesizer/tree_paths.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tools/hmm_test_voice/flexible_voice.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Pair;
using testing_voices::AddSegments;

// A standard voice built from FlexibleVoice with default options; the path test shows its trees
// ask the phone questions in a fixed chain.
std::unique_ptr<StandardHmmVoice> LoadFlexible() {
  return testing_voices::LoadStandardVoice(
      hmm_test_voice::FlexibleVoice(hmm_test_voice::VoiceOptions()));
}

// A fresh diagnostics directory for each test, unset afterwards.
class DiagnosticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep concurrent runs and separate tests from sharing a
    // directory.
    dir_ = ::testing::TempDir() + "hmm_diag_" + std::to_string(getpid()) +
           "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // Removes an empty leftover directory; one that still holds files stays, and the EEXIST case
    // below accepts it.
    std::remove(dir_.c_str());
    ASSERT_EQ(mkdir(dir_.c_str(), 0700) == 0 || errno == EEXIST, true);
    // From here on, OpenDiagnosticsFile and the option names resolve inside this directory.
    SetDiagnosticsDirectory(dir_);
    voice_ = LoadFlexible();
    ASSERT_NE(voice_, nullptr);
  }
  // An empty directory counts as none configured, so later tests start without one.
  void TearDown() override { SetDiagnosticsDirectory(""); }

  // Arguments after the models are, in order, no transforms, no custom models, copycat false and
  // mixed excitation true; the paths are collected from the same utterance so they line up with
  // the models.
  void Build(const std::vector<std::string>& phones) {
    AddSegments(phones, &utterance_);
    ASSERT_TRUE(SetupModelsFromTrees(*voice_, &params_, utterance_, &models_,
                                     nullptr, nullptr, false, true));
    paths_ = CollectTreePaths(*voice_, utterance_);
  }

  std::string dir_;
  std::unique_ptr<StandardHmmVoice> voice_;
  LinguisticUtterance utterance_;
  SynthesisControlParams params_;
  ModelList models_;
  std::unique_ptr<TreePathMap> paths_;
  TreeMap options_;
};

// An empty utterance still yields both streams, each with no records.
TEST_F(DiagnosticsTest, TreePathsOfEverySegmentAndState) {
  LinguisticUtterance empty;
  std::unique_ptr<TreePathMap> none = CollectTreePaths(*voice_, empty);
  EXPECT_THAT(*none, ElementsAre(Pair("f0", IsEmpty()), Pair("mcp", IsEmpty())));

  Build({"sil", "i", "sil"});
  for (const char* stream : {"f0", "mcp"}) {
    const std::vector<TreePathRecord>& records = paths_->at(stream);
    // One record per segment: three phones give three.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].label(), "x^sil-i+sil=x");
    EXPECT_EQ(records[1].states(), 5);
    ASSERT_EQ(records[1].paths().size(), 5u);
    // The chain trees ask the phones in order until one matches.
    for (const TreePathRecord::Path& path : records[1].paths()) {
      EXPECT_THAT(path, ElementsAre(Pair("C-sil", false), Pair("C-a", false),
                                    Pair("C-i", true)));
    }
    // The first segment is sil, so its fifth state's path stops at the first question, answered
    // true.
    EXPECT_THAT(records[0].paths()[4], ElementsAre(Pair("C-sil", true)));
  }
}

// Each value is printed in %e form followed by a space; an empty row and an index past the end
// both give "".
TEST(FormatFloatRowTest, Rows) {
  const std::vector<std::vector<float>> rows = {{1.0f, 0.5f}, {}};
  EXPECT_EQ(FormatFloatRow(rows, 0), "1.000000e+00 5.000000e-01 ");
  EXPECT_EQ(FormatFloatRow(rows, 1), "");
  EXPECT_EQ(FormatFloatRow(rows, 2), "");
}

// Worked trace: duration 3, voiced, gives " %3d %d" = "   3 1"; the fifth state is unvoiced, so it
// ends in "   1 0".
TEST_F(DiagnosticsTest, TraceLine) {
  ModelList models;
  auto model = std::make_unique<Model>(5, nullptr, nullptr);
  model->set_name("a-b+c");
  const uint32_t durations[] = {3, 4, 2, 5, 1};
  for (uint32_t s = 0; s < 5; ++s) {
    model->state(s).duration = durations[s];
    model->state(s).voiced = s < 4;
  }
  models.models().push_back(std::move(model));
  TreePathMap paths;
  std::unique_ptr<FileResource> file = OpenDiagnosticsFile(dir_ + "/t.txt");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(HmmDebugger(models, params_, 5, paths).TraceDurations(file.get()));
  // Closing the file first makes its contents readable below.
  file.reset();
  EXPECT_EQ(FileContents(dir_ + "/t.txt"), "a-b+c 5   3 1   4 1   2 1   5 1   1 0\n");
}

// With no options set, the record goes onto the utterance: four phones give four models, each of
// five states, with num_frames equal to the model's state duration.
TEST_F(DiagnosticsTest, RecordWithoutTraceFile) {
  Build({"sil", "a", "i", "sil"});
  ASSERT_TRUE(SaveHmmDiagnostics(*voice_, options_, params_, models_, *paths_,
                                 &utterance_));
  ASSERT_TRUE(utterance_.features().Contains("hmm_state_durs"));
  HmmDiagsProto record;
  ASSERT_TRUE(record.ParseFromString(
      utterance_.features().Get("hmm_state_durs")->GetString()));
  ASSERT_EQ(record.model_size(), 4);
  for (int m = 0; m < 4; ++m) {
    EXPECT_EQ(record.model(m).name(), models_.models()[m]->name());
    ASSERT_EQ(record.model(m).state_size(), 5);
    for (int s = 0; s < 5; ++s) {
      EXPECT_EQ(record.model(m).state(s).num_frames(),
                static_cast<int>(models_.models()[m]->state(s).duration));
    }
  }
}

// Naming a trace file replaces the record rather than adding to it.
TEST_F(DiagnosticsTest, TraceFileInsteadOfRecord) {
  Build({"sil", "a", "sil"});
  options_.SetString("trace_durs_file", "durs.txt");
  ASSERT_TRUE(SaveHmmDiagnostics(*voice_, options_, params_, models_, *paths_,
                                 &utterance_));
  EXPECT_FALSE(utterance_.features().Contains("hmm_state_durs"));
  const std::string trace = FileContents(dir_ + "/durs.txt");
  // One line per model: three phones, three lines.
  EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 3);
  EXPECT_THAT(trace, HasSubstr("x^sil-a+sil=x 5 "));
}

// The report needs verbose and a report file name; the frame period of 80 points at 16000 Hz is 80
// / 16000 = 5.00 msec.
TEST_F(DiagnosticsTest, Report) {
  Build({"sil", "a", "sil"});
  params_.verbose = true;
  options_.SetString("hmm_diag_file", "report.txt");
  ASSERT_TRUE(SaveHmmDiagnostics(*voice_, options_, params_, models_, *paths_,
                                 &utterance_));
  const std::string report = FileContents(dir_ + "/report.txt");
  EXPECT_THAT(report, HasSubstr("sampling frequency                   -> "
                                "16000(Hz)\nframe period                  "
                                "         -> 80(point) 5.00(msec)\n"));
  EXPECT_THAT(report, HasSubstr("number of HMMs        -> 3\n"));
  // Models are numbered from 1 in the report.
  EXPECT_THAT(report, HasSubstr("1: x^x-sil+a=x \n"));
  EXPECT_THAT(report, HasSubstr("2: x^sil-a+sil=x \n"));
  // Model 2's first state starts where model 1's states end.
  const int first = models_.models()[0]->duration();
  char range[64];
  std::snprintf(range, sizeof(range), " %1.3lf--", first * 0.005);
  const size_t model2 = report.find("2: x^sil-a+sil=x");
  // The start time follows directly after state 0's header.
  EXPECT_EQ(report.find(range, model2), report.find("  0-state", model2) +
                                            std::string("  0-state : spectrum "
                                                        "-> 1     f0 -> 1     ")
                                                .size());
  // One block per stream, listing each question asked with its answer.
  EXPECT_THAT(report, HasSubstr("  F0\n    no\t- C-sil\n    yes\t- C-a\n\n"
                                "  MCP\n    no\t- C-sil\n    yes\t- C-a\n\n"));
}

TEST_F(DiagnosticsTest, ReportFailsOnTreePathMismatch) {
  Build({"sil", "a", "sil"});
  // Dropping one mcp record leaves that stream one record short of the model count.
  paths_->at("mcp").pop_back();
  params_.verbose = true;
  options_.SetString("hmm_diag_file", "report.txt");
  ScopedLogCapture log;
  EXPECT_FALSE(SaveHmmDiagnostics(*voice_, options_, params_, models_, *paths_,
                                  &utterance_));
  EXPECT_THAT(log.Texts(kLogLevelError),
              ElementsAre(HasSubstr("HMM Diagnostics: incorrect number of "
                                    "models!")));
  // The settings block is written before the count check, so it is present, but no model entry is.
  const std::string report = FileContents(dir_ + "/report.txt");
  EXPECT_THAT(report, HasSubstr("length of this speech"));
  EXPECT_EQ(report.find("1: "), std::string::npos);
}

// Names from the options are honoured only as plain names inside the
// configured directory.
TEST_F(DiagnosticsTest, RefusedNames) {
  Build({"sil", "a", "sil"});
  params_.verbose = true;
  // Each name is either a path or "." or "..", and each is refused.
  for (const char* name : {"../escape.txt", "/tmp/abs.txt", "sub/x.txt", "..",
                           "."}) {
    SCOPED_TRACE(name);
    TreeMap options;
    options.SetString("trace_durs_file", name);
    options.SetString("hmm_diag_file", name);
    ScopedLogCapture log;
    EXPECT_TRUE(SaveHmmDiagnostics(*voice_, options, params_, models_,
                                   *paths_, &utterance_));
    // One warning for each of the two options.
    EXPECT_EQ(log.Texts(kLogLevelWarning).size(), 2u);
    // The trace was refused, so the record took its place.
    EXPECT_TRUE(utterance_.features().Contains("hmm_state_durs"));
  }
  // Nothing was created outside the directory.
  EXPECT_NE(access((dir_ + "/../escape.txt").c_str(), F_OK), 0);

  // With no directory configured, even a plain name is refused with a warning and no file is
  // written.
  SetDiagnosticsDirectory("");
  options_.SetString("hmm_diag_file", "report.txt");
  ScopedLogCapture log;
  EXPECT_TRUE(SaveHmmDiagnostics(*voice_, options_, params_, models_, *paths_,
                                 &utterance_));
  EXPECT_THAT(log.Texts(kLogLevelWarning),
              ElementsAre(HasSubstr("No diagnostics directory configured")));
  EXPECT_NE(access((dir_ + "/report.txt").c_str(), F_OK), 0);
}

TEST_F(DiagnosticsTest, UnopenableFileFails) {
  Build({"sil", "a", "sil"});
  // A directory that does not exist, so opening the trace file fails and the save returns false.
  SetDiagnosticsDirectory(dir_ + "/missing");
  options_.SetString("trace_durs_file", "durs.txt");
  ScopedLogCapture log;
  EXPECT_FALSE(SaveHmmDiagnostics(*voice_, options_, params_, models_, *paths_,
                                  &utterance_));
  EXPECT_THAT(log.Texts(kLogLevelError),
              Contains(HasSubstr("Failed to open \"")));
}

}  // namespace
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
