/*
 * Tests WriteLosslessVoice end to end. A synthetic .htsvoice is read, turned into flexible voice
 * bytes and written to a temporary directory, then converted, reloaded in both forms and spoken.
 * Speak is the shared helper that runs one short phone utterance through the synthesizer for
 * either voice type. A second test writes bytes the engine's loader refuses and checks the
 * reported message.
 */
#include "tools/hts_voice_convert/lossless_voice.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/testing/log_capture.h"
#include "engine/common/core/testing/temp_directory.h"
#include "engine/hmm/synthesizer/hmm_synthesizer_imp.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tools/hmm_speak/phone_utterance.h"
#include "tools/hts_voice_convert/flexible_voice_file.h"
#include "tools/hts_voice_convert/htsvoice_reader.h"
#include "tools/hts_voice_convert/synthetic_htsvoice.h"

namespace speech {
namespace lyrra {
namespace hts_voice_convert {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Returns the samples of a fixed phone sequence with GV on, or an empty vector when no wave came
// out. A failed synthesis then shows as a size or equality mismatch rather than a null
// dereference.
template <typename Traits>
std::vector<int16_t> Speak(const hmm::SpecializedHmmVoice<Traits>& voice) {
  TreeMap options;
  options.SetString("unit_type", "phone");
  options.AddFeats("hmms")->Set("use_gv", Val::NewBool(true));
  SynthesisOutput output;
  output.utterance = hmm_speak::PhoneUtterance({"sil", "a", "t", "a", "sil"});
  EXPECT_TRUE(hmm::HmmSynthesizerImp<Traits>::
                  SynthesizeUtterance(voice, options, nullptr, &output));
  if (output.wave == nullptr) return {};
  return output.wave->wave()->samples();
}

TEST(LosslessVoiceTest, SpeaksLikeTheFlexibleVoice) {
  TempDirectory directory("/tmp/lossless_voice_test_XXXXXX");
  ASSERT_TRUE(directory.ok());
  ScopedLogCapture log;
  HtsVoice hts;
  std::string bytes;
  std::string error;
  ASSERT_TRUE(ReadHtsVoice(SyntheticHtsVoice(), &hts, &error));
  ASSERT_TRUE(FlexibleVoiceFile(hts, ConversionOptions(), &bytes, &error));
  directory.Write("flexible.bin", bytes);
  const std::string path = directory.path() + "/lossless.bin";
  ASSERT_TRUE(WriteLosslessVoice(directory.path() + "/flexible.bin", path,
                                 &error))
      << error;

  hmm::StandardHmmVoice flexible;
  hmm::BinaryHmmVoice lossless;
  ASSERT_TRUE(flexible.LoadFromFile(directory.path() + "/flexible.bin"));
  ASSERT_TRUE(lossless.LoadFromFile(path));
  EXPECT_EQ(lossless.compression_type(), 3);
  const std::vector<int16_t> samples = Speak(flexible);
  EXPECT_GT(samples.size(), 0u);
  // Equality is exact: the converted voice must give the same samples as the flexible one, not
  // merely close ones.
  EXPECT_EQ(Speak(lossless), samples);
  // 32000 Hz is not in the aperiodicity FFT table; nothing asks for it.
  EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());
}

TEST(LosslessVoiceTest, ReportsAVoiceTheEngineRefuses) {
  TempDirectory directory("/tmp/lossless_voice_test_XXXXXX");
  ASSERT_TRUE(directory.ok());
  // The content is not a loadable voice, so WriteLosslessVoice fails at its load step; only the
  // message prefix from that step is checked.
  directory.Write("flexible.bin", "GLOSS-WAY2\r\n   <QUARN-HMM-VOICE>\n");
  std::string error;
  ScopedLogCapture log;
  EXPECT_FALSE(WriteLosslessVoice(directory.path() + "/flexible.bin",
                                  directory.path() + "/lossless.bin",
                                  &error));
  EXPECT_THAT(error, HasSubstr("The engine does not load"));
}

}  // namespace
}  // namespace hts_voice_convert
}  // namespace lyrra
}  // namespace speech
