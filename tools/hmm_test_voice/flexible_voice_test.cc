#include "tools/hmm_test_voice/flexible_voice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/common/core/testing/memory_file_resource.h"
#include "engine/hmm/synthesizer/hmm_synthesizer_imp.h"
#include "engine/synthesizer/voice_info.h"
#include "gtest/gtest.h"
#include "tools/hmm_speak/phone_utterance.h"
#include "tools/hmm_test_voice/compressed_voice.h"

namespace speech {
namespace lyrra {
namespace hmm_test_voice {
namespace {

// The loudest frame's RMS of a short utterance on the voice's bytes, or -1
// when the voice does not load or speak.
template <typename Traits>
double Loudest(const std::string& bytes) {
  MemoryFileResource file(bytes);
  VoiceInfo info;
  info.ReadHeader(&file);
  hmm::SpecializedHmmVoice<Traits> voice;
  if (!voice.Load(&file, nullptr)) return -1;
  TreeMap params;
  params.SetString("unit_type", "phone");
  TreeMap* hmms = params.AddFeats("hmms");
  hmms->SetString("excitation_type", "pulses");
  hmms->Set("use_gv", Val::NewBool(true));
  SynthesisOutput output;
  output.utterance =
      hmm_speak::PhoneUtterance({"sil", "a", "i", "u", "s", "sil"});
  if (!hmm::HmmSynthesizerImp<Traits>::SynthesizeUtterance(voice, params,
                                                           nullptr, &output)) {
    return -1;
  }
  const std::vector<int16_t>& samples = output.wave->wave()->samples();
  if (samples.size() < 10 * 80) return -1;
  double loudest = 0;
  for (size_t f = 0; f + 80 <= samples.size(); f += 80) {
    double sum = 0;
    for (size_t i = f; i < f + 80; ++i) {
      sum += static_cast<double>(samples[i]) * samples[i];
    }
    loudest = std::max(loudest, std::sqrt(sum / 80));
  }
  return loudest;
}

// A voice of a higher mel-cepstral order is written with that many
// coefficients everywhere, loads and speaks at speech level, flexible and
// lossless.
TEST(FlexibleVoiceTest, VoiceOfOrder44LoadsAndSpeaks) {
  for (int compression : {0, 3}) {
    SCOPED_TRACE(compression);
    VoiceOptions options;
    options.voice_type = compression == 0 ? 0 : 5;
    options.mel_cepstrum_order = 44;
    EXPECT_EQ(45 * 3, PoolOf("mcp", options).dimension);
    const BaseVoiceFile base = VoiceOfType(options, compression);
    ASSERT_EQ("mcp", base.global_variance[0].stream);
    // Dimension, then 45 means and 45 variances.
    EXPECT_EQ(4u + 2 * 45 * 8, base.global_variance[0].body.size());
    const double loudest =
        compression == 0
            ? Loudest<hmm::StandardHmmVoiceTraits>(base.Render())
            : Loudest<hmm::BinaryHmmVoiceTraits>(base.Render());
    EXPECT_GT(loudest, 500);
    EXPECT_LT(loudest, 32767);
  }
}

}  // namespace
}  // namespace hmm_test_voice
}  // namespace lyrra
}  // namespace speech
