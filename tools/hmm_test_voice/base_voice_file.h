// The base sections of a synthetic HMM voice file, every field settable so
// that tests can make well-formed and damaged variants.
//
//   BaseVoiceFile voice = BaseVoiceFile::Default(3);
//   voice.sample_rate = "8000";
//   std::string bytes = voice.Render();

#ifndef TOOLS_HMM_TEST_VOICE_BASE_VOICE_FILE_H_
#define TOOLS_HMM_TEST_VOICE_BASE_VOICE_FILE_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/hmm_test_voice/synthetic_parameters.h"

namespace speech {
namespace lyrra {
namespace hmm_test_voice {

struct BaseVoiceFile {
  // A section that is left out when `present` is false.
  struct Optional {
    bool present = true;
    std::string text;
  };
  // A named block of WINDOW-COEFFS or GLOBAL-VARIANCE.
  struct Block {
    std::string stream;
    std::string body;
  };

  // A voice of the given DSP voice type at 16000 Hz with three windows per
  // stream, GV statistics for every stream (mel-cepstra of `order`,
  // `bands` aperiodicity bands) and no regression classes.
  static BaseVoiceFile Default(int voice_type, int order = kMelCepstrumOrder,
                               int bands = kNumBands);

  // The file: header line, magic line, sections, closing line.
  std::string Render() const;

  std::string header_line = "GLOSS-WAY2\r\n";
  std::string magic_line = "<QUARN-HMM-VOICE>";
  Optional compression{true, "0"};
  Optional checksum{true, "0"};
  Optional description{false, ""};
  Optional timestamp{false, ""};
  std::string voice_type = "3";
  std::string sample_rate = "16000";
  std::string frame_period = "80";
  std::string frequency_warping = "0.420";
  Optional gamma_stage{true, "0"};
  Optional box_cox_lambda{true, "0.000"};
  // The variant's trees and MODELS, put in as given.
  std::string trees_and_models;
  std::vector<Block> windows;
  // No GLOBAL-VARIANCE section when empty.
  std::vector<Block> global_variance;
  // No REGRESSION-CLASS-MAP section when empty.
  std::string regression_class_map;
  std::string closing_line = "</QUARN-HMM-VOICE>";
};

}  // namespace hmm_test_voice
}  // namespace lyrra
}  // namespace speech

#endif  // TOOLS_HMM_TEST_VOICE_BASE_VOICE_FILE_H_
