/*
 * Tests the flexible voice writer by converting the synthetic voice and loading the bytes back
 * through the engine's StandardHmmVoice loader. The first test checks the DSP values, the default
 * GV leaf, and the PDFs and durations that two labels reach through the trees. The second checks a
 * voice without GV. The third checks the exact error text for each voice or option the writer
 * refuses. Every input comes from SyntheticHtsVoice read by ReadHtsVoice, so a reader failure
 * shows up inside Synthetic rather than in the test body.
 */
#include "tools/hts_voice_convert/flexible_voice_file.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/hmm/synthesizer/models_from_trees.h"
#include "engine/hmm/synthesizer/specialized_hmm_voice.h"
#include "engine/synthesizer/voice_info.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tools/hts_voice_convert/htsvoice_reader.h"
#include "tools/hts_voice_convert/synthetic_htsvoice.h"

namespace speech {
namespace lyrra {
namespace hts_voice_convert {
namespace {

using ::testing::ElementsAre;

// A failed read is only recorded by EXPECT_TRUE; ReadHtsVoice then leaves the voice empty, and the
// caller carries on with that empty voice.
HtsVoice Synthetic(bool gv = true) {
  HtsVoice voice;
  std::string error;
  EXPECT_TRUE(ReadHtsVoice(SyntheticHtsVoice(gv), &voice, &error)) << error;
  return voice;
}

// Through the engine's own loader.
std::unique_ptr<hmm::StandardHmmVoice> Load(const std::string& bytes) {
  // Reads the header and then the voice from the same resource, the same order the engine's loader
  // is exercised in; an unknown header returns null before Load is tried.
  MemoryFileResource resource(bytes);
  VoiceInfo info;
  if (info.ReadHeader(&resource) == VoiceInfo::kUnknown) return nullptr;
  auto voice = std::make_unique<hmm::StandardHmmVoice>();
  if (!voice->Load(&resource, nullptr)) return nullptr;
  return voice;
}

// Keeps only the mean of each pair, in order, so ElementsAre can check the means while variances
// are checked one at a time.
std::vector<float> Means(const hmm::Gaussian& pdf) {
  std::vector<float> means;
  for (const hmm::GaussianPair& pair : pdf) means.push_back(pair.mean);
  return means;
}

TEST(FlexibleVoiceFileTest, EngineLoadsTheConvertedVoice) {
  std::string bytes;
  std::string error;
  ASSERT_TRUE(FlexibleVoiceFile(Synthetic(), ConversionOptions(), &bytes,
                                &error))
      << error;
  // The capture covers loading and the GV checks; the final expectation requires that no
  // error-level message was logged.
  ScopedLogCapture log;
  std::unique_ptr<hmm::StandardHmmVoice> voice = Load(bytes);
  ASSERT_NE(voice, nullptr);
  EXPECT_EQ(voice->voice_type(), 0);
  EXPECT_EQ(voice->GetSampleRate(), 32000);
  EXPECT_EQ(voice->GetFramePeriod(), 160);
  EXPECT_FLOAT_EQ(voice->frequency_warping(), 0.42f);
  // MCP leaf 2 by default: means 1, 1.25, 1.5.
  const hmm::GvModel& gv = *voice->gv_models().at(hmm::kMcp);
  ASSERT_EQ(gv.dimension(), kSyntheticMcpLength);
  // Index 2 of leaf 2 is 1.5, and variance(0) is 2.0, the first of the variances 2, 3, 4 that the
  // reader test finds in the same leaf.
  EXPECT_DOUBLE_EQ(gv.mean(2), 1.5);
  EXPECT_DOUBLE_EQ(gv.variance(0), 2.0);
  EXPECT_TRUE(log.Texts(kLogLevelError).empty());

  // "a" answers yes (PDF 1 of every tree), "t" no (PDF 2).
  LinguisticUtterance utterance;
  for (const char* label : {"x^x-a+t=x", "x^a-t+x=x"}) {
    utterance.phoneme_stream()->AppendNew()->features().SetString(
        "hmm_label", label);
  }
  SynthesisControlParams control;
  control.sils_duration = 0;  // durations from the model at the edges
  hmm::ModelList models;
  // Only the result and the model count are checked here; the remaining arguments are passed as
  // the call requires.
  ASSERT_TRUE(hmm::SetupModelsFromTrees(*voice, &control, utterance, &models,
                                        nullptr, nullptr, false, false));
  ASSERT_EQ(models.models().size(), 2u);
  const hmm::MultiSpaceState& a1 = models.models()[0]->states()[1];
  const hmm::MultiSpaceState& t0 = models.models()[1]->states()[0];
  // State 2 of PDF 1: 101, 102, ...; static then delta then acceleration.
  EXPECT_THAT(Means(a1.mcp), ElementsAre(101, 102, 103, 104, 105, 106, 107,
                                         108, 109));
  EXPECT_EQ(a1.mcp[8].variance, 8.5f);
  EXPECT_THAT(Means(t0.lf0), ElementsAre(15, 16, 17));
  EXPECT_TRUE(a1.voiced);
  // t0 uses state 1, PDF 2, whose stored weight is 0.2 in the reader test, and the engine reports
  // it as unvoiced.
  EXPECT_FLOAT_EQ(a1.voiced_weight, 0.9f);
  EXPECT_FALSE(t0.voiced);
  // Duration means 3 to 7 and 4 to 8 frames.
  EXPECT_EQ(models.models()[0]->duration(), 25);
  EXPECT_EQ(models.models()[1]->duration(), 30);
}

TEST(FlexibleVoiceFileTest, WithoutGvWritesNoGvModels) {
  std::string bytes;
  std::string error;
  ASSERT_TRUE(FlexibleVoiceFile(Synthetic(false), ConversionOptions(),
                                &bytes, &error));
  std::unique_ptr<hmm::StandardHmmVoice> voice = Load(bytes);
  ASSERT_NE(voice, nullptr);
  // Accepts either form of "no GV": no map entry at all, or an entry holding null.
  EXPECT_TRUE(voice->gv_models().empty() ||
              voice->gv_models().begin()->second == nullptr);
}

// Each case damages a fresh voice or fresh options and expects this exact message. Leaf 3 fails
// because the synthetic MCP stream has two GV leaves (see the reader test). Leaf 0 fails because
// leaves count from 1.
TEST(FlexibleVoiceFileTest, RefusesWhatTheFormatCannotHold) {
  struct Case {
    void (*damage)(HtsVoice*, ConversionOptions*);
    std::string error;
  };
  const Case cases[] = {
      {[](HtsVoice* v, ConversionOptions*) { v->streams.pop_back(); },
       "Expected the streams MCP and LF0"},
      {[](HtsVoice* v, ConversionOptions*) { v->streams[1].msd = false; },
       "Expected a plain MCP and an MSD LF0 of one coefficient"},
      {[](HtsVoice* v, ConversionOptions*) { v->streams[0].option = ""; },
       "No ALPHA option in MCP"},
      {[](HtsVoice* v, ConversionOptions*) { v->streams[1].use_gv = false; },
       "Expected GV in both streams or in neither"},
      {[](HtsVoice*, ConversionOptions* o) { o->mcp_gv_leaf = 3; },
       "No GV leaf 3 in MCP"},
      {[](HtsVoice*, ConversionOptions* o) { o->lf0_gv_leaf = 0; },
       "No GV leaf 0 in LF0"},
  };
  for (const Case& c : cases) {
    // A fresh voice and fresh options on each pass, so one case's damage never carries into the
    // next.
    HtsVoice voice = Synthetic();
    ConversionOptions options;
    c.damage(&voice, &options);
    std::string bytes;
    std::string error;
    EXPECT_FALSE(FlexibleVoiceFile(voice, options, &bytes, &error));
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace hts_voice_convert
}  // namespace lyrra
}  // namespace speech
