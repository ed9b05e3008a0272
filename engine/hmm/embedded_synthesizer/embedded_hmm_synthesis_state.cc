/*
 * Synthesises one utterance for the embedded HMM synthesizer on demand. The first
 * SynthesizeNextBuffer call runs Start for frame 0, and each later frame's F0, excitation and
 * filtered samples are made as buffers are pulled. A frame that does not fit is held in the
 * streams' sample buffer, and next_frame and delivered record where to resume.
 */
#include "engine/hmm/embedded_synthesizer/embedded_hmm_synthesis_state.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {

EmbeddedHmmSynthesisState::EmbeddedHmmSynthesisState(
    const hmm::HmmVoice& voice, const TreeMap& params,
    LinguisticUtterance* utterance)
    : CommonHmmSynthesisState(voice, params, utterance) {}

EmbeddedHmmSynthesisState::~EmbeddedHmmSynthesisState() = default;

bool EmbeddedHmmSynthesisState::Init() {
  // The base goes first because the vocoder data is set up from control() and voice().
  if (!CommonHmmSynthesisState::Init()) {
    LYRRA_LOG_ERROR("Core HMM state initialization failed!");
    return false;
  }
  streams_ = std::make_unique<EmbeddedParameterStreams>();
  return vocoder_data_.Initialize(control(), voice());
}

bool EmbeddedHmmSynthesisState::Start() {
  std::vector<float> f0s;
  // The && chain stops at the first failing step, and frame 0 yields excitation only, no samples.
  return vocoder_data_.GenerateInitialF0s(this, &f0s) &&
         vocoder_data_.GenerateFirstFrames(this, f0s,
                                           streams_->excitation_buffer.get()) &&
         vocoder_data_.GenerateParameters(this);
}

int EmbeddedHmmSynthesisState::SynthesizeNextBuffer(int16_t* out,
                                                    int capacity) {
  if (status() == kFailed || status() == kFinished) return 0;
  EmbeddedParameterStreams& s = *streams_;
  const uint32_t frames = static_cast<uint32_t>(s.spectrum_pdfs.size());
  // Without samples to come a caller waiting for the end would wait
  // forever: such an utterance ends at once.
  if (control().no_vocoder || frames <= 1) {
    set_status(kFinished);
    return 0;
  }
  const uint32_t period = static_cast<uint32_t>(control().frame_period);
  const uint32_t room = static_cast<uint32_t>(std::max(capacity, 0));
  const uint32_t last = frames - 1;  // frames 1 .. last - 1 give samples
  uint32_t k = s.next_frame;
  uint32_t written = 0;
  // A next_frame of 0 means no call has run yet, so Start handles frame 0 and sampling resumes at
  // frame 1.
  if (k == 0) {
    set_status(kSynthesizing);
    if (!Start()) {
      set_status(kFailed);
      return 0;
    }
    k = 1;
    s.next_frame = 1;
  }
  // A non-zero delivered means part of the last filtered frame still waits in sample_buffer. With
  // period 80 and capacity 37, three calls hand out 37, 37 and then the last 6 before new frames.
  if (s.delivered != 0) {
    written = std::min(period - s.delivered, room);
    std::memcpy(out, s.sample_buffer.get() + s.delivered,
                written * sizeof(int16_t));
    if (s.delivered + written < period) {
      s.delivered += written;
      return static_cast<int>(written);
    }
    s.delivered = 0;
    if (k == last) {
      set_status(kFinished);
      return static_cast<int>(written);
    }
  }
  while (written < room && k < last) {
    set_status(kSynthesizing);
    float f0 = 0;
    if (!vocoder_data_.GenerateF0(this, k, &f0) ||
        !vocoder_data_.GenerateFrame(this, f0, s.excitation_buffer.get())) {
      set_status(kFailed);
      return 0;
    }
    // A frame whose excitation step leaves kNoSamples is not filtered, yet k still advances.
    if (status() != kNoSamples) {
      const bool fits = written + period <= room;
      // A frame that fits is filtered straight into out; otherwise only its first room - written
      // samples are copied and the rest wait.
      int16_t* target = fits ? out + written : s.sample_buffer.get();
      if (!vocoder_data_.FilterFrame(this, k, target)) {
        set_status(kFailed);
        return 0;
      }
      if (fits) {
        written += period;
      } else {
        s.delivered = room - written;
        std::memcpy(out + written, target, s.delivered * sizeof(int16_t));
        written = room;
      }
    }
    ++k;
  }
  s.next_frame = k;
  // The status finishes only when no frame and no leftover remain.
  if (k == last && s.delivered == 0) set_status(kFinished);
  return static_cast<int>(written);
}

}  // namespace lyrra
}  // namespace speech
