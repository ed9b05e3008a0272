/*
 * Holds one process-wide generator function pointer. SetHmmLabelGenerator replaces it, and
 * GenerateHmmLabels forwards to it, failing with a logged error while none is installed.
 */
#include "engine/synthesizer/hmm_label_generator.h"

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace {

HmmLabelGenerator installed_generator = nullptr;

}  // namespace

void SetHmmLabelGenerator(HmmLabelGenerator generator) {
  installed_generator = generator;
}

bool GenerateHmmLabels(const TreeMap& params, LinguisticUtterance* utterance) {
  if (installed_generator == nullptr) {
    LYRRA_LOG_ERROR("No HMM label generator is installed");
    return false;
  }
  return installed_generator(params, utterance);
}

}  // namespace lyrra
}  // namespace speech
