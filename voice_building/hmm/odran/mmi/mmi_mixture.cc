/*
 * Reads, writes, scores and copies the mixture components of a model set. Read dispatches on the
 * reader's current token: a '~m' reference is looked up in the mixture registry, while MEAN or
 * RCLASS data goes through ReadData, which reads the mean and variance through their own
 * registries and then an optional GCONST. ReadDiscrete parses DPROB values, expanding repeats in
 * both the text and binary forms. ComputeGconst works from the stored values as variances, whereas
 * LogDensity multiplies by them as precisions, so the constants must be set before the vectors are
 * inverted.
 */
#include "voice_building/hmm/odran/mmi/mmi_mixture.h"

#include <cmath>
#include <memory>
#include <utility>

#include "engine/common/core/logger.h"
#include "engine/common/core/string_util.h"
#include "voice_building/hmm/odran/mmi/mmi_model.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace odran {
namespace mmi {
namespace {

// ln(2 pi), the per-dimension term of the normalising constant.
constexpr double kLog2Pi = 1.83787706640935;
// Variance values not above this contribute kLogZero in place of their logarithm.
constexpr double kMinLogArgument = 2.45e-308;
// Divisor that turns a stored discrete value into a log probability: 2371 / -2371.8 is about
// -0.99966.
constexpr double kDiscreteScale = -2371.8;
constexpr uint16_t kDiscreteZero = 32767;

// Moves onto the next token, logging the position on failure; every read ends with this so the
// caller finds the reader on the following token.
bool ReadNext(Reader* reader) {
  if (reader->ReadNextToken()) return true;
  LYRRA_LOG_ERROR("mmi: %s Failed to read next token", reader->Where().c_str());
  return false;
}

}  // namespace

// A reference returns the registered mixture; inline data is added with the flag false, while
// macro definitions use true.
Mixture* Mixture::Read(Registry* mixtures, Reader* reader,
                       Mean::Registry* means, Variance::Registry* variances) {
  const Token token = reader->CurrentToken();
  if (token.IsMacro() && token.macro_letter == 'm') {
    std::string name;
    if (!reader->ReadString(&name, kDelimiters)) {
      LYRRA_LOG_ERROR("mmi: Missing macro name");
      return nullptr;
    }
    Mixture* known = mixtures->Find(name);
    if (known == nullptr) {
      LYRRA_LOG_ERROR("mmi: %s Unknown mixture macro name \"%s\"",
                      reader->Where().c_str(), name.c_str());
      return nullptr;
    }
    // Even a known macro yields null when no token follows its name.
    return ReadNext(reader) ? known : nullptr;
  }
  if (token.Is(kMean) || token.Is(kRClass)) {
    Mixture* mixture = ReadData(mixtures, reader, means, variances);
    if (mixture != nullptr) mixtures->Add(mixture, false);
    return mixture;
  }
  LYRRA_LOG_ERROR("mmi: Missing mixture data");
  return nullptr;
}

// The caller has read the name with ReadString, so the reader still has to step onto the first
// body token.
bool Mixture::ReadMacro(Registry* mixtures, const std::string& name,
                        Reader* reader, Mean::Registry* means,
                        Variance::Registry* variances) {
  if (!ReadNext(reader)) return false;
  Mixture* mixture = ReadData(mixtures, reader, means, variances);
  if (mixture == nullptr) return false;
  mixture->name = name;
  if (name.empty()) {
    delete mixture;  // the registry refuses unnamed definitions
  } else {
    mixtures->Add(mixture, true);
  }
  return true;
}

// RCLASS and its index are skipped and the index dropped; NextToken then moves onto the MEAN that
// must follow. On any later failure the unique_ptr frees the mixture, while any mean or variance
// already read remains owned by its registry.
Mixture* Mixture::ReadData(Registry* /*mixtures*/, Reader* reader,
                           Mean::Registry* means,
                           Variance::Registry* variances) {
  if (reader->CurrentToken().Is(kRClass)) {
    reader->SkipInt();
    Token next;
    if (!reader->NextToken(&next, kDelimiters)) {
      LYRRA_LOG_ERROR("mmi: %s Failed to read regression class token",
                      reader->Where().c_str());
      return nullptr;
    }
  }
  auto mixture = std::make_unique<Mixture>();
  mixture->mean = Mean::Read(means, reader);
  if (mixture->mean == nullptr) return nullptr;
  mixture->variance = Variance::Read(variances, reader);
  if (mixture->variance == nullptr) return nullptr;
  // For example a 3-value mean with a 2-value variance is refused.
  if (mixture->mean->size() != mixture->variance->size()) {
    LYRRA_LOG_ERROR("mmi: Mean vector and covariance matrix dimension mismatch");
    return nullptr;
  }
  // A GCONST in the input takes precedence; otherwise the constant comes from the variance values
  // as read.
  if (reader->CurrentToken().Is(kGconst)) {
    float gconst;
    if (!reader->ReadFloat(&gconst)) {
      LYRRA_LOG_ERROR("mmi: %s No value for GCONST", reader->Where().c_str());
      return nullptr;
    }
    mixture->gconst = gconst;
    if (!ReadNext(reader)) return nullptr;
  } else {
    mixture->gconst = mixture->ComputeGconst();
  }
  return mixture.release();
}

// A negative count yields no entries. Value and repeat persist across iterations: while repeat is
// positive, entries are filled without reading. For "5*3" value is 5 and repeat 2, so three
// entries get 5; once count entries are filled, any repeats left over are dropped.
Mixture* Mixture::ReadDiscrete(Registry* mixtures, Reader* reader,
                               int count) {
  if (!reader->CurrentToken().Is(kDProb)) {
    LYRRA_LOG_ERROR("mmi: %s Expected discrete probability vector (DPROB)",
                    reader->Where().c_str());
    return nullptr;
  }
  auto mixture = std::make_unique<Mixture>();
  mixture->discrete_values.resize(count < 0 ? 0 : count);
  int16_t value = 0;
  int16_t repeat = 0;
  for (int16_t& entry : mixture->discrete_values) {
    if (repeat > 0) {
      entry = value;
      --repeat;
      continue;
    }
    if (reader->IsBinary()) {
      if (!reader->ReadBinaryShort(&value)) {
        LYRRA_LOG_ERROR("mmi: %s Failed to read discrete scaled probability",
                        reader->Where().c_str());
        return nullptr;
      }
      // A negative short has its top bit set: the low 15 bits are the value, and the next byte
      // holds the number of entries it fills.
      if (value < 0) {
        char byte;
        if (!reader->GetChar(&byte)) {
          LYRRA_LOG_ERROR("mmi: %s Failed to read character",
                          reader->Where().c_str());
          return nullptr;
        }
        value = static_cast<int16_t>(value & 0x7FFF);
        repeat = static_cast<int16_t>(static_cast<unsigned char>(byte) - 1);
      }
    } else {
      std::string word;
      std::vector<std::string> pieces;
      if (reader->ReadString(&word, kDelimiters)) {
        pieces = SplitString(word, '*');
      }
      // A word of asterisks alone holds no value.
      if (pieces.empty()) {
        LYRRA_LOG_ERROR("mmi: %s Failed to read discrete scaled probability",
                        reader->Where().c_str());
        return nullptr;
      }
      value = static_cast<int16_t>(StringToInt(pieces[0]));
      if (pieces.size() > 1) {
        repeat = static_cast<int16_t>(int64_t{StringToInt(pieces[1])} - 1);
      }
    }
    entry = value;
  }
  // The mixture is registered only after every value and the following token have been read.
  if (!ReadNext(reader)) return nullptr;
  mixtures->Add(mixture.get(), false);
  return mixture.release();
}

bool Mixture::Write(Writer* writer) const {
  return name.empty() ? WriteData(writer) : WriteMacroRef(writer);
}

bool Mixture::WriteMacroRef(Writer* writer) const {
  return writer->WriteToken(Token(kMacro, 'm')) &&
         writer->WriteString("\"" + name + "\"") && writer->EndLine();
}

// A gconst of kLogZero, the default, means unknown, so GCONST is omitted. A mixture with no mean
// or variance, as a discrete one has, returns false.
bool Mixture::WriteData(Writer* writer) const {
  if (mean == nullptr || variance == nullptr) return false;
  if (!mean->Write(writer) || !variance->Write(writer)) return false;
  if (gconst == kLogZero) return true;
  return writer->WriteToken(Token(kGconst)) &&
         writer->WriteFloat(static_cast<float>(gconst)) && writer->EndLine();
}

// count starts at the dimension, or at 1 for a zero-dimension mixture, which still occupies one
// slot, and each kLogZero value lowers it. With n = 2 and values {1, kLogZero}, count ends at 1
// and the result is true; with n = 0, a kLogZero value gives count 0 == n, so the slice fits.
bool Mixture::FindMissing(const ObservationProto& observation,
                          uint16_t offset, int* count) const {
  const int n = dimension();
  *count = n == 0 ? 1 : n;
  for (int i = 0; i < *count; ++i) {
    if (observation.vals(offset + i) == kLogZero) --*count;
  }
  return *count != n;
}

// Returns -0.5 * (gconst + sum of (x - mean)^2 * precision); with means 0, precisions 1, gconst 0
// and x = {1, 1}, the result is -0.5 * 2 = -1. A zero-dimension mixture gives 0, the log of 1,
// only for a missing value.
double Mixture::LogDensity(const ObservationProto& observation,
                           uint16_t offset) const {
  const int n = dimension();
  // Refuses frames too short for the slice: the message checks its indices
  // only in debug builds.
  if (offset + (n == 0 ? 1 : n) > observation.vals_size()) return kLogZero;
  const double* x = observation.vals().data() + offset;
  if (n == 0) return x[0] == kLogZero ? 0 : kLogZero;
  // Any missing value makes FindMissing's count differ from n.
  for (int i = 0; i < n; ++i) {
    if (x[i] == kLogZero) return kLogZero;
  }
  // Four partial sums, which the compiler can keep in vector registers.
  const double* m = mean->values.data();
  const double* v = variance->values.data();
  double sums[4] = {0, 0, 0, 0};
  int i = 0;
  // Groups of four go to separate sums and the remainder into sums[0]; the final pairwise addition
  // order is fixed for a given n.
  for (; i + 4 <= n; i += 4) {
    for (int k = 0; k < 4; ++k) {
      const double d = x[i + k] - m[i + k];
      sums[k] += d * d * v[i + k];
    }
  }
  for (; i < n; ++i) {
    const double d = x[i] - m[i];
    sums[0] += d * d * v[i];
  }
  return -0.5 * (gconst + ((sums[0] + sums[1]) + (sums[2] + sums[3])));
}

// With no variance the result is 0. Variances {4, 1} give 2 ln(2 pi) + ln 4 + ln 1; a zero
// variance adds kLogZero, so {0} gives ln(2 pi) - 1e10.
double Mixture::ComputeGconst() const {
  if (variance == nullptr) return 0;
  double g = variance->size() * kLog2Pi;
  for (double x : variance->values) {
    g += x > kMinLogArgument ? std::log(x) : kLogZero;
  }
  return g;
}

double Mixture::DiscreteLogProb(int symbol) const {
  if (symbol < 0 || static_cast<size_t>(symbol) >= discrete_values.size()) {
    return kLogZero;
  }
  // Read as unsigned, so only stored values from 0 to 32766 give finite results below zero or
  // equal to it; 0 gives 0, the log of 1.
  const uint16_t x = static_cast<uint16_t>(discrete_values[symbol]);
  if (x == kDiscreteZero) return kLogZero;
  return x / kDiscreteScale;
}

// The mean and variance are cloned into the target's registries first, so named vectors resolve to
// the target's own; AddClone decides whether the copy or an existing mixture of the same name is
// returned.
Mixture* Mixture::CloneInto(ModelSet* target) const {
  auto copy = std::make_unique<Mixture>();
  copy->name = name;
  copy->gconst = gconst;
  if (mean != nullptr) copy->mean = mean->CloneInto(target);
  if (variance != nullptr) copy->variance = variance->CloneInto(target);
  return target->mixtures.AddClone(std::move(copy));
}

// Mean and variance pointers are shared with other, not owned by either mixture.
void Mixture::CopyFrom(const Mixture& other, bool copy_name) {
  mean = other.mean;
  variance = other.variance;
  gconst = other.gconst;
  discrete_values = other.discrete_values;
  if (copy_name) name = other.name;
}

// Overwrites every gconst, including any read from a GCONST line.
void ComputeGconsts(Mixture::Registry* mixtures) {
  for (Mixture* mixture : mixtures->items()) {
    mixture->gconst = mixture->ComputeGconst();
  }
}

}  // namespace mmi
}  // namespace odran
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech
