/*
 * Initializes the sample-rate-dependent mel warper; if that fails, it logs the failed condition
 * and returns false.
 */
#include "engine/vocoder/vocoder_prerequisite_data.h"

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {

bool SonellPrerequisiteData<float>::Initialize(float sample_rate) {
  if (!mel_warper_.Initialize(sample_rate)) {
    LYRRA_LOG_ERROR("condition failed: mel_warper_.Initialize(sample_rate)");
    return false;
  }
  return true;
}

}  // namespace lyrra
}  // namespace speech
