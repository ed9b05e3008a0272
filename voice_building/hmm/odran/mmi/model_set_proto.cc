/*
 * Converts between the in-memory model set and its protobuf messages in both directions, including
 * the global options and statistics. Reading goes through ModelBuilder, which makes a ModelProto's
 * transition, states, streams, mixtures, means and variances in one walk and holds each kind in
 * its own Scratch. Only after Build succeeds are those parts either committed to the set's
 * registries or released to a standalone model. Named parts are looked up first in the set and
 * then among the parts the current model already made, so parts are shared both across models and
 * within one model. Writing walks a model's slots and copies every part, shared or not, into its
 * own sub-message.
 */
#include "voice_building/hmm/odran/mmi/model_set_proto.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// The parts, filled from their messages without their sub-messages.
std::unique_ptr<Transition> NewTransition(const TransitionMatrixProto& in) {
  auto transition = std::make_unique<Transition>();
  transition->name = in.name();
  transition->macro_id = in.macro_id();
  // The builder refuses more than 65535 states before calling this, so the narrowing keeps the
  // value. The builder has also checked that `a` holds at least n*n values.
  transition->num_states = static_cast<uint16_t>(in.num_states());
  const uint32_t n = transition->num_states;
  transition->values.Resize(n, n);
  for (uint32_t i = 0; i < n; ++i) {
    for (uint32_t j = 0; j < n; ++j) {
      // The layout is row-major: entry (i, j) is a[n*i + j]. With n = 5, entry (1, 2) is a[7].
      // Values past n*n are ignored.
      transition->values(i, j) = in.a(static_cast<int>(n * i + j));
    }
  }
  return transition;
}

template <typename Vector>
std::unique_ptr<Vector> NewVector(const NamedVectorProto& in) {
  auto vector = std::make_unique<Vector>();
  vector->name = in.name();
  vector->macro_id = in.macro_id();
  // Every value is copied whatever the length. Whether a mean and its covariance match in length
  // is checked by TakeMixture, not here.
  vector->values.assign(in.vals().begin(), in.vals().end());
  return vector;
}

std::unique_ptr<Mixture> NewMixture(const MixtureProto& in) {
  auto mixture = std::make_unique<Mixture>();
  mixture->name = in.name();
  mixture->macro_id = in.macro_id();
  // The mean and variance are left null here; TakeMixture looks them up or makes them after this
  // returns.
  mixture->gconst = in.gconst();
  return mixture;
}

std::unique_ptr<Stream> NewStream(const StreamProto& in) {
  auto stream = std::make_unique<Stream>();
  stream->name = in.name();
  stream->macro_id = in.macro_id();
  stream->id = static_cast<int16_t>(in.id());
  stream->offset = static_cast<uint16_t>(in.offset());
  // This only reserves room. TakeStream pushes one weight and one mixture per MixtureProto, which
  // keeps the two vectors index-aligned.
  stream->mixtures.reserve(in.mixtures_size());
  stream->weights.reserve(in.mixtures_size());
  return stream;
}

std::unique_ptr<State> NewState(const StateProto& in) {
  auto state = std::make_unique<State>();
  state->name = in.name();
  state->macro_id = in.macro_id();
  state->id = static_cast<int16_t>(in.id());
  state->streams.reserve(in.streams_size());
  state->weights.reserve(in.streams_size());
  return state;
}

// The parts of one kind that a model made, held back from the set until
// the model is accepted: in the order made, the named ones also by name.
template <typename T>
class Scratch {
 public:
  // Only parts kept with `named` true can be found, so unnamed parts are never shared.
  T* Find(const std::string& name) const {
    const auto known = names_.find(name);
    return known == names_.end() ? nullptr : known->second;
  }

  T* Keep(std::unique_ptr<T> item, bool named) {
    T* kept = item.get();
    items_.push_back(std::move(item));
    // emplace keeps the first entry for a name. Take never keeps a name it could already find, so
    // an entry is not overwritten.
    if (named) names_.emplace(kept->name, kept);
    return kept;
  }

  bool empty() const { return items_.empty(); }

