// Stream: the output distribution of one observation stream of a state, a
// weighted set of mixtures over the slice of the frame from `offset` on.
// Shared streams are macros ('p'). Streams are written, never read.
//
// Weights are natural logarithms when the model set's log mixture weights
// option is set, probabilities otherwise; LogDensity needs logarithms,
// FloorWeights probabilities.

#ifndef VOICE_BUILDING_HMM_ODRAN_MMI_MMI_STREAM_H_
#define VOICE_BUILDING_HMM_ODRAN_MMI_MMI_STREAM_H_

#include <cstdint>
#include <string>
#include <vector>

#include "voice_building/hmm/odran/mmi/mmi_macro.h"
#include "voice_building/hmm/odran/mmi/mmi_mixture.h"
#include "voice_building/hmm/odran/mmi/mmi_writer.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace odran {
namespace mmi {

class Model;

class Stream : public Macro {
 public:
  using Registry = MacroRegistry<Stream>;

  Stream() = default;
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  bool Write(Writer* writer, const GlobalOptions& options) const;
  bool WriteMacroRef(Writer* writer) const;
  // One mixture alone; or NUMMIXES n, then MIXTURE i w and mixture i, with
  // linear weights.
  bool WriteData(Writer* writer, const GlobalOptions& options) const;
  // STREAM id+1.
  bool WriteHeader(Writer* writer) const;

  // Log-sum over the mixtures whose log weight counts (above ln 1e-5);
  // kLogZero without any.
  double LogDensity(const ObservationProto& observation) const;

  // True when the linear weights sum to 1 within 0.01 (logged otherwise).
  bool CheckWeights(bool log_domain, double* sum) const;
  // Raises weights at or below `floor` to it and rescales the others.
  bool FloorWeights(double floor);
  void WeightsToLog();
  void WeightsToLinear();

  Stream* CloneInto(ModelSet* target) const;
  // Mixtures shared, weights copied.
  void CopyFrom(const Stream& other, bool copy_name);

  std::string name;
  int16_t id = 0;
  uint16_t offset = 0;
  std::vector<Mixture*> mixtures;  // borrowed
  std::vector<double> weights;     // parallel to mixtures
};

// The log-add of two log values; kLogZero when both are at or below -5e9.
double LogAdd(double x, double y);

// The largest number of mixtures stream `stream_index` has in an emitting
// state of the model; 0 for fewer than three state slots.
uint32_t MaxMixturesInStream(const Model& model, int stream_index);

}  // namespace mmi
}  // namespace odran
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // VOICE_BUILDING_HMM_ODRAN_MMI_MMI_STREAM_H_
