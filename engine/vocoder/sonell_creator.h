// Builds a Sonell engine's components for one spectral sampler kind.

#ifndef ENGINE_VOCODER_SONELL_CREATOR_H_
#define ENGINE_VOCODER_SONELL_CREATOR_H_

#include <memory>
#include <utility>

#include "engine/common/core/logger.h"
#include "engine/vocoder/dsp_engine.h"
#include "engine/vocoder/sonell.h"
#include "engine/vocoder/spectral_processor.h"
#include "engine/vocoder/vocoder_prerequisite_data.h"

namespace speech {
namespace lyrra {

// Spread of the random-phase pulse: a quarter of pi, in phase units.
constexpr float kPhaseDispersion = 64;

// Creates and initialises the period synthesis, a `Sampler` (one of the
// kinds in spectral_samplers.h) and the spectral processor for frames of
// `frame_size` samples at `sampling_rate` Hz, installs them only when all
// three succeeded and resets the engine. Each part restarts the noise
// source as it is built, so the engine starts from the same pulse and
// seed as any other. The sampler refers to `prerequisite_data`, which must
// outlive the engine. False, logged, with the engine unchanged on failure.
template <typename Sampler>
bool SonellCreator(const SonellPrerequisiteData<float>& prerequisite_data,
                   int frame_size, float sampling_rate, Sonell* engine) {
  auto dsp_engine = std::make_unique<DspEngine>();
  if (!dsp_engine->Initialize()) {
    LYRRA_LOG_ERROR("condition failed: dsp_engine->Initialize()");
    return false;
  }
  auto spectral_sampler = std::make_unique<Sampler>();
  if (!spectral_sampler->Initialize(prerequisite_data, sampling_rate,
                                    kPhaseDispersion)) {
    LYRRA_LOG_ERROR(
        "condition failed: spectral_sampler->Initialize(prerequisite_data, "
        "sampling_rate, kPhaseDispersion)");
    return false;
  }
  auto spectral_processor = std::make_unique<SpectralProcessor>();
  if (!spectral_processor->Initialize(sampling_rate, frame_size)) {
    LYRRA_LOG_ERROR(
        "condition failed: spectral_processor->Initialize( sampling_rate, "
        "frame_size)");
    return false;
  }
  engine->frame_size_ = frame_size;
  engine->spectral_sampler_ = std::move(spectral_sampler);
  engine->spectral_processor_ = std::move(spectral_processor);
  engine->dsp_engine_ = std::move(dsp_engine);
  engine->Reset();
  return true;
}

}  // namespace lyrra
}  // namespace speech

#endif  // ENGINE_VOCODER_SONELL_CREATOR_H_
