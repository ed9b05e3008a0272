#include "voice_building/hmm/odran/mmi/model_set_proto.h"

#include <map>
#include <memory>
#include <string>

#include "engine/common/core/logger.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace odran {
namespace mmi_proto {
namespace {

using mmi::Mean;
using mmi::Mixture;
using mmi::Model;
using mmi::ModelSet;
using mmi::State;
using mmi::Stream;
using mmi::Transition;
using mmi::Variance;

// Checks a ModelProto before anything is built from it. With a set, the
// parts the merge would take from the set, or from earlier in the message,
// are not read and so not checked; their lengths are those of the parts
// taken.
class ModelChecker {
 public:
  explicit ModelChecker(const ModelSet* set) : set_(set) {}

  bool Check(const ModelProto& in) {
    const TransitionMatrixProto& tm = in.tm();
    uint64_t n;
    const Transition* known =
        Shared(tm.name()) ? set_->transitions.Find(tm.name()) : nullptr;
    if (known != nullptr) {
      n = known->num_states;
    } else {
      n = tm.num_states();
      if (n > 65535 || static_cast<uint64_t>(tm.a_size()) < n * n) {
        LYRRA_LOG_ERROR(
            "mmi_proto: model \"%s\": %d transition values for %llu states",
            in.name().c_str(), tm.a_size(), static_cast<unsigned long long>(n));
        return false;
      }
    }
    if (n != 0 && n != static_cast<uint64_t>(in.states_size()) + 2) {
      LYRRA_LOG_ERROR("mmi_proto: model \"%s\": %llu transition states for %d "
                      "states",
                      in.name().c_str(), static_cast<unsigned long long>(n),
                      in.states_size());
      return false;
    }
    for (const StateProto& state : in.states()) {
      if (Taken(&states_, set_ ? set_->states.Find(state.name()) : nullptr,
                state.name())) {
        continue;
      }
      for (const StreamProto& stream : state.streams()) {
        if (Taken(&streams_,
                  set_ ? set_->streams.Find(stream.name()) : nullptr,
                  stream.name())) {
          continue;
        }
        for (const MixtureProto& mixture : stream.mixtures()) {
          if (Taken(&mixtures_,
                    set_ ? set_->mixtures.Find(mixture.name()) : nullptr,
                    mixture.name())) {
            continue;
          }
          const int mean = Length(&mean_lengths_,
                                  set_ ? set_->means.Find(mixture.mean().name())
                                       : nullptr,
                                  mixture.mean());
          const int covar = Length(
              &covar_lengths_,
              set_ ? set_->variances.Find(mixture.covar().name()) : nullptr,
              mixture.covar());
          if (mean != covar) {
            LYRRA_LOG_ERROR("mmi_proto: model \"%s\": mixture of mean length "
                            "%d and covariance length %d",
                            in.name().c_str(), mean, covar);
            return false;
          }
        }
      }
    }
    return true;
  }

 private:
  bool Shared(const std::string& name) const {
    return set_ != nullptr && !name.empty();
  }

  // True when the merge takes the part instead of reading its message.
  bool Taken(std::map<std::string, bool>* seen, const void* known,
             const std::string& name) {
    if (!Shared(name)) return false;
    if (known != nullptr) return true;
    return !seen->emplace(name, true).second;
  }

  template <typename Vector>
  int Length(std::map<std::string, int>* seen, const Vector* known,
             const NamedVectorProto& in) {
    if (!Shared(in.name())) return in.vals_size();
    if (known != nullptr) return static_cast<int>(known->size());
    return seen->emplace(in.name(), in.vals_size()).first->second;
  }

