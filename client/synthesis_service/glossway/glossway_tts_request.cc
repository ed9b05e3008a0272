/*
 * Holds one synthesis request for the engine and turns it into the engine's input sentences.
 * Setters record either a borrowed text with an optional voice modification built from rate and
 * pitch, or a sentence copied out of the LyrraRequest extension. BuildSentences then emits at most
 * one sentence. The last successful call of SetText or SetEngineSpecificRequest decides which
 * input wins, since the text is preferred and the extension clears it.
 */
#include "client/synthesis_service/glossway/glossway_tts_request.h"

#include <cmath>

#include "client/synthesis_service/service_log.h"
#include "speech/lyrra/public/lyrra.pb.h"

namespace speech_client_synthesis_service {

int GlosswayTtsRequest::SetVoice(TtsEngine& /*engine*/, int voice_index) {
  if (voice_index == 0) return kTtsOk;
  SERVICE_LOG(ERROR) << "Voice index " << voice_index << " is out of range";
  return kTtsFailed;
}

int GlosswayTtsRequest::SetEngineSpecificRequest(
    const speech::SynthesisEngineSpecificRequest& request) {
  if (!request.HasExtension(speech::lyrra::lyrra_request)) {
    SERVICE_LOG(ERROR)
        << "SynthesisEngineSpecificRequest LyrraRequest extension missing";
    return kTtsFailed;
  }
  const speech::lyrra::LyrraRequest& lyrra =
      request.GetExtension(speech::lyrra::lyrra_request);
  if (lyrra.has_sentence() && lyrra.has_lyrra2_sentence()) {
    SERVICE_LOG(ERROR) << "Both lyrra1 and lyrra2 sentences specified in "
                          "request!";
    return kTtsFailed;
  }
  // A stored sentence of the other kind is not cleared here; BuildSentences prefers the
  // first-generation one when both are held.
  if (lyrra.has_sentence()) {
    text_ = nullptr;
    first_sentence_ =
        std::make_unique<speech::lyrra::markup::Sentence>(lyrra.sentence());
    return kTtsOk;
  }
  if (lyrra.has_lyrra2_sentence()) {
    text_ = nullptr;
    second_sentence_ =
        std::make_unique<speech::lyrra::Sentence>(lyrra.lyrra2_sentence());
    return kTtsOk;
  }
  SERVICE_LOG(ERROR) << "LyrraRequest needs lyrra1 or lyrra2 sentence "
                        "specified!";
  return kTtsFailed;
}

int GlosswayTtsRequest::SetRate(float rate) {
  if (!InUnitRange(rate)) return kTtsOutOfRange;
  // Rate 0 gives 2^2 = 4 (slower), 0.5 gives 1 and 1 gives 2^-2 = 0.25.
  voice_mod_.set_dur_scale(
      static_cast<float>(std::pow(2.0, (0.5 - rate) * 4.0)));
  // Marks the modification for BuildSentences; a refused value leaves it unset.
  voice_mod_set_ = true;
  return kTtsOk;
}

int GlosswayTtsRequest::SetPitch(float pitch) {
  if (!InUnitRange(pitch)) return kTtsOutOfRange;
  // The exponent spans -20/12 to 20/12 octaves: pitch 1 gives 2^(5/3) ≈ 3.17 and pitch 0 ≈ 0.315.
  voice_mod_.set_f0_scale(static_cast<float>(
      std::pow(2.0, (2.0 * (pitch - 0.5)) * 20.0 / 12.0)));
  voice_mod_set_ = true;
  return kTtsOk;
}

int GlosswayTtsRequest::SetVolume(float volume) {
  volume_ = volume;
  return kTtsOk;
}

int GlosswayTtsRequest::AddKeyValue(const char* /*key*/,
                                    const char* /*value*/) {
  return kTtsNotOffered;
}

int GlosswayTtsRequest::SetTimepointListener(TtsTimepointListener& listener) {
  timepoint_listener_ = &listener;
  return kTtsOk;
}

void GlosswayTtsRequest::BuildSentences(
    std::unique_ptr<speech::lyrra::markup::Sentence>* first,
    std::unique_ptr<speech::lyrra::Sentence>* second) const {
  // Both are cleared first, so an output the caller passed in non-empty never survives when no
  // branch fills it.
  first->reset();
  second->reset();
  if (text_ != nullptr) {
    auto sentence = std::make_unique<speech::lyrra::markup::Sentence>();
    speech::lyrra::markup::Say* say = sentence->add_say();
    // Only fields a setter wrote are merged, so a pitch alone yields no dur_scale.
    if (voice_mod_set_) say->mutable_voicemod()->MergeFrom(voice_mod_);
    say->set_text(text_);
    *first = std::move(sentence);
  } else if (first_sentence_ != nullptr) {
    *first = std::make_unique<speech::lyrra::markup::Sentence>(
        *first_sentence_);
  } else if (second_sentence_ != nullptr) {
    *second = std::make_unique<speech::lyrra::Sentence>(*second_sentence_);
  }
}

}  // namespace speech_client_synthesis_service