  // Registers the parts in the order made, each keeping its message's id.
  void CommitTo(mmi::MacroRegistry<T>* registry) {
    // Parts are registered in the order they were made, which follows their order in the message.
    for (std::unique_ptr<T>& item : items_) {
      // The id is saved before Add and written back after it, so the registered part ends with the
      // message's id whatever Add assigns.
      const int32_t macro_id = item->macro_id;
      T* added = item.release();
      // Unnamed parts are added as unnamed, so the set never finds them by name.
      registry->Add(added, !added->name.empty());
      added->macro_id = macro_id;
    }
    Clear();
  }

  // Leaves the parts to whatever points at them.
  void Release() {
    // The pointers are dropped without deleting them, so the standalone model's own cleanup owns
    // the parts. Parts still held when a Scratch is destroyed are deleted with it, and that is how
    // a refused model's parts are discarded.
    for (std::unique_ptr<T>& item : items_) static_cast<void>(item.release());
    Clear();
  }

 private:
  // Both containers are emptied together, so Find never returns a pointer to a part that was
  // released or committed.
  void Clear() {
    items_.clear();
    names_.clear();
  }

  std::vector<std::unique_ptr<T>> items_;
  std::map<std::string, T*> names_;
};

// Builds the transition and states of one ModelProto in one walk. With a
// set, the merge rule applies: a named part the set holds, or the model
// made before, is taken and its message not read (the first definition
// wins); weights always come from the message read. Without a set every
// part is made. The parts made stay in the builder until Commit or
// Release; a refused model logs one error and they go with the builder.
class ModelBuilder {
 public:
  // The builder holds a reference to `in`, so it must not outlive the message. A null `set` means
  // a standalone model with no sharing.
  ModelBuilder(const ModelProto& in, ModelSet* set)
      : in_(in), set_(set) {}

  // Fills `model`'s transition and state slots; false, with `model`
  // untouched, when the message is refused.
  bool Build(Model* model) {
    // The transition is taken first because its state count must be checked against the message
    // before any state is made.
    Transition* transition = TakeTransition(in_.tm());
    if (transition == nullptr) return false;
    const uint64_t n = transition->num_states;
    // A zero state count skips the check, so a message without tm, which gives an empty matrix, is
    // accepted with any number of states. Otherwise three states need num_states 5.
    if (n != 0 && n != static_cast<uint64_t>(in_.states_size()) + 2) {
      LYRRA_LOG_ERROR("mmi_proto: model \"%s\": %llu transition states for %d "
                      "states",
                      in_.name().c_str(), static_cast<unsigned long long>(n),
                      in_.states_size());
      return false;
    }
    // Slot 0 and the last slot stay null, and the message's states fill slots 1 to size-2.
    std::vector<State*> states(in_.states_size() + 2, nullptr);
    for (int d = 0; d < in_.states_size(); ++d) {
      states[d + 1] = TakeState(in_.states(d));
      // Returning here leaves `model` untouched. The parts already made stay in the scratches and
      // are deleted with the builder unless Commit or Release runs.
      if (states[d + 1] == nullptr) return false;
    }
    // Both fields are written only after every state succeeded, so a refused message never leaves
    // a half-filled model.
    model->transition = transition;
    model->states = std::move(states);
    return true;
  }

  // Registers the parts made in the builder's set.
  void Commit() {
    // The log-domain flag follows only a model that made a new transition. A model that reuses a
    // named transition from the set leaves the flag as it was.
    if (!transitions_.empty()) {
      set_->transitions.in_log_domain = in_.tm_log_domain();
    }
    // Call this only after a successful Build, and only once; each scratch is empty afterwards.
    transitions_.CommitTo(&set_->transitions);
    states_.CommitTo(&set_->states);
    streams_.CommitTo(&set_->streams);
    mixtures_.CommitTo(&set_->mixtures);
    means_.CommitTo(&set_->means);
    variances_.CommitTo(&set_->variances);
  }

  // For a standalone model, which now owns the parts made.
  void Release() {
    transitions_.Release();
    states_.Release();
    streams_.Release();
    mixtures_.Release();
    means_.Release();
    variances_.Release();
  }

