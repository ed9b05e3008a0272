/*
 * Parses, writes, converts and edits the square transition matrices of a model set. ReadData turns
 * a TRANSP body at the current token into a new unnamed matrix of linear values; ReadMacro names
 * and registers it, and Read takes either an inline body, registered unnamed, or a reference
 * looked up in the registry. ConvertToLog, run once per set by TransitionRegistry, replaces the
 * values with natural logs. ToLinear, SetProbability and RemoveSelfLoops work on that log form,
 * and WriteData writes it back as normalised linear rows.
 */
#include "voice_building/hmm/odran/mmi/mmi_transition.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/common/core/logger.h"
#include "voice_building/hmm/odran/mmi/mmi_model.h"
#include "voice_building/hmm/odran/mmi/mmi_stream.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace odran {
namespace mmi {
namespace {

constexpr double kMinLogArgument = 2.45e-308;
constexpr double kMinExpArgument = -708.3;

// Any log at or below kLSmall counts as zero probability.
double Linear(double log_value) {
  return log_value <= kLSmall ? 0 : std::exp(log_value);
}

}  // namespace

// A matrix of the same shape that is not empty is left alone. Otherwise a zeroed buffer takes the
// overlapping block, so going from 2x2 to 3x1 keeps (0,0), drops (1,1) and zeroes the new cells.
void Matrix::Resize(uint32_t rows, uint32_t cols) {
  if (rows == rows_ && cols == cols_ && !data_.empty()) return;
  std::vector<double> data(static_cast<size_t>(rows) * cols, 0.0);
  for (uint32_t r = 0; r < std::min(rows, rows_); ++r) {
    for (uint32_t c = 0; c < std::min(cols, cols_); ++c) {
      data[static_cast<size_t>(r) * cols + c] = data_[r * cols_ + c];
    }
  }
  data_.swap(data);
  rows_ = rows;
  cols_ = cols;
}

// Reads a short N, then N*N floats row by row into a zeroed matrix; N = 0 gives an empty matrix.
// On success the reader sits on the following token and the caller owns the result.
Transition* Transition::ReadData(MacroRegistry<Transition>* /*registry*/,
                                 Reader* reader) {
  if (!reader->CurrentToken().Is(kTransP)) {
    LYRRA_LOG_ERROR("mmi: %s Transition macro data missing",
                    reader->Where().c_str());
    return nullptr;
  }
  auto transition = std::make_unique<Transition>();
  int16_t n;
  if (!reader->ReadShort(&n)) {
    LYRRA_LOG_ERROR("mmi: %s number of states missing", reader->Where().c_str());
    return nullptr;
  }
  // A negative short wraps to at least 32768 here, so the kMaxStates check refuses it too.
  transition->num_states = static_cast<uint16_t>(n);
  if (transition->num_states > kMaxStates) {
    LYRRA_LOG_ERROR("mmi: %s %d states are more than %d",
                    reader->Where().c_str(), transition->num_states,
                    kMaxStates);
    return nullptr;
  }
  const uint32_t size = transition->num_states;
  transition->values.Resize(size, size);
  for (uint32_t r = 0; r < size; ++r) {
    for (uint32_t c = 0; c < size; ++c) {
      float value;
      if (!reader->ReadFloat(&value)) {
        LYRRA_LOG_ERROR("mmi: %s Missing transition matrix value",
                        reader->Where().c_str());
        return nullptr;
      }
      transition->values(r, c) = value;
    }
  }
  if (!reader->ReadNextToken()) {
    LYRRA_LOG_ERROR("mmi: %s trans: Failed to read next token",
                    reader->Where().c_str());
    return nullptr;
  }
  return transition.release();
}

// The caller has already read the name. An empty name still returns true, so reading goes on even
// though nothing was kept.
bool Transition::ReadMacro(MacroRegistry<Transition>* registry,
                           const std::string& name, Reader* reader) {
  if (!reader->ReadNextToken()) {
    LYRRA_LOG_ERROR("mmi: %s Failed to read token", reader->Where().c_str());
    return false;
  }
  Transition* transition = ReadData(registry, reader);
  if (transition == nullptr) return false;
  transition->name = name;
  if (name.empty()) {
    delete transition;  // the registry refuses unnamed definitions
  } else {
    registry->Add(transition, true);
  }
  return true;
}

// An inline body loses any name and is registered unnamed. A reference returns the registered
// object and moves the reader past its name. No failure path registers anything.
Transition* Transition::Read(MacroRegistry<Transition>* registry,
                             Reader* reader) {
  const Token token = reader->CurrentToken();
  if (token.Is(kTransP)) {
    Transition* transition = ReadData(registry, reader);
    if (transition == nullptr) return nullptr;
    transition->name.clear();
    registry->Add(transition, false);
    return transition;
  }
  if (token.IsMacro() && token.macro_letter == 't') {
    std::string name;
    if (!reader->ReadString(&name, kDelimiters)) {
      LYRRA_LOG_ERROR("mmi: %s Transition macro name is missing",
                      reader->Where().c_str());
      return nullptr;
    }
    Transition* known = registry->Find(name);
    if (known == nullptr) {
      LYRRA_LOG_ERROR("mmi: %s Unknown transition macro name \"%s\"",
                      reader->Where().c_str(), name.c_str());
      return nullptr;
    }
    Token next;
    if (!reader->NextToken(&next, kDelimiters)) {
      LYRRA_LOG_ERROR("mmi: %s Failed to read next token",
                      reader->Where().c_str());
      return nullptr;
    }
    return known;
  }
  LYRRA_LOG_ERROR("mmi: Missing transition matrix data");
  return nullptr;
}

bool Transition::Write(Writer* writer) const {
  return name.empty() ? WriteData(writer) : WriteMacroRef(writer);
}

bool Transition::WriteMacroRef(Writer* writer) const {
  return writer->WriteToken(Token(kMacro, 't')) &&
         writer->WriteString("\"" + name + "\"") && writer->EndLine();
}

// ToLinear runs after the header is out, so a matrix it refuses leaves the header already written.
bool Transition::WriteData(Writer* writer) const {
  if (!writer->WriteToken(Token(kTransP)) ||
      !writer->WriteShort(static_cast<int16_t>(num_states)) ||
      !writer->EndLine()) {
    return false;
  }
  Matrix linear;
  if (!ToLinear(&linear)) {
    LYRRA_LOG_ERROR("Transition matrix normalization failed");
    return false;
  }
  for (uint32_t r = 0; r < linear.rows(); ++r) {
    for (uint32_t c = 0; c < linear.cols(); ++c) {
      if (!writer->WriteFloat(static_cast<float>(linear(r, c)))) return false;
    }
    if (!writer->EndLine()) return false;
  }
  return true;
}

// Resetting *out makes Resize start from zeros, so the last row, which the loop skips, stays zero.
// Example: log 0.6, log 0.4, kLZero gives 0.6, 0.4, 0; a row summing to 0.995 is scaled up to 1.
bool Transition::ToLinear(Matrix* out) const {
  const uint32_t n = num_states;
  *out = Matrix();
  out->Resize(n, n);
  for (uint32_t r = 0; r + 1 < n; ++r) {
    double sum = 0;
    for (uint32_t c = 0; c < n; ++c) {
      const double p = values(r, c) < kLSmall ? 0 : std::exp(values(r, c));
      (*out)(r, c) = p;
      sum += p;
    }
    if (sum == 0) {
      LYRRA_LOG_ERROR(
          "mmi transition matrix: Row %d: Zero row found! Original (logprob) "
          "transition matrix:\n%s",
          static_cast<int>(r), ToString().c_str());
      return false;
    }
    if (sum < 0.99 || sum > 1.01) {
      LYRRA_LOG_ERROR(
          "mmi transition matrix: Row %d sums to %f. Original (logprob) "
          "transition matrix:\n%s",
          static_cast<int>(r), sum, ToString().c_str());
      return false;
    }
    for (uint32_t c = 0; c < n; ++c) (*out)(r, c) /= sum;
  }
  return true;
}

// Each row is summed in float while its entries are replaced by logs, so a failing row and every
// row before it stay converted. Example: 0.5 + 0.495 = 0.995 passes, but 0.5 + 0.48 fails. The
// last row is never checked.
bool Transition::ConvertToLog() {
  const uint32_t rows = values.rows();
  const uint32_t cols = values.cols();
  for (uint32_t r = 0; r + 1 < rows; ++r) {
    float sum = 0;
    for (uint32_t c = 0; c < cols; ++c) {
      const float x = static_cast<float>(values(r, c));
      sum += x;
      values(r, c) = x <= kMinLogArgument ? kLZero : std::log(x);
    }
    if (sum < 0.99f || sum > 1.01f) {
      LYRRA_LOG_ERROR("transition matrix: invalid sum %f", sum);
      return false;
    }
  }
  // An empty matrix skips the loop and is refused here.
  if (rows == 0) {
    LYRRA_LOG_ERROR("transition matrix: invalid sum %f", 0.0);
    return false;
  }
  for (uint32_t c = 0; c < cols; ++c) values(rows - 1, c) = kLZero;
  return true;
}

// Rescales the other entries by sum / (1 - p) so the row still sums to 1. Example: row 0.2, 0.3,
// 0.5 with entry 0 set to 0.6: the others sum to 0.8, the scale is 2, giving 0.15 and 0.25.
bool Transition::SetProbability(int from, int to, double p) {
  const uint32_t n = num_states;
  // The unsigned casts make -1 fail the same bound check. The message names `to` if it is out of
  // range, else `from`.
  if (static_cast<uint32_t>(to) >= n || static_cast<uint32_t>(from) >= n) {
    LYRRA_LOG_ERROR("transition: Invalid state %d (number of states: %d)",
                    static_cast<uint32_t>(to) >= n ? to : from,
                    static_cast<int>(n));
    return false;
  }
  if (!(p >= 0 && p <= 1)) {
    LYRRA_LOG_ERROR("transition: Invalid probability %f", p);
    return false;
  }
  double sum = 0;
  for (uint32_t j = 0; j < n; ++j) {
    if (j != static_cast<uint32_t>(to)) sum += Linear(values(from, j));
  }
  if (p < 1 && sum == 0) {
    LYRRA_LOG_ERROR("transition: Row %d has nothing to rescale", from);
    return false;
  }
  // With p = 1 the other entries are all zero; without this the scale
  // would divide by zero.
  const double scale = p < 1 ? sum / (1 - p) : 0;
  for (uint32_t j = 0; j < n; ++j) {
    const double linear = j == static_cast<uint32_t>(to)
                              ? p
                              : (scale == 0 ? 0 : Linear(values(from, j)) / scale);
    // Zero entries get the log zero of the model set, not -inf.
    values(from, j) = linear > 0 && std::log(linear) > kMinExpArgument
                          ? std::log(linear)
                          : kLZero;
  }
  return true;
}

// Each live self-loop is dropped, and the row's other live entries have their log-sum s
// subtracted, which renormalises them to 1. Example: log 0.5, log 0.5 gives s = log 0.5, so the
// other entry becomes 0. A row whose only live entry is the self-loop ends up all kLZero.
void Transition::RemoveSelfLoops() {
  const uint32_t n = num_states;
  for (uint32_t i = 0; i < n && i < values.rows(); ++i) {
    if (values(i, i) <= kLSmall) continue;
    double s = kLZero;
    for (uint32_t j = 0; j < n; ++j) {
      if (j != i && values(i, j) > kLSmall) s = LogAdd(s, values(i, j));
    }
    for (uint32_t j = 0; j < n; ++j) {
      values(i, j) = values(i, j) > kLSmall ? values(i, j) - s : kLZero;
    }
    values(i, i) = kLZero;
  }
}

std::string Transition::ToString() const {
  std::string text;
  char buffer[32];
  for (uint32_t r = 0; r < num_states && r < values.rows(); ++r) {
    for (uint32_t c = 0; c < num_states && c < values.cols(); ++c) {
      snprintf(buffer, sizeof(buffer), "%.4f ", values(r, c));
      text += buffer;
    }
    text += "\n";
  }
  return text;
}

// A named matrix already in target is reused. An unnamed one is always copied and registered
// unnamed, and the pointer passed to Add is released, not freed.
Transition* Transition::CloneInto(ModelSet* target) const {
  if (!name.empty()) {
    Transition* known = target->transitions.Find(name);
    if (known != nullptr) return known;
  }
  auto copy = std::make_unique<Transition>();
  copy->name = name;
  copy->num_states = num_states;
  copy->values = values;
  target->transitions.Add(copy.get(), !name.empty());
  return copy.release();
}

// in_log_domain makes later calls no-ops, since a second pass would take logs of logs. It is set
// only if every matrix converts.
bool TransitionRegistry::ConvertToLog() {
  if (in_log_domain) return true;
  for (Transition* transition : items()) {
    if (!transition->ConvertToLog()) {
      if (transition->name.empty()) {
        LYRRA_LOG_ERROR("Invalid transition matrix");
      } else {
        LYRRA_LOG_ERROR("\"%s\": Invalid transition matrix",
                        transition->name.c_str());
      }
      return false;
    }
  }
  in_log_domain = true;
  return true;
}

}  // namespace mmi
}  // namespace odran
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
