// State: one emitting state of a model, one stream per observation stream
// with its stream weight. Shared states are macros ('s'). States are
// written, never read.

#ifndef VOICE_BUILDING_HMM_ODRAN_MMI_MMI_STATE_H_
#define VOICE_BUILDING_HMM_ODRAN_MMI_MMI_STATE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "voice_building/hmm/odran/mmi/mmi_macro.h"
#include "voice_building/hmm/odran/mmi/mmi_stream.h"
#include "voice_building/hmm/odran/mmi/mmi_writer.h"

namespace speech {
namespace lyrra {
namespace hmm {
namespace odran {
namespace mmi {

class State : public Macro {
 public:
  using Registry = MacroRegistry<State>;

  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  bool Write(Writer* writer, const GlobalOptions& options) const;
  bool WriteMacroRef(Writer* writer) const;
  // One stream alone; or [SWEIGHTS n w...] and STREAM id+1 before each
  // stream.
  bool WriteData(Writer* writer, const GlobalOptions& options) const;

  // Sum of weight x stream log density; 0 without streams.
  double LogDensity(const ObservationProto& observation) const;
  // Each stream's log density, unweighted.
  void StreamLogDensities(const ObservationProto& observation,
                          std::vector<double>* out) const;

  State* CloneInto(ModelSet* target) const;
  // Streams shared, weights copied.
  void CopyFrom(const State& other, bool copy_name);

  std::string name;
  int16_t id = 0;
  std::vector<Stream*> streams;  // borrowed
  std::vector<double> weights;   // parallel to streams
};

}  // namespace mmi
}  // namespace odran
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // VOICE_BUILDING_HMM_ODRAN_MMI_MMI_STATE_H_
