// Parses ModelProto and MasterModelInfoProto messages, converts them to a
// standalone model and a model set, evaluates and releases them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/common/core/testing/fuzz_target.h"
#include "voice_building/hmm/odran/mmi/model_set_proto.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace odran {
namespace mmi_proto {
namespace {

// One model whose transition has three states for its single state (3 = 1 + 2), so its nine values
// form a 3×3 matrix read row by row. Its one mixture has a mean and a covariance of length 2, so
// the seed passes every ModelProto check.
ModelProto SampleModel(const std::string& state_name) {
  ModelProto model;
  model.set_name("model_" + state_name);
  TransitionMatrixProto* tm = model.mutable_tm();
  tm->set_num_states(3);
  for (double a : {0.0, 1.0, 0.0, 0.0, 0.5, 0.5, 0.0, 0.0, 0.0}) tm->add_a(a);
  StateProto* state = model.add_states();
  state->set_name(state_name);
  StreamProto* stream = state->add_streams();
  MixtureProto* mixture = stream->add_mixtures();
  mixture->set_gconst(1.5);
  for (double v : {1.0, 2.0}) mixture->mutable_mean()->add_vals(v);
  for (double v : {0.5, 0.25}) mixture->mutable_covar()->add_vals(v);
  mixture->mutable_mean()->set_name("mean");
  return model;
}

// Each seed starts with the selector byte that the test reads: 0 for a lone model, 1 for a set.
// The set repeats the name "s" and adds an unnamed model, so both the sharing path and the
// replacing path have a seed.
std::vector<std::string> MakeSeeds() {
  MasterModelInfoProto set;
  *set.add_models() = SampleModel("s");
  *set.add_models() = SampleModel("s");
  *set.add_models() = SampleModel("");
  set.mutable_global_options()->set_is_discrete(false);
  return {std::string(1, '\0') + SampleModel("s").SerializeAsString(),
          std::string(1, '\1') + set.SerializePartialAsString()};
}

}  // namespace
}  // namespace mmi_proto
}  // namespace odran
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  return speech::lyrra::InitializeFuzzTarget(
      *argc, *argv, speech::lyrra::hmm::odran::mmi_proto::MakeSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace speech::lyrra::hmm::odran;
  // Empty and oversized inputs are dropped before data[0] is read. The first byte only picks the
  // path, and the message is parsed from the bytes after it.
  if (size == 0 || size > 100000) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  mmi::ObservationProto frame;
  // The same eight values, 0 to 7, are used for every density evaluation.
  for (int i = 0; i < 8; ++i) frame.add_vals(i);
  if (data[0] % 2 == 0) {
    mmi_proto::ModelProto in;
    if (!in.ParsePartialFromString(bytes)) return 0;
    mmi::OwnedModel model(new mmi::Model);
    if (!mmi_proto::ConvertProtoToModel(in, model.get())) return 0;
    // The conversion leaves slot 0 and the last slot null, so only the inner slots are evaluated.
    for (size_t i = 1; i + 1 < model->states.size(); ++i) {
      model->states[i]->LogDensity(frame);
    }
    return 0;
  }
  mmi_proto::MasterModelInfoProto in;
  if (!in.ParsePartialFromString(bytes)) return 0;
  mmi::ModelSet set;
  // The result is ignored on purpose. Models converted before a refused one stay in the set and
  // are still evaluated and converted back.
  mmi_proto::ConvertMasterModelInfoToModelSet(in, &set);
  for (const mmi::State* state : set.states.items()) state->LogDensity(frame);
  mmi_proto::MasterModelInfoProto out;
  mmi_proto::ConvertModelSetToMasterModelInfo(set, &out);
  return 0;
}
