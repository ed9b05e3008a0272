// Transition: the N x N transition probabilities of a model (entry and exit
// states included), inline in a model or shared as a macro ('t').
//
// Read in linear form (TRANSP N and N rows of N values); a model set's
// registry converts all its matrices to natural logarithms once
// (TransitionRegistry::ConvertToLog). Writing always goes back to linear,
// row-normalised values with a zero last row.

#ifndef VOICE_BUILDING_HMM_ODRAN_MMI_MMI_TRANSITION_H_
#define VOICE_BUILDING_HMM_ODRAN_MMI_MMI_TRANSITION_H_

#include <cstdint>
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

// The log of zero probability, and the bound at or below which a log counts
// as zero.
constexpr double kLZero = -1e10;
constexpr double kLSmall = -5e9;

// A dense row-major matrix of doubles.
class Matrix {
 public:
  Matrix() = default;

  // Keeps the overlapping block; new values are 0.
  void Resize(uint32_t rows, uint32_t cols);

  double& operator()(uint32_t r, uint32_t c) { return data_[r * cols_ + c]; }
  double operator()(uint32_t r, uint32_t c) const {
    return data_[r * cols_ + c];
  }
  uint32_t rows() const { return rows_; }
  uint32_t cols() const { return cols_; }

 private:
  std::vector<double> data_;
  uint32_t rows_ = 0;
  uint32_t cols_ = 0;
};

class Transition : public Macro {
 public:
  // Larger matrices are refused on reading: N comes from the file.
  static constexpr int kMaxStates = 1024;

  Transition() = default;
  Transition(const Transition&) = delete;
  Transition& operator=(const Transition&) = delete;

  // A TRANSP body at the current token; unnamed and unregistered.
  static Transition* ReadData(MacroRegistry<Transition>* registry,
                              Reader* reader);
  static bool ReadMacro(MacroRegistry<Transition>* registry,
                        const std::string& name, Reader* reader);
  // An inline body (registered unnamed) or a reference (borrowed).
  static Transition* Read(MacroRegistry<Transition>* registry, Reader* reader);

  bool Write(Writer* writer) const;
  bool WriteMacroRef(Writer* writer) const;
  bool WriteData(Writer* writer) const;

  // The values are logs: *out gets linear rows normalised to 1, the last row
  // zero. False, logged, for a zero row or a sum outside [0.99, 1.01].
  bool ToLinear(Matrix* out) const;
  // Linear to log in place; each row but the last must sum to 1 within
  // 0.01; the last row becomes kLZero.
  bool ConvertToLog();

  // Sets row `from`'s entry `to` (log row) to probability p, rescaling the
  // others to 1 - p. False, logged, for a state out of range, p outside
  // [0, 1], or p < 1 with nothing else in the row to rescale.
  bool SetProbability(int from, int to, double p);
  // Drops every self-loop above kLSmall and renormalises its row.
  void RemoveSelfLoops();
  // Rows of "%.4f " values, each ended by a newline.
  std::string ToString() const;

  Transition* CloneInto(ModelSet* target) const;

  std::string name;
  uint16_t num_states = 0;
  Matrix values;
};

// The model set's transitions, with the domain they are in.
class TransitionRegistry : public MacroRegistry<Transition> {
 public:
  // Converts every matrix once; names the first that fails.
  bool ConvertToLog();

  bool in_log_domain = false;
};

}  // namespace mmi
}  // namespace odran
}  // namespace hmm
}  // namespace lyrra
}  // namespace speech

#endif  // VOICE_BUILDING_HMM_ODRAN_MMI_MMI_TRANSITION_H_
