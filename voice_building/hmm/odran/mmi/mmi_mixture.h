// Mixture: one component of a stream's output distribution, a Gaussian
// (mean, diagonal covariance, normalising constant) or, in a discrete model
// set, scaled log probabilities of the symbols. Shared mixtures are macros
// ('m'). The stream holds the mixture's weight.
//
// Text form: [RCLASS k] mean variance [GCONST f]; discrete: DPROB x1 ... xN,
// where a word "v*r" gives v to r entries (binary: a value with its top bit
// set is followed by a repeat byte).

#ifndef VOICE_BUILDING_HMM_ODRAN_MMI_MMI_MIXTURE_H_
#define VOICE_BUILDING_HMM_ODRAN_MMI_MMI_MIXTURE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "speech/lyrra/voice_building/hmm/odran/obs/observation.pb.h"
#include "voice_building/hmm/odran/mmi/mmi_macro.h"
#include "voice_building/hmm/odran/mmi/mmi_mean.h"
#include "voice_building/hmm/odran/mmi/mmi_reader.h"
#include "voice_building/hmm/odran/mmi/mmi_writer.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace odran {
namespace mmi {

using obs::ObservationProto;

// The log of zero, also the mark of a missing observation value.
constexpr double kLogZero = -1e10;

class Mixture : public Macro {
 public:
  using Registry = MacroRegistry<Mixture>;

  Mixture() = default;
  Mixture(const Mixture&) = delete;
  Mixture& operator=(const Mixture&) = delete;

  // A reference (borrowed from `mixtures`) or inline data starting with
  // MEAN or RCLASS (registered unnamed); null, logged, on failure.
  static Mixture* Read(Registry* mixtures, Reader* reader,
                       Mean::Registry* means, Variance::Registry* variances);
  // The body of a macro definition whose name was read; registers it.
  static bool ReadMacro(Registry* mixtures, const std::string& name,
                        Reader* reader, Mean::Registry* means,
                        Variance::Registry* variances);
  // Gaussian data; unregistered. Without GCONST the constant is computed.
  static Mixture* ReadData(Registry* mixtures, Reader* reader,
                           Mean::Registry* means,
                           Variance::Registry* variances);
  // `count` discrete values after DPROB; registered unnamed.
  static Mixture* ReadDiscrete(Registry* mixtures, Reader* reader, int count);

  bool Write(Writer* writer) const;
  bool WriteMacroRef(Writer* writer) const;
  // Mean, variance and, when known, GCONST. Discrete mixtures have no
  // written form.
  bool WriteData(Writer* writer) const;

  // The log density of the frame's values from `offset` on; kLogZero when a
  // scanned value is missing or when the frame is too short for the slice.
  // The variance must hold precisions.
  double LogDensity(const ObservationProto& observation, uint16_t offset) const;
  // True when the slice does not fit the mixture (missing values counted
  // off `count`); the frame must hold the slice.
  bool FindMissing(const ObservationProto& observation, uint16_t offset,
                   int* count) const;
  // n ln(2 pi) + sum of ln(variance), from variances (not precisions).
  double ComputeGconst() const;
  // kLogZero without values, past them, or for the zero mark 32767.
  double DiscreteLogProb(int symbol) const;

  Mixture* CloneInto(ModelSet* target) const;
  // Vectors borrowed, discrete values copied.
  void CopyFrom(const Mixture& other, bool copy_name);

  int dimension() const { return mean == nullptr ? 0 : mean->size(); }

  std::string name;
  Mean* mean = nullptr;
  Variance* variance = nullptr;
  double gconst = kLogZero;
  std::vector<int16_t> discrete_values;  // empty for a Gaussian mixture
};

// Sets every mixture's gconst from its variance.
void ComputeGconsts(Mixture::Registry* mixtures);

}  // namespace mmi
}  // namespace odran
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // VOICE_BUILDING_HMM_ODRAN_MMI_MMI_MIXTURE_H_
