// Mean and Variance: the vectors of a Gaussian mixture, inline in a mixture
// or shared as macros ('u' and 'v').
//
// Both are one template over the kind's texts. Read takes the current
// token: a macro reference (the registered vector, borrowed) or inline data
// (registered unnamed). A variance holds what it read; written, it puts out
// the reciprocal of each stored value clamped into [1e-30, 1e30], so it must
// hold precisions then (see InvertVariances).
//
// Text form: MEAN n f1 ... fn (n read as unsigned 16 bits; at most 32767
// values can be written).

#ifndef VOICE_BUILDING_HMM_ODRAN_MMI_MMI_MEAN_H_
#define VOICE_BUILDING_HMM_ODRAN_MMI_MMI_MEAN_H_

#include <string>
#include <vector>

#include "voice_building/hmm/odran/mmi/mmi_macro.h"
#include "voice_building/hmm/odran/mmi/mmi_reader.h"
#include "voice_building/hmm/odran/mmi/mmi_writer.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace odran {
namespace mmi {

class ModelSet;
struct MeanKind;
struct VarianceKind;

template <typename Kind>
class VectorMacro : public Macro {
 public:
  using Registry = MacroRegistry<VectorMacro>;

  VectorMacro() = default;

  // The vector at the reader's current token, owned by `registry`; null,
  // with one logged error, on failure.
  static VectorMacro* Read(Registry* registry, Reader* reader);
  // The body of a macro definition whose name was read; registers it.
  static bool ReadMacro(Registry* registry, const std::string& name,
                        Reader* reader);
  // Inline data at the current keyword; unregistered and unnamed.
  static VectorMacro* ReadData(Registry* registry, Reader* reader);

  // A reference when named, else the data.
  bool Write(Writer* writer) const;
  bool WriteData(Writer* writer) const;
  bool WriteMacroRef(Writer* writer) const;

  // The counterpart in `target`: a copy, or the target's vector of the same
  // name.
  VectorMacro* CloneInto(ModelSet* target) const;

  size_t size() const { return values.size(); }

  std::string name;
  std::vector<double> values;
};

using Mean = VectorMacro<MeanKind>;
using Variance = VectorMacro<VarianceKind>;

extern template class VectorMacro<MeanKind>;
extern template class VectorMacro<VarianceKind>;

}  // namespace mmi
}  // namespace odran
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // VOICE_BUILDING_HMM_ODRAN_MMI_MMI_MEAN_H_
