/*
 * Sizes each stream in use and lays the streams end to end over one zero-filled float buffer:
 * mel-cepstral first, then log F0, then aperiodicity and the static fourth stream when in use,
 * with one frame of samples at the tail. Size fills in a static-only window set for any stream
 * left without windows before it computes the stream's float count.
 */
#include "engine/hmm/synthesizer_common/parameter_generator_set.h"

namespace speech {
namespace lyrra {
namespace {

// A stream given no windows is static only.
const hmm::DeltaWindowSet* StaticWindow() {
  // Created on first use and never deleted: release gives up ownership, so the pointer stays valid
  // for every later call.
  static const hmm::DeltaWindowSet* const window =
      hmm::DeltaWindowSet::Create("1 1 \n").release();
  return window;
}

void Size(const hmm::GvModel* gv, hmm::MlpgWorkspace* ws) {
  if (ws->windows == nullptr) ws->windows = StaticWindow();
  ws->RequiredSize(ws->frames, ws->values_per_frame, ws->static_dimension,
                   gv != nullptr);
}

}  // namespace

void ParameterGeneratorSet::AllocateWorkspace(
    int samples_per_frame, bool aperiodicity, int excitation_type,
    const hmm::GvModel* mcep_gv, const hmm::GvModel* lf0_gv,
    const hmm::GvModel* ap_gv, bool fourth_on) {
  const bool use_ap = aperiodicity && excitation_type != 3;
  const bool use_fourth = aperiodicity && fourth_on;
  Size(mcep_gv, &mcep);
  Size(lf0_gv, &lf0);
  int64_t total = int64_t{mcep.float_count} + lf0.float_count;
  if (use_ap) {
    Size(ap_gv, &ap);
    total += ap.float_count;
  }
  if (use_fourth) {
    // Set before sizing so that the fourth stream is sized with no delta values.
    fourth.values_per_frame = fourth.static_dimension;
    Size(nullptr, &fourth);
    total += fourth.float_count;
  }
  buffer_floats = total + samples_per_frame;
  buffer.reset(new float[buffer_floats]());
  float* p = buffer.get();
  mcep.Assign(p, mcep_gv);
  p += mcep.float_count;
  lf0.Assign(p, lf0_gv);
  p += lf0.float_count;
  // Every stream counted gets its slice, and the frame samples always sit
  // at the tail, whichever streams are in use.
  if (use_ap) {
    ap.Assign(p, ap_gv);
    p += ap.float_count;
  }
  if (use_fourth) {
    fourth.Assign(p, nullptr);
    p += fourth.float_count;
  }
  frame_samples = p;
  current_frame = 0;
  pending_samples = 0;
  sample_buffer.reset(new int16_t[samples_per_frame > 0 ? samples_per_frame
                                                        : 1]());
}

}  // namespace lyrra
}  // namespace speech
