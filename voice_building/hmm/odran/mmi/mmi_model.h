// Model and ModelSet.
//
// A Model is a named sequence of states with a transition matrix. With N
// state slots (entry and exit included), slots 0 and N-1 are null and 1 to
// N-2 hold the emitting states, numbered 2 to N-1 in the text form. The
// destructor leaves states and transition alone: inside a ModelSet they
// belong to its registries (and may be shared); a standalone model (from
// ConvertProtoToModel) owns them and is released by DeleteStates, then the
// destructor, which OwnedModel does in one step.
//
// A ModelSet holds one registry per kind, which owns every item of the set.

#ifndef VOICE_BUILDING_HMM_ODRAN_MMI_MMI_MODEL_H_
#define VOICE_BUILDING_HMM_ODRAN_MMI_MMI_MODEL_H_

#include <memory>
#include <string>
#include <vector>

#include "voice_building/hmm/odran/mmi/mmi_macro.h"
#include "voice_building/hmm/odran/mmi/mmi_mean.h"
#include "voice_building/hmm/odran/mmi/mmi_mixture.h"
#include "voice_building/hmm/odran/mmi/mmi_state.h"
#include "voice_building/hmm/odran/mmi/mmi_stream.h"
#include "voice_building/hmm/odran/mmi/mmi_transition.h"
#include "voice_building/hmm/odran/mmi/mmi_writer.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace odran {
namespace mmi {

class Model : public Macro {
 public:
  using Registry = MacroRegistry<Model>;

  Model() = default;
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  // Destroys the emitting states with their streams, mixtures, means and
  // variances, and the transition. For standalone models only.
  void DeleteStates();

  // The model as macro 'h': BEGINHMM, NUMSTATES, STATE i and state i for
  // each emitting slot, the transition, ENDHMM. An ignored model writes
  // nothing. False, logged, without a transition.
  bool Write(Writer* writer, const GlobalOptions& options) const;

  // A deep copy whose parts go into (and are shared through) the target's
  // registries; with `register_model`, also the model itself, or the
  // target's model of the same name.
  Model* CloneInto(ModelSet* target, bool register_model) const;

  std::string name;
  std::vector<State*> states;
  Transition* transition = nullptr;
  bool ignore = false;
};

// Releases a standalone model: DeleteStates, then the destructor.
struct StandaloneModelDeleter {
  void operator()(Model* model) const {
    model->DeleteStates();
    delete model;
  }
};
using OwnedModel = std::unique_ptr<Model, StandaloneModelDeleter>;

class ModelSet {
 public:
  ModelSet() = default;
  ModelSet(const ModelSet&) = delete;
  ModelSet& operator=(const ModelSet&) = delete;

  GlobalOptions options;
  GlobalStats stats;
  Mean::Registry means;
  Variance::Registry variances;
  State::Registry states;
  Stream::Registry streams;
  Mixture::Registry mixtures;
  TransitionRegistry transitions;
  Model::Registry models;
};

// Every value v of every variance becomes 1 / v, clamped into
// [1e-30, 1e30].
void InvertVariances(Variance::Registry* variances);

}  // namespace mmi
}  // namespace odran
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // VOICE_BUILDING_HMM_ODRAN_MMI_MMI_MODEL_H_
