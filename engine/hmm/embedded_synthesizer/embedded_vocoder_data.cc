/*
 * Runs the embedded vocoder chain. Initialize must come first: it fixes the filter order and
 * readies only the excitation selected by excitation_type. The spectral stream is stepped by frame
 * number, since it has one PDF per frame. The log-F0 stream is stepped by num_f0_frames_, the
 * count of voiced frames taken so far, since it has one PDF per voiced frame. GenerateInitialF0s
 * therefore has to start the F0 sequence before any GenerateF0 call.
 */
#include "engine/hmm/embedded_synthesizer/embedded_vocoder_data.h"

#include <algorithm>

#include "engine/common/core/logger.h"
#include "engine/hmm/embedded_synthesizer/embedded_hmm_synthesis_state.h"
#include "engine/hmm/synthesizer/log_f0_conversion.h"
#include "engine/hmm/synthesizer/vocoder_data.h"

namespace speech {
namespace lyrra {
namespace {

// Frames past the end of the voicing bits count as unvoiced, so they get F0 0 and touch no stream.
bool Voiced(const BitVector& voicing, uint32_t frame) {
  return frame < voicing.size() && voicing.Get(frame);
}

void RefuseExcitation() {
  LYRRA_LOG_ERROR("Unsupported excitation in embedded mode!");
}

}  // namespace

EmbeddedVocoderData::EmbeddedVocoderData()
    : mlsa_vocoder_(new hmm::MlsaVocoder) {}

// The MLSA vocoder is released before the unique_ptr deletes it.
EmbeddedVocoderData::~EmbeddedVocoderData() { mlsa_vocoder_->Release(); }

bool EmbeddedVocoderData::Initialize(const SynthesisControlParams& control,
                                     const hmm::HmmVoice& voice) {
  // The filtered rows hold the static coefficients only, not the deltas.
  order_ = StaticSpectralOrder(voice);
  box_cox_lambda_ = voice.f0_box_cox_lambda();
  // Every voice type filters, so the filter memory is always allocated. A
  // failed equalizer or compressor set-up leaves a filter that clips only.
  mlsa_vocoder_->Initialize(control.MlsaParams(), order_,
                            voice.GetSampleRate(), voice.GetFramePeriod(),
                            voice.gamma_stage(), true);
  // Only one excitation is set up per state, the one chosen here. A later call with a different
  // excitation_type would use an excitation that was never initialized.
  switch (control.excitation_type) {
    case kApEmbedded:
      if (!embedded_excitation_.Initialize(voice)) {
        LYRRA_LOG_ERROR("Failed to initialize embedded mixed excitation");
        return false;
      }
      return true;
    case kPulses:
      if (!pulse_excitation_.Initialize(voice)) {
        LYRRA_LOG_ERROR("Failed to initialize basic pulse excitation");
        return false;
      }
      return true;
    case kSonellMcep:
    case kSonellMcepBandAp:
    case kSonellMlspBandAp:
      RefuseExcitation();
      return false;
    // kApServer lands here as well, along with every code not listed above.
    default:
      // Types other than 0 are refused by the first frame.
      if (!server_excitation_.Initialize(voice)) {
        LYRRA_LOG_ERROR("Failed to initialize server mixed excitation");
        return false;
      }
      return true;
  }
}

bool EmbeddedVocoderData::InitializeOutputChain(
    const SynthesisControlParams& control, float sample_rate) {
  // The equalizer is set up first; if it fails, the compressor is never initialized.
  if (!equalizer_.Initialize(sample_rate)) {
    LYRRA_LOG_ERROR(
        "condition failed: equalizer_.Initialize(voice.GetSampleRate())");
    return false;
  }
  if (!compressor_.Initialize(control.dynamic_range_compression_type,
                              control.output_gain, sample_rate)) {
    LYRRA_LOG_ERROR(
        "condition failed: compressor_.Initialize("
        "cfg.dynamic_range_compression_type, cfg.output_gain, "
        "voice.GetSampleRate())");
    return false;
  }
  return true;
}

bool EmbeddedVocoderData::GenerateInitialF0s(EmbeddedHmmSynthesisState* state,
                                             std::vector<float>* f0s) {
  // Pulse and server excitations start from a single F0. The embedded mixed excitation asks for
  // its own count, and 0 means it was not set up.
  uint32_t count = 1;
  if (state->control().excitation_type == kApEmbedded) {
    count = embedded_excitation_.initial_f0_count();
    if (count == 0) return false;
  }
  f0s->assign(count, 0.0f);
  // Only the first F0 primes the log-F0 stream. Example with a count of 3: frame 0 uses
  // GenerateFirstF0, then frames 1 and 2 use GenerateF0.
  if (!GenerateFirstF0(state, 0, &(*f0s)[0])) return false;
  for (uint32_t i = 1; i < count; ++i) {
    if (!GenerateF0(state, i, &(*f0s)[i])) return false;
  }
  return true;
}

bool EmbeddedVocoderData::GenerateFirstFrames(EmbeddedHmmSynthesisState* state,
                                              const std::vector<float>& f0s,
                                              float* frame) {
  const SynthesisControlParams& control = state->control();
  switch (control.excitation_type) {
    case kApServer:
      return server_excitation_.GenerateFirstFrames(control, state->streams(),
                                                    f0s, frame, false);
    case kApEmbedded:
      return embedded_excitation_.GenerateFirstFrames(
          control, state->streams(), f0s, frame);
    case kPulses:
      // The pulse excitation starts from exactly one F0, the only size GenerateInitialF0s produces
      // for it.
      if (f0s.size() != 1) {
        LYRRA_LOG_ERROR(
            "Wrong size of initial F0 container for embeded excitation");
        return false;
      }
      return pulse_excitation_.GenerateFirstFrames(f0s[0], frame);
    default:
      RefuseExcitation();
      return false;
  }
}

bool EmbeddedVocoderData::GenerateParameters(EmbeddedHmmSynthesisState* state) {
  EmbeddedParameterStreams& streams = *state->streams();
  const SynthesisControlParams& control = state->control();
  hmm::RlsMlParameterStream& stream = streams.spectrum;
  // false keeps coefficient 0 of the spectrum out of GV, while the log-F0 stream passes true.
  // After priming, the output holds frame 0's spectrum.
  PrimeStream(control.use_gv, streams.voicing, streams.spectrum_pdfs, false,
              &stream);
  mlsa_vocoder_->ProcessFrame(control.MlsaParams(), stream.output.data(),
                              order_);
  return true;
}

float EmbeddedFrameF0(float log_f0, float lambda, float multiply, float add) {
  const float f0 = hmm::LogF0ToF0(log_f0, lambda, multiply, add);
  // Results below 10 Hz, negative ones included, become 0 and count as unvoiced. For example 9.99
  // gives 0 while 10 stays 10.
  return f0 < 10.0f ? 0.0f : f0;
}

float EmbeddedVocoderData::ConvertF0(
    const SynthesisControlParams& control,
    const hmm::RlsMlParameterStream& stream) const {
  // Coefficient 0 of the log-F0 output is the generated log-F0 value.
  return EmbeddedFrameF0(stream.output[0], box_cox_lambda_,
                         control.multiply_f0, control.add_f0);
}

bool EmbeddedVocoderData::GenerateFirstF0(EmbeddedHmmSynthesisState* state,
                                          uint32_t frame, float* f0) {
  EmbeddedParameterStreams& streams = *state->streams();
  *f0 = 0;
  // Unvoiced frames leave the log-F0 stream and num_f0_frames_ untouched, which keeps one log-F0
  // PDF per voiced frame in step with the stream.
  if (!Voiced(streams.voicing, frame)) return true;
  const SynthesisControlParams& control = state->control();
  hmm::RlsMlParameterStream& stream = streams.lf0;
  PrimeStream(control.use_gv, streams.voicing, streams.lf0_pdfs, true,
              &stream);
  *f0 = ConvertF0(control, stream);
  ++num_f0_frames_;
  return true;
}

bool EmbeddedVocoderData::GenerateF0(EmbeddedHmmSynthesisState* state,
                                     uint32_t frame, float* f0) {
  EmbeddedParameterStreams& streams = *state->streams();
  *f0 = 0;
  if (!Voiced(streams.voicing, frame)) return true;
  // If every earlier frame was unvoiced, the first voiced frame primes the stream here. For
  // example, with frames 0 and 1 unvoiced, frame 2 primes it.
  if (num_f0_frames_ == 0) return GenerateFirstF0(state, frame, f0);
  const SynthesisControlParams& control = state->control();
  // The stream index is the voiced-frame count, not the frame number: the third voiced frame, even
  // at frame 7, advances with n = 2 and so adds PDF 2 + latency.
  AdvanceStream(control.use_gv, streams.voicing, streams.lf0_pdfs,
                num_f0_frames_, true, &streams.lf0);
  *f0 = ConvertF0(control, streams.lf0);
  ++num_f0_frames_;
  return true;
}

bool EmbeddedVocoderData::GenerateFrame(EmbeddedHmmSynthesisState* state,
                                        float f0, float* frame) {
  const SynthesisControlParams& control = state->control();
  switch (control.excitation_type) {
    case kApServer:
      return server_excitation_.GenerateFrame(control, state->streams(), f0,
                                              frame, false);
    case kApEmbedded:
      return embedded_excitation_.GenerateFrame(control, state->streams(), f0,
                                                frame);
    case kPulses:
      return pulse_excitation_.GenerateFrame(f0, frame);
    default:
      RefuseExcitation();
      return false;
  }
}

bool EmbeddedVocoderData::FilterFrame(EmbeddedHmmSynthesisState* state,
                                      uint32_t frame, int16_t* out) {
  EmbeddedParameterStreams& streams = *state->streams();
  const SynthesisControlParams& control = state->control();
  // The spectral PDFs are one per frame, so the frame number itself is the stream index.
  AdvanceStream(control.use_gv, streams.voicing, streams.spectrum_pdfs, frame,
                false, &streams.spectrum);
  // The frame's voicing is passed to the filter along with its advanced spectrum.
  return mlsa_vocoder_->Filter(control.MlsaParams(),
                               streams.spectrum.output.data(), order_, out,
                               streams.excitation_buffer.get(),
                               Voiced(streams.voicing, frame), true);
}

int16_t EmbeddedVocoderData::FinishSample(const SynthesisControlParams& control,
                                          float sample) {
  // The gain is applied first, then the optional equalizer, then the compressor. The cast
  // truncates toward zero, so 1.9 becomes 1 and -1.9 becomes -1.
  float v = control.output_gain * sample;
  if (control.apply_low_shelf_equalizer) v = equalizer_.Process(v);
  return static_cast<int16_t>(compressor_.Process(v));
}

}  // namespace lyrra
}  // namespace speech
