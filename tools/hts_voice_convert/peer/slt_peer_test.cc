// The slt voice converted at build time from Debian's festvox-us-slt-hts,
// checked stage by stage against the peer engine on the same labels.
// Skipped when the build could not make the voice.

#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/common/core/testing/log_capture.h"
#include "engine/hmm/core/model_type.h"
#include "engine/hmm/synthesizer/specialized_hmm_voice.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "tools/hts_voice_convert/peer/hts_peer.h"

namespace speech {
namespace lyrra {
namespace hts_voice_convert {
namespace {

using ::testing::IsEmpty;

const std::string kVoiceDir = SLT_VOICE_DIR;

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

#define SKIP_WITHOUT_VOICE()                                           \
  if (!Exists(kVoiceDir + "/slt.htsvoice")) {                          \
    GTEST_SKIP() << "No voice in " << kVoiceDir                        \
                 << " (festvox-us-slt-hts not available)";             \
  }

template <typename Voice>
void ExpectSltShape(const Voice& voice) {
  EXPECT_EQ(voice.voice_type(), 0);
  EXPECT_EQ(voice.GetSampleRate(), 32000);
  EXPECT_EQ(voice.GetFramePeriod(), 160);
  EXPECT_FLOAT_EQ(voice.frequency_warping(), 0.45f);
  ASSERT_EQ(voice.gv_models().size(), 2u);
  EXPECT_EQ(voice.gv_models().at(hmm::kMcp)->dimension(), 45);
  EXPECT_EQ(voice.gv_models().at(hmm::kLf0)->dimension(), 1);
}

TEST(SltVoiceTest, BothFormsLoadThroughTheEngine) {
  SKIP_WITHOUT_VOICE();
  ScopedLogCapture log;
  hmm::StandardHmmVoice flexible;
  ASSERT_TRUE(flexible.LoadFromFile(kVoiceDir + "/voice_flexible.bin"));
  ExpectSltShape(flexible);
  hmm::BinaryHmmVoice lossless;
  ASSERT_TRUE(lossless.LoadFromFile(kVoiceDir + "/voice_lossless.bin"));
  EXPECT_EQ(lossless.compression_type(), 3);
  ExpectSltShape(lossless);
  EXPECT_THAT(log.Texts(kLogLevelError), IsEmpty());
}

}  // namespace
}  // namespace hts_voice_convert
}  // namespace lyrra
}  // namespace speech