 private:
  // A named part of `registry` or `scratch` as it is; otherwise the part
  // `make` builds (null when refused), kept in `scratch`.
  template <typename T, typename Make>
  T* Take(const mmi::MacroRegistry<T>* registry, Scratch<T>* scratch,
          const std::string& name, Make make) {
    // Without a set nothing is shared, so two same-named parts in one standalone message become
    // separate objects.
    const bool shared = set_ != nullptr && !name.empty();
    if (shared) {
      // The set is searched before this model's scratch. A part found either way is returned as it
      // is, and the message's own definition of it is never read or checked.
      T* known = registry->Find(name);
      if (known == nullptr) known = scratch->Find(name);
      if (known != nullptr) return known;
    }
    // make may call Take for sub-parts, and those are kept in their own scratches before this part
    // is.
    std::unique_ptr<T> item = make();
    // A name is recorded only for shared parts, so unnamed parts and every standalone part stay
    // unfindable.
    return item == nullptr ? nullptr : scratch->Keep(std::move(item), shared);
  }

  Transition* TakeTransition(const TransitionMatrixProto& tm) {
    return Take(Of(&ModelSet::transitions), &transitions_, tm.name(),
                [&]() -> std::unique_ptr<Transition> {
                  const uint64_t n = tm.num_states();
                  // Above 65535, num_states would wrap in its uint16_t field (70000 would become
                  // 4464), and fewer than n*n values would leave entries unread; either case
                  // refuses the model. A transition taken by name from the set bypasses this
                  // check, but Build still checks its state count.
                  if (n > 65535 ||
                      static_cast<uint64_t>(tm.a_size()) < n * n) {
                    LYRRA_LOG_ERROR("mmi_proto: model \"%s\": %d transition "
                                    "values for %llu states",
                                    in_.name().c_str(), tm.a_size(),
                                    static_cast<unsigned long long>(n));
                    return nullptr;
                  }
                  return NewTransition(tm);
                });
  }

  State* TakeState(const StateProto& in) {
    return Take(Of(&ModelSet::states), &states_, in.name(),
                [&]() -> std::unique_ptr<State> {
                  std::unique_ptr<State> state = NewState(in);
                  for (const StreamProto& stream_in : in.streams()) {
                    // The weight is pushed together with its stream so the two vectors stay
                    // index-aligned. A refused stream makes the lambda return null, which drops
                    // this partial state, while the streams already kept stay in their scratch.
                    state->weights.push_back(stream_in.weight());
                    state->streams.push_back(TakeStream(stream_in));
                    if (state->streams.back() == nullptr) return nullptr;
                  }
                  return state;
                });
  }

  Stream* TakeStream(const StreamProto& in) {
    return Take(Of(&ModelSet::streams), &streams_, in.name(),
                [&]() -> std::unique_ptr<Stream> {
                  std::unique_ptr<Stream> stream = NewStream(in);
                  for (const MixtureProto& mixture_in : in.mixtures()) {
                    // A mixture's weight is pushed together with the mixture, so each weight stays
                    // at the same index as its mixture. The weight belongs to the stream, so a
                    // shared mixture carries a separate weight in each stream.
                    stream->weights.push_back(mixture_in.weight());
                    stream->mixtures.push_back(TakeMixture(mixture_in));
                    if (stream->mixtures.back() == nullptr) return nullptr;
                  }
                  return stream;
                });
  }

  Mixture* TakeMixture(const MixtureProto& in) {
    return Take(
        Of(&ModelSet::mixtures), &mixtures_, in.name(),
        [&]() -> std::unique_ptr<Mixture> {
          std::unique_ptr<Mixture> mixture = NewMixture(in);
          // Means and variances are shared by name like any other part, so a named vector taken
          // from the set brings its own length into the check below.
          mixture->mean = TakeVector(Of(&ModelSet::means), &means_,
                                     in.mean());
          mixture->variance = TakeVector(Of(&ModelSet::variances),
                                         &variances_, in.covar());
          // A missing mean or covar message reads as an empty vector. For example, a mean of one
          // value with no covar compares 1 with 0 and is refused.
          const size_t mean = mixture->mean->size();
          const size_t covar = mixture->variance->size();
          if (mean != covar) {
            LYRRA_LOG_ERROR("mmi_proto: model \"%s\": mixture of mean length "
                            "%d and covariance length %d",
                            in_.name().c_str(), static_cast<int>(mean),
                            static_cast<int>(covar));
            return nullptr;
          }
          return mixture;
        });
  }

