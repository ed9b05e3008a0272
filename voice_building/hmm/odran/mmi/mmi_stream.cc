/*
 * Writes a stream either as a macro reference or as its mixtures, computes its log density as a
 * log-sum over weighted mixtures, and checks, floors and converts its mixture weights. Weights are
 * read as logarithms or probabilities according to the caller's flag, and LinearWeight maps either
 * form to a probability for writing and checking. CloneInto clones each mixture into the target
 * and hands the copy to the streams registry. MaxMixturesInStream scans only the emitting slots of
 * a model.
 */
#include "voice_building/hmm/odran/mmi/mmi_stream.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "engine/common/core/logger.h"
#include "voice_building/hmm/odran/mmi/mmi_model.h"
#include "voice_building/hmm/odran/mmi/mmi_state.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace odran {
namespace mmi {
namespace {

// ln 1e-5: smaller log weights do not count.
constexpr double kMinLogWeight = -11.5129254649702;
// In LogAdd, a larger value below this makes the result kLogZero when the other term is
// negligible.
constexpr double kLogSmall = -5e9;
// When the smaller value lies more than this below the larger, LogAdd drops it.
constexpr double kMinLogExp = -23.025850929940457;

// A weight above 0 can only be a probability, one at or below 0 only a
// logarithm.
double LinearWeight(double w, bool log_domain) {
  // In the linear domain 0.5 stays 0.5, but 0 and -20 are read as logs: -20 lies below
  // kMinLogWeight and gives 0, while 0 gives 1.
  if (log_domain || w <= 0) return w < kMinLogWeight ? 0 : std::exp(w);
  return w;
}

}  // namespace

double LogAdd(double x, double y) {
  const double hi = std::max(x, y);
  const double lo = std::min(x, y);
  const double d = lo - hi;
  // LogAdd(-1e10, -3) returns -3, while LogAdd(-1e10, -6e9) returns kLogZero because even the
  // larger value is below kLogSmall.
  if (d < kMinLogExp) return hi < kLogSmall ? kLogZero : hi;
  // Factoring out the larger term keeps exp from underflowing: two values of ln 0.25 give ln 0.25
  // + ln 2 = ln 0.5.
  return hi + std::log(1 + std::exp(d));
}

bool Stream::Write(Writer* writer, const GlobalOptions& options) const {
  return name.empty() ? WriteData(writer, options) : WriteMacroRef(writer);
}

bool Stream::WriteMacroRef(Writer* writer) const {
  return writer->WriteToken(Token(kMacro, 'p')) &&
         writer->WriteString("\"" + name + "\"") && writer->EndLine();
}

bool Stream::WriteData(Writer* writer, const GlobalOptions& options) const {
  if (mixtures.empty()) return false;  // a stream without mixtures has no form
  // A single mixture is written without NUMMIXES or a MIXTURE line, so its weight never appears.
  if (mixtures.size() == 1) return mixtures[0]->Write(writer);
  if (!writer->WriteToken(Token(kNumMixes)) ||
      !writer->WriteInt(static_cast<int32_t>(mixtures.size())) ||
      !writer->EndLine()) {
    return false;
  }
  for (size_t i = 0; i < mixtures.size(); ++i) {
    // Weights are always written as probabilities, so with log weights on, a weight of 0 appears
    // as 1.
    const double w = LinearWeight(weights[i], options.log_mixture_weights);
    if (!writer->WriteToken(Token(kMixture)) ||
        !writer->WriteShort(static_cast<int16_t>(i + 1)) ||
        !writer->WriteFloat(static_cast<float>(w)) || !writer->EndLine() ||
        !mixtures[i]->Write(writer)) {
      return false;
    }
  }
  return true;
}

bool Stream::WriteHeader(Writer* writer) const {
  return writer->WriteToken(Token(kStream)) &&
         writer->WriteShort(static_cast<int16_t>(id + 1)) && writer->EndLine();
}

double Stream::LogDensity(const ObservationProto& observation) const {
  double sum = kLogZero;
  for (size_t i = 0; i < mixtures.size(); ++i) {
    // Skipped mixtures are never evaluated, and a stream whose weights all lie at or below the
    // cut-off returns the kLogZero it started with.
    if (weights[i] <= kMinLogWeight) continue;
    sum = LogAdd(sum, weights[i] + mixtures[i]->LogDensity(observation, offset));
  }
  return sum;
}

bool Stream::CheckWeights(bool log_domain, double* sum) const {
  *sum = 0;
  for (double w : weights) *sum += LinearWeight(w, log_domain);
  // The 0.99 to 1.01 band accepts a sum of 0.995 and rejects 0.9.
  if (*sum >= 0.99 && *sum <= 1.01) return true;
  std::string text;
  char buffer[64];
  for (double w : weights) {
    snprintf(buffer, sizeof(buffer), "%.4f ", LinearWeight(w, log_domain));
    text += buffer;
  }
  LYRRA_LOG_ERROR("mmi: Problematic mixture weights: %s", text.c_str());
  return false;
}

// With floor 0.1 on {0.05, 0.45, 0.5}, 0.05 becomes 0.1. The others sum to 0.95 and are scaled by
// 0.9 / 0.95, so the total comes back to 1.
bool Stream::FloorWeights(double floor) {
  double above = 0;
  double floored = 0;
  for (double& w : weights) {
    if (w > floor) {
      above += w;
    } else {
      w = floor;
      floored += floor;
    }
  }
  // Nothing at or below the floor leaves the weights as they were.
  if (floored == 0) return true;
  // Both failures return with the low weights already raised to the floor.
  if (floored > 1) {
    LYRRA_LOG_ERROR("mmi: Invalid mixture weight floor sum (bigger than one)");
    return false;
  }
  if (above == 0) {
    LYRRA_LOG_ERROR("mmi: All mixture weights are below floor value");
    return false;
  }
  const double scale = (1 - floored) / above;
  for (double& w : weights) {
    if (w > floor) w *= scale;
  }
  return true;
}

void Stream::WeightsToLog() {
  // The 1e-5 cut-off matches kMinLogWeight, so a smaller weight becomes kLogZero rather than a
  // small log.
  for (double& w : weights) w = w >= 1e-5 ? std::log(w) : kLogZero;
}

void Stream::WeightsToLinear() {
  for (double& w : weights) w = w >= kMinLogWeight ? std::exp(w) : 0;
}

Stream* Stream::CloneInto(ModelSet* target) const {
  auto copy = std::make_unique<Stream>();
  copy->name = name;
  copy->id = id;
  copy->offset = offset;
  for (const Mixture* mixture : mixtures) {
    copy->mixtures.push_back(mixture->CloneInto(target));
  }
  copy->weights = weights;
  // AddClone takes ownership of the moved copy and supplies the pointer returned.
  return target->streams.AddClone(std::move(copy));
}

void Stream::CopyFrom(const Stream& other, bool copy_name) {
  id = other.id;
  offset = other.offset;
  mixtures = other.mixtures;
  weights = other.weights;
  if (copy_name) name = other.name;
}

// Null slots and a negative or too-large stream_index are skipped, so an out-of-range index gives
// 0.
uint32_t MaxMixturesInStream(const Model& model, int stream_index) {
  uint32_t most = 0;
  const size_t n = model.states.size();
  for (size_t i = 1; i + 1 < n; ++i) {
    const State* state = model.states[i];
    if (state == nullptr || stream_index < 0 ||
        static_cast<size_t>(stream_index) >= state->streams.size()) {
      continue;
    }
    most = std::max<uint32_t>(most,
                              state->streams[stream_index]->mixtures.size());
  }
  return most;
}

}  // namespace mmi
}  // namespace odran
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
