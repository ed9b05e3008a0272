/*
 * Holds a copy of a speak request's parameters and hands its completion callback out at most once.
 */
#include "client/synthesis_service/utterance.h"

namespace speech_client_synthesis_service {

Utterance::Utterance(const std::string& text, int voice_index,
                     const SpeakParams* params)
    : text_(text),
      voice_index_(voice_index),
      params_(params != nullptr ? new SpeakParams(*params) : nullptr) {}

Utterance::~Utterance() { delete TakeCompletion(); }

Runnable* Utterance::TakeCompletion() {
  if (params_ == nullptr) return nullptr;
  Runnable* completion = params_->completion;
  // Cleared so the destructor never deletes a callback already handed over.
  params_->completion = nullptr;
  return completion;
}

}  // namespace speech_client_synthesis_service