  // NewVector never refuses, so this never returns null and the size reads in TakeMixture have an
  // object to read.
  template <typename Vector>
  Vector* TakeVector(const mmi::MacroRegistry<Vector>* registry,
                     Scratch<Vector>* scratch, const NamedVectorProto& in) {
    return Take(registry, scratch, in.name(),
                [&] { return NewVector<Vector>(in); });
  }

  // The set's registry of one kind; null without a set.
  template <typename R>
  const R* Of(R ModelSet::*member) const {
    // Take reads the registry only when set_ is non-null, so the null returned here is never
    // dereferenced.
    return set_ == nullptr ? nullptr : &(set_->*member);
  }

  const ModelProto& in_;
  ModelSet* set_;
  Scratch<Transition> transitions_;
  Scratch<State> states_;
  Scratch<Stream> streams_;
  Scratch<Mixture> mixtures_;
  Scratch<Mean> means_;
  Scratch<Variance> variances_;
};

void VectorToProto(const std::string& name, int32_t id,
                   const std::vector<double>& values, NamedVectorProto* out) {
  out->set_macro_id(id);
  out->set_name(name);
  // Values are appended. Each call from ConvertModelToProto writes into a sub-message that has
  // just been created.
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
  // The flag comes from the set, not from the model. For a standalone model converted with an
  // empty set, this writes the set's default.
  out->set_tm_log_domain(set.transitions.in_log_domain);
  const Transition& transition = *model.transition;
  TransitionMatrixProto* tm = out->mutable_tm();
  tm->set_macro_id(transition.macro_id);
  tm->set_name(transition.name);
  tm->set_num_states(transition.num_states);
  // The values are written as rows × cols in row-major order, which is the layout NewTransition
  // reads.
  for (uint32_t i = 0; i < transition.values.rows(); ++i) {
    for (uint32_t j = 0; j < transition.values.cols(); ++j) {
      tm->add_a(transition.values(i, j));
    }
  }
  // Only the inner slots are written, mirroring the two null slots that Build adds.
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
      // weights[k] belongs to streams[k], because the builder pushed the two together.
      stream_out->set_weight(state->weights[k]);
      for (size_t j = 0; j < stream->mixtures.size(); ++j) {
        const Mixture* mixture = stream->mixtures[j];
        MixtureProto* mixture_out = stream_out->add_mixtures();
        mixture_out->set_macro_id(mixture->macro_id);
        mixture_out->set_name(mixture->name);
        mixture_out->set_gconst(mixture->gconst);
        mixture_out->set_weight(stream->weights[j]);
        // A missing vector leaves its sub-message unset, and an unset sub-message reads back as an
        // empty vector.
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
  // There is no set, so every part is made fresh and nothing is shared.
  ModelBuilder builder(in, nullptr);
  if (!builder.Build(model)) return false;
  // Release runs only after a successful Build. On failure the builder deletes what it made and
  // `model` stays empty.
  builder.Release();
  // The name, ignore flag and id are set only on success, so a refused message leaves these fields
  // untouched.
  model->name = in.name();
  model->ignore = in.ignore();
  model->macro_id = in.macro_id();
  return true;
}

bool ConvertModelSetToMasterModelInfo(const ModelSet& set,
                                      MasterModelInfoProto* out) {
  // Options and statistics are written first. A failing model stops the loop, and the models
  // before it remain in `out`.
  ConvertOptionsToProto(set.options, out->mutable_global_options());
  ConvertStatsToProto(set.stats, out->mutable_stats());
  for (const Model* model : set.models.items()) {
    if (!ConvertModelToProto(set, *model, out->add_models())) return false;
  }
  return true;
}

bool ConvertMasterModelInfoToModelSet(const MasterModelInfoProto& in,
                                      ModelSet* set) {
  // Each model gets its own builder, so its lookups see the set as updated by every model
  // committed before it.
  for (const ModelProto& model_in : in.models()) {
    auto model = std::make_unique<Model>();
    ModelBuilder builder(model_in, set);
    // Returning here discards this model and its parts; the earlier models are already committed.
    if (!builder.Build(model.get())) return false;
    // Commit runs before the model is added, so the model's parts are in their registries before
    // the model itself.
    builder.Commit();
    model->name = model_in.name();
    model->ignore = model_in.ignore();
    Model* added = model.release();
    set->models.Add(added, !added->name.empty());
    // As in CommitTo, the message's id is written back after Add.
    added->macro_id = model_in.macro_id();
  }
  // Last, so that a refused model leaves them as they were.
  ConvertProtoToOptions(in.global_options(), &set->options);
  ConvertProtoToStats(in.stats(), &set->stats);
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
    // A kind that the switch does not list is written as COV_NULL. It then reads back as the
    // default branch's kind, not as the original value.
    default: out->set_cov_type(GlobalOptionsProto::COV_NULL);
  }
  switch (options.duration_kind) {
    case mmi::kNullD: out->set_dur_type(GlobalOptionsProto::DUR_NULL); break;
    case mmi::kPoissonD:
      out->set_dur_type(GlobalOptionsProto::DUR_POISSON);
      break;
    case mmi::kGammaD: out->set_dur_type(GlobalOptionsProto::DUR_GAMMA); break;
    case mmi::kRelD: out->set_dur_type(GlobalOptionsProto::DUR_REL); break;
    // Likewise, a duration kind that the switch does not list is written as DUR_GEN.
    default: out->set_dur_type(GlobalOptionsProto::DUR_GEN);
  }
  out->set_acoustic_param_type(options.parameter_kind);
  out->set_log_mix_weights(options.log_mixture_weights);
  // The stream count is taken from stream_widths, not from the options' num_streams.
  out->set_num_streams(options.stream_widths.size());
  // The list is cleared so that converting into a message used before does not append a second set
  // of stream entries.
  out->clear_streaminfo();
  for (size_t i = 0; i < options.stream_widths.size(); ++i) {
    GlobalOptionsProto_StreamInfo* info = out->add_streaminfo();
    info->set_width(options.stream_widths[i]);
    // When msd_flags is shorter than stream_widths, the extra streams are written as not MSD.
    info->set_is_msd(i < options.msd_flags.size() && options.msd_flags[i]);
  }
  return true;
}

bool ConvertProtoToOptions(const GlobalOptionsProto& in,
                           mmi::GlobalOptions* options) {
  options->is_discrete = in.is_discrete();
  options->vector_size = static_cast<uint16_t>(in.total_vector_size());
  switch (in.cov_type()) {
    case GlobalOptionsProto::COV_DIAG:
      options->covariance_kind = mmi::kDiagC;
      break;
    case GlobalOptionsProto::COV_INV_DIAG:
      options->covariance_kind = mmi::kInvDiagC;
      break;
    case GlobalOptionsProto::COV_FULL:
      options->covariance_kind = mmi::kFullC;
      break;
    case GlobalOptionsProto::COV_XFORM:
      options->covariance_kind = mmi::kXformC;
      break;
    case GlobalOptionsProto::COV_LLT:
      options->covariance_kind = mmi::kLltC;
      break;
    default: options->covariance_kind = mmi::kNullKind;
  }
  switch (in.dur_type()) {
    case GlobalOptionsProto::DUR_NULL:
      options->duration_kind = mmi::kNullD;
      break;
    case GlobalOptionsProto::DUR_POISSON:
      options->duration_kind = mmi::kPoissonD;
      break;
    case GlobalOptionsProto::DUR_GAMMA:
      options->duration_kind = mmi::kGammaD;
      break;
    case GlobalOptionsProto::DUR_REL:
      options->duration_kind = mmi::kRelD;
      break;
    default: options->duration_kind = mmi::kGenD;
  }
  options->parameter_kind = static_cast<uint16_t>(in.acoustic_param_type());
  options->log_mixture_weights = in.log_mix_weights();
  // The count is taken from the streaminfo entries; the message's own num_streams field is not
  // read.
  options->num_streams = static_cast<int16_t>(in.streaminfo_size());
  // Both vectors are sized to the streaminfo count, so they always have the same length.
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
  for (uint32_t n : stats.max_mixes_per_stream) {
    out->add_max_mixes_per_stream(n);
  }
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
  // assign replaces any entries the stats held before.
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