  const ModelSet* set_;
  std::map<std::string, bool> states_;
  std::map<std::string, bool> streams_;
  std::map<std::string, bool> mixtures_;
  std::map<std::string, int> mean_lengths_;
  std::map<std::string, int> covar_lengths_;
};

// The parts, filled from their messages without their sub-messages.
Transition* NewTransition(const TransitionMatrixProto& in) {
  auto transition = std::make_unique<Transition>();
  transition->name = in.name();
  transition->macro_id = in.macro_id();
  transition->num_states = static_cast<uint16_t>(in.num_states());
  const uint32_t n = transition->num_states;
  transition->values.Resize(n, n);
  for (uint32_t i = 0; i < n; ++i) {
    for (uint32_t j = 0; j < n; ++j) {
      transition->values(i, j) = in.a(static_cast<int>(n * i + j));
    }
  }
  return transition.release();
}

template <typename Vector>
Vector* NewVector(const NamedVectorProto& in) {
  auto vector = std::make_unique<Vector>();
  vector->name = in.name();
  vector->macro_id = in.macro_id();
  vector->values.assign(in.vals().begin(), in.vals().end());
  return vector.release();
}

Mixture* NewMixture(const MixtureProto& in) {
  auto mixture = std::make_unique<Mixture>();
  mixture->name = in.name();
  mixture->macro_id = in.macro_id();
  mixture->gconst = in.gconst();
  return mixture.release();
}

Stream* NewStream(const StreamProto& in) {
  auto stream = std::make_unique<Stream>();
  stream->name = in.name();
  stream->macro_id = in.macro_id();
  stream->id = static_cast<int16_t>(in.id());
  stream->offset = static_cast<uint16_t>(in.offset());
  stream->mixtures.reserve(in.mixtures_size());
  stream->weights.reserve(in.mixtures_size());
  return stream.release();
}

State* NewState(const StateProto& in) {
  auto state = std::make_unique<State>();
  state->name = in.name();
  state->macro_id = in.macro_id();
  state->id = static_cast<int16_t>(in.id());
  state->streams.reserve(in.streams_size());
  state->weights.reserve(in.streams_size());
  return state.release();
}

// Standalone parts: the model owns every one.
State* BuildState(const StateProto& in) {
  State* state = NewState(in);
  for (const StreamProto& stream_in : in.streams()) {
    state->weights.push_back(stream_in.weight());
    Stream* stream = NewStream(stream_in);
    state->streams.push_back(stream);
    for (const MixtureProto& mixture_in : stream_in.mixtures()) {
      stream->weights.push_back(mixture_in.weight());
      Mixture* mixture = NewMixture(mixture_in);
      mixture->mean = NewVector<Mean>(mixture_in.mean());
      mixture->variance = NewVector<Variance>(mixture_in.covar());
      stream->mixtures.push_back(mixture);
    }
  }
  return state;
}

// The merge rule: a named part the registry holds is taken as it is;
// otherwise the part is made, registered (named when it has a name), given
// the message's id, and filled by `fill`.
template <typename T, typename Make, typename Fill>
T* Merge(mmi::MacroRegistry<T>* registry, const std::string& name,
         uint32_t macro_id, Make make, Fill fill) {
  if (!name.empty()) {
    T* known = registry->Find(name);
    if (known != nullptr) return known;
  }
  T* item = make();
  registry->Add(item, !name.empty());
  item->macro_id = macro_id;
  fill(item);
  return item;
}

template <typename Vector>
Vector* MergeVector(mmi::MacroRegistry<Vector>* registry,
                    const NamedVectorProto& in) {
  return Merge(
      registry, in.name(), in.macro_id(), [&] { return NewVector<Vector>(in); },
      [](Vector*) {});
}

State* MergeState(ModelSet* set, const StateProto& in) {
  return Merge(
      &set->states, in.name(), in.macro_id(), [&] { return NewState(in); },
      [&](State* state) {
        for (const StreamProto& stream_in : in.streams()) {
          state->weights.push_back(stream_in.weight());
          state->streams.push_back(Merge(
              &set->streams, stream_in.name(), stream_in.macro_id(),
              [&] { return NewStream(stream_in); },
              [&](Stream* stream) {
                for (const MixtureProto& mixture_in : stream_in.mixtures()) {
                  stream->weights.push_back(mixture_in.weight());
                  stream->mixtures.push_back(Merge(
                      &set->mixtures, mixture_in.name(), mixture_in.macro_id(),
                      [&] { return NewMixture(mixture_in); },
                      [&](Mixture* mixture) {
                        mixture->mean =
                            MergeVector(&set->means, mixture_in.mean());
                        mixture->variance =
                            MergeVector(&set->variances, mixture_in.covar());
                      }));
                }
              }));
        }
      });
}

void VectorToProto(const std::string& name, int32_t id,
                   const std::vector<double>& values, NamedVectorProto* out) {
  out->set_macro_id(id);
  out->set_name(name);
  for (double v : values) out->add_vals(v);
}

}  // namespace

bool ConvertModelToProto(const ModelSet& set, const Model& model,
                         ModelProto* out) {
  if (model.transition == nullptr) {
    LYRRA_LOG_ERROR("mmi_proto: model \"%s\" has no transition matrix",
                    model.name.c_str());
    return false;
  }
  out->set_macro_id(model.macro_id);
  out->set_name(model.name);
  out->set_ignore(model.ignore);
  out->set_tm_log_domain(set.transitions.in_log_domain);
  const Transition& transition = *model.transition;
  TransitionMatrixProto* tm = out->mutable_tm();
  tm->set_macro_id(transition.macro_id);
  tm->set_name(transition.name);
  tm->set_num_states(transition.num_states);
  for (uint32_t i = 0; i < transition.values.rows(); ++i) {
    for (uint32_t j = 0; j < transition.values.cols(); ++j) {
      tm->add_a(transition.values(i, j));
    }
  }
  for (size_t i = 1; i + 1 < model.states.size(); ++i) {
    const State* state = model.states[i];
    if (state == nullptr) {
      LYRRA_LOG_ERROR("mmi_proto: model \"%s\" has no state in slot %d",
                      model.name.c_str(), static_cast<int>(i));
      return false;
    }
    StateProto* state_out = out->add_states();
    state_out->set_macro_id(state->macro_id);
    state_out->set_name(state->name);
    state_out->set_id(static_cast<uint16_t>(state->id));
    for (size_t k = 0; k < state->streams.size(); ++k) {
      const Stream* stream = state->streams[k];
      StreamProto* stream_out = state_out->add_streams();
      stream_out->set_macro_id(stream->macro_id);
      stream_out->set_name(stream->name);
      stream_out->set_id(static_cast<uint16_t>(stream->id));
      stream_out->set_offset(stream->offset);
      stream_out->set_weight(state->weights[k]);
      for (size_t j = 0; j < stream->mixtures.size(); ++j) {
        const Mixture* mixture = stream->mixtures[j];
        MixtureProto* mixture_out = stream_out->add_mixtures();
        mixture_out->set_macro_id(mixture->macro_id);
        mixture_out->set_name(mixture->name);
        mixture_out->set_gconst(mixture->gconst);
        mixture_out->set_weight(stream->weights[j]);
        if (mixture->mean != nullptr) {
          VectorToProto(mixture->mean->name, mixture->mean->macro_id,
                        mixture->mean->values, mixture_out->mutable_mean());
        }
        if (mixture->variance != nullptr) {
          VectorToProto(mixture->variance->name, mixture->variance->macro_id,
                        mixture->variance->values,
                        mixture_out->mutable_covar());
        }
      }
    }
  }
  return true;
}

bool ConvertProtoToModel(const ModelProto& in, Model* model) {
  if (!ModelChecker(nullptr).Check(in)) return false;
  model->name = in.name();
  model->ignore = in.ignore();
  model->macro_id = in.macro_id();
  model->transition = NewTransition(in.tm());
  model->states.assign(in.states_size() + 2, nullptr);
  for (int d = 0; d < in.states_size(); ++d) {
    model->states[d + 1] = BuildState(in.states(d));
  }
  return true;
}

bool ConvertModelSetToMasterModelInfo(const ModelSet& set,
                                      MasterModelInfoProto* out) {
  ConvertOptionsToProto(set.options, out->mutable_global_options());
  ConvertStatsToProto(set.stats, out->mutable_stats());
  for (const Model* model : set.models.items()) {
    if (!ConvertModelToProto(set, *model, out->add_models())) return false;
  }
  return true;
}

bool ConvertMasterModelInfoToModelSet(const MasterModelInfoProto& in,
                                      ModelSet* set) {
  ConvertProtoToOptions(in.global_options(), &set->options);
  ConvertProtoToStats(in.stats(), &set->stats);
  for (const ModelProto& model_in : in.models()) {
    if (!ModelChecker(set).Check(model_in)) return false;
    auto model = std::make_unique<Model>();
    model->name = model_in.name();
    model->ignore = model_in.ignore();
    Model* added = model.release();
    set->models.Add(added, !added->name.empty());
    added->macro_id = model_in.macro_id();
    const TransitionMatrixProto& tm = model_in.tm();
    added->transition = Merge(
        &set->transitions, tm.name(), tm.macro_id(),
        [&] { return NewTransition(tm); },
        [&](Transition*) {
          set->transitions.in_log_domain = model_in.tm_log_domain();
        });
    added->states.assign(model_in.states_size() + 2, nullptr);
    for (int d = 0; d < model_in.states_size(); ++d) {
      added->states[d + 1] = MergeState(set, model_in.states(d));
    }
  }
  return true;
}

bool ConvertOptionsToProto(const mmi::GlobalOptions& options,
                           GlobalOptionsProto* out) {
  out->set_is_discrete(options.is_discrete);
  out->set_total_vector_size(options.vector_size);
  switch (options.covariance_kind) {
    case mmi::kDiagC: out->set_cov_type(GlobalOptionsProto::COV_DIAG); break;
    case mmi::kInvDiagC:
      out->set_cov_type(GlobalOptionsProto::COV_INV_DIAG);
      break;
    case mmi::kFullC: out->set_cov_type(GlobalOptionsProto::COV_FULL); break;
    case mmi::kXformC: out->set_cov_type(GlobalOptionsProto::COV_XFORM); break;
    case mmi::kLltC: out->set_cov_type(GlobalOptionsProto::COV_LLT); break;
    default: out->set_cov_type(GlobalOptionsProto::COV_NULL);
  }
  switch (options.duration_kind) {
    case mmi::kNullD: out->set_dur_type(GlobalOptionsProto::DUR_NULL); break;
    case mmi::kPoissonD:
      out->set_dur_type(GlobalOptionsProto::DUR_POISSON);
      break;
    case mmi::kGammaD: out->set_dur_type(GlobalOptionsProto::DUR_GAMMA); break;
    case mmi::kRelD: out->set_dur_type(GlobalOptionsProto::DUR_REL); break;
    default: out->set_dur_type(GlobalOptionsProto::DUR_GEN);
  }
  out->set_acoustic_param_type(options.parameter_kind);
  out->set_log_mix_weights(options.log_mixture_weights);
  out->set_num_streams(options.stream_widths.size());
  out->clear_streaminfo();
  for (size_t i = 0; i < options.stream_widths.size(); ++i) {
    GlobalOptionsProto_StreamInfo* info = out->add_streaminfo();
    info->set_width(options.stream_widths[i]);
    info->set_is_msd(i < options.msd_flags.size() && options.msd_flags[i]);
  }
  return true;
}

bool ConvertProtoToOptions(const GlobalOptionsProto& in,
                           mmi::GlobalOptions* options) {
  options->is_discrete = in.is_discrete();
  options->vector_size = static_cast<uint16_t>(in.total_vector_size());
  switch (in.cov_type()) {
    case GlobalOptionsProto::COV_DIAG: options->covariance_kind = mmi::kDiagC; break;
    case GlobalOptionsProto::COV_INV_DIAG:
      options->covariance_kind = mmi::kInvDiagC;
      break;
    case GlobalOptionsProto::COV_FULL: options->covariance_kind = mmi::kFullC; break;
    case GlobalOptionsProto::COV_XFORM:
      options->covariance_kind = mmi::kXformC;
      break;
    case GlobalOptionsProto::COV_LLT: options->covariance_kind = mmi::kLltC; break;
    default: options->covariance_kind = mmi::kNullKind;
  }
  switch (in.dur_type()) {
    case GlobalOptionsProto::DUR_NULL: options->duration_kind = mmi::kNullD; break;
    case GlobalOptionsProto::DUR_POISSON:
      options->duration_kind = mmi::kPoissonD;
      break;
    case GlobalOptionsProto::DUR_GAMMA:
      options->duration_kind = mmi::kGammaD;
      break;
    case GlobalOptionsProto::DUR_REL: options->duration_kind = mmi::kRelD; break;
    default: options->duration_kind = mmi::kGenD;
  }
  options->parameter_kind = static_cast<uint16_t>(in.acoustic_param_type());
  options->log_mixture_weights = in.log_mix_weights();
  options->num_streams = static_cast<int16_t>(in.streaminfo_size());
  options->stream_widths.resize(in.streaminfo_size());
  options->msd_flags.resize(in.streaminfo_size());
  for (int i = 0; i < in.streaminfo_size(); ++i) {
    options->stream_widths[i] = static_cast<uint16_t>(in.streaminfo(i).width());
    options->msd_flags[i] = in.streaminfo(i).is_msd();
  }
  return true;
}

bool ConvertStatsToProto(const mmi::GlobalStats& stats, GlobalStatsProto* out) {
  out->set_total_num_models(stats.total_num_models);
  out->set_num_shared_models(stats.num_shared_models);
  out->set_max_num_states(stats.max_num_states);
  out->set_min_num_states(stats.min_num_states);
  out->set_total_num_states(stats.total_num_states);
  out->set_num_shared_states(stats.num_shared_states);
  out->set_total_num_streams(stats.total_num_streams);
  out->set_num_shared_streams(stats.num_shared_streams);
  out->set_max_num_streams(stats.max_num_streams);
  out->set_total_num_mixtures(stats.total_num_mixtures);
  out->set_num_shared_mixtures(stats.num_shared_mixtures);
  out->set_total_num_vars(stats.total_num_vars);
  out->set_num_shared_vars(stats.num_shared_vars);
  out->set_max_num_mixtures(stats.max_num_mixtures);
  for (uint32_t n : stats.max_mixes_per_stream) out->add_max_mixes_per_stream(n);
  out->set_total_num_trans_mat(stats.total_num_trans_mat);
  out->set_num_shared_trans_mat(stats.num_shared_trans_mat);
  return true;
}

bool ConvertProtoToStats(const GlobalStatsProto& in, mmi::GlobalStats* stats) {
  stats->total_num_models = in.total_num_models();
  stats->num_shared_models = in.num_shared_models();
  stats->max_num_states = in.max_num_states();
  stats->min_num_states = in.min_num_states();
  stats->total_num_states = in.total_num_states();
  stats->num_shared_states = in.num_shared_states();
  stats->total_num_streams = in.total_num_streams();
  stats->num_shared_streams = in.num_shared_streams();
  stats->max_num_streams = in.max_num_streams();
  stats->total_num_mixtures = in.total_num_mixtures();
  stats->num_shared_mixtures = in.num_shared_mixtures();
  stats->total_num_vars = in.total_num_vars();
  stats->num_shared_vars = in.num_shared_vars();
  stats->max_num_mixtures = in.max_num_mixtures();
  stats->max_mixes_per_stream.assign(in.max_mixes_per_stream().begin(),
                                     in.max_mixes_per_stream().end());
  stats->total_num_trans_mat = in.total_num_trans_mat();
  stats->num_shared_trans_mat = in.num_shared_trans_mat();
  return true;
}

}  // namespace mmi_proto
}  // namespace odran
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
