// Conversion between model sets and their messages (MasterModelInfoProto
// for a set, ModelProto for one model with all it contains).
//
// Messages come from voice data and are checked once here: a ModelProto
// whose transition holds fewer than num_states² values, whose num_states is
// neither 0 nor the state count + 2, or whose mixtures have means and
// covariances of different lengths (a missing one is empty) is refused with
// one logged error, and nothing of it is built or registered.

#ifndef VOICE_BUILDING_HMM_ODRAN_MMI_MODEL_SET_PROTO_H_
#define VOICE_BUILDING_HMM_ODRAN_MMI_MODEL_SET_PROTO_H_

#include "speech/lyrra/voice_building/hmm/odran/mmi_proto/global_options.pb.h"
#include "speech/lyrra/voice_building/hmm/odran/mmi_proto/global_stats.pb.h"
#include "speech/lyrra/voice_building/hmm/odran/mmi_proto/master_model_info.pb.h"
#include "voice_building/hmm/odran/mmi/mmi_model.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace odran {
namespace mmi_proto {

// A model of `set` to a message. False, logged, without a transition.
bool ConvertModelToProto(const mmi::ModelSet& set, const mmi::Model& model,
                         ModelProto* out);

// A message to a standalone model that owns all its parts: release it with
// DeleteStates and the destructor (or hold it in an mmi::OwnedModel).
// `model` must be empty; on failure it stays empty.
bool ConvertProtoToModel(const ModelProto& in, mmi::Model* model);

// The whole set; false when a model conversion fails.
bool ConvertModelSetToMasterModelInfo(const mmi::ModelSet& set,
                                      MasterModelInfoProto* out);

// Merges the message into `set`: named parts already in the set (or made
// earlier from the message) are shared, the first definition winning; a
// model name seen before replaces the earlier model. The options and
// statistics are taken once every model is in. A refused ModelProto stops
// the conversion (false): nothing of it is registered, the models before it
// stay, and the set's options and statistics are left as they were.
bool ConvertMasterModelInfoToModelSet(const MasterModelInfoProto& in,
                                      mmi::ModelSet* set);

bool ConvertOptionsToProto(const mmi::GlobalOptions& options,
                           GlobalOptionsProto* out);
bool ConvertProtoToOptions(const GlobalOptionsProto& in,
                           mmi::GlobalOptions* options);
bool ConvertStatsToProto(const mmi::GlobalStats& stats, GlobalStatsProto* out);
bool ConvertProtoToStats(const GlobalStatsProto& in, mmi::GlobalStats* stats);

}  // namespace mmi_proto
}  // namespace odran
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // VOICE_BUILDING_HMM_ODRAN_MMI_MODEL_SET_PROTO_H_
