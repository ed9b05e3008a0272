/*
 * Releases, writes and deep-copies a Model, and turns every variance in a registry into its
 * reciprocal. The loops over states visit only slots 1 to size-2, so the null entry and exit slots
 * are never touched. Write emits the model header and then each emitting state. After those it
 * writes the transition and the end token, stopping at the first writer failure. CloneInto
 * rebuilds each state and the transition through their own CloneInto into the target set, then may
 * register the model itself.
 */
#include "voice_building/hmm/odran/mmi/mmi_model.h"

#include <algorithm>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace odran {
namespace mmi {

// With fewer than three slots the loop never runs and only the transition is freed. A null slot is
// skipped, and each freed slot is reset to null, so a second call deletes nothing twice.
void Model::DeleteStates() {
  const size_t n = states.size();
  for (size_t i = 1; i + 1 < n; ++i) {
    State* state = states[i];
    if (state == nullptr) continue;
    for (Stream* stream : state->streams) {
      for (Mixture* mixture : stream->mixtures) {
        delete mixture->mean;
        delete mixture->variance;
        delete mixture;
      }
      delete stream;
    }
    delete state;
    states[i] = nullptr;
  }
  // Resetting the pointer makes a repeated call delete null and lets Write report the matrix as
  // missing.
  delete transition;
  transition = nullptr;
}

bool Model::Write(Writer* writer, const GlobalOptions& options) const {
  if (ignore) return true;
  // NUMSTATES counts every slot, entry and exit included: a vector of 5 writes 5, followed by
  // STATE blocks 2, 3 and 4.
  const int16_t n = static_cast<int16_t>(states.size());
  if (!writer->WriteToken(Token(kMacro, 'h')) ||
      !writer->WriteString("\"" + name + "\"") || !writer->EndLine() ||
      !writer->WriteToken(Token(kBeginHmm)) || !writer->EndLine() ||
      !writer->WriteToken(Token(kNumStates)) || !writer->WriteShort(n) ||
      !writer->EndLine()) {
    return false;
  }
  for (size_t i = 1; i + 1 < states.size(); ++i) {
    // A null emitting slot makes the write fail after its STATE line has already gone out.
    if (!writer->WriteToken(Token(kState)) ||
        !writer->WriteShort(static_cast<int16_t>(i + 1)) ||
        !writer->EndLine() || states[i] == nullptr ||
        !states[i]->Write(writer, options)) {
      return false;
    }
  }
  // The header and states are already written when this fails, so the writer is left holding a
  // partial model.
  if (transition == nullptr) {
    LYRRA_LOG_ERROR("No transition matrix found for model \"%s\"",
                    name.c_str());
    return false;
  }
  if (!transition->Write(writer)) {
    LYRRA_LOG_ERROR("Failed saving model '%s'", name.c_str());
    return false;
  }
  return writer->WriteToken(Token(kEndHmm)) && writer->EndLine();
}

// Without register_model the caller owns the returned copy. With it, a same-named model already in
// the target is returned and the fresh copy is destroyed by the unique_ptr, but the states and
// transition it cloned stay in the target.
Model* Model::CloneInto(ModelSet* target, bool register_model) const {
  auto copy = std::make_unique<Model>();
  copy->name = name;
  copy->ignore = ignore;
  copy->states.assign(states.size(), nullptr);
  for (size_t i = 1; i + 1 < states.size(); ++i) {
    if (states[i] != nullptr) copy->states[i] = states[i]->CloneInto(target);
  }
  if (transition != nullptr) copy->transition = transition->CloneInto(target);
  if (!register_model) return copy.release();
  if (!name.empty()) {
    Model* known = target->models.Find(name);
    if (known != nullptr) return known;
  }
  target->models.Add(copy.get(), !name.empty());
  return copy.release();
}

void InvertVariances(Variance::Registry* variances) {
  for (Variance* variance : variances->items()) {
    for (double& v : variance->values) {
      // A value above 1e30 becomes 1e-30, and any value at or below 1e-30, zero and negatives
      // included, becomes 1e30. For example, 4 gives 0.25, and both 0 and -2 give 1e30.
      v = v > 1e30 ? 1 / 1e30 : 1 / std::max(v, 1e-30);
    }
  }
}

}  // namespace mmi
}  // namespace odran
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
