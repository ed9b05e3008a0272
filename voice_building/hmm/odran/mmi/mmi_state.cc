/*
 * Writes a state either as a macro reference or as its stream data, computes its log density from
 * its streams, and copies it into another model set. A named state writes only its ~s reference,
 * while an unnamed one writes its streams inline. CloneInto clones every stream into the target
 * before looking for a same-named state, so the target keeps those streams even when the known
 * state is returned.
 */
#include "voice_building/hmm/odran/mmi/mmi_state.h"

#include <memory>

#include "voice_building/hmm/odran/mmi/mmi_model.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace odran {
namespace mmi {

bool State::Write(Writer* writer, const GlobalOptions& options) const {
  return name.empty() ? WriteData(writer, options) : WriteMacroRef(writer);
}

bool State::WriteMacroRef(Writer* writer) const {
  return writer->WriteToken(Token(kMacro, 's')) &&
         writer->WriteString("\"" + name + "\"") && writer->EndLine();
}

bool State::WriteData(Writer* writer, const GlobalOptions& options) const {
  // No streams writes nothing and succeeds. A single stream skips both the SWEIGHTS line and the
  // STREAM header, even when its weight is not 1.
  if (streams.empty()) return true;
  if (streams.size() == 1) return streams[0]->Write(writer, options);
  bool weighted = false;
  // Weights {1, 0.5} make the SWEIGHTS block appear, while {1, 1} leave it out.
  for (double w : weights) weighted |= !(w == 1);  // NaN counts as weighted
  if (weighted) {
    if (!writer->WriteToken(Token(kSWeights)) ||
        !writer->WriteShort(static_cast<int16_t>(streams.size()))) {
      return false;
    }
    for (double w : weights) {
      if (!writer->WriteFloat(static_cast<float>(w))) return false;
    }
    if (!writer->EndLine()) return false;
  }
  for (const Stream* stream : streams) {
    if (!stream->WriteHeader(writer) || !stream->Write(writer, options)) {
      return false;
    }
  }
  return true;
}

double State::LogDensity(const ObservationProto& observation) const {
  double sum = 0;
  for (size_t s = 0; s < streams.size(); ++s) {
    // weights must be at least as long as streams. Stream densities -4 and -6 with weights 1 and
    // 0.5 give -4 + -3 = -7.
    sum += weights[s] * streams[s]->LogDensity(observation);
  }
  return sum;
}

void State::StreamLogDensities(const ObservationProto& observation,
                               std::vector<double>* out) const {
  out->assign(streams.size(), 0.0);
  for (size_t s = 0; s < streams.size(); ++s) {
    (*out)[s] = streams[s]->LogDensity(observation);
  }
}

State* State::CloneInto(ModelSet* target) const {
  auto copy = std::make_unique<State>();
  copy->name = name;
  copy->id = id;
  for (const Stream* stream : streams) {
    copy->streams.push_back(stream->CloneInto(target));
  }
  copy->weights = weights;
  if (!name.empty()) {
    State* known = target->states.Find(name);
    if (known != nullptr) return known;
  }
  // An unnamed copy is always added; a named one is added only when the target has no state of
  // that name.
  target->states.Add(copy.get(), !name.empty());
  return copy.release();
}

void State::CopyFrom(const State& other, bool copy_name) {
  id = other.id;
  streams = other.streams;
  weights = other.weights;
  if (copy_name) name = other.name;
}

}  // namespace mmi
}  // namespace odran
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
